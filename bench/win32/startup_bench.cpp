// deskloop_startup_bench.exe <exe> <runs>: starts exe runs times and prints,
// per run, the milliseconds from CreateProcess to its first visible
// top-level window and its peak working set (after the window has been up
// for a second), then closes it. One line per run: "<ms> <peak bytes>".
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK Visit(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 63);
  if (pid == s->pid && IsWindowVisible(w) && lstrcmpW(cls, L"IME") != 0 &&
      lstrcmpW(cls, L"#32770") != 0) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const int runs = _wtoi(argv[2]);
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  for (int i = 0; i < runs; ++i) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + std::wstring(argv[1]) + L"\"";
    LARGE_INTEGER start, shown;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(argv[1], cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
      return 3;
    Search s{pi.dwProcessId, nullptr};
    const DWORD deadline = GetTickCount() + 30000;
    while (!s.found && GetTickCount() < deadline) {
      EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
      if (!s.found) Sleep(1);
    }
    QueryPerformanceCounter(&shown);
    if (!s.found) {
      TerminateProcess(pi.hProcess, 1);
      return 4;
    }
    Sleep(1000);
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc);
    PostMessageW(s.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    const double ms = 1000.0 * static_cast<double>(shown.QuadPart - start.QuadPart) /
                      static_cast<double>(freq.QuadPart);
    std::printf("%.1f %llu\n", ms, static_cast<unsigned long long>(pmc.PeakWorkingSetSize));
    std::fflush(stdout);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return 0;
}
