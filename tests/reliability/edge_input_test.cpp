// Bad input at the edges, on the simulated platform: each case either works
// or gets the documented error, the invariants hold throughout, and nothing
// the user had is lost.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/session_driver.h"

namespace deskloop::reliability {
namespace {

// One parameterized case: the scenario is fed to a fresh SessionDriver one line at a time, and the
// resulting trace and shown errors are then matched against the three lists below.
struct EdgeCase {
  std::string name;
  std::string scenario;
  std::vector<std::string> expected;  // trace lines that must appear, in this order
  std::vector<std::string> errors;    // every error shown, in order
  std::vector<std::string> absent = {};  // no trace line starts with these
};

// googletest prints a parameter through this; only the name is printed, because scenarios here
// carry entries of tens of thousands of bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// Concatenates s n times, giving an empty string when n is zero; Repeat("猫", 30000) is 90000
// bytes, because each such character is three bytes in UTF-8.
std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// "C:\" and then filler up to bytes in all.
std::string Entry(std::size_t bytes, char fill = 'a') { return "C:\\" + std::string(bytes - 3, fill); }

// Setup lines prepended to the desktop cases: Progman, then SHELLDLL_DefView, then a SysListView32
// named icons, so the trace shows "setparent player icons". The non-ASCII wallpaper and colour
// 00336699 are the user's values that close must write back.
const std::string kDesktop =
    "window progman - Progman \"Program Manager\" visible\n"
    "window defview progman SHELLDLL_DefView \"\" visible\n"
    "window icons defview SysListView32 \"FolderView\" visible\n"
    "wallpaper \"C:\\壁紙\\夕焼け.bmp\"\n"
    "desktopcolor 00336699\n";

// Builds the table once for INSTANTIATE_TEST_SUITE_P. Entry's default fill is 'a', so fitB uses
// 'b' to tell the two names apart in the trace.
std::vector<EdgeCase> Cases() {
  // e4095 reaches the player whole; e4096 reaches it as its first 4095 bytes, which is exactly
  // e4095, so one string serves both expectations.
  const std::string e4095 = Entry(4095), e4096 = Entry(4096);
  // 4093 ASCII bytes, then a three-byte character cut by the 4096-byte
  // read-back buffer.
  const std::string split = Entry(4093) + "猫";
  // The dialog's buffer holds 65519 UTF-16 characters: two names and their
  // terminators plus the closing one fill it exactly; one more overflows.
  const std::string fitA = Entry(32758), fitB = Entry(32758, 'b'), over = Entry(32759);
  // Characters, not bytes, count: 30000 of these are 90000 bytes.
  const std::string wide = "C:\\" + Repeat("猫", 30000);
  // Worked sizes: fitA and fitB give 32758 + 1 + 32758 + 1 + 1 = 65519 characters, exactly the
  // buffer, while over makes it 65520. In the overflow case the absent prefixes include the first
  // ten bytes of fitA, so neither name may be appended.
  return {
      {"EntryOf4095BytesPlaysWhole",
       "start\nadd \"" + e4095 + "\"\nclose\n",
       {"append \"" + e4095 + "\"", "itemindex 0", "url \"" + e4095 + "\"", "play"},
       {}},
      {"EntryOf4096BytesPlaysItsFirst4095AndStaysWhole",
       "start\nadd \"" + e4096 + "\"\nselect 0\nclose\n",
       {"append \"" + e4096 + "\"", "url \"" + e4095 + "\"", "play", "itemindex 0",
        "url \"" + e4095 + "\""},
       {}},
      {"CharacterCutByTheBufferIsReplacedNotOverrun",
       "start\nadd \"" + split + "\"\nclose\n",
       {"append \"" + split + "\"", "url \"" + Entry(4093) + "\xEF\xBF\xBD\xEF\xBF\xBD\"", "play"},
       {}},
      {"NamesFillingTheDialogBufferExactlyAreAdded",
       "start\nadd \"C:\\v\\a.avi\"\nadd \"" + fitA + "\" \"" + fitB + "\"\nclose\n",
       {"append \"C:\\v\\a.avi\"", "append \"" + fitA + "\"", "append \"" + fitB + "\"",
        "itemindex 1", "url \"" + fitA.substr(0, 4095) + "\""},
       {}},
      {"NamesOverflowingTheDialogBufferAddNothing",
       "start\nadd \"C:\\v\\a.avi\"\nadd \"" + fitA + "\" \"" + over + "\"\nadd overflow\n"
       "select 0\nclose\n",
       {"append \"C:\\v\\a.avi\"", "url \"C:\\v\\a.avi\"", "play", "dialog \"C:\\v\\a.avi\"",
        "dialog \"C:\\v\\a.avi\"", "itemindex 0", "url \"C:\\v\\a.avi\""},
       {},
       {"append \"" + fitA.substr(0, 10), "itemindex 1"}},
      {"DialogBufferCountsCharactersNotBytes",
       "start\nadd \"" + wide + "\" \"" + wide + "\"\nclose\n",
       {"append \"" + wide + "\"", "append \"" + wide + "\"", "itemindex 0"},
       {}},
      {"TallestPictureOnTheDesktopIsARangeErrorAndCloseRestores",
       kDesktop + "start\nadd \"C:\\v\\a.avi\"\nopen 13 1 2147483647\nclose\n",
       {"set wallpaper \"\"", "set desktopcolor 00100010", "setparent player icons",
        "visible player 0", "error \"Range check error\"",
        "set wallpaper \"C:\\壁紙\\夕焼け.bmp\"", "set desktopcolor 00336699"},
       {"Range check error"}},
      {"WidestPictureOnTheDesktopIsARangeErrorAndCloseRestores",
       kDesktop + "start\nadd \"C:\\v\\a.avi\"\nopen 13 2147483647 1\nclose\n",
       {"set wallpaper \"\"", "setparent player icons", "visible player 0",
        "error \"Range check error\"", "set wallpaper \"C:\\壁紙\\夕焼け.bmp\""},
       {"Range check error"}},
      {"TallestPictureInTheWindowIsARangeErrorAfterTheRestore",
       kDesktop + "start\nadd \"C:\\v\\a.avi\"\nopen 13 640 480\ncheck\n"
       "open 13 1 2147483647\nclose\n",
       {"rects -16 0 1296 984", "set wallpaper \"C:\\壁紙\\夕焼け.bmp\"", "setparent player form",
        "clientheight 328", "rects 0 20 371 298", "visible player 1", "setparent player form",
        "error \"Range check error\""},
       {"Range check error"}},
      {"WidestPictureInTheWindowLeavesOnlyTheStrips",
       "start\ncheck\nadd \"C:\\v\\a.avi\"\nopen 13 2147483647 1\nclose\n",
       {"setparent player form", "clientheight 50", "rects 0 20 371 20", "visible player 1"},
       {}},
      {"EmptyWorkAreaGivesAnEmptyRectangle",
       kDesktop + "workarea 0 0\nstart\nadd \"C:\\v\\a.avi\"\nopen 13 640 480\nclose\n",
       {"setparent player icons", "visible player 0", "rects 0 0 0 0",
        "set wallpaper \"C:\\壁紙\\夕焼け.bmp\""},
       {}},
      {"WorkAreaAtTheLimitFitsASquarePicture",
       kDesktop + "workarea 2147483647 2147483647\nstart\nadd \"C:\\v\\a.avi\"\n"
       "open 13 500 500\nopen 13 640 480\nclose\n",
       {"rects 0 0 2147483647 2147483647", "error \"Range check error\""},
       {"Range check error"}},
      {"ClientAtTheUpperLimitIsPlaced",
       "start\nresize 2147483647 2147483647\nclose\n",
       {"rects 0 20 2147483647 2147483617"},
       {}},
      {"ClientLowEnoughToOverflowTheStripsIsAnOverflowError",
       "start\nresize 2147483647 -2147483600\nresize -2147483648 -2147483648\n"
       "resize 371 -2147483598\nresize 371 257\nclose\n",
       {"error \"Integer overflow\"", "error \"Integer overflow\"", "rects 0 20 371 -2147483628",
        "rects 0 20 371 227"},
       {"Integer overflow", "Integer overflow"}},
      {"WideClientInTheWindowBranchIsARangeErrorThenRecovers",
       "start\ncheck\nresize 2147483647 257\nadd \"C:\\v\\a.avi\"\nopen 13 480 640\n"
       "resize 371 257\nopen 13 640 480\nclose\n",
       {"rects 0 20 2147483647 227", "setparent player form", "error \"Range check error\"",
        "rects 0 20 371 227", "setparent player form", "clientheight 328", "rects 0 20 371 298",
        "visible player 1"},
       {"Range check error"}},
  };
}

// Holds no state of its own; every parameter builds its own driver, so cases cannot leak into one
// another.
class EdgeInput : public ::testing::TestWithParam<EdgeCase> {};

// Any invariant violation that driver.Step reports fails the case at once, before the trace is
// examined.
TEST_P(EdgeInput, WorksOrGetsTheDocumentedError) {
  const EdgeCase& c = GetParam();
  SessionDriver driver;
  std::istringstream in(c.scenario);
  // Counts lines from 1 so that the failure message points into the scenario text.
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    const auto v = driver.Step(line);
    ASSERT_TRUE(v.empty()) << "line " << n << ": " << v.front();
  }
  // Expected lines must appear as an ordered subsequence of the trace; other lines may come
  // between them.
  const auto& trace = driver.runner().sim().trace.Lines();
  // The cursor only moves forward and steps past each match, so a line listed twice, such as the
  // two dialog lines, needs two distinct trace lines.
  std::size_t at = 0;
  for (const std::string& want : c.expected) {
    while (at < trace.size() && trace[at] != want) ++at;
    // Long wants are cut to 120 bytes in the message, since entries here can be about 90000 bytes.
    ASSERT_LT(at, trace.size()) << "missing, or out of order: " << want.substr(0, 120);
    ++at;
  }
  // Compared whole and in order: an extra, missing or reordered error fails, and an empty list
  // means no error was shown.
  EXPECT_EQ(driver.runner().sim().app.ErrorsShown(), c.errors);
  // rfind(prefix, 0) == 0 is a starts-with test, checked against every trace line of the session.
  for (const std::string& prefix : c.absent)
    for (const std::string& line : trace)
      EXPECT_NE(line.rfind(prefix, 0), 0u) << "unexpected: " << line.substr(0, 120);
}

// Instances are named after EdgeCase::name rather than numbered, so a failing case is reported by
// its title.
INSTANTIATE_TEST_SUITE_P(Reliability, EdgeInput, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Entries past the read-back buffer are cut only on the way to the player:
// the list keeps every byte, and so does clearing and adding again.
TEST(EdgeInputList, LongEntriesStayWholeInTheList) {
  SessionDriver driver;
  // Both entries are longer than the 4095 bytes the player receives, and e5000 is longer by 905
  // bytes.
  const std::string e4096 = Entry(4096), e5000 = Entry(5000);
  for (const std::string& line :
       {std::string("start"), "add \"" + e4096 + "\" \"" + e5000 + "\"", std::string("play 8"),
        std::string("play 1")}) {
    const auto v = driver.Step(line);
    ASSERT_TRUE(v.empty()) << v.front();
  }
  // Reads the simulated combo box directly rather than the trace, so the check covers what the
  // list actually stores.
  const auto& items = driver.runner().sim().forms.comboBox->Items();
  // Exactly two items, one for each name given to add.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], e4096);
  EXPECT_EQ(items[1], e5000);
  // The second entry played through the posted message, cut to 4095 bytes.
  EXPECT_EQ(driver.runner().sim().trace.Lines().back(), "play");
  // 4095 bytes reached the player, while items[1] above still holds all 5000.
  EXPECT_EQ(driver.runner().sim().forms.player->Url().size(), 4095u);
}

}  // namespace
}  // namespace deskloop::reliability
