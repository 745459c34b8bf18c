// The picture is unseen only when every pixel of it is covered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shared/cover_region.h"

namespace deskloop {
namespace {

// One row of the table: the target rectangle, the rectangles laid over it, and whether
// AnyPixelUncovered must report a visible pixel. The rows treat a Rect as left, top, right, bottom
// with right and bottom left out. The name becomes the gtest case name through the lambda at the
// end of the instantiation, so each name must be unique and made only of letters and digits.
struct CoverCase {
  std::string name;
  Rect target;
  std::vector<Rect> covers;
  bool uncovered;
};

class AnyPixelUncoveredTable : public testing::TestWithParam<CoverCase> {};

// Compares against the row's flag alone, and a failure is reported under the row's name.
TEST_P(AnyPixelUncoveredTable, Answers) {
  const CoverCase& c = GetParam();
  EXPECT_EQ(AnyPixelUncovered(c.target, c.covers), c.uncovered);
}

// With right and bottom left out, a cover of {0, 0, 1279, 1024} leaves column x = 1279 of this
// target showing.
const Rect kScreen{0, 0, 1280, 1024};

// Traced rows: in FourAroundAHole the bands cover rows 0..499 and 501..1023, and row 500 is
// covered over x 0..699 and 701..1279, so pixel (700, 500) shows; starting the last cover at 700
// closes it. In PixelInTheCorner only (1279, 1023) is left. {0, 0, 0, 10} has no width and {10,
// 10, 0, 0} is inverted, so neither hides anything. A zero-width target has no pixel to show, so
// it answers false even with no covers.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnyPixelUncoveredTable,
    testing::Values(
        CoverCase{"NothingCovers", kScreen, {}, true},
        CoverCase{"OneWindowExactly", kScreen, {kScreen}, false},
        CoverCase{"OneWindowLarger", kScreen, {{-10, -30, 1300, 1100}}, false},
        CoverCase{"OneColumnLeftOnTheRight", kScreen, {{0, 0, 1279, 1024}}, true},
        CoverCase{"OneColumnLeftOnTheLeft", kScreen, {{1, 0, 1280, 1024}}, true},
        CoverCase{"OneRowLeftAtTheBottom", kScreen, {{0, 0, 1280, 1023}}, true},
        CoverCase{"TwoHalvesSideBySide", kScreen, {{0, 0, 640, 1024}, {640, 0, 1280, 1024}}, false},
        CoverCase{"TwoHalvesOneColumnApart",
                  kScreen,
                  {{0, 0, 640, 1024}, {641, 0, 1280, 1024}},
                  true},
        CoverCase{"TwoOverlapping", kScreen, {{0, 0, 900, 1024}, {500, 0, 1280, 1024}}, false},
        CoverCase{"FourAroundAHole",
                  kScreen,
                  {{0, 0, 1280, 500}, {0, 501, 1280, 1024}, {0, 500, 700, 501}, {701, 500, 1280, 501}},
                  true},
        CoverCase{"FourAroundNoHole",
                  kScreen,
                  {{0, 0, 1280, 500}, {0, 501, 1280, 1024}, {0, 500, 700, 501}, {700, 500, 1280, 501}},
                  false},
        CoverCase{"PixelInTheCorner",
                  kScreen,
                  {{0, 0, 1280, 1023}, {0, 1023, 1279, 1024}},
                  true},
        CoverCase{"ManyStripes",
                  {0, 0, 100, 100},
                  {{0, 0, 10, 100}, {10, 0, 20, 100}, {20, 0, 30, 100}, {30, 0, 40, 100},
                   {40, 0, 50, 100}, {50, 0, 60, 100}, {60, 0, 70, 100}, {70, 0, 80, 100},
                   {80, 0, 90, 100}, {90, 0, 100, 100}},
                  false},
        CoverCase{"EmptyAndInvertedCoversCountForNothing",
                  {0, 0, 10, 10},
                  {{0, 0, 0, 10}, {10, 10, 0, 0}},
                  true},
        CoverCase{"EmptyTargetShowsNothing", {5, 5, 5, 50}, {}, false},
        CoverCase{"OffsetTargetCoveredByOneAroundIt", {100, 200, 300, 400}, {{99, 199, 301, 401}}, false},
        CoverCase{"CoverBesideTheTarget", {100, 200, 300, 400}, {{300, 200, 400, 400}}, true}),
    [](const testing::TestParamInfo<CoverCase>& info) { return info.param.name; });

// The first argument is the container. Equal rectangles count as contained, and one pixel beyond
// on any side does not.
TEST(Contains, TakesTheEdgesInAndNothingBeyond) {
  EXPECT_TRUE(Contains({0, 0, 10, 10}, {0, 0, 10, 10}));
  EXPECT_FALSE(Contains({0, 0, 10, 10}, {0, 0, 11, 10}));
  EXPECT_FALSE(Contains({0, 0, 10, 10}, {-1, 0, 10, 10}));
  EXPECT_TRUE(Contains({-5, -5, 20, 20}, {2, 3, 4, 5}));
}

// Rectangles that only meet at x = 10 share no pixel. For overlapping ones the larger left and top
// and the smaller right and bottom are kept: max(0, 5) = 5, max(0, -5) = 0, min(10, 20) = 10 and
// min(10, 7) = 7 give {5, 0, 10, 7}.
TEST(Intersection, OfDisjointRectanglesIsEmpty) {
  EXPECT_TRUE(IsEmpty(Intersection({0, 0, 10, 10}, {10, 0, 20, 10})));
  EXPECT_EQ(Intersection({0, 0, 10, 10}, {5, -5, 20, 7}), (Rect{5, 0, 10, 7}));
}

// A row for CoverTargets: the picture's rectangle, whether it is on the desktop, the work area,
// the shown monitor rectangles, and the list of rectangles that must be covered, in order.
struct TargetsCase {
  std::string name;
  Rect picture;
  bool onTheDesktop;
  Rect workArea;
  std::vector<Rect> shown;
  std::vector<Rect> targets;
};

class CoverTargetsTable : public testing::TestWithParam<TargetsCase> {};

TEST_P(CoverTargetsTable, Answers) {
  const TargetsCase& c = GetParam();
  EXPECT_EQ(CoverTargets(c.picture, c.onTheDesktop, c.workArea, c.shown), c.targets);
}

// A square picture placed to cover a work area above a 40-pixel panel.
const Rect kWorkArea{0, 0, 1280, 984};
// 1280 wide and 1280 high, reaching 148 above and 148 below the 984-high work area, so clipping it
// to kWorkArea gives kWorkArea exactly.
const Rect kSquare{0, -148, 1280, 1132};
// The right monitor is only 768 high, so a picture that crosses x = 1280 below y = 768 lies partly
// on neither monitor.
const Rect kLeftMonitor{0, 0, 1280, 1024}, kRightMonitor{1280, 0, 2560, 768};

// Traced rows: on the desktop the picture is cut to the work area, or to the screen when the work
// area is empty; a picture lying wholly in the 40-pixel strip below 984 gives no target. In a
// window the work area is ignored, and the picture is cut by each monitor: {1000, 700, 1500, 900}
// gives {1000, 700, 1280, 900} on the left monitor and {1280, 700, 1500, 768} on the right. {1300,
// 800, 1400, 900} lies below the right monitor, so no target is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoverTargetsTable,
    testing::Values(
        TargetsCase{"OnTheDesktopOnlyTheWorkArea", kSquare, true, kWorkArea, {kScreen}, {kWorkArea}},
        TargetsCase{"OnTheDesktopWithNoWorkAreaKnownTheScreen",
                    kSquare, true, {}, {kScreen}, {kScreen}},
        TargetsCase{"OnTheDesktopOutsideTheWorkAreaNothing",
                    {0, 990, 1280, 1024}, true, kWorkArea, {kScreen}, {}},
        TargetsCase{"InAWindowTheWorkAreaDoesNotCount",
                    {100, 900, 500, 1024}, false, kWorkArea, {kScreen}, {{100, 900, 500, 1024}}},
        TargetsCase{"InAWindowEachMonitorItLiesOn",
                    {1000, 700, 1500, 900},
                    false,
                    kWorkArea,
                    {kLeftMonitor, kRightMonitor},
                    {{1000, 700, 1280, 900}, {1280, 700, 1500, 768}}},
        TargetsCase{"InAWindowOffEveryMonitorNothing",
                    {1300, 800, 1400, 900}, false, {}, {kLeftMonitor, kRightMonitor}, {}}),
    [](const testing::TestParamInfo<TargetsCase>& info) { return info.param.name; });

// covers hide targets together, while each rectangle in alone counts only by itself. kLeft and
// kRight given alone do not cover kScreen, though the two halves meet. An empty target list
// answers false.
struct WhollyCase {
  std::string name;
  std::vector<Rect> targets, covers, alone;
  bool covered;
};

class WhollyCoveredTable : public testing::TestWithParam<WhollyCase> {};

// Compared with the row's flag; a failure is reported under the row's name.
TEST_P(WhollyCoveredTable, Answers) {
  const WhollyCase& c = GetParam();
  EXPECT_EQ(WhollyCovered(c.targets, c.covers, c.alone), c.covered);
}

// The two halves of kScreen meet at x = 640, with no gap and no overlap.
const Rect kLeft{0, 0, 640, 1024}, kRight{640, 0, 1280, 1024};

INSTANTIATE_TEST_SUITE_P(
    Cases, WhollyCoveredTable,
    testing::Values(
        WhollyCase{"NoTargetIsLeftAlone", {}, {kScreen}, {}, false},
        WhollyCase{"OneTargetCovered", {kWorkArea}, {kScreen}, {}, true},
        WhollyCase{"OneTargetAColumnFree", {kWorkArea}, {{0, 0, 1279, 1024}}, {}, false},
        WhollyCase{"ACoverOnItsOwnOverAll", {kWorkArea}, {}, {kScreen}, true},
        WhollyCase{"CoversOnTheirOwnDoNotAddUp", {kScreen}, {}, {kLeft, kRight}, false},
        WhollyCase{"ACoverOnItsOwnWithOthers", {kLeft, kRight}, {kRight}, {kLeft}, true},
        WhollyCase{"OneOfTwoTargetsSeen", {kLeft, kRight}, {kLeft}, {}, false},
        WhollyCase{"BothTargetsCovered", {kLeft, kRight}, {kScreen}, {}, true}),
    [](const testing::TestParamInfo<WhollyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace deskloop
