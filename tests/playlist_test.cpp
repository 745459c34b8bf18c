// Adding, clearing and choosing entries, and PlayItem.
#include <gtest/gtest.h>

#include "tests/scenario_harness.h"

namespace deskloop::testing {
namespace {

// The show line for a list holding one selected entry, expected by the cases that must leave the
// list unchanged.
const char* const kState1 = "state items=1 index=0 checked=1 parent=form visible=1 client=371x257 "
                            "wallpaper=\"\" desktopcolor=00A56E3A";

// Each case gives a scenario script and the trace lines expected after its "mark go" line. In the
// second case, two names added to four entries put the first new one at index 4, so itemindex 4
// and url "5" follow straight away.
INSTANTIATE_TEST_SUITE_P(
    Playlist, TraceTable,
    ::testing::Values(
        TraceCase{"ThreeFilesOnAnEmptyListPlayTheFirst",
                  "start\nmark go\nadd \"C:\\v\\a.avi\" \"C:\\v\\b.avi\" \"C:\\v\\c.avi\"\n",
                  {"dialog \"\"", "append \"C:\\v\\a.avi\"", "append \"C:\\v\\b.avi\"",
                   "append \"C:\\v\\c.avi\"", "itemindex 0", "url \"C:\\v\\a.avi\"", "play"}},
        TraceCase{"TwoFilesAddedToFourPlayTheFifthAtOnce",
                  "start\nadd \"1\" \"2\" \"3\" \"4\"\nselect 2\nmark go\nadd \"5\" \"6\"\n",
                  {"dialog \"1\"", "append \"5\"", "append \"6\"", "itemindex 4", "url \"5\"",
                   "play"}},
        TraceCase{"CancelChangesNothing",
                  "start\nadd \"a\"\nmark go\nadd cancel\nshow\n",
                  {"dialog \"a\"", kState1}},
        TraceCase{"NamesThatDoNotFitAddNothing",
                  "start\nadd \"a\"\nmark go\nadd overflow\nshow\n",
                  {"dialog \"a\"", kState1}},
        TraceCase{"SelectingThePlayingEntryPlaysItAgain",
                  "start\nadd \"a\" \"b\"\nmark go\nselect 0\n",
                  {"itemindex 0", "url \"a\"", "play"}},
        TraceCase{"ClearingKeepsThePlayback",
                  "start\nadd \"a\"\nplay 3\nmark go\nclear\nshow\n",
                  {"clearlist", "state items=0 index=-1 checked=1 parent=form visible=1 "
                                "client=371x257 wallpaper=\"\" desktopcolor=00A56E3A"}},
        TraceCase{"PlayNextOnAnEmptyListSetsAnEmptyUrlAndPlays",
                  "start\nmark go\nplay 8\nplay 1\n",
                  {"itemindex -1", "post 8000", "itemindex -1", "url \"\"", "play"}},
        TraceCase{"AFailingUrlKeepsTheSelectionAndShowsTheError",
                  "start\nadd \"a\" \"b\"\nmark go\nfail url\nselect 1\nshow\n",
                  {"itemindex 1", "error \"OLE error 80004005\"",
                   "state items=2 index=1 checked=1 parent=form visible=1 client=371x257 "
                   "wallpaper=\"\" desktopcolor=00A56E3A"}},
        TraceCase{"AFailingPlayEndsTheHandlerAfterTheCall",
                  "start\nadd \"a\"\nmark go\nfail controls 80070005\nselect 0\n",
                  {"itemindex 0", "url \"a\"", "play", "error \"OLE error 80070005\""}},
        // A success code other than 0 is no failure for play and pause: the
        // handler goes on, and the call is written like any other.
        TraceCase{"APlayReturningASuccessCodeIsWrittenAndGoesOn",
                  "start\nadd \"a\"\nmark go\nfail controls 00000001\nselect 0\nshow\n",
                  {"itemindex 0", "url \"a\"", "play", kState1}},
        TraceCase{"AFullBoxKeepsTheEarlierEntriesAndPlaysNothing",
                  "start\ncapacity 3\nadd \"a\"\nmark go\nadd \"b\" \"c\" \"d\"\nshow\n",
                  {"dialog \"a\"", "append \"b\"", "append \"c\"", "error \"行を挿入できません\"",
                   "state items=3 index=0 checked=1 parent=form visible=1 client=371x257 "
                   "wallpaper=\"\" desktopcolor=00A56E3A"}},
        TraceCase{"NonAsciiNamesReachThePlayerUnchanged",
                  "start\nmark go\nadd \"C:\\ビデオ\\夏.mp4\"\n",
                  {"dialog \"\"", "append \"C:\\ビデオ\\夏.mp4\"", "itemindex 0",
                   "url \"C:\\ビデオ\\夏.mp4\"", "play"}}),
    TraceCaseName);

// Operations 1 and 2 fail on any status but success; 3 and 4 only on a
// negative code.
struct ResultRule {
  // The failing call, named as the scenario's fail command names it.
  const char* op;
  // The status it returns, as eight hex digits.
  const char* code;
  // Whether an error box showing that code is expected.
  bool shown;
};

class PlayerResultRule : public ::testing::TestWithParam<ResultRule> {};

TEST_P(PlayerResultRule, FailsOnlyOnTheCodesItShould) {
  // Failures in url and controls are reached by selecting the entry, which plays it. Failures in
  // playstate and media are reached by toggle, after a 640 x 480 media size is set.
  const ResultRule& r = GetParam();
  // select plays (url, controls); toggle reads media and the play state.
  const std::string s = std::string("start\nadd \"a\"\nmedia 640 480\nmark go\nfail ") + r.op + " " +
                        r.code + "\n" +
                        (std::string(r.op) == "url" || std::string(r.op) == "controls"
                             ? "select 0\n"
                             : "toggle\n");
  const ScenarioRun run = RunScenario(s);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto errors = Matching(run.trace, "error ");
  if (r.shown) {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string("error \"OLE error ") + r.code + "\"");
  } else {
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

// 00000001 is a success code with the high bit clear: url and playstate still fail on it, while
// controls and media pass it. All four fail on a code with the high bit set.
INSTANTIATE_TEST_SUITE_P(Codes, PlayerResultRule,
                         ::testing::Values(ResultRule{"url", "00000001", true},
                                           ResultRule{"url", "8000FFFF", true},
                                           ResultRule{"playstate", "00000001", true},
                                           ResultRule{"playstate", "80004001", true},
                                           ResultRule{"controls", "00000001", false},
                                           ResultRule{"controls", "80004005", true},
                                           ResultRule{"media", "00000001", false},
                                           ResultRule{"media", "8007000E", true}));

// The dialog opens on the first name of the last accepted choice: empty at first, x1 after x1 and
// x2, still x1 after a cancel, then y1.
TEST(Playlist, TheDialogStartsWithTheFirstNameChosenLastTime) {
  const ScenarioRun run =
      RunScenario("start\nadd \"x1\" \"x2\"\nadd cancel\nadd \"y1\"\nadd \"z\"\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Matching(run.trace, "dialog "),
            (std::vector<std::string>{"dialog \"\"", "dialog \"x1\"", "dialog \"x1\"",
                                      "dialog \"y1\""}));
}

// All three appends keep the dialog's order, b a b, with no duplicate dropped, and the first entry
// is selected.
TEST(Playlist, DuplicatesAreKeptInTheDialogsOrder) {
  const ScenarioRun run = RunScenario("start\nadd \"b\" \"a\" \"b\"\nshow\n");
  EXPECT_EQ(Matching(run.trace, "append "),
            (std::vector<std::string>{"append \"b\"", "append \"a\"", "append \"b\""}));
  // The 22 characters cover "state items=3 index=0 "; the rest of the line is not checked.
  EXPECT_EQ(Matching(run.trace, "state ")[0].substr(0, 22), "state items=3 index=0 ");
}

}  // namespace
}  // namespace deskloop::testing
