// The baseline for the benchmarks: a bare Win32 window program built the
// same way as deskloop.exe (same compiler, flags and static runtimes), with
// a window of the same client size and a message loop.
#include <windows.h>

#include "bench_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  bench::ShowAndRun(bench::CreateReferenceWindow(instance, L"TBare", L"Bare"), show);
  return 0;
}
