// The picture is unseen only when every pixel of it is covered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shared/cover_region.h"

namespace deskloop {
namespace {

struct CoverCase {
  std::string name;
  Rect target;
  std::vector<Rect> covers;
  bool uncovered;
};

class AnyPixelUncoveredTable : public testing::TestWithParam<CoverCase> {};

TEST_P(AnyPixelUncoveredTable, Answers) {
  const CoverCase& c = GetParam();
  EXPECT_EQ(AnyPixelUncovered(c.target, c.covers), c.uncovered);
}

const Rect kScreen{0, 0, 1280, 1024};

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

TEST(Contains, TakesTheEdgesInAndNothingBeyond) {
  EXPECT_TRUE(Contains({0, 0, 10, 10}, {0, 0, 10, 10}));
  EXPECT_FALSE(Contains({0, 0, 10, 10}, {0, 0, 11, 10}));
  EXPECT_FALSE(Contains({0, 0, 10, 10}, {-1, 0, 10, 10}));
  EXPECT_TRUE(Contains({-5, -5, 20, 20}, {2, 3, 4, 5}));
}

TEST(Intersection, OfDisjointRectanglesIsEmpty) {
  EXPECT_TRUE(IsEmpty(Intersection({0, 0, 10, 10}, {10, 0, 20, 10})));
  EXPECT_EQ(Intersection({0, 0, 10, 10}, {5, -5, 20, 7}), (Rect{5, 0, 10, 7}));
}

}  // namespace
}  // namespace deskloop
