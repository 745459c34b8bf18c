// A desktop window tree 100000 windows deep, too large to keep as a file:
// the scenario is built here. It once overflowed the stack of the simulated
// window system's depth-first walk (under AddressSanitizer), and took
// minutes to build because every window was looked up by name one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/reliability/session_driver.h"

namespace deskloop::reliability {
namespace {

TEST(DeepWindowTree, ListViewAtTheBottomOfAHundredThousandWindowsIsFound) {
  constexpr int kDepth = 100000;
  SessionDriver driver;
  auto step = [&](const std::string& line) {
    const auto v = driver.Step(line);
    ASSERT_TRUE(v.empty()) << line << ": " << v.front();
  };
  step("wallpaper \"C:\\w.bmp\"");
  step("window p - Progman \"Program Manager\" visible");
  std::string parent = "p";
  for (int i = 0; i < kDepth; ++i) {
    const std::string name = "d" + std::to_string(i);
    step("window " + name + " " + parent + " WorkerW \"\" visible");
    parent = name;
  }
  step("window lv " + parent + " SysListView32 \"\" visible");
  for (const char* line : {"start", "add \"C:\\v\\a.avi\"", "open 13 640 480"}) step(line);
  const auto& trace = driver.runner().sim().trace.Lines();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "setparent player lv"), trace.end());
  step("close");
  EXPECT_EQ(trace.back(), "set desktopcolor 00A56E3A");
  EXPECT_EQ(driver.runner().sim().desktop.wallpaper, "C:\\w.bmp");
}

}  // namespace
}  // namespace deskloop::reliability
