#include "tests/linux/mpv_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace deskloop::linux_tests {

MpvIpc::~MpvIpc() {
  if (fd_ >= 0) close(fd_);
}

std::string MpvIpc::Get(const std::string& property) {
  if (fd_ < 0 && !Connect()) return {};
  const std::string id = std::to_string(++request_);
  const std::string command =
      R"({"command":["get_property",")" + property + R"("],"request_id":)" + id + "}\n";
  if (write(fd_, command.data(), command.size()) != static_cast<ssize_t>(command.size()))
    return {};
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + kReplyWait;
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
      // The program runs on the caller's thread, and mpv may be waiting for
      // it (its window shown, say) before it answers: its events are
      // handled while the reply is awaited, never blocked on. A reply later
      // than the wait is passed over by its request id.
      pollfd p{fd_, POLLIN, 0};
      for (int ready; (ready = poll(&p, 1, 20)) <= 0;) {
        if (ready < 0 && errno != EINTR) return {};
        if (steady_clock::now() > deadline) return {};
        if (QCoreApplication::instance())
          QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      }
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    const std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    // An event, or a reply to an earlier request (1 is not 10).
    const std::string key = "\"request_id\":" + id;
    const std::size_t at_id = line.find(key);
    if (at_id == std::string::npos) continue;
    const std::size_t after = at_id + key.size();
    if (after < line.size() && line[after] >= '0' && line[after] <= '9') continue;
    const std::size_t at = line.find("\"data\":");
    if (at == std::string::npos) return {};
    const std::size_t from = at + 7;
    const std::size_t to = line.find_first_of(",}", from);
    std::string value = line.substr(from, to - from);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
}

bool MpvIpc::Connect() {
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  path_.copy(a.sun_path, sizeof a.sun_path - 1);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
  close(fd_);
  fd_ = -1;
  return false;
}

std::string IpcPath() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  return std::string(dir ? dir : "/tmp") + "/deskloop-cover-" + std::to_string(getpid());
}

}  // namespace deskloop::linux_tests
