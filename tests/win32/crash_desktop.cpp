// deskloop_crash_desktop.exe, run by the crash tests in fresh processes
// (Wine caches the desktop settings per process):
//   set <wallpaper> <colour, hex>   sets them as the user's
//   report                          prints "<colour, hex> <wallpaper, UTF-8>"
//   main | thread | overflow | after-restore   runs the program on the real
//       platform, with the stand-in player, until the wallpaper mode has
//       blanked the desktop, then crashes on the main thread or on a thread
//       of its own, as a codec would, or overflows the main thread's stack;
//       after-restore first leaves the wallpaper mode and sets another
//       wallpaper and colour outside the program.
//   timer   the same, but the exception is thrown in a timer callback of
//       the program's own kind, which the system would swallow.
//   end-tree   the same, but ends every process descended from this one
//       and then this one, as "End task" ends an app's tree; first, the
//       watch must be running with its parent gone (exit code 9 if not).
//   kill | terminate | kill-after-user   the same, but ends with
//       TerminateProcess, as Task Manager's "End task" does, or through
//       std::terminate, neither of which a filter sees; kill-after-user
//       first sets another wallpaper and colour outside the program, as
//       the user would while the video is on the desktop.
// A crash ends the process with kCrashExit through the filter that was
// there before the program's, standing in for the system's crash handling.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/program.h"
#include "platform/win32/restore/crash_restore.h"
#include "platform/win32/restore/restore_record.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/form/win32_text.h"
#include "tests/win32/crash_desktop.h"
#include "tests/win32/support.h"

using namespace deskloop;
using namespace testing_win32;

namespace {

LONG WINAPI EndAsCrashed(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), kCrashExit);
  return EXCEPTION_EXECUTE_HANDLER;
}

void SetUserDesktop(const std::wstring& wallpaper, COLORREF colour) {
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(wallpaper.c_str()), 0);
  const int element = COLOR_BACKGROUND;
  SetSysColors(1, &element, &colour);
}

void Crash() { *static_cast<volatile int*>(nullptr) = 1; }

volatile bool stopDeep = false;

int Deep(int n) {
  volatile char pad[4096];
  pad[0] = static_cast<char>(n);
  if (stopDeep) return pad[0];
  return Deep(n + 1) + pad[0];
}

void CALLBACK ThrowingTimer(HWND, UINT, UINT_PTR, DWORD) { throw std::runtime_error("timer"); }

DWORD WINAPI CrashingThread(void*) {
  Crash();
  return 0;
}

struct ProcessEntry {
  DWORD pid, parent;
  std::wstring exe;
};

std::vector<ProcessEntry> Processes() {
  std::vector<ProcessEntry> all;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return all;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snapshot, &e); more; more = Process32NextW(snapshot, &e))
    all.push_back({e.th32ProcessID, e.th32ParentProcessID, e.szExeFile});
  CloseHandle(snapshot);
  return all;
}

bool Running(DWORD pid) {
  HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!p) return false;
  const bool running = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
  CloseHandle(p);
  return running;
}

// The watch (this executable, started again) runs, and its parent is gone:
// it is in no tree of this process's.
bool WatchOutsideTree() {
  const auto all = Processes();
  std::wstring self;
  for (const auto& e : all)
    if (e.pid == GetCurrentProcessId()) self = e.exe;
  for (const auto& e : all)
    if (e.exe == self && e.pid != GetCurrentProcessId())
      return e.parent != GetCurrentProcessId() && !Running(e.parent);
  return false;
}

// What "End task" does to an app: every process descended from this one
// ended, then this one.
void EndTree() {
  const auto all = Processes();
  std::vector<DWORD> tree{GetCurrentProcessId()};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const auto& e : all)
      if (e.parent == tree[i] && e.pid != tree[i]) tree.push_back(e.pid);
  for (std::size_t i = 1; i < tree.size(); ++i)
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, tree[i])) {
      TerminateProcess(p, kKilledExit);
      CloseHandle(p);
    }
  TerminateProcess(GetCurrentProcess(), kKilledExit);
}

HWND BoxOf(HWND form) {
  for (const auto& strip : DirectChildren(form))
    for (const auto& c : DirectChildren(strip.window))
      if (c.caption == L"壁紙ビデオ") return c.window;
  return nullptr;
}

int RunAndCrash(const std::wstring& mode) {
  TestFormLibrary* forms = nullptr;
  win32::Win32Platform native([&](win32::Win32Application& app) {
    auto lib = std::make_unique<TestFormLibrary>(app, std::nullopt, true);
    forms = lib.get();
    return lib;
  });
  Program program(native.platform());
  program.Start();
  // An item with a picture opens while the box is checked.
  forms->player->media = std::make_pair(640, 480);
  forms->player->FireOpenState(13);
  if (!program.Form()->DesktopChanged()) return 2;
  if (mode == L"after-restore") {
    HWND form = reinterpret_cast<HWND>(program.Form()->Handle());
    SendMessageW(BoxOf(form), BM_CLICK, 0, 0);
    if (program.Form()->DesktopChanged()) return 3;
    SetUserDesktop(kLaterWallpaper, kLaterColour);
  }
  if (mode == L"thread") {
    HANDLE t = CreateThread(nullptr, 0, CrashingThread, nullptr, 0, nullptr);
    WaitForSingleObject(t, 20000);
    return 4;
  }
  if (mode == L"overflow") return Deep(0) == 0 ? 6 : 7;
  if (mode == L"timer") {
    SetTimer(nullptr, 0, 10, win32::GuardedTimer<ThrowingTimer>);
    const DWORD start = GetTickCount();
    MSG m;
    while (GetTickCount() - start < 10000) {
      if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return 8;  // swallowed: the process would go on with the desktop blanked
  }
  if (mode == L"kill-after-user") SetUserDesktop(kLaterWallpaper, kLaterColour);
  if (mode == L"kill" || mode == L"kill-after-user") TerminateProcess(GetCurrentProcess(), kKilledExit);
  if (mode == L"terminate") std::terminate();
  if (mode == L"end-tree") {
    if (!WatchOutsideTree()) return 9;
    EndTree();
  }

  Crash();
  return 5;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  win32::RunRestoreWatchIfAsked();  // the program started this as its restore watch
  SetUnhandledExceptionFilter(EndAsCrashed);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"set" && argc > 3) {
    SetUserDesktop(argv[2], static_cast<COLORREF>(wcstoul(argv[3], nullptr, 16)));
    return 0;
  }
  if (mode == L"report") {
    std::wstring wallpaper(32768, L'\0');
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, static_cast<UINT>(wallpaper.size()),
                          wallpaper.data(), 0);
    std::printf("%06lX %s", static_cast<unsigned long>(GetSysColor(COLOR_BACKGROUND)),
                win32::WideToUtf8(wallpaper.c_str()).c_str());
    return 0;
  }
  if (mode == L"main" || mode == L"thread" || mode == L"overflow" ||
      mode == L"after-restore" || mode == L"timer" || mode == L"kill" ||
      mode == L"terminate" || mode == L"kill-after-user" || mode == L"end-tree") {
    StartBoxWatcher();
    return RunAndCrash(mode);
  }
  return 1;
}
