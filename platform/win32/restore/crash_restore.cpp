#include "platform/win32/restore/crash_restore.h"

#include "platform/win32/restore/restore_record.h"

#include <algorithm>

namespace deskloop::win32 {

namespace {

// Static, so the filter neither allocates nor copies much on a thread whose
// stack or heap may be what failed. Once the restore watch runs, the record
// lives in the memory it shares with it.
RestoreRecord localRecord;
RestoreRecord* record = &localRecord;
LONG watchStarted = 0;

// A spin lock: it needs no set-up, and the filter can give up on it rather
// than hang a crashing process.
LONG busy = 0;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
LONG installed = 0;
LONG restoring = 0;

bool Lock(DWORD tries);
void Unlock();
void StartRestoreThread();

// The restore thread and the watch are started at the first change, never
// at start-up: until then there is nothing to restore, most runs never
// change the desktop, and the window shows sooner without them. The first
// change is noted before it is written, on a thread with its stack whole.
void StartWatchOnce() {
  if (InterlockedExchange(&watchStarted, 1) != 0) return;
  StartRestoreThread();
  // Started outside the lock, being slow; copied again under it, for a note
  // made meanwhile on another thread.
  RestoreRecord* shared = StartRestoreWatch(*record);
  if (!shared) return;
  while (!Lock(1000)) {
  }
  *shared = *record;
  record = shared;
  Unlock();
}

bool Lock(DWORD tries) {
  for (DWORD i = 0; i < tries; ++i) {
    if (InterlockedCompareExchange(&busy, 1, 0) == 0) return true;
    Sleep(1);
  }
  return false;
}
void Unlock() { InterlockedExchange(&busy, 0); }
void LockForNote() {
  while (!Lock(1000)) {
  }
}

// The restore runs on a thread of its own, made at the first change: the crashing
// thread may have no stack left (a stack overflow leaves the filter a few
// pages), and SystemParametersInfoW needs more than that.
HANDLE restoreRequest = nullptr;
HANDLE restoreDone = nullptr;
constexpr DWORD kRestoreWaitMs = 3000;

DWORD WINAPI RestoreThread(void*) {
  WaitForSingleObject(restoreRequest, INFINITE);
  RestoreChangedDesktop();
  SetEvent(restoreDone);
  return 0;
}

LONG WINAPI RestoreOnCrash(EXCEPTION_POINTERS* info) {
  if (InterlockedExchange(&restoring, 1) == 0) {
    if (restoreRequest && restoreDone) {
      // Bounded: a restore that hangs must not keep the crash from ending.
      SetEvent(restoreRequest);
      WaitForSingleObject(restoreDone, kRestoreWaitMs);
    } else {
      RestoreChangedDesktop();
    }
  }
  return previousFilter ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void StartRestoreThread() {
  HANDLE request = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE t = nullptr;
  if (request && done) {
    restoreRequest = request;
    // A small stack: it waits, and restores once.
    t = CreateThread(nullptr, 64 * 1024, RestoreThread, nullptr,
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  }
  if (t) {
    CloseHandle(t);
    // Published last: the filter uses the thread only once both exist.
    restoreDone = done;
    return;
  }
  // Without the thread the filter restores on the crashing thread itself.
  restoreRequest = nullptr;
  if (request) CloseHandle(request);
  if (done) CloseHandle(done);
}

// By default the system swallows an exception raised in a timer callback,
// and a damaged process goes on with the desktop blanked. Off, it reaches
// the filter. Windows 7 and later; earlier systems refuse the index.
void LetTimerExceptionsThrough() {
  constexpr int kTimerProcExceptionSuppression = 7;  // UOI_TIMERPROC_EXCEPTION_SUPPRESSION
  BOOL suppress = FALSE;
  SetUserObjectInformationW(GetCurrentProcess(), kTimerProcExceptionSuppression, &suppress,
                            sizeof suppress);
}

}  // namespace

void NoteWallpaperWrite(std::wstring_view current, std::wstring_view next) {
  LockForNote();
  RestoreRecord& r = *record;
  const bool first = !r.wallpaperChanged && r.colourCount == 0;
  if (!r.wallpaperChanged) {
    if (next != current && current.size() < kPathChars) {
      std::copy(current.begin(), current.end(), r.wallpaper);
      r.wallpaper[current.size()] = L'\0';
      r.wallpaperChanged = 1;
    }
  } else if (next == std::wstring_view(r.wallpaper)) {
    r.wallpaperChanged = 0;
  }
  if (r.wallpaperChanged && next.size() < kPathChars) {
    std::copy(next.begin(), next.end(), r.wallpaperWritten);
    r.wallpaperWritten[next.size()] = L'\0';
  }
  const bool changing = first && r.wallpaperChanged;
  Unlock();
  if (changing) StartWatchOnce();
}

void NoteColourWrite(int element, COLORREF current, COLORREF next) {
  LockForNote();
  RestoreRecord& r = *record;
  const bool first = !r.wallpaperChanged && r.colourCount == 0;
  int* const end = r.elements + r.colourCount;
  int* const found = std::find(r.elements, end, element);
  if (found != end) {
    const auto i = found - r.elements;
    r.written[i] = next;
    if (next == r.colours[i]) {
      // Put back: the last entry takes its place.
      --r.colourCount;
      r.elements[i] = r.elements[r.colourCount];
      r.colours[i] = r.colours[r.colourCount];
      r.written[i] = r.written[r.colourCount];
    }
  } else if (next != current && r.colourCount < kMaxColours) {
    r.elements[r.colourCount] = element;
    r.colours[r.colourCount] = current;
    r.written[r.colourCount] = next;
    ++r.colourCount;
  }
  const bool changing = first && r.colourCount > 0;
  Unlock();
  if (changing) StartWatchOnce();
}

void RestoreChangedDesktop() {
  // A thread that crashed while noting holds the lock for good.
  if (!Lock(1000)) return;
  PutBack(*record, false);
  record->wallpaperChanged = 0;
  record->colourCount = 0;
  Unlock();
}

void CrashFromCallback() {
  // What the system hands the filters for an exception of the program's
  // own code, raised here.
  constexpr DWORD kCallbackException = 0xE0444C43;  // "DLC"
  // Static, as in the filter: the stack may be what failed.
  static CONTEXT context;
  static EXCEPTION_RECORD exception;
  RtlCaptureContext(&context);
  exception.ExceptionCode = kCallbackException;
  exception.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  exception.ExceptionAddress = __builtin_return_address(0);
  EXCEPTION_POINTERS pointers{&exception, &context};
  UnhandledExceptionFilter(&pointers);
  TerminateProcess(GetCurrentProcess(), kCallbackException);
  for (;;) Sleep(INFINITE);
}

void InstallCrashRestore() {
  if (InterlockedExchange(&installed, 1) != 0) return;
  LetTimerExceptionsThrough();
  previousFilter = SetUnhandledExceptionFilter(RestoreOnCrash);
}

}  // namespace deskloop::win32
