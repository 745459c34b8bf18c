/*
 * Reads and writes the system wallpaper path through SystemParametersInfoW, or through a test's
 * store while one is set. The store pointer is not owned and must outlive its use.
 */
#include "platform/win32/desktop/system_wallpaper.h"

#include <vector>

namespace deskloop::win32 {

namespace {

const WallpaperStoreForTesting* testStore = nullptr;

}  // namespace

bool ReadSystemWallpaper(std::wstring* path, UINT winIni, std::size_t bufferChars) {
  // With no room even for the terminator, nothing is read and the path is left as it was.
  if (bufferChars == 0) return false;
  if (testStore) return testStore->read(path, static_cast<UINT>(bufferChars));
  // On the heap: 64 KiB is more than a frame should take.
  std::vector<wchar_t> buffer(bufferChars, L'\0');
  const bool ok = SystemParametersInfoW(SPI_GETDESKWALLPAPER, static_cast<UINT>(buffer.size()),
                                        buffer.data(), winIni) != FALSE;
  // Forced so that a path filling the whole buffer is cut rather than read past its end. The text
  // is copied even when the call failed.
  buffer.back() = L'\0';
  path->assign(buffer.data());
  return ok;
}

bool WriteSystemWallpaper(const std::wstring& path, UINT winIni) {
  if (testStore) return testStore->write(path);
  return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()),
                               winIni) != FALSE;
}

void ReplaceSystemWallpaperForTesting(const WallpaperStoreForTesting* store) { testStore = store; }

}  // namespace deskloop::win32
