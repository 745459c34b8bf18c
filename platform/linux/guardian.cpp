#include "platform/linux/guardian.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

namespace deskloop::linux_platform {

namespace {

constexpr const char* kSaved = "saved ";
constexpr const char* kPutBack = "put back";

[[noreturn]] void Guard(int socket) {
  // The program answers these by closing its window; the guardian stays
  // until the program has gone.
  for (int s : {SIGINT, SIGHUP, SIGTERM, SIGPIPE, SIGQUIT}) signal(s, SIG_IGN);
  prctl(PR_SET_NAME, "deskloop-guard");
  std::optional<RootWallpaper> saved;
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
      if (line.rfind(kSaved, 0) == 0)
        saved = Decode(line.substr(std::char_traits<char>::length(kSaved)));
      else if (line == kPutBack)
        saved.reset();
    }
  }
  if (saved) {
    if (Display* d = XOpenDisplay(nullptr)) {
      linux_platform::PutBack(d, DefaultRootWindow(d), *saved);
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

void Guardian::Tell(const std::string& line) {
  if (socket_ < 0) return;
  const std::string message = line + '\n';
  // A guardian that has gone cannot be helped: no SIGPIPE for it.
  send(socket_, message.data(), message.size(), MSG_NOSIGNAL);
}

}  // namespace deskloop::linux_platform
