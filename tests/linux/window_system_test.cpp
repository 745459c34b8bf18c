// The Linux platform's window system, message queue and form under the
// program's own rules: the desktop lookup over X windows, posted messages
// drained by ProcessMessages, and the form's resize contract.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "desktop/window_lookup.h"
#include "platform/error.h"
#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

namespace deskloop::linux_tests {
namespace {

using std::chrono::seconds;

// Only a visible top-level window whose class and caption match exactly, letter case included,
// counts. Its SHELLDLL_DefView child holds the SysListView32 the lookup must return, and the video
// is expected to be reparented into that window.
TEST(LinuxWindowSystem, DesktopLookupFindsTheIconViewAndTheVideoGoesThere) {
  unsigned long view = 0;
  std::vector<unsigned long> made;
  Session s([&](Session& s) {
    auto* d = s.Context().display;
    // Publishes a 1280 x 984 work area on the root, which the player rectangle below fills;
    // ClearWorkArea at the end removes it again.
    SetWorkArea(d, 0, 0, 1280, 984);
    // Decoys: hidden, other caption, other letter case.
    made.push_back(MakeWindow(d, Root(d), "Progman", "Program Manager", false));
    made.push_back(MakeWindow(d, Root(d), "Progman", "Program manager", true));
    made.push_back(MakeWindow(d, Root(d), "progman", "Program Manager", true));
    const unsigned long progman = MakeWindow(d, Root(d), "Progman", "Program Manager", true);
    made.push_back(progman);
    const unsigned long defView = MakeWindow(d, progman, "SHELLDLL_DefView", "", true);
    view = MakeWindow(d, defView, "SysListView32", "FolderView", true);
  });
  auto* d = s.Context().display;
  ASSERT_EQ(FindDesktopWindow(s.Plat().windows), view);

  s.AddFiles({Clip("green-640x480.mp4",
                   "-f lavfi -i color=c=0x00FF00:s=640x480:r=25:d=3 -pix_fmt yuv420p -c:v libx264")});
  // Waits up to 15 seconds for the form's DesktopChanged flag. The pump after it lets pending Qt
  // and X work run before the geometry is read.
  ASSERT_TRUE(s.WaitFor([&] { return s.Form().DesktopChanged(); }, seconds(15)));
  s.Pump(std::chrono::milliseconds(200));
  const Geometry g = GeometryOf(d, s.PlayerWindow());
  EXPECT_EQ(g.parent, view);
  // A 640 x 480 clip scaled by 984 / 480 = 2.05 is 1312 wide, so centred on the 1280 width it
  // overhangs 16 pixels on each side: left -16, right 1296.
  EXPECT_EQ(s.Context().playerRectangles.at(s.PlayerWindow()), (Rect{-16, 0, 1296, 984}));
  // The X window is cut to what the 640 x 480 view shows, give or take two
  // source pixels (2.05 screen pixels each).
  EXPECT_LE(g.x, 0);
  EXPECT_GE(g.x, -5);
  EXPECT_EQ(g.y, 0);
  EXPECT_GE(g.x + static_cast<int>(g.width), 640);
  EXPECT_LE(g.x + static_cast<int>(g.width), 645);
  EXPECT_GE(g.height, 480u);
  EXPECT_LE(g.height, 485u);
  EXPECT_FALSE(s.Form().WindowsMediaPlayer1->Visible());
  EXPECT_TRUE(g.mapped) << "hidden on the looked-up window, the picture stays";
  EXPECT_EQ(s.Plat().windows.GetParent(s.PlayerWindow()), view);
  s.Close();
  // Destroying Progman also takes its DefView and list-view children, so the root is left as
  // before for later tests.
  for (unsigned long w : made) DestroyWindow(d, w);
  ClearWorkArea(d);
}

TEST(LinuxWindowSystem, ReparentingFollowsTheWindowsRules) {
  Session s;
  IWindowSystem& w = s.Plat().windows;
  auto* d = s.Context().display;
  const Hwnd form = s.Form().Handle(), player = s.PlayerWindow();
  EXPECT_EQ(w.GetParent(form), 0u) << "a top-level window's parent is the desktop, 0";
  EXPECT_EQ(w.GetParent(player), form);
  // A parent inside the child is refused; unknown windows too.
  EXPECT_EQ(w.SetParent(form, player), 0u);
  EXPECT_EQ(w.SetParent(0x7FFFFFF0, form), 0u);
  // To the desktop and back, keeping the position.
  const Geometry before = GeometryOf(d, player);
  // SetParent returns the previous parent: the form when the player leaves it, and 0 when it
  // leaves the desktop, as the move back shows.
  EXPECT_EQ(w.SetParent(player, 0), form);
  EXPECT_EQ(GeometryOf(d, player).parent, Root(d));
  EXPECT_EQ(GeometryOf(d, player).x, before.x);
  EXPECT_EQ(w.SetParent(player, form), 0u);
  EXPECT_EQ(w.GetParent(player), form);

  char text[8];
  // Counts leave out the terminating zero: "TForm1" gives 6, and a 4-byte buffer holds 3
  // characters plus the terminator.
  EXPECT_EQ(w.GetClassNameA(form, text, sizeof text), 6);
  EXPECT_STREQ(text, "TForm1");
  EXPECT_EQ(w.GetClassNameA(form, text, 4), 3) << "truncated to the buffer";
  EXPECT_STREQ(text, "TFo");
  EXPECT_EQ(w.GetWindowTextLengthA(form), 5);
  EXPECT_EQ(w.GetWindowTextA(form, text, sizeof text), 5);
  EXPECT_STREQ(text, "Form1");
  EXPECT_TRUE(w.IsWindowVisible(form));
  bool seen = false;
  // The callback sets seen and returns false once the form comes by, so a walk that stops on false
  // ends there. The same pattern checks for the player among the form's children.
  w.EnumWindows([&](Hwnd h) { return !(seen = h == form); });
  EXPECT_TRUE(seen);
  seen = false;
  w.EnumChildWindows(form, [&](Hwnd h) { return !(seen = h == player); });
  EXPECT_TRUE(seen);
  EXPECT_FALSE(w.PostMessageA(player, kWmApp, 0, 0)) << "only the program's own windows";
}

// The first handler posts the second message while ProcessMessages is draining, and one call must
// run both, in order, leaving pendingPosted at 0.
TEST(LinuxApplication, ProcessMessagesDrainsMessagesPostedMeanwhile) {
  Session s;
  IForm& form = s.Form().Window();
  std::vector<int> ran;
  form.SetMessageHandler(0x8001, [&] {
    ran.push_back(1);
    s.Plat().windows.PostMessageA(form.Handle(), 0x8002, 0, 0);
  });
  form.SetMessageHandler(0x8002, [&] { ran.push_back(2); });
  ASSERT_TRUE(s.Plat().windows.PostMessageA(form.Handle(), 0x8001, 0, 0));
  EXPECT_TRUE(ran.empty()) << "posted, not sent";
  s.Plat().application.ProcessMessages();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(s.Context().pendingPosted.load(), 0);
}

TEST(LinuxForms, ClientHeightRunsTheResizeHandlerBeforeReturning) {
  Session s;
  auto form = s.Plat().forms.CreateForm("TTest", "Test", 200, 100, {"ＭＳ Ｐゴシック", -12, 128});
  int resized = 0;
  form->SetOnResize([&] { ++resized; });
  form->SetClientHeight(120);
  EXPECT_EQ(resized, 0) << "not before the window is shown";
  EXPECT_EQ(form->ClientHeight(), 120);
  form->Show();
  s.Pump(std::chrono::milliseconds(100));
  EXPECT_EQ(resized, 0) << "not for the size it is shown with";
  // Once the form is shown, a real change runs the handler inside SetClientHeight. Setting 150
  // again, and the window system's report of that size, must not run it a second time.
  form->SetClientHeight(150);
  EXPECT_EQ(resized, 1);
  EXPECT_EQ(form->ClientHeight(), 150);
  form->SetClientHeight(150);
  s.Pump(std::chrono::milliseconds(100));
  EXPECT_EQ(resized, 1) << "the same size is no change, nor is the window system's report of it";
}

TEST(LinuxForms, RequestedFontFallsBackToAJapaneseFont) {
  Session s;
  const QFontInfo info(s.Window()->font());
  EXPECT_TRUE(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Japanese))
      << info.family().toStdString();
  // The negative height -12 is taken as a pixel size of 12 for the fallback font, and TextHeight
  // for the same font is at least that.
  EXPECT_EQ(info.pixelSize(), 12);
  const int textHeight = s.Plat().forms.TextHeight({"ＭＳ Ｐゴシック", -12, 128});
  EXPECT_GE(textHeight, 12);
  // The program scales its layout by that height.
  EXPECT_EQ(s.Form().ClientWidth(), (371 * textHeight + 6) / 12);
}

}  // namespace
}  // namespace deskloop::linux_tests

namespace deskloop::linux_tests {
namespace {

TEST(LinuxApplication, AnErrorIsShownInACriticalBoxTitledWithTheApplication) {
  Session s;
  bool after = false;
  CatchAndShow(s.Plat().application, [] { throw Error("Integer overflow"); });
  after = true;
  EXPECT_TRUE(after) << "the program goes on";
  // Each answered box is recorded as title|icon|buttons|text, with the icon and the buttons
  // written as Qt's enum numbers.
  const std::string want = "deskloop|" + std::to_string(QMessageBox::Critical) + "|" +
                           std::to_string(static_cast<int>(QMessageBox::Ok)) + "|Integer overflow";
  EXPECT_EQ(s.BoxesAnswered(), std::vector<std::string>{want});
}

}  // namespace
}  // namespace deskloop::linux_tests

namespace deskloop::linux_tests {
namespace {

TEST(LinuxApplication, ClosingTheWindowHidesItRunsTheDestroyHandlerAndEndsRun) {
  Session s;
  bool destroyed = false, hiddenFirst = false, controlsThere = false;
  s.Form().Window().SetOnDestroy([&] {
    destroyed = true;
    // The destroy handler runs after the window is hidden but before its child controls are
    // deleted, so it can still reach Button1.
    hiddenFirst = !s.Window()->isVisible();
    controlsThere = s.Control<QPushButton>("Button1") != nullptr;
  });
  QTimer::singleShot(200, [&] { s.Window()->close(); });
  s.Plat().application.Run();  // returns once the window is gone
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(hiddenFirst);
  EXPECT_TRUE(controlsThere);
}

}  // namespace
}  // namespace deskloop::linux_tests
