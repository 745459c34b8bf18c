#include "tests/linux/screen_layout.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace deskloop::linux_tests {

namespace {

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace

bool SetScreenSize(int w, int h) {
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  if (!(w == 1280 && h == 1024)) {
    // Xvfb lists only its start-up mode: another is added first (once).
    Shell("xrandr --newmode " + size + " 1 " + std::to_string(w) + " " + std::to_string(w + 1) +
          " " + std::to_string(w + 2) + " " + std::to_string(w + 3) + " " + std::to_string(h) +
          " " + std::to_string(h + 1) + " " + std::to_string(h + 2) + " " +
          std::to_string(h + 3) + " 2>/dev/null");
    Shell("xrandr --addmode screen " + size + " 2>/dev/null");
  }
  return Shell("xrandr --output screen --mode " + size + " --fb " + size);
}

SetMonitors::SetMonitors(std::vector<MonitorSpec> monitors) : monitors_(std::move(monitors)) {
  // Held open so that the server, started without -noreset, does not
  // reset (and forget the monitors) when xrandr disconnects.
  hold_ = XOpenDisplay(nullptr);
  for (const MonitorSpec& m : monitors_) {
    // Sizes in millimetres at about 96 dots an inch.
    const std::string geometry = std::to_string(m.w) + "/" + std::to_string(m.w * 254 / 960) +
                                 "x" + std::to_string(m.h) + "/" +
                                 std::to_string(m.h * 254 / 960) + "+" + std::to_string(m.x) +
                                 "+" + std::to_string(m.y);
    ok_ = ok_ && Shell("xrandr --setmonitor '" + std::string(m.primary ? "*" : "") + m.name +
                       "' " + geometry + (m.ownsOutput ? " screen" : " none"));
  }
}

SetMonitors::~SetMonitors() {
  for (const MonitorSpec& m : monitors_) Shell("xrandr --delmonitor " + m.name);
  if (hold_) XCloseDisplay(hold_);
}

}  // namespace deskloop::linux_tests
