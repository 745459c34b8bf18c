// Real playback on the Linux platform: the list plays through and wraps, the
// picture size is read, and a file that cannot be played is retried once.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>

#include "tests/linux/session.h"
#include "tests/linux/x_fixture.h"

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::string Red320() {
  return Clip("red-320x240.mp4",
              "-f lavfi -i color=c=red:s=320x240:r=25:d=1 -pix_fmt yuv420p -c:v libx264");
}
std::string Blue240() {
  return Clip("blue-240x180.mp4",
              "-f lavfi -i color=c=blue:s=240x180:r=25:d=1 -pix_fmt yuv420p -c:v libx264");
}

TEST(LinuxPlayback, TwoEntryListPlaysThroughAndWraps) {
  const std::string a = Red320(), b = Blue240();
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
      {Red320(), 320, 240},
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

TEST(LinuxPlayback, UnplayableFileIsRetriedOnceThenLeft) {
  const std::string broken = BrokenFile(), good = Red320();
  Session s;
  s.AddFiles({broken, good});
  ASSERT_TRUE(s.WaitFor([&] { return s.CountEvent("error") >= 2 && s.CountEvent("state 10") >= 2; },
                        seconds(15)));
  s.Pump(milliseconds(1500));
  // The first error's ready state plays the item again; the second error's
  // resets the count and plays nothing: the list stops there.
  EXPECT_TRUE(InOrder(s.Events(), {"url " + broken, "play", "error", "state 10", "play", "error",
                                   "state 10"}));
  EXPECT_EQ(s.CountEvent("play"), 2u);
  EXPECT_EQ(s.CountEvent("error"), 2u);
  EXPECT_EQ(s.CountEvent("url " + good), 0u);
  EXPECT_EQ(s.CountEvent("open 13"), 0u);
  EXPECT_EQ(s.Form().ErrorCount(), 0);
  EXPECT_EQ(s.Form().ComboBox1->ItemIndex(), 0);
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
