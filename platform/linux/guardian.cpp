#include "platform/linux/guardian.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace deskloop::linux_platform {

namespace {

constexpr const char* kSaved = "saved ";
constexpr const char* kPutBack = "put back";
constexpr const char* kShows = "shows ";

// How long a guardian told to end (SIGTERM, as a log-out sends to every
// process) waits for the program, which is told the same and closes its
// window, before it ends without it.
constexpr int kGraceMs = 2000;

volatile sig_atomic_t gTerminated = 0;
void OnTerminate(int) { gTerminated = 1; }

// The server and its root are gone: nothing is left to restore, and the
// guardian ends as the program does when its display is lost.
int OnBrokenConnection(Display*) { _exit(1); }

// The socket as fd 3, stdio on /dev/null, every other inherited file
// closed: the guardian must not keep a pipe of whoever started the program
// (a terminal, a test's output) open, nor a lock or file it never uses.
int KeepOnlySocket(int socket) {
  constexpr int kSocket = 3;
  if (socket != kSocket && dup2(socket, kSocket) < 0) return socket;
  if (close_range(kSocket + 1, ~0U, 0) != 0) {
    rlimit files{};
    const rlim_t top = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                           ? std::min<rlim_t>(files.rlim_cur, 65536)
                           : 1024;
    for (int fd = kSocket + 1; fd < static_cast<int>(top); ++fd) close(fd);
  }
  const int null = open("/dev/null", O_RDWR);
  for (int fd = 0; fd < kSocket; ++fd)
    if (null >= 0 && null != fd) dup2(null, fd);
  if (null >= kSocket) close(null);
  return kSocket;
}

// How the background read just after the program gave the root a colour
// since the wallpaper was saved: unread when it has not, or when a
// compositor kept the reading from the background.
struct Blank {
  bool read = false;
  std::uint32_t colour = 0;
};

void Restore(Display* d, const RootWallpaper& saved, const Blank& blank) {
  // A background the user gave the root meanwhile stays, as the program
  // would leave it (x11_desktop.h); one that cannot be told does not.
  if (!blank.read || !BackgroundChanged(d, DefaultRootWindow(d), blank.colour))
    linux_platform::PutBack(d, DefaultRootWindow(d), saved);
  else
    FreeReplaced(d, DefaultRootWindow(d), saved);
}

[[noreturn]] void Guard(int socket) {
  socket = KeepOnlySocket(socket);
  // A terminal's signals do not reach this session; the program answers
  // them by closing its window.
  for (int s : {SIGINT, SIGHUP, SIGPIPE, SIGQUIT}) signal(s, SIG_IGN);
  // SIGTERM is taken only inside ppoll, so none is lost between a check of
  // the flag and the wait.
  sigset_t waiting, others;
  sigemptyset(&waiting);
  sigaddset(&waiting, SIGTERM);
  sigprocmask(SIG_BLOCK, &waiting, &others);
  struct sigaction terminate {};
  terminate.sa_handler = OnTerminate;
  sigemptyset(&terminate.sa_mask);
  sigaction(SIGTERM, &terminate, nullptr);
  XSetIOErrorHandler(OnBrokenConnection);
  prctl(PR_SET_NAME, "deskloop-guard");
  // Opened with the first saved wallpaper and watched from then on: the
  // restore goes to the server the wallpaper was saved on, and that
  // server's end (a log-out, a crash) ends the guardian, whatever became of
  // the program.
  Display* d = nullptr;
  std::optional<RootWallpaper> saved;
  Blank blank;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::string pending;
  char chunk[512];
  for (;;) {
    // Even with nothing saved: the program may be changing the root again.
    if (gTerminated && !deadline)
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGraceMs);
    timespec left{};
    if (deadline) {
      const auto ns = std::max<std::chrono::nanoseconds::rep>(
          0, std::chrono::duration_cast<std::chrono::nanoseconds>(
                 *deadline - std::chrono::steady_clock::now()).count());
      left = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }
    pollfd fds[2] = {{socket, POLLIN, 0}, {d ? ConnectionNumber(d) : -1, POLLIN, 0}};
    const int ready = ppoll(fds, 2, deadline ? &left : nullptr, &others);
    if (ready < 0 && errno == EINTR) continue;
    // The grace is over and the program still runs: it restores itself.
    if (ready == 0) _exit(0);
    if (ready < 0) break;
    if (fds[1].revents) {
      // Reads what the server sent (MappingNotify, say); an ended
      // connection calls OnBrokenConnection.
      XEventsQueued(d, QueuedAfterReading);
      for (XEvent e; XPending(d);) XNextEvent(d, &e);
    }
    if (!fds[0].revents) continue;
    const ssize_t n = read(socket, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.rfind(kSaved, 0) == 0) {
        saved = Decode(line.substr(std::char_traits<char>::length(kSaved)));
        blank = {};
        if (!d) d = XOpenDisplay(nullptr);
      } else if (line.rfind(kShows, 0) == 0) {
        const char* reading = line.c_str() + std::char_traits<char>::length(kShows);
        char* end = nullptr;
        const unsigned long colour = std::strtoul(reading, &end, 16);
        // "-": unread, under a compositor.
        blank = {end != reading && *end == '\0', static_cast<std::uint32_t>(colour)};
      } else if (line == kPutBack) {
        saved.reset();
        blank = {};
      }
    }
  }
  // From here a SIGTERM ends it at once: a restore that waits on a stuck
  // server must not keep it for ever. One that came with the program's end
  // is taken first, so the restore still runs.
  const timespec now{};
  sigtimedwait(&waiting, nullptr, &now);
  signal(SIGTERM, SIG_DFL);
  sigprocmask(SIG_SETMASK, &others, nullptr);
  if (saved) {
    if (!d) d = XOpenDisplay(nullptr);
    // A wallpaper that could not be put back: the server is gone.
    if (!d) _exit(1);
    Restore(d, *saved, blank);
  }
  // Closing waits for the server's answer: a server gone meanwhile ends the
  // guardian through OnBrokenConnection.
  if (d) XCloseDisplay(d);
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

void Guardian::Shows(std::optional<std::uint32_t> reading) {
  char hex[16] = "-";
  if (reading) std::snprintf(hex, sizeof hex, "%x", *reading);
  Tell(kShows + std::string(hex));
}

void Guardian::Tell(const std::string& line) {
  if (socket_ < 0) return;
  const std::string message = line + '\n';
  // A guardian that has gone cannot be helped: no SIGPIPE for it.
  send(socket_, message.data(), message.size(), MSG_NOSIGNAL);
}

}  // namespace deskloop::linux_platform
