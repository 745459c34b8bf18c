// The desktop settings on a Wayland desktop: values of the process, the
// colour handed to the picture as its backdrop, nothing else touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/wayland/wayland_desktop.h"

namespace deskloop::linux_platform {
namespace {

class RecordedPicture final : public DesktopPicture {
 public:
  Output Geometry() override { return output; }
  bool Connected() override { return true; }
  void Attach(mpv_render_context*) override {}
  void Show(const Rect&) override {}
  void Hide() override {}
  void SetBackdrop(std::uint32_t colour) override { backdrops.push_back(colour); }
  void OnChange(std::function<void()>) override {}
  std::vector<std::uint32_t> backdrops;
  Output output;
};

TEST(WaylandDesktop, WallpaperAndColourAreTheValuesLastSet) {
  RecordedPicture picture;
  WaylandDesktopSettings d(picture);
  char text[8] = "junk";
  ASSERT_TRUE(d.GetDeskWallpaper(text, sizeof text, 0));
  EXPECT_STREQ(text, "");
  EXPECT_EQ(d.GetSysColor(kColorBackground), 0u);

  ASSERT_TRUE(d.SetDeskWallpaper("0x1234567", 0));
  ASSERT_TRUE(d.GetDeskWallpaper(text, sizeof text, 0));
  EXPECT_STREQ(text, "0x12345");  // cut to the buffer, terminated
  EXPECT_FALSE(d.SetDeskWallpaper(nullptr, 0));
  EXPECT_FALSE(d.GetDeskWallpaper(text, 0, 0));

  const int elements[] = {5, kColorBackground};
  const std::uint32_t colours[] = {0x00FFFFFF, 0x00100010};
  ASSERT_TRUE(d.SetSysColors(2, elements, colours));
  EXPECT_EQ(d.GetSysColor(kColorBackground), 0x00100010u);
  EXPECT_EQ(d.GetSysColor(5), 0u);  // only the desktop's colour is kept
  EXPECT_EQ(picture.backdrops, std::vector<std::uint32_t>{0x00100010u});
  EXPECT_FALSE(d.SetSysColors(1, nullptr, colours));
  EXPECT_FALSE(d.SetSysColors(-1, elements, colours));
}

TEST(WaylandDesktop, WorkAreaIsTheWholeOutputOfThePicture) {
  RecordedPicture picture;
  picture.output = {640, 360, 2};  // logical pixels, whatever the scale
  WaylandDesktopSettings d(picture);
  Rect area{};
  ASSERT_TRUE(d.GetWorkArea(&area));
  EXPECT_EQ(area, (Rect{0, 0, 640, 360}));
  EXPECT_FALSE(d.GetWorkArea(nullptr));
}

}  // namespace
}  // namespace deskloop::linux_platform
