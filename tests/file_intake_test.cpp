// Names from outside the dialog: the command line, drops and a later
// start's hand-off, on the simulated platform; and the start itself, with
// the usage line, the claim of the session and the hand-off to its program.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "platform/sim/sim_platform.h"
#include "tests/scenario_harness.h"

namespace deskloop::testing {
namespace {

// Traced rows: command-line names are appended in the order given, not in name order, and the
// first is played at index 0. A dropped folder gives its files sorted and skips /v/sub. After add
// has put in two names, the first dropped name lands at index 2 and is played. With capacity 1, /a
// goes in, then the insert error and the missing-name box follow. A folder with no files leaves
// items=0 and index -1.
INSTANTIATE_TEST_SUITE_P(
    FileIntake, TraceTable,
    ::testing::Values(
        TraceCase{"CommandLineFilesAppendAndPlayTheFirst",
                  "file \"/v/a.mp4\" \"/v/b.mp4\"\nmark go\nstart \"/v/b.mp4\" \"/v/a.mp4\"\n",
                  // The first showing places the player, then the names go in.
                  {"rects 0 20 371 227", "append \"/v/b.mp4\"", "append \"/v/a.mp4\"",
                   "itemindex 0", "url \"/v/b.mp4\"", "play"}},
        TraceCase{"AFolderGivesItsFilesInNameOrderWithoutSubfolders",
                  "folder \"/v\" \"/v/sub\"\nfile \"/v/b.mp4\" \"/v/a.mp4\" \"/v/sub/c.mp4\"\n"
                  "start\nmark go\ndrop \"/v/\"\n",
                  {"append \"/v/a.mp4\"", "append \"/v/b.mp4\"", "itemindex 0",
                   "url \"/v/a.mp4\"", "play"}},
        TraceCase{"MissingNamesAreLeftOutAndNamedInOneBoxAfterTheRest",
                  "file \"/v/a.mp4\"\nmark go\nstart \"/gone/x.mp4\" \"/v/a.mp4\" \"/gone/y\"\n",
                  // One box, one line for each name.
                  {"rects 0 20 371 227", "append \"/v/a.mp4\"", "itemindex 0",
                   "url \"/v/a.mp4\"", "play", "error \"次のファイルが見つかりません:",
                   "/gone/x.mp4", "/gone/y\""}},
        TraceCase{"OnlyMissingNamesPlayNothing",
                  "start\nmark go\ndrop \"/gone\"\n",
                  {"error \"次のファイルが見つかりません:", "/gone\""}},
        TraceCase{"AnEmptyFolderAddsNothing",
                  "folder \"/empty\"\nstart\nmark go\ndrop \"/empty\"\nshow\n",
                  {"state items=0 index=-1 checked=1 parent=form visible=1 client=371x257 "
                   "wallpaper=\"\" desktopcolor=00A56E3A"}},
        TraceCase{"ADropAppendsToTheListAndPlaysTheFirstDropped",
                  "file \"/a\" \"/b\" \"/c\"\nstart\nadd \"/x\" \"/y\"\nmark go\ndrop \"/c\" \"/a\"\n",
                  {"append \"/c\"", "append \"/a\"", "itemindex 2", "url \"/c\"", "play"}},
        TraceCase{"AFullBoxShowsTheOverflowThenTheMissingNames",
                  "file \"/a\" \"/b\"\ncapacity 1\nstart\nmark go\ndrop \"/a\" \"/gone\" \"/b\"\n",
                  {"append \"/a\"", "error \"行を挿入できません\"",
                   "error \"次のファイルが見つかりません:", "/gone\""}},
        TraceCase{"AHandOffWithNamesAddsThem",
                  "file \"/a\"\nstart\nmark go\nhandoff \"/a\"\n",
                  {"append \"/a\"", "itemindex 0", "url \"/a\"", "play"}},
        TraceCase{"ABareHandOffBringsTheWindowToTheFront",
                  "start\nadd \"/a\"\nmark go\nhandoff\nshow\n",
                  {"front", "state items=1 index=0 checked=1 parent=form visible=1 "
                            "client=371x257 wallpaper=\"\" desktopcolor=00A56E3A"}}),
    TraceCaseName);

// Each script is refused with status 2: a drop before start, a drop with no names, file with no
// names, and handoff followed by an unquoted word.
TEST(FileIntakeScenario, MisplacedCommandsAreRefused) {
  EXPECT_EQ(RunScenario("drop \"/a\"\n").status, 2);
  EXPECT_EQ(RunScenario("start\ndrop\n").status, 2);
  EXPECT_EQ(RunScenario("file\n").status, 2);
  EXPECT_EQ(RunScenario("start\nhandoff a\n").status, 2);
}

TEST(CommandLineOptions, OnlyOptionWordsAskForTheUsageLine) {
  for (const char* option : {"--help", "--", "--version", "/?"}) EXPECT_TRUE(IsOption(option));
  for (const char* name : {"a.mp4", "-a.mp4", "/v/a.mp4", "C:\\v\\a.avi", "", "/??"})
    EXPECT_FALSE(IsOption(name));
}

// A session link in memory: whether the claim is free, and what was shown
// and handed over.
class FakeLink final : public ISessionLink {
 public:
  // What Arguments() returns, the program's command-line names.
  std::vector<std::string> arguments;
  // Every Claim() returns this value, so false stands for another program already holding the
  // session.
  bool claimFree = true;
  // When false, HandOff refuses and records nothing.
  bool takesHandOff = true;
  // Counts calls to Claim, so a test can see whether the claim was tried at all, or tried again.
  int claims = 0;
  // Every line passed to ShowLine, in order.
  std::vector<std::string> lines;
  // Only hand-offs that were accepted, each with its names as given.
  std::vector<std::vector<std::string>> handedOff;
  // Set once Listen is called, meaning the start went on to run its own window.
  bool listening = false;
  sim::SimFileSystem files;

  std::vector<std::string> Arguments() override { return arguments; }
  void ShowLine(const std::string& line) override { lines.push_back(line); }
  bool Claim() override {
    ++claims;
    return claimFree;
  }
  bool HandOff(const std::vector<std::string>& names) override {
    if (takesHandOff) handedOff.push_back(names);
    return takesHandOff;
  }
  void Listen(IForm&, NamesHandler, NamesHandler) override { listening = true; }
  void BringToFront(IForm&) override {}
  IFileSystem& Files() override { return files; }
};

// Holds a SimPlatform and hands out a reference to it, so that platform lives exactly as long as
// this object.
class SimNative final : public NativePlatform {
 public:
  Platform& platform() override { return sim.platform; }
  sim::SimPlatform sim;
};

struct StartRun {
  int status = 0;
  // Set by the factory, showing whether StartDeskloop got as far as making a platform.
  bool platformMade = false;
};

StartRun Start(FakeLink& link) {
  StartRun run;
  // The factory marks run before it returns a simulated platform, so a test can tell whether one
  // was asked for.
  run.status = StartDeskloop(link, [&]() -> std::unique_ptr<NativePlatform> {
    run.platformMade = true;
    return std::make_unique<SimNative>();
  });
  return run;
}

// The option comes after a name and still wins: only the usage line is shown, with no claim and no
// platform.
TEST(StartDeskloop, AnOptionShowsTheUsageLineAndStartsNothing) {
  FakeLink link;
  link.arguments = {"/v/a.mp4", "--help"};
  const StartRun run = Start(link);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.platformMade);
  EXPECT_EQ(link.claims, 0);
  EXPECT_EQ(link.lines, std::vector<std::string>{kUsageLine});
}

// The names go over exactly as given, the folder not expanded, in a single hand-off.
TEST(StartDeskloop, ALaterStartHandsItsNamesOverAndEnds) {
  FakeLink link;
  link.arguments = {"/v/a.mp4", "/v"};
  link.claimFree = false;
  const StartRun run = Start(link);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(link.handedOff.size(), 1u);
  EXPECT_EQ(link.handedOff[0], link.arguments);
  EXPECT_FALSE(link.listening);
  EXPECT_TRUE(link.lines.empty());
}

// Ends with status 1 and the no-answer line shown once; the window never starts listening.
TEST(StartDeskloop, ASessionProgramThatTakesNothingEndsTheStartWithAnError) {
  FakeLink link;
  link.claimFree = false;
  link.takesHandOff = false;
  const StartRun run = Start(link);
  EXPECT_EQ(run.status, 1);
  EXPECT_GT(link.claims, 1);  // tried again: the other one may have been closing
  EXPECT_EQ(link.lines, std::vector<std::string>{kNoAnswerLine});
  EXPECT_FALSE(link.listening);
}

}  // namespace
}  // namespace deskloop::testing
