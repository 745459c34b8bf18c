// No X error ends the program: queries on a window and a pixmap that have
// gone, in every state of the player, answer "nothing" and leave the desktop
// as it was. Outside playback Xlib's default handler (which exits) is in
// place, as libmpv's output leaves it when it stops.
#include <gtest/gtest.h>

#include <QPushButton>

#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

// Xlib last: its macros clash with Qt's and the program's names.
#include <X11/Xlib.h>

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct PlayerState {
  const char* name;
  // Brings the session into the state; false when it could not.
  bool (*reach)(Session& s);
  bool playing;  // libmpv's output is up, with its own error handler
};
void PrintTo(const PlayerState& p, std::ostream* os) { *os << p.name; }

bool Nothing(Session&) { return true; }
bool Playing(Session& s) {
  s.AddFiles({Green640Clip()});
  return s.WaitFor([&] { return s.CountEvent("state 3") > 0; }, seconds(15));
}
bool AfterAStop(Session& s) {
  s.AddFiles({Red320Clip()});
  if (!s.WaitFor([&] { return s.CountEvent("state 3") > 0; }, seconds(15))) return false;
  s.Control<QPushButton>("Button2")->click();  // the list is cleared: the item ends, nothing follows
  return s.WaitFor([&] { return s.CountEvent("url ") > 0; }, seconds(15));
}
bool AfterVideoToAudio(Session& s) {
  const std::string tone = ToneClip();
  s.AddFiles({Red320Clip(), tone});
  return s.WaitFor([&] { return InOrder(s.Events(), {"url " + tone, "open 13"}); }, seconds(20));
}
bool AfterABrokenFile(Session& s) {
  s.AddFiles({Red320Clip(), BrokenFile()});
  return s.WaitFor([&] { return s.CountEvent("error") > 0; }, seconds(20));
}

class LinuxXErrors : public testing::TestWithParam<PlayerState> {};

TEST_P(LinuxXErrors, QueriesOnWhatHasGoneAnswerNothingAndChangeNothing) {
  const PlayerState& state = GetParam();
  unsigned long wallpaper = 0;
  Session s([&](Session& s) {
    ClearWorkArea(s.Context().display);
    wallpaper = SetRootPixmap(s.Context().display, true, true);
  });
  auto* d = s.Context().display;
  ASSERT_TRUE(state.reach(s));
  s.Pump(milliseconds(300));

  // Another client's window and pixmap, gone by the time they are asked.
  _XDisplay* other = XOpenDisplay(nullptr);
  const unsigned long window = MakeWindow(other, Root(other), "Gone", "gone", true);
  const unsigned long pixmap = XCreatePixmap(other, Root(other), 8, 8, 24);
  XSync(other, False);
  XCloseDisplay(other);
  Sync(d);

  const auto xroot = RootPixmapProperty(d, "_XROOTPMAP_ID");
  const auto eset = RootPixmapProperty(d, "ESETROOT_PMAP_ID");
  const bool changed = s.Form().DesktopChanged();
  const std::string saved = s.Form().SavedWallpaper();
  const unsigned long parent = GeometryOf(d, s.PlayerWindow()).parent;

  const XErrorHandler before = state.playing ? nullptr : XSetErrorHandler(nullptr);
  IWindowSystem& windows = s.Plat().windows;
  char text[64] = "unchanged";
  EXPECT_FALSE(windows.IsWindowVisible(window));
  EXPECT_EQ(windows.GetClassNameA(window, text, sizeof text), 0);
  EXPECT_EQ(windows.GetWindowTextLengthA(window), 0);
  EXPECT_EQ(windows.GetWindowTextA(window, text, sizeof text), 0);
  EXPECT_EQ(windows.GetParent(window), 0u);
  EXPECT_EQ(windows.SetParent(window, 0), 0u);
  EXPECT_EQ(windows.SetParent(s.PlayerWindow(), window), 0u);
  int visited = 0;
  windows.EnumChildWindows(window, [&](Hwnd) { return ++visited, true; });
  EXPECT_EQ(visited, 0);
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", pixmap);
  EXPECT_FALSE(s.Plat().desktop.SetDeskWallpaper(id, 0));
  Sync(d);
  if (!state.playing) XSetErrorHandler(before);

  EXPECT_EQ(RootPixmapProperty(d, "_XROOTPMAP_ID"), xroot);
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), eset);
  EXPECT_EQ(s.Form().DesktopChanged(), changed);
  EXPECT_EQ(s.Form().SavedWallpaper(), saved);
  EXPECT_EQ(GeometryOf(d, s.PlayerWindow()).parent, parent);
  s.Pump(milliseconds(200));
  EXPECT_TRUE(s.ErrorBoxes().empty());

  s.Close();
  EXPECT_EQ(RootPixmapProperty(d, "_XROOTPMAP_ID"), wallpaper);
  EXPECT_EQ(RootPixmapProperty(d, "ESETROOT_PMAP_ID"), wallpaper);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerStates, LinuxXErrors,
    testing::Values(PlayerState{"BeforeAnyVideo", Nothing, false},
                    PlayerState{"Playing", Playing, true},
                    PlayerState{"AfterAStop", AfterAStop, false},
                    PlayerState{"AfterAVideoToAudioChange", AfterVideoToAudio, false},
                    PlayerState{"AfterABrokenFile", AfterABrokenFile, false}),
    [](const testing::TestParamInfo<PlayerState>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deskloop::linux_tests
