// IDesktopWallpaper is declared for Windows 8 and later only; the program
// looks for it at run time and runs on 7 without it.
#define NTDDI_VERSION 0x06020000

#include "platform/win32/desktop/desktop_wallpapers.h"

#include <objbase.h>
#include <shobjidl.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/player/com_ptr.h"
#include "platform/win32/system_library.h"

namespace deskloop::win32 {

// {C2CF3110-460E-4fc1-B9D0-8A1C0C9CC4BD}
constexpr CLSID kDesktopWallpaperClass = {
    0xc2cf3110, 0x460e, 0x4fc1, {0xb9, 0xd0, 0x8a, 0x1c, 0x0c, 0x9c, 0xc4, 0xbd}};
// {B92B56A9-8B55-4E14-9A89-0199BBB6F93B}
constexpr IID kDesktopWallpaperInterface = {
    0xb92b56a9, 0x8b55, 0x4e14, {0x9a, 0x89, 0x01, 0x99, 0xbb, 0xb6, 0xf9, 0x3b}};

class WallpaperSet {
 public:
  std::vector<std::pair<std::wstring, std::wstring>> monitors;  // device path, wallpaper
  ComPtr<IShellItemArray> slideshow;  // null: none running
  DESKTOP_SLIDESHOW_OPTIONS options{};
  UINT tick = 0;
};

namespace {

DesktopWallpaperCreation replacement = nullptr;

// Asked only where the class is registered: where it is not (Windows 7,
// Wine), CoCreateInstance still looks for a local server, and Wine waits
// some 10 s for one before it gives up, at every save of the wallpaper.
// advapi32 is loaded with the first save, not with every start.
bool ClassRegistered() {
  static const auto open =
      SystemFunction<decltype(&RegOpenKeyExW)>(L"advapi32.dll", "RegOpenKeyExW");
  static const auto close = SystemFunction<decltype(&RegCloseKey)>(L"advapi32.dll", "RegCloseKey");
  if (!open || !close) return false;
  HKEY key = nullptr;
  if (open(HKEY_CLASSES_ROOT, L"CLSID\\{C2CF3110-460E-4fc1-B9D0-8A1C0C9CC4BD}", 0, KEY_QUERY_VALUE,
           &key) != ERROR_SUCCESS)
    return false;
  close(key);
  return true;
}

HRESULT CreateSystems(void** out) {
  return CoCreateInstance(kDesktopWallpaperClass, nullptr, CLSCTX_ALL, kDesktopWallpaperInterface,
                          out);
}

ComPtr<IDesktopWallpaper> Interface() {
  ComPtr<IDesktopWallpaper> wallpaper;
  if (!ClassRegistered()) return wallpaper;
  if (FAILED((replacement ? replacement : CreateSystems)(wallpaper.PutVoid()))) wallpaper.Reset();
  return wallpaper;
}

// A text the interface allocated, taken and freed.
std::wstring Taken(LPWSTR text) {
  std::wstring out = text ? text : L"";
  CoTaskMemFree(text);
  return out;
}

}  // namespace

std::shared_ptr<const WallpaperSet> ReadWallpaperSet() {
  const ComPtr<IDesktopWallpaper> wallpaper = Interface();
  if (!wallpaper) return nullptr;
  auto set = std::make_shared<WallpaperSet>();
  DESKTOP_SLIDESHOW_STATE state{};
  if (SUCCEEDED(wallpaper->GetStatus(&state)) && (state & DSS_SLIDESHOW) &&
      SUCCEEDED(wallpaper->GetSlideshow(set->slideshow.Put())) && set->slideshow) {
    if (FAILED(wallpaper->GetSlideshowOptions(&set->options, &set->tick))) set->tick = 0;
    return set;
  }
  set->slideshow.Reset();
  UINT count = 0;
  if (FAILED(wallpaper->GetMonitorDevicePathCount(&count))) return nullptr;
  bool differ = false;
  for (UINT i = 0; i < count; ++i) {
    LPWSTR id = nullptr;
    if (FAILED(wallpaper->GetMonitorDevicePathAt(i, &id))) continue;
    const std::wstring monitor = Taken(id);
    LPWSTR path = nullptr;
    if (FAILED(wallpaper->GetWallpaper(monitor.c_str(), &path))) continue;
    set->monitors.emplace_back(monitor, Taken(path));
    differ = differ || set->monitors.back().second != set->monitors.front().second;
  }
  // One wallpaper for all: the single path says it.
  if (!differ) return nullptr;
  return set;
}

void PutBackWallpaperSet(const WallpaperSet& set) {
  const ComPtr<IDesktopWallpaper> wallpaper = Interface();
  if (!wallpaper) return;
  if (set.slideshow) {
    wallpaper->SetSlideshow(set.slideshow.Get());
    if (set.tick) wallpaper->SetSlideshowOptions(set.options, set.tick);
    return;
  }
  for (const auto& [monitor, path] : set.monitors)
    wallpaper->SetWallpaper(monitor.c_str(), path.c_str());
}

void ReplaceDesktopWallpaperCreationForTesting(DesktopWallpaperCreation create) {
  replacement = create;
}

}  // namespace deskloop::win32
