// The display scale: the form's font is made for the screen's pixels per
// inch, so its measured text height, and the layout with it, grow with the
// scale. tests/win32/wine-tests.sh runs these again at 144 (150 %).
#include <windows.h>

#include "app/form_resource.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/form/win32_form_library.h"
#include "tests/win32/harness.h"

using namespace deskloop;

TEST(MainWindowFontFollowsTheDisplayScale) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  // The resource's height taken as pixels, unscaled.
  HFONT plain = CreateFontW(resource::kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                            SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
  HGDIOBJ old = SelectObject(screen, plain);
  TEXTMETRICW tm{};
  GetTextMetricsW(screen, &tm);
  SelectObject(screen, old);
  DeleteObject(plain);
  ReleaseDC(nullptr, screen);

  win32::Win32Application app;
  win32::Win32FormLibrary forms(app);
  const std::int32_t measured = forms.TextHeight(
      {std::string(resource::kFontName), resource::kFontHeight, resource::kShiftJisCharset});
  std::printf("  %d pixels per inch: text height %d, unscaled %ld\n", dpi, measured,
              static_cast<long>(tm.tmHeight));
  if (dpi == 96) {
    CHECK_EQ(measured, static_cast<std::int32_t>(tm.tmHeight));
  } else {
    // The font's own rounding allows a pixel either way.
    const double want = tm.tmHeight * dpi / 96.0;
    CHECK(measured >= want - 1.5 && measured <= want + 1.5);
  }
}
