#include <cwchar>
#include <string>

#include "platform/win32/program_arguments.h"
#include "platform/win32/restore/restore_record.h"

namespace deskloop::win32 {

namespace {

constexpr wchar_t kSwitch[] = L"--deskloop-restore-watch";
// A short-lived process between the program and its watch, so that the
// watch is no longer in the program's tree: Task Manager's "End task" ends
// an app's whole tree, and would take the watch along.
constexpr wchar_t kStarterSwitch[] = L"--deskloop-restore-start";
constexpr DWORD kWatchStartMs = 3000;

bool Same(const wchar_t* a, const wchar_t* b, std::size_t n) {
  return std::wcsncmp(a, b, n) == 0;
}

// Hex by hand: the C library's formats for 64 bits differ between the
// runtimes the program may meet.
void AppendHex(std::wstring& out, unsigned long long v) {
  wchar_t digits[17];
  int n = 0;
  do {
    digits[n++] = L"0123456789abcdef"[v & 0xF];
    v >>= 4;
  } while (v);
  while (n) out += digits[--n];
}

// A hex number and the space or end after it; p moves past it.
bool ReadHex(const wchar_t*& p, unsigned long long* v) {
  *v = 0;
  int n = 0;
  for (; n < 16; ++n, ++p) {
    const wchar_t c = *p;
    const int d = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
    if (d < 0) break;
    *v = *v << 4 | static_cast<unsigned>(d);
  }
  return n > 0 && (*p == L' ' || *p == L'\0');
}

// The switch, the program's process id, its handle of the record and of the
// event that the watch sets once it holds the record, as the first
// arguments, or nothing.
bool Asked(const wchar_t* which, DWORD* pid, unsigned long long* handle,
           unsigned long long* ready) {
  const wchar_t* p = AfterProgramName(GetCommandLineW());
  const std::size_t n = std::wcslen(which);
  if (!Same(p, which, n) || p[n] != L' ') return false;
  p += n + 1;
  unsigned long long id = 0;
  if (!ReadHex(p, &id) || *p != L' ' || id == 0 || id > 0xFFFFFFFFull) return false;
  ++p;
  if (!ReadHex(p, handle) || *p != L' ') return false;
  ++p;
  if (!ReadHex(p, ready) || *p != L'\0') return false;
  *pid = static_cast<DWORD>(id);
  return true;
}

std::wstring CommandFor(const wchar_t* exe, const wchar_t* which, DWORD pid,
                       unsigned long long mapping, unsigned long long ready) {
  std::wstring command = L"\"" + std::wstring(exe) + L"\" " + which + L" ";
  AppendHex(command, pid);
  command += L' ';
  AppendHex(command, mapping);
  command += L' ';
  AppendHex(command, ready);
  return command;
}

// Nothing inherited: the watch takes the record's handle from the program
// itself, so it holds no pipe or file of the program's open. Out of the
// program's job where the job allows it, so that the job's end does not
// take the watch either.
bool Launch(const wchar_t* exe, std::wstring command, PROCESS_INFORMATION* pi) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  for (const DWORD flags : {DWORD{CREATE_BREAKAWAY_FROM_JOB}, DWORD{0}})
    if (CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si,
                       pi))
      return true;
  return false;
}

// The starter's part: the watch started, and this process gone at once.
void RunStarterIfAsked() {
  DWORD pid = 0;
  unsigned long long mapping = 0, ready = 0;
  if (!Asked(kStarterSwitch, &pid, &mapping, &ready)) return;
  wchar_t exe[MAX_PATH] = {};
  const DWORD len = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  PROCESS_INFORMATION pi{};
  if (len == 0 || len >= MAX_PATH || !Launch(exe, CommandFor(exe, kSwitch, pid, mapping, ready), &pi))
    ExitProcess(1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  ExitProcess(0);
}

// The desktop's wallpaper now, for the watch's look before it writes: made
// with the process, not on a stack (a frame this size overflows a small
// one, and the crash restore's thread has 64 KiB).
wchar_t wallpaperNow[kPathChars];

}  // namespace

void PutBack(const RestoreRecord& r, bool ifStillOurs) {
  int elements[kMaxColours];
  COLORREF colours[kMaxColours];
  int n = 0;
  bool colourChosen = false;  // a colour the user picked since
  const LONG count = r.colourCount < 0 ? 0 : r.colourCount > kMaxColours ? kMaxColours
                                                                          : r.colourCount;
  for (LONG i = 0; i < count; ++i) {
    const COLORREF now = ifStillOurs ? GetSysColor(r.elements[i]) : r.written[i];
    if (now != r.written[i]) {
      // The user's own colour from before is no new choice (and what a
      // process that read the colours early, as Wine's do, still sees).
      if (now != r.colours[i]) colourChosen = true;
      continue;
    }
    elements[n] = r.elements[i];
    colours[n] = r.colours[i];
    ++n;
  }
  if (r.wallpaperChanged) {
    bool put = true;
    if (ifStillOurs) {
      put = SystemParametersInfoW(SPI_GETDESKWALLPAPER, kPathChars, wallpaperNow, 0) &&
            std::wcsncmp(wallpaperNow, r.wallpaperWritten, kPathChars) == 0;
      // "No picture" is what the program writes and what a user leaves who
      // picks a solid colour, which is not the program's: then the desktop
      // is the user's.
      if (put && r.wallpaperWritten[0] == L'\0' && colourChosen) put = false;
    }
    if (put)
      SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(r.wallpaper), 0);
  }
  if (n > 0) SetSysColors(n, elements, colours);
}

RestoreRecord* StartRestoreWatch(const RestoreRecord& current) {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(RestoreRecord), nullptr);
  if (!mapping) return nullptr;
  auto* shared = static_cast<RestoreRecord*>(
      MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(RestoreRecord)));
  if (!shared) {
    CloseHandle(mapping);
    return nullptr;
  }
  *shared = current;
  wchar_t exe[MAX_PATH] = {};
  const DWORD len = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  PROCESS_INFORMATION pi{};
  if (!ready || len == 0 || len >= MAX_PATH ||
      !Launch(exe,
              CommandFor(exe, kStarterSwitch, GetCurrentProcessId(),
                         reinterpret_cast<ULONG_PTR>(mapping), reinterpret_cast<ULONG_PTR>(ready)),
              &pi)) {
    if (ready) CloseHandle(ready);
    UnmapViewOfFile(shared);
    CloseHandle(mapping);
    return nullptr;
  }
  // Until the watch holds the record, an ending of this process would take
  // the record with it: waited for, bounded, before the first change is
  // made. The starter ends first, having started the watch or not.
  const DWORD start = GetTickCount();
  const HANDLE either[] = {ready, pi.hProcess};
  DWORD got = WaitForMultipleObjects(2, either, FALSE, kWatchStartMs);
  DWORD starterCode = 1;
  if (got == WAIT_OBJECT_0 + 1 && GetExitCodeProcess(pi.hProcess, &starterCode) &&
      starterCode == 0) {
    const DWORD spent = GetTickCount() - start;
    got = WaitForSingleObject(ready, spent < kWatchStartMs ? kWatchStartMs - spent : 0);
  }
  CloseHandle(ready);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (got != WAIT_OBJECT_0) {
    UnmapViewOfFile(shared);
    CloseHandle(mapping);
    return nullptr;
  }
  // The mapping's handle stays open for the process's life: the watch
  // duplicates it from here.
  return shared;
}

void RunRestoreWatchIfAsked() {
  RunStarterIfAsked();
  DWORD pid = 0;
  unsigned long long value = 0, readyValue = 0;
  if (!Asked(kSwitch, &pid, &value, &readyValue)) return;
  HANDLE program = OpenProcess(SYNCHRONIZE | PROCESS_DUP_HANDLE, FALSE, pid);
  HANDLE mapping = nullptr;
  if (!program ||
      !DuplicateHandle(program, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value)),
                       GetCurrentProcess(), &mapping, FILE_MAP_READ, FALSE, 0))
    ExitProcess(1);
  const auto* record = static_cast<const RestoreRecord*>(
      MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(RestoreRecord)));
  MEMORY_BASIC_INFORMATION info{};
  if (!record || VirtualQuery(record, &info, sizeof info) == 0 ||
      info.RegionSize < sizeof(RestoreRecord))
    ExitProcess(1);
  HANDLE ready = nullptr;
  if (!DuplicateHandle(program, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(readyValue)),
                       GetCurrentProcess(), &ready, EVENT_MODIFY_STATE, FALSE, 0))
    ExitProcess(1);
  SetEvent(ready);
  CloseHandle(ready);
  WaitForSingleObject(program, INFINITE);
  // Ended: whatever it did not put back itself, unless the user has set it
  // since. Copied, and its texts ended, whatever state it was left in.
  auto* copy = new RestoreRecord(*record);
  copy->wallpaper[kPathChars - 1] = L'\0';
  copy->wallpaperWritten[kPathChars - 1] = L'\0';
  PutBack(*copy, true);
  ExitProcess(0);
}

}  // namespace deskloop::win32
