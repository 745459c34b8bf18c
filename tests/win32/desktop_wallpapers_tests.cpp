// The wallpapers beyond the single path (one per monitor, a slideshow),
// saved and put back through IDesktopWallpaper, against a stand-in of the
// interface, registered for the test (Wine has none, and the product then
// keeps the single path without asking COM).
#define NTDDI_VERSION 0x06020000

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/appearance.h"
#include "platform/win32/desktop/desktop_wallpapers.h"
#include "platform/win32/desktop/win32_desktop_settings.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;

namespace {

constexpr IID kDesktopWallpaperInterface = {
    0xb92b56a9, 0x8b55, 0x4e14, {0x9a, 0x89, 0x01, 0x99, 0xbb, 0xb6, 0xf9, 0x3b}};

// Returns a CoTaskMemAlloc copy, as COM out-strings are freed by the caller with CoTaskMemFree;
// size()+1 characters leave room for the terminator, so "ab" allocates 3.
wchar_t* Copied(const std::wstring& text) {
  auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = L'\0';
  return out;
}

// A slideshow's items: only their identity matters here.
class StandInItems final : public IShellItemArray {
 public:
  // Answers only IUnknown and IShellItemArray, adding a reference on success; every other request
  // gets a null pointer and E_NOINTERFACE.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IShellItemArray) {
      *out = static_cast<IShellItemArray*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts never delete the object, which lives as a member of StandInWallpaper; the test
  // checks that refs comes back to 1, proving each AddRef was matched by a Release.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx*, REFGUID, REFIID, void**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyStore(GETPROPERTYSTOREFLAGS, REFIID, void**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyDescriptionList(REFPROPERTYKEY, REFIID, void**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetAttributes(SIATTRIBFLAGS, SFGAOF, SFGAOF*) override {
    return E_NOTIMPL;
  }
  // Always reports 3 items; no other content is provided, because only the array's identity is
  // checked.
  HRESULT STDMETHODCALLTYPE GetCount(DWORD* n) override {
    *n = 3;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetItemAt(DWORD, IShellItem**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumItems(IEnumShellItems**) override { return E_NOTIMPL; }
  // Starts at 1 for the owning member itself, the value expected at the end of each case.
  ULONG refs = 1;
};

// The desktop's wallpapers as the interface keeps them; every write kept.
class StandInWallpaper final : public IDesktopWallpaper {
 public:
  // Pairs of monitor device path and wallpaper path; the vector's order gives the indexes used by
  // GetMonitorDevicePathAt.
  std::vector<std::pair<std::wstring, std::wstring>> monitors;
  // Read by GetStatus and set by SetSlideshow.
  bool slideshowOn = false;
  // The single array GetSlideshow hands out; SetSlideshow compares the pointer it receives against
  // this member.
  StandInItems items;
  // Returned by GetSlideshowOptions together with tick; the slideshow case expects them back
  // unchanged in the write "options 1 600000".
  DESKTOP_SLIDESHOW_OPTIONS options = DSO_SHUFFLEIMAGES;
  UINT tick = 600000;
  // Only setters append to this, so the test can assert exactly which writes the product made and
  // in what order.
  std::vector<std::wstring> writes;  // "monitor=path", "slideshow", "options"

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == kDesktopWallpaperInterface) {
      *out = static_cast<IDesktopWallpaper*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // Records every call, even for an unknown monitor, and updates the matching monitor's path; it
  // always returns S_OK.
  HRESULT STDMETHODCALLTYPE SetWallpaper(LPCWSTR monitor, LPCWSTR path) override {
    writes.push_back(std::wstring(monitor) + L"=" + path);
    for (auto& m : monitors)
      if (m.first == monitor) m.second = path;
    return S_OK;
  }
  // Hands out a copy of the monitor's path; a device path not in monitors gets E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE GetWallpaper(LPCWSTR monitor, LPWSTR* path) override {
    for (auto& m : monitors)
      if (m.first == monitor) {
        *path = Copied(m.second);
        return S_OK;
      }
    return E_INVALIDARG;
  }
  // Indexes at or beyond the monitor count get E_INVALIDARG, so a caller can walk 0..count-1.
  HRESULT STDMETHODCALLTYPE GetMonitorDevicePathAt(UINT i, LPWSTR* id) override {
    if (i >= monitors.size()) return E_INVALIDARG;
    *id = Copied(monitors[i].first);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMonitorDevicePathCount(UINT* n) override {
    *n = static_cast<UINT>(monitors.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMonitorRECT(LPCWSTR, RECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetBackgroundColor(COLORREF) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBackgroundColor(COLORREF*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPosition(DESKTOP_WALLPAPER_POSITION) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPosition(DESKTOP_WALLPAPER_POSITION*) override { return E_NOTIMPL; }
  // Records "slideshow" only when the same array GetSlideshow handed out is passed back, so the
  // expected writes prove the product restores the saved array and not some other one.
  HRESULT STDMETHODCALLTYPE SetSlideshow(IShellItemArray* given) override {
    writes.push_back(given == &items ? L"slideshow" : L"another slideshow");
    slideshowOn = true;
    return S_OK;
  }
  // The reference added here belongs to the caller; if the product never releases it, items.refs
  // stays above 1 and the end-of-case check fails.
  HRESULT STDMETHODCALLTYPE GetSlideshow(IShellItemArray** out) override {
    items.AddRef();
    *out = &items;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSlideshowOptions(DESKTOP_SLIDESHOW_OPTIONS o, UINT t) override {
    writes.push_back(L"options " + std::to_wstring(o) + L" " + std::to_wstring(t));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSlideshowOptions(DESKTOP_SLIDESHOW_OPTIONS* o, UINT* t) override {
    *o = options;
    *t = tick;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AdvanceSlideshow(LPCWSTR, DESKTOP_SLIDESHOW_DIRECTION) override {
    return E_NOTIMPL;
  }
  // Reports DSS_SLIDESHOW alongside DSS_ENABLED only while slideshowOn is set.
  HRESULT STDMETHODCALLTYPE GetStatus(DESKTOP_SLIDESHOW_STATE* state) override {
    *state = slideshowOn ? DSS_ENABLED | DSS_SLIDESHOW : DSS_ENABLED;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Enable(WINBOOL) override { return E_NOTIMPL; }
  ULONG refs = 1;
};

IUnknown* standIn = nullptr;
// Reset at the start of each case, so a case can show that no interface was created at all.
int creations = 0;

// Installed in place of COM creation; it adds a reference because the caller receives one it must
// release.
HRESULT CreateStandIn(void** out) {
  ++creations;
  standIn->AddRef();
  *out = standIn;
  return S_OK;
}

// The class registered, as Windows 8 and later have it, while it lives.
// HKEY_CLASSES_ROOT is the machine's classes here; Wine does not merge the
// user's into it.
class Registered {
 public:
  // Creates the class's CLSID key under HKLM\Software\Classes and closes it at once; ok_ records
  // whether the key could be created.
  Registered() {
    HKEY key = nullptr;
    ok_ = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                          nullptr) == ERROR_SUCCESS;
    if (ok_) RegCloseKey(key);
  }
  // Deletes the key tree on destruction, so registration lasts only as long as the object.
  ~Registered() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey); }
  bool ok() const { return ok_; }

 private:
  static constexpr const wchar_t* kKey =
      L"Software\\Classes\\CLSID\\{C2CF3110-460E-4fc1-B9D0-8A1C0C9CC4BD}";
  bool ok_ = false;
};

}  // namespace

// The program saves the wallpaper, blanks it, and sets the saved text
// again, as its wallpaper mode does: what the single path cannot say goes
// back through the interface, and nothing goes through it otherwise.
TEST(WallpapersPerMonitorAndASlideshowComeBackThroughTheInterface) {
  // Two monitor device paths shared by the cases below.
  const std::wstring left = L"\\\\?\\DISPLAY#LEFT", right = L"\\\\?\\DISPLAY#RIGHT";
  struct Case {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> monitors;
    bool slideshow;
    std::vector<std::wstring> writes;  // after the restore
    // Defaults to true; only the unregistered case sets it to false, and that case expects no
    // writes and no creations.
    bool registered = true;
  } cases[] = {
      {"a wallpaper per monitor",
       {{left, L"C:\\w\\left.jpg"}, {right, L"C:\\w\\右.jpg"}},
       false,
       {left + L"=C:\\w\\left.jpg", right + L"=C:\\w\\右.jpg"}},
      {"a wallpaper per monitor, the class not registered (Windows 7)",
       {{left, L"C:\\w\\left.jpg"}, {right, L"C:\\w\\右.jpg"}},
       false,
       {},
       false},
      {"a slideshow", {{left, L"C:\\w\\left.jpg"}}, true, {L"slideshow", L"options 1 600000"}},
      {"one wallpaper on every monitor",
       {{left, L"C:\\w\\left.jpg"}, {right, L"C:\\w\\left.jpg"}},
       false,
       {}},
  };
  // The real wallpaper is read once before the cases, so it can be restored after all of them.
  const std::string before = [] {
    win32::Win32DesktopSettings desktop;
    return GetWallpaper(desktop);
  }();
  for (const Case& c : cases) {
    std::printf("  %s\n", c.name);
    StandInWallpaper wallpaper;
    wallpaper.monitors = c.monitors;
    wallpaper.slideshowOn = c.slideshow;
    standIn = &wallpaper;
    creations = 0;
    win32::ReplaceDesktopWallpaperCreationForTesting(CreateStandIn);
    {
      // Optional so the key exists only for registered cases and is deleted at the end of the
      // block, before the creator is removed.
      std::optional<Registered> registered;
      if (c.registered) REQUIRE(registered.emplace().ok());
      // Constructed inside the block, so it goes out of scope before the reference counts are
      // checked.
      win32::Win32DesktopSettings desktop;
      SetWallpaper(desktop, "C:\\w\\left.jpg");
      // Cleared after the first SetWallpaper so only writes caused by the blank and the restore
      // are counted.
      wallpaper.writes.clear();
      const std::string saved = GetWallpaper(desktop);
      SetWallpaper(desktop, "");
      CHECK(wallpaper.writes.empty());  // the blank is the single path's alone
      // Writing the saved text back must produce exactly the expected writes: one per monitor in
      // monitor order, or "slideshow" followed by the options; the case with the same wallpaper on
      // every monitor and the unregistered case expect none.
      SetWallpaper(desktop, saved);
      CHECK_EQ(wallpaper.writes, c.writes);
    }
    // Removes the test creator so later code goes back to normal creation.
    win32::ReplaceDesktopWallpaperCreationForTesting(nullptr);
    // Not registered: COM is not asked at all.
    if (!c.registered) CHECK_EQ(creations, 0);
    // Every interface taken was given back.
    CHECK_EQ(wallpaper.refs, ULONG{1});
    // Back at 1 means the array taken through GetSlideshow was released.
    CHECK_EQ(wallpaper.items.refs, ULONG{1});
  }
  win32::Win32DesktopSettings desktop;
  // Restores the wallpaper captured before the cases.
  SetWallpaper(desktop, before);
}
