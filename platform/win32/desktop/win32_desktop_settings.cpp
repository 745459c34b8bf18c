#include "platform/win32/desktop/win32_desktop_settings.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/shared/text_buffer.h"
#include "platform/win32/desktop/system_wallpaper.h"
#include "platform/win32/restore/crash_restore.h"

namespace deskloop::win32 {

bool Win32DesktopSettings::GetDeskWallpaper(char* buffer, std::uint32_t length,
                                            std::uint32_t winIni) {
  std::wstring path;
  const bool ok = ReadSystemWallpaper(&path, winIni);
  if (!buffer || length == 0) return ok;
  const std::string text = names_.ToText(path, length - 1);
  CopyToBuffer(text, buffer, static_cast<int>(std::min<std::uint32_t>(length, INT_MAX)));
  handedOut_ = text;
  handedOutSet_ = ReadWallpaperSet();
  return ok;
}

bool Win32DesktopSettings::SetDeskWallpaper(const char* path, std::uint32_t winIni) {
  std::wstring next = names_.ToPath(path);
  std::wstring current;
  ReadSystemWallpaper(&current);
  NoteWallpaperWrite(current, next);
  const bool ok = WriteSystemWallpaper(next, winIni);
  // The text handed out set again: the monitors' wallpapers or the
  // slideshow that went with it, too. Never for "no picture", which is
  // what the program blanks with.
  if (ok && handedOutSet_ && *path && handedOut_ == path) PutBackWallpaperSet(*handedOutSet_);
  return ok;
}

bool Win32DesktopSettings::GetWorkArea(Rect* area) {
  RECT r{};
  const bool ok = SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0) != FALSE;
  if (area) *area = Rect{r.left, r.top, r.right, r.bottom};
  return ok;
}

std::uint32_t Win32DesktopSettings::GetSysColor(int index) { return ::GetSysColor(index); }

bool Win32DesktopSettings::SetSysColors(int count, const int* elements,
                                        const std::uint32_t* colors) {
  if (count <= 0) return ::SetSysColors(0, elements, nullptr) != FALSE;
  // COLORREF is a DWORD, not the same type as std::uint32_t.
  std::vector<COLORREF> values(colors, colors + count);
  for (int i = 0; i < count; ++i)
    NoteColourWrite(elements[i], ::GetSysColor(elements[i]), values[static_cast<std::size_t>(i)]);
  return ::SetSysColors(count, elements, values.data()) != FALSE;
}

}  // namespace deskloop::win32
