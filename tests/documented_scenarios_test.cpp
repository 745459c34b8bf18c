// The scenarios shipped under tests/scenarios run cleanly, and the demo
// shows the whole cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/scenario_harness.h"

namespace deskloop::testing {
namespace {

// Reads in binary so the scenario parser gets the file's line endings unchanged. A file that
// cannot be opened yields an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Demands at least five .scn files, so a wrong or emptied directory fails instead of passing with
// nothing checked. Each file must end with status 0 and leave a trace.
TEST(DocumentedScenarios, EveryFileRuns) {
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(DESKLOOP_SCENARIO_DIR)) {
    if (e.path().extension() != ".scn") continue;
    ++files;
    const ScenarioRun run = RunScenario(ReadFile(e.path()));
    EXPECT_EQ(run.status, 0) << e.path() << ": " << run.errors;
    EXPECT_FALSE(run.trace.empty()) << e.path();
  }
  EXPECT_GE(files, 5);
}

TEST(DocumentedScenarios, TheDemoShowsTheWholeCycle) {
  const ScenarioRun run =
      RunScenario(ReadFile(std::filesystem::path(DESKLOOP_SCENARIO_DIR) / "demo.scn"));
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> milestones = {
      "append \"C:\\Videos\\morning.avi\"",
      "url \"C:\\Videos\\morning.avi\"",
      "set wallpaper \"\"",
      "set desktopcolor 00100010",
      "setparent player icons",
      "visible player 0",
      "rects -16 0 1296 984",
      "post 8000",
      "url \"C:\\Videos\\noon.wmv\"",
      "rects -234 0 1515 984",
      "set wallpaper \"C:\\Windows\\Web\\Wallpaper\\bliss.bmp\"",
      "set desktopcolor 00A56E3A",
  };
  // at only moves forward, so the milestones must appear in this order. Other trace lines between
  // them are skipped.
  std::size_t at = 0;
  for (const auto& m : milestones) {
    while (at < run.trace.size() && run.trace[at] != m) ++at;
    ASSERT_LT(at, run.trace.size()) << "missing, or out of order: " << m;
  }
  // The last trace line is the final state line, with the desktop put back and three items in the
  // list.
  EXPECT_EQ(run.trace.back(),
            "state items=3 index=1 checked=1 parent=icons visible=0 client=371x257 "
            "wallpaper=\"C:\\Windows\\Web\\Wallpaper\\bliss.bmp\" desktopcolor=00A56E3A");
}

}  // namespace
}  // namespace deskloop::testing
