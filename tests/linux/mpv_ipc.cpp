#include "tests/linux/mpv_ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    if (end == std::string::npos) {
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    const std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (line.find("\"request_id\":" + id) == std::string::npos) continue;  // an event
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
