// The screen's size and RandR monitors as a test sets them with xrandr on
// the one Xvfb screen the Linux tests share.
#pragma once

#include <string>
#include <vector>

struct _XDisplay;

namespace deskloop::linux_tests {

// Switches Xvfb's one output to a mode of that size, and the screen with
// it. Xvfb cannot grow the screen beyond its start-up size.
bool SetScreenSize(int w, int h);

struct MonitorSpec {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
  bool primary = false;
  // Given Xvfb's output, whose own monitor (the whole screen) then goes;
  // otherwise that monitor stays listed beside this one.
  bool ownsOutput = false;
};

// Monitors set for the span of a test, deleted afterwards.
class SetMonitors {
 public:
  explicit SetMonitors(std::vector<MonitorSpec> monitors);
  ~SetMonitors();
  SetMonitors(const SetMonitors&) = delete;
  SetMonitors& operator=(const SetMonitors&) = delete;
  bool Ok() const { return ok_; }

 private:
  std::vector<MonitorSpec> monitors_;
  _XDisplay* hold_ = nullptr;
  bool ok_ = true;
};

}  // namespace deskloop::linux_tests
