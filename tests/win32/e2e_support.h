// What the programs that drive the real deskloop.exe from outside share:
// waiting with a deadline, finding the program's windows, reading its list
// across the process boundary, and their command line
//   <driver> <deskloop.exe> <folder holding clip1.avi and 動画.avi> [more...]
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/win32/harness.h"
#include "tests/win32/support.h"

namespace testing_win32::e2e {

inline std::wstring exePath, folder;

inline bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!pred()) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(50);
  }
  return true;
}

// A visible top-level window of process pid with that class, or null.
inline HWND TopLevelOf(DWORD pid, const wchar_t* className) {
  struct S { DWORD pid; const wchar_t* className; HWND found; } s{pid, className, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<S*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != s->pid || !IsWindowVisible(w) || ClassOf(w) != s->className) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

inline HWND ComboOf(HWND form) {
  HWND found = nullptr;
  EnumChildWindows(
      form,
      [](HWND w, LPARAM p) -> BOOL {
        if (lstrcmpiW(ClassOf(w).c_str(), L"ComboBox") != 0) return TRUE;
        *reinterpret_cast<HWND*>(p) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Read as UTF-16: Wine hands the A form of CB_GETLBTEXT to another process
// wrongly.
inline std::vector<std::wstring> ListEntriesOf(HWND form) {
  std::vector<std::wstring> out;
  HWND combo = ComboOf(form);
  const LRESULT n = combo ? SendMessageW(combo, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t buf[4096] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    out.emplace_back(buf);
  }
  return out;
}

// Takes the program and the folder, hands any further arguments to extra,
// runs every test, and ends a program the tests left running.
inline int Main(int argc, wchar_t** argv, const char* name, const PROCESS_INFORMATION& program,
                const std::function<void(int, wchar_t**)>& extra = {}) {
  if (argc < 3) {
    std::printf("usage: %s <deskloop.exe> <folder>\n", name);
    return 2;
  }
  exePath = argv[1];
  folder = argv[2];
  if (extra) extra(argc - 3, argv + 3);
  const int rc = harness::RunAll(nullptr);
  if (program.hProcess && WaitForSingleObject(program.hProcess, 0) == WAIT_TIMEOUT)
    TerminateProcess(program.hProcess, 3);
  return rc;
}

}  // namespace testing_win32::e2e
