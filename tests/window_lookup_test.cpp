// Finding the desktop's icon window among the top-level windows.
#include <gtest/gtest.h>

#include "desktop/window_lookup.h"
#include "platform/sim/sim_platform.h"
#include "tests/scenario_harness.h"

namespace deskloop::testing {
namespace {

struct LookupCase {
  const char* name;
  const char* windows;  // window commands
  const char* parent;   // where the player goes
};

class DesktopLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(DesktopLookup, ThePlayerGoesBelowTheRightWindow) {
  const LookupCase& c = GetParam();
  const ScenarioRun run = RunScenario(std::string(c.windows) + "start\nopen 13 640 480\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(Matching(run.trace, "setparent "),
            std::vector<std::string>{std::string("setparent player ") + c.parent});
}

#define PROGMAN "window pm - Progman \"Program Manager\" visible\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopLookup,
    ::testing::Values(
        LookupCase{"AListViewBelowAnIntermediateWindow",
                   PROGMAN "window dv pm SHELLDLL_DefView \"\" visible\n"
                           "window lv dv SysListView32 \"FolderView\" visible\n",
                   "lv"},
        LookupCase{"AProgramManagerWithoutListView", PROGMAN, "pm"},
        LookupCase{"NoProgramManager", "window x - Shell_TrayWnd \"\" visible\n", "0"},
        LookupCase{"AWrongCaseClassIsIgnored",
                   "window pm - progman \"Program Manager\" visible\n"
                   "window lv pm SysListView32 \"\" visible\n",
                   "0"},
        LookupCase{"AWrongCaptionIsIgnored",
                   "window pm - Progman \"Program manager\" visible\n"
                   "window lv pm SysListView32 \"\" visible\n",
                   "0"},
        LookupCase{"AnInvisibleProgmanIsIgnored",
                   "window pm - Progman \"Program Manager\" hidden\n"
                   "window lv pm SysListView32 \"\" visible\n",
                   "0"},
        LookupCase{"AListViewOfTheWrongCaseIsNotAnIconView",
                   PROGMAN "window lv pm syslistview32 \"\" visible\n", "pm"},
        LookupCase{"TheLastVisibleProgramManagerWins",
                   PROGMAN "window lv1 pm SysListView32 \"\" visible\n"
                           "window pm2 - Progman \"Program Manager\" visible\n"
                           "window lv2 pm2 SysListView32 \"\" visible\n"
                           "window pm3 - Progman \"Program Manager\" hidden\n",
                   "lv2"},
        LookupCase{"TheFirstListViewDepthFirstWins",
                   PROGMAN "window a pm Frame \"\" visible\n"
                           "window a1 a SysListView32 \"\" visible\n"
                           "window b pm SysListView32 \"\" visible\n",
                   "a1"},
        LookupCase{"AnInvisibleListViewStillCounts",
                   PROGMAN "window lv pm SysListView32 \"\" hidden\n", "lv"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowText, CaptionsAndClassesAreReadWhole) {
  sim::SimPlatform s;
  const std::string longCaption(5000, 'x');
  const Hwnd empty = s.windows.Create("e", 0, "Progman", "", true);
  const Hwnd longer = s.windows.Create("l", 0, std::string(300, 'C'), longCaption, true);
  EXPECT_EQ(GetWindowCaption(s.windows, empty), "");
  EXPECT_EQ(GetWindowClass(s.windows, empty), "Progman");
  EXPECT_EQ(GetWindowCaption(s.windows, longer), longCaption);
  // The class buffer takes 255 bytes, as the system's names are limited to 256.
  EXPECT_EQ(GetWindowClass(s.windows, longer), std::string(254, 'C'));
  EXPECT_EQ(GetWindowCaption(s.windows, 0xDEAD), "");
}

TEST(WindowText, TheCaptionIsReadOnlyForAMatchingClass) {
  // A window system that counts caption reads.
  class Counting : public sim::SimWindowSystem {
   public:
    using SimWindowSystem::SimWindowSystem;
    int GetWindowTextLengthA(Hwnd w) override {
      ++reads;
      return SimWindowSystem::GetWindowTextLengthA(w);
    }
    int reads = 0;
  };
  sim::Trace trace;
  Counting windows(trace);
  windows.Create("a", 0, "Other", "Program Manager", true);
  windows.Create("b", 0, "Progman", "Program Manager", true);
  windows.Create("c", 0, "Progman", "Program Manager", false);
  EXPECT_NE(FindDesktopWindow(windows), 0u);
  EXPECT_EQ(windows.reads, 1);
}

}  // namespace
}  // namespace deskloop::testing
