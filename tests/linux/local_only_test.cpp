// A file the user chose that names others (a playlist, an EDL, an HLS list,
// a file whose content reads as a playlist) plays nothing they name: no
// request reaches the network, and the item takes the program's ordinary
// media-error path (retried once, then the list stops there).
#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/linux/session.h"

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A local TCP server that only counts who knocks.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
      ADD_FAILURE() << "no listening socket";
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(fd_); }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Knocks() {
    int n = 0;
    while (true) {
      const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) break;
      close(c);
      ++n;
    }
    return n;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct Reference {
  const char* name;
  const char* file;   // its name in the clips folder
  const char* lines;  // its text; URL stands for the listener's address
};
void PrintTo(const Reference& r, std::ostream* os) { *os << r.name; }

std::string Written(const Reference& r, const Listener& server) {
  std::string text = r.lines;
  for (std::size_t at; (at = text.find("URL")) != std::string::npos;)
    text.replace(at, 3, server.Url(std::string("/") + r.name));
  const char* folder = std::getenv("DESKLOOP_TEST_CLIPS");
  const std::string path = std::string(folder ? folder : "/tmp") + "/" + r.file;
  std::ofstream(path, std::ios::trunc) << text;
  return path;
}

class LinuxLocalOnly : public testing::TestWithParam<Reference> {};

TEST_P(LinuxLocalOnly, NothingItNamesIsFetchedAndTheItemIsAMediaError) {
  Listener server;
  const std::string item = Written(GetParam(), server);
  Session s;
  const std::string good = Red320Clip();
  s.AddFiles({item, good});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("error") >= 2 && s.CountEvent("state 10") >= 2; },
                        seconds(15)))
      << "the item stalled instead of failing";
  s.Pump(milliseconds(1000));
  EXPECT_EQ(server.Knocks(), 0) << "a request reached the network";
  // Given up after its retry, the item is passed over for the next entry.
  EXPECT_TRUE(InOrder(s.Events(), {"url " + item, "play", "error", "state 10", "play", "error",
                                   "state 10", "url " + good}));
  const auto events = s.Events();
  const auto next = std::find(events.begin(), events.end(), "url " + good);
  EXPECT_EQ(std::count(events.begin(), next, std::string("open 13")), 0) << "the item opened";
  EXPECT_TRUE(s.ErrorBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    References, LinuxLocalOnly,
    testing::Values(Reference{"M3u", "list.m3u", "#EXTM3U\nURL\n"},
                    Reference{"Pls", "list.pls", "[playlist]\nFile1=URL\nNumberOfEntries=1\n"},
                    Reference{"PlaylistByContent", "named-as-video.mp4", "#EXTM3U\nURL\n"},
                    Reference{"Edl", "cut.edl", "# mpv EDL v0\nURL,0,1\n"},
                    Reference{"Hls", "stream.m3u8",
                              "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nURL\n"
                              "#EXT-X-ENDLIST\n"}),
    [](const testing::TestParamInfo<Reference>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deskloop::linux_tests
