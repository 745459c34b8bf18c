// The X display at the program's start and at its end.
//
// Without a display that opens (no DISPLAY, a server that is not there or
// refuses the connection) the program says so in one line on stderr and
// ends with status 1, before Qt, which would abort with a core.
//
// When the server goes away (it crashed, a log-out ended it), every
// connection of the process breaks at once: Qt's, libmpv's, the watches'.
// Qt's and Xlib's own endings call exit(), from the main thread and from
// libmpv's at the same moment, and exit's handlers run twice over while the
// other threads still use what they destroy: a crash. Here the first to
// notice ends the process with _exit(1) and one line on stderr: an I/O
// error handler for every Xlib connection of the process (libmpv's among
// them), a thread that waits for the hang-up on Qt's connection, which it
// sees as soon as Qt's own reader does, and a Qt message handler that ends
// the process at the warning Qt gives before its own exit(). Nothing is restored: the root's
// wallpaper and every window went with the server, and the guardian ends
// on its own broken connection.
//
// Implements: ExitUnlessDisplayOpens, DisplayLossWatch.
// Lacks: an end while the connection stays open to a server that no longer
// answers (a stopped server, a network that dropped without a reset).
#pragma once

#include <thread>

struct _XDisplay;

namespace deskloop::linux_platform {

// Returns only when $DISPLAY names a display that opens.
void ExitUnlessDisplayOpens();

class DisplayLossWatch {
 public:
  // display: Qt's. Takes over Xlib's I/O error handler from Qt's.
  explicit DisplayLossWatch(_XDisplay* display);
  // Before the display is closed.
  ~DisplayLossWatch();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

 private:
  void Run(int connection);
  int wake_ = -1;  // an eventfd
  std::thread thread_;
};

}  // namespace deskloop::linux_platform
