#include "platform/linux/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>

#include "platform/linux/linux_context.h"

namespace deskloop::linux_platform {

namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int gPipe[2] = {-1, -1};
// Set once a signal has begun closing the windows. A close can hang (a
// destroy handler waiting on a stuck X server or player): a second signal
// then ends the process at once, and the guardian restores the desktop.
volatile sig_atomic_t gClosing = 0;

void Handler(int signal) {
  if (gClosing) {
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  const int saved = errno;
  const char number = static_cast<char>(signal);
  // A full pipe already holds a wake-up: this one may be dropped.
  [[maybe_unused]] const ssize_t n = write(gPipe[1], &number, 1);
  errno = saved;
}
}  // namespace

SignalWatch::SignalWatch(LinuxContext& context) : context_(context) {
  if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Arrived(); });
  struct sigaction action {};
  action.sa_handler = Handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) sigaction(s, &action, nullptr);
}

SignalWatch::~SignalWatch() {
  if (!notifier_) return;
  for (int s : kSignals) signal(s, SIG_DFL);
  gClosing = 0;
  notifier_.reset();
  close(gPipe[0]);
  close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
}

void SignalWatch::Arrived() {
  char numbers[16];
  const ssize_t n = read(gPipe[0], numbers, sizeof numbers);
  if (n <= 0) return;
  bool closed = false;
  gClosing = 1;
  // Copied: closing a window may change the map.
  const auto targets = context_.messageTargets;
  for (const auto& [handle, target] : targets)
    if (auto* window = qobject_cast<QWidget*>(target); window && window->isVisible()) {
      window->close();
      closed = true;
    }
  if (closed) return;
  gClosing = 0;
  const int last = numbers[n - 1];
  signal(last, SIG_DFL);
  raise(last);
}

}  // namespace deskloop::linux_platform
