// mpv's JSON IPC socket, as the tests and benchmarks read mpv's own state
// through it (input-ipc-server=IpcPath() among the mpv options).
#pragma once

#include <chrono>
#include <string>
#include <utility>

namespace deskloop::linux_tests {

// One property's value as the reply's text after "data":, or empty (also
// when mpv has not answered in 10 s). The program's events are handled
// while the reply is awaited.
class MpvIpc {
 public:
  explicit MpvIpc(std::string path) : path_(std::move(path)) {}
  ~MpvIpc();
  MpvIpc(const MpvIpc&) = delete;
  MpvIpc& operator=(const MpvIpc&) = delete;
  std::string Get(const std::string& property);

 private:
  bool Connect();
  static constexpr std::chrono::milliseconds kReplyWait{10000};

  std::string path_;
  int fd_ = -1;
  std::string buffer_;
  int request_ = 0;
};

// A socket path of this process's own.
std::string IpcPath();

}  // namespace deskloop::linux_tests
