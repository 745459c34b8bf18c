// What this process has changed of the desktop, kept so that a crash does
// not leave it changed: the wallpaper and the system colours as they were
// before the first change, until a later write puts them back. The
// top-level exception filter writes back whatever is still changed, then
// hands the crash on to the filter that was there before.
//
// Implements: the record (fixed storage, so the filter allocates nothing),
// the filter, which has the restore done by a thread made for that alone
// at the first change and waits for it at most 3 s (a stack overflow leaves the crashing thread
// no stack for it), and timer callbacks' exceptions let through to the
// filter instead of swallowed (and the program's own timer callbacks
// guarded, for Wine, which swallows them still); and at the first change, the restore watch
// (restore_record.h) for the endings that no filter sees: a process killed
// from outside, or ended through std::terminate. Lacks: the watch itself
// killed as well.
#pragma once

#include <windows.h>

#include <string_view>

namespace deskloop::win32 {

// A write of the wallpaper from current to next, noted before it is made.
void NoteWallpaperWrite(std::wstring_view current, std::wstring_view next);
// A write of one system colour from current to next, noted before it is
// made.
void NoteColourWrite(int element, COLORREF current, COLORREF next);

// Writes back what is still changed, and forgets it.
void RestoreChangedDesktop();

// Sets the top-level exception filter; once per process.
void InstallCrashRestore();

// Ends the process as an exception that nothing handled would: through the
// filters, this process's and the one before it, then the end. For an
// exception caught where the system would swallow it.
[[noreturn]] void CrashFromCallback();

// A timer callback of the program's own whose exceptions end the process
// through the filters: around a timer callback the system swallows them
// (Wine always, whatever the process asks), leaving a damaged process
// running with the desktop blanked.
template <TIMERPROC Body>
void CALLBACK GuardedTimer(HWND window, UINT message, UINT_PTR id, DWORD time) {
  try {
    Body(window, message, id, time);
  } catch (...) {
    CrashFromCallback();
  }
}

}  // namespace deskloop::win32
