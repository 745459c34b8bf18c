// The form resource as data: the player's persisted state, the glyph, the
// layout at several text heights, and what start-up hands the platform.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/event_bindings.h"
#include "app/form1.h"
#include "app/program.h"
#include "app/form_layout.h"
#include "app/form_resource.h"
#include "platform/error.h"
#include "platform/shared/player_settings.h"
#include "tests/scenario_harness.h"

namespace deskloop::testing {
namespace {

// The 164 bytes, written out by hand from the resource's table.
const std::array<std::uint8_t, 164> kExpectedState = {
    0x00, 0x03, 0x00, 0x00,                                      // header $00000300
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // URL ""
    0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // rate 1.0
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                          // balance 0
    0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // currentPosition 0.0
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // defaultFrame ""
    0x03, 0x00, 0x01, 0x00, 0x00, 0x00,                          // playCount 1
    0x0B, 0x00, 0x00, 0x00,                                      // autoStart false
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                          // currentMarker 0
    0x0B, 0x00, 0x00, 0x00,                                      // invokeURLs false
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // baseURL ""
    0x03, 0x00, 0x64, 0x00, 0x00, 0x00,                          // volume 100
    0x0B, 0x00, 0x00, 0x00,                                      // mute false
    0x08, 0x00, 0x0A, 0x00, 0x00, 0x00, 'n', 0x00, 'o', 0x00, 'n', 0x00, 'e', 0x00, 0x00, 0x00,
    0x0B, 0x00, 0xFF, 0xFF,                                      // stretchToFit true
    0x0B, 0x00, 0x00, 0x00,                                      // windowlessVideo false
    0x0B, 0x00, 0xFF, 0xFF,                                      // enabled true
    0x0B, 0x00, 0xFF, 0xFF,                                      // enableContextMenu true
    0x0B, 0x00, 0x00, 0x00,                                      // fullScreen false
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // SAMIStyle ""
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // SAMILang ""
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // SAMIFilename ""
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,              // captioningID ""
    0x0B, 0x00, 0x00, 0x00,                                      // enableErrorDialogs false
    0x41, 0x17, 0x00, 0x00,                                      // extent 5953
    0xFC, 0x0E, 0x00, 0x00,                                      // extent 3836
};

// Compared as whole arrays, so a change in any of the 164 bytes or in the length fails.
TEST(FormResource, ThePlayersStateIsByteForByte) {
  EXPECT_EQ(resource::PlayerPersistedState(), kExpectedState);
}

// The size is asserted first, so std::equal never reads past the end of kExpectedState.
TEST(FormResource, StartUpHandsThePlayerItsState) {
  scenario::Runner runner;
  runner.Execute(scenario::ParseScenario("start\n").front());
  const auto& handed = runner.sim().forms.playerState;
  ASSERT_EQ(handed.size(), kExpectedState.size());
  EXPECT_TRUE(std::equal(handed.begin(), handed.end(), kExpectedState.begin()));
}

// Every field of the decoded settings is checked against the values in the table's comments.
TEST(FormResource, TheStateDecodesToThePlayersSettings) {
  const PlayerSettings s = DecodePlayerSettings(resource::PlayerPersistedState());
  EXPECT_EQ(s.uiMode, u"none");
  EXPECT_TRUE(s.stretchToFit);
  EXPECT_FALSE(s.autoStart);
  EXPECT_FALSE(s.enableErrorDialogs);
  EXPECT_EQ(s.rate, 1.0);
  EXPECT_EQ(s.volume, 100);
  EXPECT_EQ(s.playCount, 1);
  EXPECT_TRUE(s.enabled);
  EXPECT_TRUE(s.enableContextMenu);
  EXPECT_EQ(s.extentX, 5953u);
  EXPECT_EQ(s.extentY, 3836u);
  // A copy, so the cut to 100 bytes leaves it whole. The second throw therefore comes only from
  // the changed byte at index 4, the tag of the first field after the 4-byte header.
  auto truncated = kExpectedState;
  EXPECT_THROW(DecodePlayerSettings(std::span(truncated).first(100)), deskloop::Error);
  truncated[4] = 0x03;  // a wrong tag
  EXPECT_THROW(DecodePlayerSettings(truncated), deskloop::Error);
}

// The glyph is 18 by 18, indexed y * 18 + x row by row. Only rows 6..10 and columns 5..12 hold
// colors, read from rows[y - 6][x - 5]. '.' matches no case, so those cells and all the cells
// outside keep the transparent value.
TEST(FormResource, TheGlyphMatchesItsPixelTable) {
  const char* const rows[5] = {"c....c.c", "abd..a.a", "aaac.a.a", "abd..a.a", "c....c.c"};
  const Glyph g = resource::PlayPauseGlyph();
  ASSERT_EQ(g.width, 18);
  ASSERT_EQ(g.height, 18);
  ASSERT_EQ(g.pixels.size(), 18u * 18u);
  EXPECT_EQ(g.transparent, 0xFF00FFu);
  for (int y = 0; y < 18; ++y) {
    for (int x = 0; x < 18; ++x) {
      std::uint32_t want = 0xFF00FF;
      if (y >= 6 && y <= 10 && x >= 5 && x <= 12) {
        switch (rows[y - 6][x - 5]) {
          case 'a': want = 0x202020; break;
          case 'b': want = 0x404040; break;
          case 'c': want = 0x808080; break;
          case 'd': want = 0xC0C0C0; break;
        }
      }
      EXPECT_EQ(g.pixels[y * 18 + x], want) << "row " << y << " column " << x;
    }
  }
}

// One row: a text height and the whole layout expected at that height.
struct Scaled {
  std::int32_t textHeight;
  ScaledLayout want;
};

class LayoutScaling : public ::testing::TestWithParam<Scaled> {};

// Each control is compared on its own, so a failure names the control that moved.
TEST_P(LayoutScaling, EveryPositionAndSizeFollowsTheTextHeight) {
  const Scaled& c = GetParam();
  const ScaledLayout got = LayoutForTextHeight(c.textHeight);
  EXPECT_EQ(got.clientWidth, c.want.clientWidth);
  EXPECT_EQ(got.clientHeight, c.want.clientHeight);
  EXPECT_EQ(got.panel1, c.want.panel1);
  EXPECT_EQ(got.comboBox1, c.want.comboBox1);
  EXPECT_EQ(got.panel2, c.want.panel2);
  EXPECT_EQ(got.speedButton1, c.want.speedButton1);
  EXPECT_EQ(got.button1, c.want.button1);
  EXPECT_EQ(got.button2, c.want.button2);
  EXPECT_EQ(got.checkBox1, c.want.checkBox1);
  EXPECT_EQ(got.windowsMediaPlayer1, c.want.windowsMediaPlayer1);
}

// Height 12 is the base. At 13, 30 * 13 / 12 = 32.5 is rounded to 33 and 75 * 13 / 12 = 81.25 to
// 81. At 16 everything is scaled by 4/3: 371 gives 494.67, so 495, and 97 gives 129.33, so 129.
// comboBox1 stays one wider than panel1 at every height. Bounds read x, y, width, height, so
// panel2's 227 + 30 fills the 257 client height.
INSTANTIATE_TEST_SUITE_P(
    TextHeights, LayoutScaling,
    ::testing::Values(
        Scaled{12, {371, 257, {0, 0, 371, 20}, {0, 0, 372, 20}, {0, 227, 371, 30}, {0, 0, 30, 30},
                    {40, 3, 75, 25}, {120, 3, 75, 25}, {208, 8, 97, 16}, {0, 24, 225, 145}}},
        // x 13/12, halves rounded away from zero.
        Scaled{13, {402, 278, {0, 0, 402, 22}, {0, 0, 403, 22}, {0, 246, 402, 33}, {0, 0, 33, 33},
                    {43, 3, 81, 27}, {130, 3, 81, 27}, {225, 9, 105, 17}, {0, 26, 244, 157}}},
        Scaled{16, {495, 343, {0, 0, 495, 27}, {0, 0, 496, 27}, {0, 303, 495, 40}, {0, 0, 40, 40},
                    {53, 4, 100, 33}, {160, 4, 100, 33}, {277, 11, 129, 21}, {0, 32, 300, 193}}}),
    [](const auto& info) { return "Height" + std::to_string(info.param.textHeight); });

// The rects line reads left, top, right, bottom, so the player runs from panel1's bottom at 27 to
// panel2's top at 303.
TEST(FormLayout, TheScaledStripsPlaceThePlayer) {
  // At text height 16 the strips are 27 and 40 high: 343 - 67 = 276.
  const ScenarioRun run = RunScenario("textheight 16\nstart\nshow\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.trace.front(), "rects 0 27 495 303");
  EXPECT_NE(run.trace.back().find("client=495x343"), std::string::npos);
}

// The strips take the client's 500 width and keep their heights. panel2 moves down to 400 - 30 =
// 370, and comboBox1 keeps its extra pixel.
TEST(FormLayout, TheStripsFollowTheClientSize) {
  const ScaledLayout l = LayoutForTextHeight(12);
  const StripBounds s = AlignStrips(l, 500, 400);
  EXPECT_EQ(s.panel1, (Bounds{0, 0, 500, 20}));
  EXPECT_EQ(s.panel2, (Bounds{0, 370, 500, 30}));
  EXPECT_EQ(s.comboBox1, (Bounds{0, 0, 501, 20}));  // one pixel wider than its strip
}

// Runs the full start and then checks what the resource gave the window: the font, the captions,
// CheckBox1 at its height-12 bounds, the backdrop color, and the desktop values saved at start-up.
TEST(FormResource, StartUpBuildsTheWindowFromTheResource) {
  scenario::Runner runner;
  runner.Run(scenario::ParseScenario("start\n"));
  const auto& f = runner.sim().forms;
  EXPECT_EQ(f.font.name, "ＭＳ Ｐゴシック");
  EXPECT_EQ(f.font.height, -12);
  EXPECT_EQ(f.font.charset, 128);
  EXPECT_EQ(f.descs.at("Button1").caption, "追加");
  EXPECT_EQ(f.descs.at("Button2").caption, "クリア");
  EXPECT_EQ(f.descs.at("CheckBox1").caption, "壁紙ビデオ");
  EXPECT_EQ(f.descs.at("CheckBox1").bounds, (Bounds{208, 8, 97, 16}));
  EXPECT_TRUE(f.checkBox->Checked());
  ASSERT_NE(f.form, nullptr);
  EXPECT_EQ(f.form->Color(), BackdropColor);
  EXPECT_TRUE(f.form->Shown());
  EXPECT_TRUE(runner.sim().app.Initialized());
  // Loading the checked box ran no click handler: the player was not moved.
  EXPECT_EQ(runner.sim().trace.Lines(), std::vector<std::string>{"rects 0 20 371 227"});
  auto* form = runner.program()->Form();
  EXPECT_FALSE(form->DesktopChanged());
  EXPECT_EQ(form->SavedWallpaper(), "");
  EXPECT_EQ(form->SavedDesktopColor(), static_cast<std::int32_t>(0x80000001u));
}

// need counts one for a final terminator plus each name and its separator. Each numbered name is
// 104 + 7 = 111 characters, costing 112. The loop stops with 65519 - need at least 2, so the y
// name has at least one character and brings need to exactly 65519; the x name is two characters
// longer than the y name. The fitting list adds the n numbered names plus the y name, while the
// refused list adds none.
TEST(FormResource, TheDialogIsAskedForWhatTheResourceSays) {
  // A name list one character over the buffer is refused; one that fits is
  // taken.
  const std::string dir = "C:\\" + std::string(100, 'd') + "\\";
  std::string fits, over;
  std::size_t need = 1;
  int n = 0;
  while (need + dir.size() + 10 <= 65519) {
    const std::string name = dir + std::to_string(1000000 + n++);
    fits += " \"" + name + "\"";
    need += name.size() + 1;
  }
  over = fits + " \"" + std::string(65519 - need + 1, 'x') + "\"";
  fits += " \"" + std::string(65519 - need - 1, 'y') + "\"";
  const ScenarioRun ok = RunScenario("start\nadd" + fits + "\nshow\n");
  EXPECT_NE(ok.trace.back().find("items=" + std::to_string(n + 1) + " "), std::string::npos);
  const ScenarioRun refused = RunScenario("start\nadd" + over + "\nshow\n");
  EXPECT_NE(refused.trace.back().find("items=0 "), std::string::npos);
}

// Checked index by index after the size, so a reordered or added binding fails even when every
// handler name is still there.
TEST(EventBindings, EveryEventHasItsHandler) {
  const std::vector<std::pair<EventSource, std::string_view>> want = {
      {EventSource::kForm1, "FormCreate"},
      {EventSource::kForm1, "FormDestroy"},
      {EventSource::kForm1, "FormResize"},
      {EventSource::kComboBox1, "ComboBox1Select"},
      {EventSource::kButton1, "Button1Click"},
      {EventSource::kButton2, "Button2Click"},
      {EventSource::kMessageWmApp, "WMPlayNext"},
      {EventSource::kSpeedButton1, "SpeedButton1Click"},
      {EventSource::kWindowsMediaPlayer1, "WindowsMediaPlayer1PlayStateChange"},
      {EventSource::kWindowsMediaPlayer1, "WindowsMediaPlayer1MediaError"},
      {EventSource::kCheckBox1, "CheckBox1Click"},
      {EventSource::kWindowsMediaPlayer1, "WindowsMediaPlayer1OpenStateChange"},
      {EventSource::kMessageDisplayChange, "WMDisplayChange"},
  };
  const auto table = EventBindingTable();
  ASSERT_EQ(table.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(table[i].source, want[i].first) << i;
    EXPECT_EQ(table[i].handlerName, want[i].second) << i;
  }
}

}  // namespace
}  // namespace deskloop::testing
