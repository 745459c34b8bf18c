// A program run for the crash, signal and desktop tests: the program on the
// Linux platform, given one clip through its open dialog, prints "blanked"
// once the clip plays on the desktop and then, as its first argument says:
//   wait   runs until it is killed
//   segv   dies of a segmentation fault (the test's own, not the product's)
//   xio    breaks its X connection
//   run    runs the message loop until the window closes, then "closed"
//   close  closes its window as the user does
//   toggle clicks the "壁紙ビデオ" box off and on 20 times ($DESKLOOP_SWITCHES),
//          prints its resident size ("rss <switches> <kB>") after 10 pairs,
//          every 100 pairs and at the end,
//          then "toggled", and then runs as run does
//   window clicks the box off once (the video back in the window), prints
//          "windowed", and then runs as run does
// The second argument is the clip. The window manager places the main
// window, as it places a user's.
// Alone, "listen" claims the session as the program does, prints
// "listening", then "entry <name>" for each entry as it is added, for 30 s.
#include <QWidget>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "platform/linux/single_instance.h"
#include "tests/linux/session.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

using deskloop::linux_tests::Session;
using std::chrono::seconds;

namespace {
long ResidentKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

int ListenForLaterStarts() {
  Session s;
  deskloop::linux_platform::LinuxSessionLink link({});
  if (!link.Claim()) return 4;
  deskloop::ListenForNames(link, s.Form(), s.Plat().application);
  std::puts("listening");
  std::fflush(stdout);
  deskloop::IComboBox& box = *s.Form().ComboBox1;
  int shown = 0;
  const auto end = std::chrono::steady_clock::now() + seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    s.Pump(std::chrono::milliseconds(20));
    char name[4096];
    for (; shown < box.Count(); ++shown) {
      box.GetItemText(shown, name, sizeof name);
      std::printf("entry %s\n", name);
    }
    std::fflush(stdout);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "listen") return ListenForLaterStarts();
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  Session s;
  if (!s.PlayOnTheDesktop(argv[2])) {
    std::puts("not blanked");
    return 3;
  }
  s.Pump(std::chrono::milliseconds(300));
  std::puts("blanked");
  std::fflush(stdout);
  if (mode == "wait") {
    s.Pump(seconds(60));
  } else if (mode == "segv") {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  } else if (mode == "xio") {
    shutdown(ConnectionNumber(s.Context().display), SHUT_RDWR);
    s.Pump(seconds(10));
  } else if (mode == "toggle") {
    const char* pairs = std::getenv("DESKLOOP_SWITCHES");
    const int n = pairs ? std::max(1, std::atoi(pairs)) : 20;
    for (int i = 0; i < n; ++i) {
      for (int click = 0; click < 2; ++click) {
        s.ClickCheckBox();
        s.Pump(std::chrono::milliseconds(n > 20 ? 40 : 150));
      }
      // The resident size after 10 pairs, every 100 after that, and at the end.
      if (i == std::min(n - 1, 9) || (i + 1) % 100 == 0 || i == n - 1)
        std::printf("rss %d %ld\n", 2 * (i + 1), ResidentKb());
    }
    std::puts("toggled");
    std::fflush(stdout);
    s.Plat().application.Run();
    std::puts("closed");
  } else if (mode == "window") {
    s.ClickCheckBox();
    s.Pump(std::chrono::milliseconds(300));
    std::puts("windowed");
    std::fflush(stdout);
    s.Plat().application.Run();
    std::puts("closed");
  } else if (mode == "run") {
    s.Plat().application.Run();
    std::puts("closed");
  } else if (mode == "close") {
    s.Close();
    std::puts("closed");
  }
  std::fflush(stdout);
  return 0;
}
