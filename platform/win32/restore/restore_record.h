// What this process has changed of the desktop, as crash_restore keeps it:
// the user's wallpaper and colours from before the first change, and the
// program's last writes. Plain data, since the restore watch reads it in
// another process, from shared memory.
#pragma once

#include <windows.h>

#include <cstddef>

namespace deskloop::win32 {

inline constexpr std::size_t kPathChars = 32768;  // the longest path Windows has
inline constexpr int kMaxColours = 64;            // more than there are system colours

struct RestoreRecord {
  LONG wallpaperChanged;
  wchar_t wallpaper[kPathChars];         // the user's, to put back
  wchar_t wallpaperWritten[kPathChars];  // what the program wrote last
  LONG colourCount;
  int elements[kMaxColours];
  COLORREF colours[kMaxColours];  // the user's
  COLORREF written[kMaxColours];  // what the program wrote last
};

// Writes back what is changed, neither saved to the profile nor broadcast,
// as the program's own writes. ifStillOurs: only where the desktop still
// shows the program's last write, so that a wallpaper or colour the user
// set meanwhile stays; "no picture", the program's write, counts as the
// user's when a colour the user picked (neither the program's nor the one
// from before) goes with it.
void PutBack(const RestoreRecord& r, bool ifStillOurs);

// The restore watch: the same executable started with a switch, waiting on
// this process and putting back what is still changed within a second of
// an ending that no filter sees (TerminateProcess, Task Manager's "End
// task", std::terminate). Returns the shared record that replaces current
// (copied into it), or null when the watch could not be started.
RestoreRecord* StartRestoreWatch(const RestoreRecord& current);

// In the watch's process: runs the watch and ends the process when the
// command line asks for it; returns at once otherwise.
void RunRestoreWatchIfAsked();

}  // namespace deskloop::win32
