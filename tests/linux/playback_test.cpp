// Real playback on the Linux platform: the list plays through and wraps, the
// picture size is read, and a file that cannot be played is retried once.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::string Blue240() {
  return Clip("blue-240x180.mp4",
              "-f lavfi -i color=c=blue:s=240x180:r=25:d=1 -pix_fmt yuv420p -c:v libx264");
}

TEST(LinuxPlayback, TwoEntryListPlaysThroughAndWraps) {
  const std::string a = Red320Clip(), b = Blue240();
  Session s;
  // The window branch throughout: this test is about the sequence.
  s.ClickCheckBox();
  s.AddFiles({a, b});
  ASSERT_EQ(s.Form().ComboBox1->Count(), 2);

  const std::string urlA = "url " + a, urlB = "url " + b;
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent(urlA) >= 2; }, seconds(30)))
      << "the list did not come back to its first entry";
  // Each entry: opened, played, ended, stopped; the stop posts the message
  // and the message starts the next entry.
  const std::vector<std::string> cycle = {
      urlA, "play", "open 13", "state 3", "state 8", "state 1", "post 8000", "message 8000",
      urlB, "play", "open 13", "state 3", "state 8", "state 1", "post 8000", "message 8000",
      urlA, "play"};
  EXPECT_TRUE(InOrder(s.Events(), cycle));
  // Nothing is started from inside the stop: the next url follows the
  // message.
  const auto& ev = s.Events();
  const auto firstB = std::find(ev.begin(), ev.end(), urlB);
  ASSERT_NE(firstB, ev.end());
  EXPECT_EQ(*(firstB - 1), "message 8000");
  EXPECT_EQ(s.Form().ComboBox1->ItemIndex(), 0);
  EXPECT_TRUE(s.ErrorBoxes().empty());
}

TEST(LinuxPlayback, PictureSizeIsReadWhenTheMediaOpens) {
  struct Case {
    std::string file;
    std::int32_t width, height;
  };
  const Case cases[] = {
      {Red320Clip(), 320, 240},
      {Blue240(), 240, 180},
      {Clip("tone.wav", "-f lavfi -i sine=f=440:d=1"), 0, 0},
  };
  Session s;
  s.ClickCheckBox();  // unchecked: the window's height follows the picture
  const std::int32_t width = s.Form().ClientWidth();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The entry before may open again meanwhile (the list wraps): the open
    // that counts follows this file's url.
    const std::size_t from = s.Events().size();
    s.AddFiles({c.file});
    ASSERT_TRUE(s.WaitFor([&] { return InOrder(s.Events(), {"url " + c.file, "open 13"}, from); },
                          seconds(15)));
    EXPECT_EQ(s.Form().VideoWidth(), c.width);
    EXPECT_EQ(s.Form().VideoHeight(), c.height);
    EXPECT_EQ(s.Form().HasVideo(), c.width > 0);
    if (c.width > 0) {
      const std::int32_t strips = s.Form().Panel1->Height() + s.Form().Panel2->Height();
      EXPECT_EQ(s.Form().ClientHeight(), width * c.height / c.width + strips);
      EXPECT_TRUE(s.WaitFor([&] { return s.Window()->height() == s.Form().ClientHeight(); },
                            seconds(5)));
    }
  }
  EXPECT_TRUE(s.ErrorBoxes().empty());
}

TEST(LinuxPlayback, UnplayableFileIsRetriedOnceThenPassedOver) {
  const std::string broken = BrokenFile(), good = Red320Clip();
  Session s;
  s.AddFiles({broken, good});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("open 13") >= 1; }, seconds(15)));
  // The first error's ready state plays the item again; the second error's
  // gives it up, and the list goes on as if it had ended.
  EXPECT_TRUE(InOrder(s.Events(), {"url " + broken, "play", "error", "state 10", "play", "error",
                                   "state 10", "url " + good, "play", "open 13"}));
  EXPECT_EQ(s.CountEvent("error"), 2u);
  EXPECT_EQ(s.Form().ComboBox1->ItemIndex(), 1);
  EXPECT_TRUE(s.ErrorBoxes().empty()) << "a media error shows nothing";
}

TEST(LinuxPlayback, AListOfOnlyAnUnplayableFileStops) {
  const std::string broken = BrokenFile();
  Session s;
  s.AddFiles({broken});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("error") >= 2 && s.CountEvent("state 10") >= 2; },
                        seconds(15)));
  s.Pump(milliseconds(1500));
  // Every entry has failed in a row: nothing more is tried.
  EXPECT_TRUE(InOrder(s.Events(), {"url " + broken, "play", "error", "state 10", "play", "error",
                                   "state 10"}));
  EXPECT_EQ(s.CountEvent("play"), 2u);
  EXPECT_EQ(s.CountEvent("error"), 2u);
  EXPECT_EQ(s.CountEvent("open 13"), 0u);
  EXPECT_EQ(s.Form().ErrorCount(), 0);
  EXPECT_TRUE(s.ErrorBoxes().empty()) << "a media error shows nothing";
}

TEST(LinuxPlayback, MainWindowCarriesClassCaptionAndLayout) {
  Session s;
  const unsigned long form = s.Form().Handle();
  EXPECT_EQ(ClassOf(s.Context().display, form), "TForm1");
  EXPECT_EQ(s.Window()->windowTitle().toStdString(), "Form1");
  // The player starts in the window, between the strips.
  const Geometry g = GeometryOf(s.Context().display, s.PlayerWindow());
  EXPECT_EQ(g.parent, form);
  EXPECT_TRUE(g.mapped);
  EXPECT_EQ(g.y, s.Form().Panel1->Height());
  EXPECT_EQ(static_cast<int>(g.width), s.Form().ClientWidth());
  EXPECT_EQ(static_cast<int>(g.height),
            s.Form().ClientHeight() - s.Form().Panel1->Height() - s.Form().Panel2->Height());
  EXPECT_TRUE(s.Form().CheckBox1->Checked());
  EXPECT_EQ(s.Form().ComboBox1->ItemIndex(), -1);
}

}  // namespace
}  // namespace deskloop::linux_tests

namespace deskloop::linux_tests {
namespace {

TEST(LinuxPlayback, PlayPauseButtonPausesAndResumes) {
  Session s;
  s.ClickCheckBox();
  auto* button = s.Control<QToolButton>("SpeedButton1");
  ASSERT_NE(button, nullptr);
  button->click();
  EXPECT_EQ(s.CountEvent("play") + s.CountEvent("pause"), 0u) << "nothing is open yet";

  s.AddFiles({Green640Clip()});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, seconds(15)));
  button->click();
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 2") >= 1; }, seconds(5)));
  EXPECT_EQ(s.Form().WindowsMediaPlayer1->PlayState(), 2);
  s.Pump(milliseconds(300));
  EXPECT_EQ(s.CountEvent("state 8"), 0u) << "paused, the clip does not run on";
  button->click();
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") >= 2; }, seconds(5)));
  EXPECT_TRUE(InOrder(s.Events(), {"state 3", "pause", "state 2", "play", "state 3"}));
  EXPECT_TRUE(s.ErrorBoxes().empty());
}

TEST(LinuxPlayback, ChoosingAnEntryPlaysIt) {
  Session s;
  s.ClickCheckBox();
  s.AddFiles({Green640Clip(), Red320Clip()});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, seconds(15)));
  auto* box = s.Control<QComboBox>("ComboBox1");
  box->setCurrentIndex(1);
  emit box->activated(1);  // as the user's choice arrives
  EXPECT_TRUE(InOrder(s.Events(), {"url " + Green640Clip(), "url " + Red320Clip(), "play"}));
  ASSERT_TRUE(s.WaitFor([&] { return s.Form().VideoWidth() == 320; }, seconds(15)));
  EXPECT_EQ(s.Form().ComboBox1->ItemIndex(), 1);
}

TEST(LinuxPlayback, ClearingTheListLetsTheItemEndThenPlaysNothing) {
  Session s;
  s.ClickCheckBox();
  s.AddFiles({Red320Clip()});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("state 3") >= 1; }, seconds(15)));
  s.Control<QPushButton>("Button2")->click();
  EXPECT_EQ(s.Form().ComboBox1->Count(), 0);
  EXPECT_EQ(s.CountEvent("state 8"), 0u) << "the item plays on";
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("message 8000") >= 1; }, seconds(15)));
  s.Pump(milliseconds(500));
  // The end selects nothing in the empty list; the message sets the empty
  // url (the media is closed) and play finds nothing to play.
  EXPECT_TRUE(InOrder(s.Events(), {"state 8", "state 1", "post 8000", "message 8000", "url ", "play"}));
  EXPECT_EQ(s.CountEvent("open 13"), 1u);
  EXPECT_EQ(s.Form().ComboBox1->ItemIndex(), -1);
  EXPECT_TRUE(s.ErrorBoxes().empty());
}

}  // namespace
}  // namespace deskloop::linux_tests
