#include "platform/win32/crash_restore.h"

#include <algorithm>

namespace deskloop::win32 {

namespace {

constexpr std::size_t kPathChars = 32768;  // the longest path Windows has
constexpr int kMaxColours = 64;            // more than there are system colours

// Static, so the filter neither allocates nor copies much on a thread whose
// stack or heap may be what failed.
struct Record {
  bool wallpaperChanged = false;
  wchar_t wallpaper[kPathChars] = {};
  int colourCount = 0;
  int elements[kMaxColours] = {};
  COLORREF colours[kMaxColours] = {};
};
Record record;

// A spin lock: it needs no set-up, and the filter can give up on it rather
// than hang a crashing process.
LONG busy = 0;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
LONG installed = 0;
LONG restoring = 0;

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

LONG WINAPI RestoreOnCrash(EXCEPTION_POINTERS* info) {
  if (InterlockedExchange(&restoring, 1) == 0) RestoreChangedDesktop();
  return previousFilter ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void NoteWallpaperWrite(std::wstring_view current, std::wstring_view next) {
  LockForNote();
  if (!record.wallpaperChanged) {
    if (next != current && current.size() < kPathChars) {
      std::copy(current.begin(), current.end(), record.wallpaper);
      record.wallpaper[current.size()] = L'\0';
      record.wallpaperChanged = true;
    }
  } else if (next == std::wstring_view(record.wallpaper)) {
    record.wallpaperChanged = false;
  }
  Unlock();
}

void NoteColourWrite(int element, COLORREF current, COLORREF next) {
  LockForNote();
  int* const end = record.elements + record.colourCount;
  int* const found = std::find(record.elements, end, element);
  if (found != end) {
    const auto i = found - record.elements;
    if (next == record.colours[i]) {
      // Put back: the last entry takes its place.
      --record.colourCount;
      record.elements[i] = record.elements[record.colourCount];
      record.colours[i] = record.colours[record.colourCount];
    }
  } else if (next != current && record.colourCount < kMaxColours) {
    record.elements[record.colourCount] = element;
    record.colours[record.colourCount] = current;
    ++record.colourCount;
  }
  Unlock();
}

void RestoreChangedDesktop() {
  // A thread that crashed while noting holds the lock for good.
  if (!Lock(1000)) return;
  // Neither saved to the profile nor broadcast, as the program's own writes.
  if (record.wallpaperChanged)
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, record.wallpaper, 0);
  if (record.colourCount > 0) SetSysColors(record.colourCount, record.elements, record.colours);
  record.wallpaperChanged = false;
  record.colourCount = 0;
  Unlock();
}

void InstallCrashRestore() {
  if (InterlockedExchange(&installed, 1) != 0) return;
  previousFilter = SetUnhandledExceptionFilter(RestoreOnCrash);
}

}  // namespace deskloop::win32
