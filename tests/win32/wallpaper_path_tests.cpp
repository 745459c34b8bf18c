// The user's wallpaper path comes back exactly through the program's 8-bit
// text: paths the code page cannot hold, and paths longer than the
// program's buffer, in code pages 932 and 1252.
#include <windows.h>

#include <string>

#include "desktop/appearance.h"
#include "platform/win32/desktop/wallpaper_names.h"
#include "platform/win32/desktop/win32_desktop_settings.h"
#include "platform/win32/form/win32_text.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using testing_win32::SetSystemWallpaper;
using testing_win32::SystemWallpaper;

namespace {

constexpr std::size_t kProgramBytes = 259;  // the program's buffer less its zero

std::wstring Long(std::size_t chars, wchar_t fill) {
  std::wstring p = L"C:\\壁紙\\";
  p.append(chars - p.size() - 4, fill);
  return p + L".jpg";
}

struct PathCase {
  const char* name;
  std::wstring path;
};

std::vector<PathCase> Paths() {
  return {
      {"plain", L"C:\\windows\\deskloop-plain.bmp"},
      {"accented", L"C:\\Users\\Zoë\\Pictures\\café.jpg"},
      {"emoji", L"C:\\Users\\me\\Pictures\\\U0001F600 sunset.png"},
      {"japanese", L"C:\\ユーザー\\ピクチャ\\予定表.jpg"},
      {"300 characters", Long(300, L'a')},
      {"200 japanese characters", Long(200, L'ソ')},
  };
}

}  // namespace

TEST(WallpaperNamesGiveBackTheExactPath) {
  for (UINT codePage : {932u, 1252u}) {
    for (const PathCase& c : Paths()) {
      win32::WallpaperNames names(codePage);
      const std::string text = names.ToText(c.path, kProgramBytes);
      std::printf("  code page %u, %s: %zu bytes\n", codePage, c.name, text.size());
      CHECK(text.size() <= kProgramBytes);
      CHECK(names.ToPath(text) == c.path);
      // The text is the path as far as the code page and the buffer go:
      // whole characters, none of them a look-alike.
      const std::wstring read = win32::CodePageToWide(codePage, text);
      const std::wstring exact = c.path.substr(0, read.size());
      for (std::size_t i = 0; i < read.size(); ++i)
        if (read[i] != exact[i]) CHECK_EQ(read[i], L'?');
      // Another name of the same code page is read as it stands.
      CHECK(names.ToPath("C:\\other.bmp") == L"C:\\other.bmp");
    }
  }
}

TEST(WallpaperNamesCutLongPathsAtCharacterBoundaries) {
  win32::WallpaperNames names(932);
  const std::wstring path = Long(200, L'ソ');  // two bytes each
  for (std::size_t maxBytes : {kProgramBytes, std::size_t{10}, std::size_t{11}}) {
    const std::string text = names.ToText(path, maxBytes);
    CHECK(text.size() <= maxBytes && text.size() + 1 >= maxBytes);
    const std::wstring read = win32::CodePageToWide(932, text);
    CHECK(read == path.substr(0, read.size()));
    CHECK(names.ToPath(text) == path);
  }
  // A lone high surrogate at the cut is not split from its pair.
  win32::WallpaperNames utf8(CP_UTF8);
  const std::wstring emoji = L"C:\\\U0001F600\U0001F600.png";
  const std::string cut = utf8.ToText(emoji, 8);  // "C:\" and one emoji of four bytes
  CHECK_EQ(cut, std::string("C:\\\xF0\x9F\x98\x80"));
  CHECK(utf8.ToPath(cut) == emoji);
}

TEST(WallpaperNamesTheNewestPathForATextHandedOutTwice) {
  win32::WallpaperNames names(932);
  const std::string first = names.ToText(L"C:\\Zoë.jpg", kProgramBytes);
  const std::string second = names.ToText(L"C:\\Zoé.jpg", kProgramBytes);
  CHECK_EQ(first, second);  // both "C:\Zo?.jpg"
  CHECK(names.ToPath(first) == L"C:\\Zoé.jpg");
}

TEST(WallpaperRoundTripThroughTheSystemIsExact) {
  const std::wstring original = SystemWallpaper();
  for (UINT codePage : {GetACP(), 1252u}) {
    for (const PathCase& c : Paths()) {
      win32::Win32DesktopSettings desktop(codePage);
      SetSystemWallpaper(c.path);
      // What the system keeps of it (Wine: MAX_PATH - 1 characters).
      const std::wstring kept = SystemWallpaper();
      CHECK(kept == c.path.substr(0, kept.size()));
      // The program's blank and restore.
      const std::string saved = GetWallpaper(desktop);
      SetWallpaper(desktop, "");
      CHECK(SystemWallpaper().empty());
      SetWallpaper(desktop, saved);
      if (SystemWallpaper() != kept)
        std::printf("  code page %u, %s: not the same path\n", codePage, c.name);
      CHECK(SystemWallpaper() == kept);
    }
  }
  SetSystemWallpaper(original);
}
