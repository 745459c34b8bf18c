#include "platform/linux/guardian.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace deskloop::linux_platform {

namespace {

constexpr const char* kSaved = "saved ";
constexpr const char* kPutBack = "put back";
constexpr const char* kShows = "shows ";

[[noreturn]] void Guard(int socket) {
  // The program answers these by closing its window; the guardian stays
  // until the program has gone.
  for (int s : {SIGINT, SIGHUP, SIGTERM, SIGPIPE, SIGQUIT}) signal(s, SIG_IGN);
  prctl(PR_SET_NAME, "deskloop-guard");
  std::optional<RootWallpaper> saved;
  bool coloured = false;  // the program has given the root a colour since
  std::uint32_t colour = 0;  // as the root read just after it was shown
  std::string pending;
  char chunk[512];
  for (;;) {
    const ssize_t n = read(socket, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.rfind(kSaved, 0) == 0) {
        saved = Decode(line.substr(std::char_traits<char>::length(kSaved)));
        coloured = false;
      } else if (line.rfind(kShows, 0) == 0) {
        coloured = true;
        colour = static_cast<std::uint32_t>(
            std::strtoul(line.c_str() + std::char_traits<char>::length(kShows), nullptr, 16));
      } else if (line == kPutBack) {
        saved.reset();
        coloured = false;
      }
    }
  }
  if (saved) {
    if (Display* d = XOpenDisplay(nullptr)) {
      // A background the user gave the root meanwhile stays, as the
      // program would leave it (x11_desktop.h).
      if (!coloured || StillShows(d, DefaultRootWindow(d), colour))
        linux_platform::PutBack(d, DefaultRootWindow(d), *saved);
      else
        FreeReplaced(d, DefaultRootWindow(d), *saved);
      XCloseDisplay(d);
    }
  }
  _exit(0);
}

}  // namespace

Guardian::Guardian() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Out of the program's process group and session: a kill of the whole
    // group (kill -9 -PGID, a terminal ending its job) leaves it to restore.
    setsid();
    close(ends[0]);
    Guard(ends[1]);
  }
  close(ends[1]);
  if (pid_ < 0) {
    close(ends[0]);
    return;
  }
  socket_ = ends[0];
}

Guardian::~Guardian() {
  if (socket_ >= 0) close(socket_);
  if (pid_ > 0)
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void Guardian::Saved(const RootWallpaper& saved) { Tell(kSaved + Encode(saved)); }

void Guardian::PutBack() { Tell(kPutBack); }

void Guardian::Shows(std::uint32_t colour) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", colour);
  Tell(kShows + std::string(hex));
}

void Guardian::Tell(const std::string& line) {
  if (socket_ < 0) return;
  const std::string message = line + '\n';
  // A guardian that has gone cannot be helped: no SIGPIPE for it.
  send(socket_, message.data(), message.size(), MSG_NOSIGNAL);
}

}  // namespace deskloop::linux_platform
