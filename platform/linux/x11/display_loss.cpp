#include "platform/linux/x11/display_loss.h"

// Qt's headers before Xlib's, whose macros (Bool, Status) clash with them.
#include <QtGlobal>
#include <QString>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace deskloop::linux_platform {

namespace {

// Written before any thread can need it: the handler may run on any thread
// and allocates nothing.
char gLostLine[256] = "deskloop: lost the display\n";

void WriteLine(const char* line) {
  for (std::size_t done = 0, size = std::strlen(line); done < size;) {
    const ssize_t n = write(STDERR_FILENO, line + done, size - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::atomic_flag gEnding = ATOMIC_FLAG_INIT;

[[noreturn]] void EndLost() {
  // Threads notice together: one line, from the first.
  if (gEnding.test_and_set())
    for (;;) pause();
  WriteLine(gLostLine);
  _exit(1);
}

int OnIoError(Display*) { EndLost(); }

// Qt's, while watched.
xcb_connection_t* gConnection = nullptr;
QtMessageHandler gQtMessages = nullptr;
XIOErrorHandler gXlibIoErrors = nullptr;

// Qt's X integration warns, then calls exit(), when it finds its
// connection broken: the warning ends the process first.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (gConnection && xcb_connection_has_error(gConnection)) EndLost();
  if (gQtMessages) gQtMessages(type, context, text);
}

}  // namespace

void ExitUnlessDisplayOpens() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    WriteLine("deskloop: cannot open the display: DISPLAY is not set\n");
    std::exit(1);
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool opened = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  if (opened) return;
  std::fprintf(stderr, "deskloop: cannot open the display %s\n", name);
  std::exit(1);
}

DisplayLossWatch::DisplayLossWatch(Display* display) {
  std::snprintf(gLostLine, sizeof gLostLine, "deskloop: lost the display %s\n",
                DisplayString(display));
  gConnection = XGetXCBConnection(display);
  gQtMessages = qInstallMessageHandler(OnQtMessage);
  gXlibIoErrors = XSetIOErrorHandler(OnIoError);
  wake_ = eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) return;
  thread_ = std::thread([this, fd = ConnectionNumber(display)] { Run(fd); });
}

DisplayLossWatch::~DisplayLossWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (wake_ >= 0) close(wake_);
  XSetIOErrorHandler(gXlibIoErrors);
  qInstallMessageHandler(gQtMessages);
  gConnection = nullptr;
}

void DisplayLossWatch::Run(int connection) {
  // Only the hang-up, never the data: Qt's reader takes that, and a
  // readable socket would wake this thread at every event.
  pollfd fds[2] = {{connection, POLLRDHUP, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents || (fds[0].revents & POLLNVAL)) return;
    if (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) EndLost();
  }
}

}  // namespace deskloop::linux_platform
