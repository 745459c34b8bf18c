// SIGTERM, SIGINT and SIGHUP (a log-out, Ctrl-C, a closed terminal) close
// the program's windows as the window manager's close does, so that the
// program's own destroy handler puts the desktop back. The handler only
// writes the signal's number to a pipe that Qt's loop watches: no timer.
// With no window left to close, the signal takes its default action, and
// so does a second signal that arrives while the first one's close is still
// running: a close that hangs does not keep the program alive.
//
// Implements: SIGTERM, SIGINT, SIGHUP. Lacks: any other signal (SIGQUIT
// and the rest keep their default action; the guardian covers them).
#pragma once

#include <memory>

class QSocketNotifier;

namespace deskloop::linux_platform {

struct LinuxContext;

class SignalWatch {
 public:
  explicit SignalWatch(LinuxContext& context);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  void Arrived();
  LinuxContext& context_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace deskloop::linux_platform
