// The tests' reader of mpv's IPC socket, against a stand-in server that
// answers, as mpv may, only once the program's thread has run again.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <memory>
#include <optional>
#include <string>

#include "tests/linux/mpv_ipc.h"

namespace deskloop::linux_tests {

namespace {

// Serves on the calling thread's event loop: for each request, an event, a
// reply to a request ten times its id, then the reply itself.
class StandInServer {
 public:
  explicit StandInServer(const std::string& path) : path_(path) {
    unlink(path_.c_str());
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    path_.copy(a.sun_path, sizeof a.sun_path - 1);
    ok_ = bind(listening_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
          listen(listening_, 1) == 0;
    accepting_ = std::make_unique<QSocketNotifier>(listening_, QSocketNotifier::Read);
    QObject::connect(accepting_.get(), &QSocketNotifier::activated, [this] { Accept(); });
  }
  ~StandInServer() {
    reading_.reset();
    accepting_.reset();
    if (client_ >= 0) close(client_);
    close(listening_);
    unlink(path_.c_str());
  }
  bool ok() const { return ok_; }

 private:
  void Accept() {
    client_ = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    accepting_->setEnabled(false);
    reading_ = std::make_unique<QSocketNotifier>(client_, QSocketNotifier::Read);
    QObject::connect(reading_.get(), &QSocketNotifier::activated, [this] { Read(); });
  }
  void Read() {
    char chunk[4096];
    const ssize_t n = read(client_, chunk, sizeof chunk);
    if (n <= 0) return;
    pending_.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      const std::size_t at = line.find("\"request_id\":");
      if (at == std::string::npos) continue;
      const std::string id = line.substr(at + 13, line.find('}', at) - at - 13);
      const std::string out = "{\"event\":\"playback-restart\"}\n"
                              "{\"data\":\"late\",\"request_id\":" + id + "0,\"error\":\"success\"}\n"
                              "{\"data\":\"reply " + id + "\",\"request_id\":" + id +
                              ",\"error\":\"success\"}\n";
      if (write(client_, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return;
    }
  }

  std::string path_;
  int listening_ = -1;
  int client_ = -1;
  bool ok_ = false;
  std::string pending_;
  std::unique_ptr<QSocketNotifier> accepting_, reading_;
};

}  // namespace

// Blocking on the socket would wait for ever here: the server answers from
// the thread the reader runs on. Each reply is the one to its own request.
TEST(MpvIpcReader, AnswersThatNeedTheCallersThreadArriveAndEachIsItsOwn) {
  int argc = 1;
  char name[] = "deskloop_linux_tests";
  char* argv[] = {name, nullptr};
  std::optional<QCoreApplication> app;
  if (!QCoreApplication::instance()) app.emplace(argc, argv);
  StandInServer server(IpcPath() + "-stand-in");
  ASSERT_TRUE(server.ok());
  MpvIpc ipc(IpcPath() + "-stand-in");
  EXPECT_EQ(ipc.Get("pause"), "reply 1");
  EXPECT_EQ(ipc.Get("pause"), "reply 2");
}

}  // namespace deskloop::linux_tests
