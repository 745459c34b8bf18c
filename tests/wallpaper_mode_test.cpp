// Placement of the player, the wallpaper mode and its geometry, and the
// desktop's wallpaper and colour saved, blanked and restored.
#include <gtest/gtest.h>

#include "desktop/video_geometry.h"
#include "tests/scenario_harness.h"

namespace deskloop::testing {
namespace {

// The user's desktop in these cases.
#define USER "wallpaper \"C:\\w.bmp\"\ndesktopcolor 00112233\n"
// The two trace lines written when the desktop is blanked: the wallpaper set to the empty string,
// then the desktop colour set to 00100010. The macro holds two comma-separated literals, so it
// fills two entries of an expected-lines vector.
#define BLANKED "set wallpaper \"\"", "set desktopcolor 00100010"
// The values from USER written back in the same order as BLANKED: the saved wallpaper first, then
// the saved colour.
#define RESTORED "set wallpaper \"C:\\w.bmp\"", "set desktopcolor 00112233"

// Each trace's "rects" line reads left, top, right, bottom. In the window the player sits between
// a 20-pixel strip above and a 30-pixel strip below, so a client of 371x257 gives "0 20 371 227".
// A client 40 high gives bottom 10, below the top, so the height of -10 is passed on as it is.
// With -2147483600, the bottom is -2147483630, and the height, bottom minus 20, falls outside 32
// bits, so only the overflow error is traced.
INSTANTIATE_TEST_SUITE_P(
    Placement, TraceTable,
    ::testing::Values(
        TraceCase{"TheFirstShowPlacesThePlayerBetweenTheStrips", "mark go\nstart\n",
                  {"rects 0 20 371 227"}},
        TraceCase{"ResizingFollowsTheWindow", "start\nmark go\nresize 500 400\n",
                  {"rects 0 20 500 370"}},
        TraceCase{"ALowClientAreaPassesANegativeHeight", "start\nmark go\nresize 371 40\n",
                  {"rects 0 20 371 10"}},
        TraceCase{"ResizingWhileOnTheDesktopMovesNothing",
                  "start\nopen 13 640 480\nmark go\nresize 500 400\nresize 100 30\n", {}},
        TraceCase{"AnOverflowingHeightIsShownAndNothingIsPlaced",
                  "start\nmark go\nresize 371 -2147483600\n", {"error \"Integer overflow\""}}),
    TraceCaseName);

// "open 13" with a non-zero size sends the picture to the desktop. The order is: blank the
// desktop, reparent the player, hide it, place it. A size of 0 0 is taken as an audio item and
// brings the player back. Only the first blank saves the desktop: in the second case, a wallpaper
// change while already on the desktop is not saved, and "check" restores C:\w.bmp. After a
// restore, the next blank saves whatever is current at that moment. Without USER, the restore
// writes back the harness's starting values. A range error leaves the desktop untouched, or, once
// blanking has happened, still restorable by "close".
INSTANTIATE_TEST_SUITE_P(
    DesktopBranch, TraceTable,
    ::testing::Values(
        TraceCase{"AVideoGoesToTheDesktopInThisOrder",
                  USER "start\nadd \"v\"\nmark go\nopen 13 640 480\nshow\n",
                  {BLANKED, "setparent player 0", "visible player 0", "rects -16 0 1296 984",
                   "state items=1 index=0 checked=1 parent=0 visible=0 client=371x257 "
                   "wallpaper=\"\" desktopcolor=00100010"}},
        TraceCase{"BlankTwiceThenRestoreBringsBackTheFirstValues",
                  USER "start\nopen 13 640 480\nwallpaper \"C:\\changed.bmp\"\nmark go\n"
                       "open 13 1920 1080\ncheck\n",
                  {"setparent player 0", "visible player 0", "rects -234 0 1515 984", RESTORED,
                   "setparent player form", "clientheight 258", "rects 0 20 371 228",
                   "rects 0 20 371 228", "visible player 1"}},
        TraceCase{"ANewBlankAfterARestoreSavesTheCurrentValues",
                  USER "start\nopen 13 640 480\ncheck\nwallpaper \"C:\\new.bmp\"\n"
                       "desktopcolor 00445566\ncheck\nmark go\nclose\n",
                  {"set wallpaper \"C:\\new.bmp\"", "set desktopcolor 00445566"}},
        TraceCase{"CloseRestoresTheDesktop",
                  USER "start\nadd \"v\"\nopen 13 640 480\nmark go\nclose\nshow\n",
                  {RESTORED, "state items=1 index=0 checked=1 parent=0 visible=0 client=371x257 "
                             "wallpaper=\"C:\\w.bmp\" desktopcolor=00112233"}},
        TraceCase{"CloseWithoutTheWallpaperModeChangesNothing",
                  USER "start\nadd \"v\"\nopen 13 0 0\nmark go\nclose\n", {}},
        TraceCase{"AUserWithoutWallpaperGetsNoneBack",
                  "start\nopen 13 640 480\nmark go\nclose\nshow\n",
                  {"set wallpaper \"\"", "set desktopcolor 00A56E3A",
                   "state items=0 index=-1 checked=1 parent=0 visible=0 client=371x257 "
                   "wallpaper=\"\" desktopcolor=00A56E3A"}},
        TraceCase{"AnAudioItemBringsThePlayerBackWithoutChangingTheHeight",
                  USER "start\nopen 13 640 480\nmark go\nopen 13 0 0\n",
                  {RESTORED, "setparent player form", "rects 0 20 371 227", "visible player 1"}},
        TraceCase{"UncheckingWhileOnTheDesktop",
                  USER "start\nopen 13 640 480\nmark go\ncheck\nshow\n",
                  {RESTORED, "setparent player form", "clientheight 328", "rects 0 20 371 298",
                   "rects 0 20 371 298", "visible player 1",
                   "state items=0 index=-1 checked=0 parent=form visible=1 client=371x328 "
                   "wallpaper=\"C:\\w.bmp\" desktopcolor=00112233"}},
        TraceCase{"CheckingBeforeAnyItemOpenedStaysInTheWindow",
                  USER "start\nmark go\ncheck\ncheck\n",
                  {"setparent player form", "rects 0 20 371 227", "visible player 1",
                   "setparent player form", "rects 0 20 371 227", "visible player 1"}},
        TraceCase{"AnOpenWithoutACurrentItemStaysInTheWindow",
                  "start\nmark go\nopen 13 none\n",
                  {"setparent player form", "rects 0 20 371 227", "visible player 1"}},
        TraceCase{"OtherOpenStatesDoNothing", "start\nmark go\nopen 12 640 480\nopen 6\n", {}},
        TraceCase{"AFailedPictureReadRunsNoClickHandler",
                  "start\nmark go\nfail media\nopen 13 640 480\n",
                  {"error \"OLE error 80004005\""}},
        TraceCase{"ADesktopColourWithItsTopBitSetIsARangeError",
                  "desktopcolor 80000000\nstart\nmark go\nopen 13 640 480\nclose\nshow\n",
                  {"error \"Range check error\"",
                   "state items=0 index=-1 checked=1 parent=form visible=1 client=371x257 "
                   "wallpaper=\"\" desktopcolor=80000000"}},
        TraceCase{"APictureTooTallForTheWorkAreaIsARangeError",
                  USER "start\nmark go\nopen 13 1 2147483647\nclose\n",
                  {BLANKED, "setparent player 0", "visible player 0",
                   "error \"Range check error\"", RESTORED}},
        TraceCase{"APictureSoNarrowThatTheWidthOverflowsIsARangeError",
                  "start\nmark go\nopen 13 2147483647 1\n",
                  {BLANKED, "setparent player 0", "visible player 0",
                   "error \"Range check error\""}}),
    TraceCaseName);

// The icon window's client origin is the virtual screen's top-left: the
// rectangle is centred on the work area where the work area lies in it.
#define ICONS_AT(x, y)                                                    \
  "window progman - Progman \"Program Manager\" visible at " #x " " #y "\n" \
  "window icons progman SysListView32 \"FolderView\" visible at " #x " " #y "\n"
// The icon window's origin is subtracted from the work area's position. With the list view at
// -1920, the geometry's -16 becomes 1904. For the taskbar at the left, a 1920x1080 picture in a
// 1218x1024 work area at x 62 gets width 1024*1920/1080 = 1820. Its left is 62 + (1218-1820)/2 =
// -239, and its right is -239 + 1820 = 1581. With the origin at -2147483647, the left becomes
// 2147483631, and adding the width overflows.
INSTANTIATE_TEST_SUITE_P(
    WorkAreaOrigin, TraceTable,
    ::testing::Values(
        // A 1920 x 1080 monitor left of the primary: the list view starts at
        // -1920, so the primary's work area is 1920 pixels into it.
        TraceCase{"AMonitorLeftOfThePrimary",
                  ICONS_AT(-1920, 0) "start\nmark go\nopen 13 640 480\n",
                  {BLANKED, "setparent player icons", "visible player 0",
                   "rects 1904 0 3216 984"}},
        TraceCase{"AMonitorAboveThePrimary",
                  ICONS_AT(0, -1080) "start\nmark go\nopen 13 480 640\n",
                  {BLANKED, "setparent player icons", "visible player 0",
                   "rects 0 719 1280 2425"}},
        TraceCase{"ATaskbarAtTheTop",
                  ICONS_AT(0, 0) "workarea 1280 984 at 0 40\nstart\nmark go\nopen 13 640 480\n",
                  {BLANKED, "setparent player icons", "visible player 0",
                   "rects -16 40 1296 1024"}},
        TraceCase{"ATaskbarAtTheLeft",
                  ICONS_AT(0, 0) "workarea 1218 1024 at 62 0\nstart\nmark go\nopen 13 1920 1080\n",
                  {BLANKED, "setparent player icons", "visible player 0",
                   "rects -239 0 1581 1024"}},
        TraceCase{"BothAtOnce",
                  ICONS_AT(-1920, -200) "workarea 1280 984 at 0 40\nstart\nmark go\n"
                                        "open 13 1280 984\n",
                  {BLANKED, "setparent player icons", "visible player 0",
                   "rects 1920 240 3200 1224"}},
        // Without a desktop window the player is a top-level window, whose
        // coordinates are the screen's.
        TraceCase{"NoDesktopWindowTakesTheScreensCoordinates",
                  "workarea 1280 984 at 0 40\nstart\nmark go\nopen 13 640 480\n",
                  {BLANKED, "setparent player 0", "visible player 0", "rects -16 40 1296 1024"}},
        // The work area moves while the video is on the desktop: the next
        // item is placed where it is then.
        TraceCase{"AWorkAreaThatMovedIsReadAgain",
                  ICONS_AT(0, 0) "start\nopen 13 640 480\nworkarea 1280 984 at 0 40\nmark go\n"
                                 "open 13 640 480\n",
                  {"setparent player icons", "visible player 0", "rects -16 40 1296 1024"}},
        TraceCase{"AnOriginBeyondTheRangeIsAnOverflowError",
                  ICONS_AT(-2147483647, 0) "start\nmark go\nopen 13 640 480\n",
                  {BLANKED, "setparent player icons", "visible player 0",
                   "error \"Integer overflow\""}}),
    TraceCaseName);
// The displays change while the program runs: the picture on the desktop
// follows the primary monitor's work area at once; in the window nothing
// moves.
#define TWO "monitor 1280 1024 at 0 0 primary\nmonitor 1920 1080 at 1280 0\n"
// The icon window sits at 0 0 in most cases, so the new primary's left edge, 1280, appears
// directly as the picture's left. A display change that moves the picture writes no blank. In
// "TheDesktopIsBlankedOnlyOnce" the desktop is restored once, at the close. Cases in the window,
// with an audio item, before any item or after the close trace nothing at all.
INSTANTIATE_TEST_SUITE_P(
    DisplayChange, TraceTable,
    ::testing::Values(
        TraceCase{"AnotherPrimaryTakesThePicture",
                  TWO ICONS_AT(0, 0) "start\nopen 13 1920 1080\nmark go\n"
                                     "monitor 1920 1080 at 1280 0 primary\n",
                  {"setparent player icons", "visible player 0", "rects 1280 -20 3200 1060"}},
        TraceCase{"ThePrimaryUnpluggedLeavesItOnTheOtherOne",
                  TWO ICONS_AT(0, 0) "start\nopen 13 640 480\nmark go\nmonitor off at 0 0\n",
                  {"setparent player icons", "visible player 0", "rects 1280 -200 3200 1240"}},
        TraceCase{"AMonitorPluggedInLeftOfThePrimary",
                  ICONS_AT(-1920, 0) "start\nopen 13 640 480\nmark go\n"
                                     "monitor 1920 1080 at -1920 0\n",
                  {"setparent player icons", "visible player 0", "rects 1904 0 3216 984"}},
        TraceCase{"ThePrimarysNewSize",
                  ICONS_AT(0, 0) "start\nopen 13 640 480\nmark go\nmonitor 1920 1200 primary\n",
                  {"setparent player icons", "visible player 0", "rects 0 -140 1920 1300"}},
        TraceCase{"TheDesktopIsBlankedOnlyOnce",
                  USER TWO "start\nopen 13 640 480\nmark go\nmonitor 1920 1080 at 1280 0 primary\n"
                           "close\n",
                  {"setparent player 0", "visible player 0", "rects 1280 -200 3200 1240",
                   RESTORED}},
        TraceCase{"InTheWindowNothingMoves",
                  TWO "start\nopen 13 640 480\ncheck\nmark go\n"
                      "monitor 1920 1080 at 1280 0 primary\n",
                  {}},
        TraceCase{"AnAudioItemInTheWindowStaysThere",
                  TWO "start\nopen 13 0 0\nmark go\nmonitor off at 0 0\n", {}},
        TraceCase{"BeforeAnyItemNothingMoves", TWO "start\nmark go\nmonitor off at 1280 0\n",
                  {}},
        TraceCase{"AfterTheCloseNothingRuns",
                  TWO "start\nopen 13 640 480\nclose\nmark go\nmonitor off at 0 0\n", {}}),
    TraceCaseName);
#undef TWO
#undef ICONS_AT

// Events still queued when the window closes arrive after FormDestroy; none
// may reach a handler, or an open state would blank the restored desktop
// for good.
INSTANTIATE_TEST_SUITE_P(
    AfterTheClose, TraceTable,
    ::testing::Values(
        TraceCase{"AnOpenStateInTheClosingPumpLeavesTheDesktopRestored",
                  USER "start\nadd \"v\"\nopen 13 640 480\nqueue open 13 1920 1080\nmark go\n"
                       "close\nshow\n",
                  {RESTORED, "state items=1 index=0 checked=1 parent=0 visible=0 client=371x257 "
                             "wallpaper=\"C:\\w.bmp\" desktopcolor=00112233"}},
        TraceCase{"AnOpenStateInTheClosingPumpBlanksNothing",
                  USER "start\nadd \"v\"\nqueue open 13 640 480\nmark go\nclose\nshow\n",
                  {"state items=1 index=0 checked=1 parent=form visible=1 client=371x257 "
                   "wallpaper=\"C:\\w.bmp\" desktopcolor=00112233"}},
        TraceCase{"TheEndOfAnEntryAndAnErrorInTheClosingPumpPlayNothing",
                  "start\nadd \"a\" \"b\"\nqueue play 8\nqueue play 1\nqueue error\n"
                  "queue select 1\nmark go\nclose\n",
                  {}}),
    TraceCaseName);

// The desktop rectangle: at least the work area's size, the picture's
// aspect ratio, centred; truncation toward zero throughout.
struct Geometry {
  // vw and vh are the picture's size; waw and wah are the work area's size.
  std::int32_t vw, vh, waw, wah;
  // Left, top, width and height. The trace instead shows left + width and top + height as right
  // and bottom.
  Bounds expected;
};

class DesktopGeometry : public ::testing::TestWithParam<Geometry> {};

TEST_P(DesktopGeometry, CoversTheWorkArea) {
  const Geometry& g = GetParam();
  // Calls the geometry function directly, with no scenario and no trace.
  EXPECT_EQ(DesktopVideoBounds(g.vw, g.vh, g.waw, g.wah), g.expected);
}

// For 640x480 in 1280x984, the picture is wider than the work area's ratio, so the height stays
// 984. The width is 984*640/480 = 1312, and the left is (1280-1312)/2 = -16. For 480x640, the
// width stays 1280 and the height is 1706 after truncating 1706.67, so the top is (984-1706)/2 =
// -361. For 16x9 in 0x100, the width is 177 and the left is -177/2, which is -88 by truncation
// toward zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopGeometry,
    ::testing::Values(Geometry{640, 480, 1280, 984, {-16, 0, 1312, 984}},
                      Geometry{1920, 1080, 1280, 984, {-234, 0, 1749, 984}},
                      Geometry{480, 640, 1280, 984, {0, -361, 1280, 1706}},
                      Geometry{1280, 720, 1280, 720, {0, 0, 1280, 720}},
                      Geometry{1, 1, 0, 0, {0, 0, 0, 0}},
                      Geometry{16, 9, 0, 100, {-88, 0, 177, 100}}));

// Ties the two forms together: -234 plus the width 1749 gives the traced right, 1515. -361 plus
// 1706 gives the bottom, 1345.
TEST(DesktopGeometry, TheRectanglesReachTheTraceAsRightAndBottom) {
  struct Case {
    const char* setup;
    const char* rects;
  } cases[] = {
      {"open 13 640 480", "rects -16 0 1296 984"},
      {"open 13 1920 1080", "rects -234 0 1515 984"},
      {"open 13 480 640", "rects 0 -361 1280 1345"},
  };
  for (const Case& c : cases) {
    // Each case is a fresh run with only "start" and one open, so the default work area applies.
    const ScenarioRun run = RunScenario(std::string("start\n") + c.setup + "\n");
    // Takes the last "rects" line the run wrote, which is the placement made by the open.
    EXPECT_EQ(Matching(run.trace, "rects ").back(), c.rects) << c.setup;
  }
  // A work area with the same ratio as the picture gives an exact fit, with no offset.
  const ScenarioRun small = RunScenario("workarea 1280 720\nstart\nopen 13 1280 720\n");
  EXPECT_EQ(Matching(small.trace, "rects ").back(), "rects 0 0 1280 720");
}

TEST(WindowGeometry, TheHeightFollowsThePicture) {
  struct Case {
    std::int32_t vw, vh, clientheight;
  } cases[] = {{640, 480, 328}, {1920, 1080, 258}, {480, 640, 544}};
  for (const Case& c : cases) {
    // 371 is the client width; 20 and 30 are the strips. The picture's height at that width is
    // added to them: 371*480/640 = 278.25, which truncates to 278, giving 278+20+30 = 328.
    // 1920x1080 gives 208+50 = 258, and 480x640 gives 494+50 = 544.
    EXPECT_EQ(WindowClientHeight(c.vw, c.vh, 371, 20, 30), c.clientheight);
    // "check" before the open keeps the player in the window, so the open resizes the form instead
    // of going to the desktop.
    const ScenarioRun run = RunScenario("start\ncheck\nopen 13 " + std::to_string(c.vw) + " " +
                                        std::to_string(c.vh) + "\n");
    // Exactly one "clientheight" line per run, with the value the function returned.
    EXPECT_EQ(Matching(run.trace, "clientheight "),
              std::vector<std::string>{"clientheight " + std::to_string(c.clientheight)});
  }
}

TEST(WindowGeometry, AHeightPastThe32BitRangeIsARangeError) {
  // A picture 1 wide and 2147483647 high makes 371*2147483647 too large for 32 bits.
  const ScenarioRun run = RunScenario("start\ncheck\nopen 13 1 2147483647\nshow\n");
  EXPECT_EQ(Matching(run.trace, "error "),
            std::vector<std::string>{"error \"Range check error\""});
  // The error stops the resize before any height is written.
  EXPECT_TRUE(Matching(run.trace, "clientheight ").empty());
}

}  // namespace
}  // namespace deskloop::testing
