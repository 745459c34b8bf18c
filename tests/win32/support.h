// What the Wine tests share: message pumping with deadlines, a watcher
// that captures and dismisses the program's error boxes so no test can
// hang on one, child-window inspection, and a stand-in player for the
// tests that need a picture size Wine's control cannot report.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/player_control.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/form/win32_form_library.h"

namespace testing_win32 {

// The system's wallpaper path, read whole and set, as this process sees it.
std::wstring SystemWallpaper();
void SetSystemWallpaper(const std::wstring& path);

// Dispatches messages until pred holds or timeoutMs has passed.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs);
void Pump(DWORD ms);

// A box captioned "deskloop" that the watcher closed, with its text.
struct CapturedBox {
  std::wstring caption;
  std::wstring text;
  bool errorIcon = false;
};

// Runs for the whole test process on its own thread: every message box of
// process pid (0: this one) is read and closed within a few tens of
// milliseconds; with a caption, only boxes with that caption.
void StartBoxWatcher(DWORD pid = 0, const wchar_t* caption = nullptr);
std::vector<CapturedBox> TakeBoxes();

struct WindowInfo {
  HWND window = nullptr;
  std::wstring className;
  std::wstring caption;
  RECT rect{};  // in the parent's client coordinates
  LONG_PTR style = 0;
};
std::vector<WindowInfo> DirectChildren(HWND parent);
RECT RectInParent(HWND window);
std::wstring ClassOf(HWND window);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& text);

// A player with a real child window but scripted answers.
class FakePlayer final : public deskloop::IPlayerControl {
 public:
  FakePlayer(deskloop::IApplication& app, HWND parent, deskloop::IPlayerEvents& sink)
      : app_(app), parent_(parent), sink_(sink) {}
  ~FakePlayer() override;

  std::u16string url;
  int plays = 0;
  int pauses = 0;
  deskloop::HResult failUrl = 0;
  std::optional<std::pair<std::int32_t, std::int32_t>> media;
  std::vector<deskloop::Rect> rects;

  void FireOpenState(std::int32_t s);
  void FirePlayState(std::int32_t s);
  // From now on its window refuses WS_EX_LAYERED, as a control's might.
  void RefuseLayeredStyle();

  deskloop::HResult PutURL(const char16_t* u) override;
  deskloop::HResult GetPlayState(std::int32_t* state) override;
  deskloop::HResult Play() override;
  deskloop::HResult Pause() override;
  deskloop::HResult GetCurrentMedia(std::unique_ptr<deskloop::IMediaItem>* item) override;
  std::unique_ptr<deskloop::IInPlaceObject> QueryInPlaceObject() override;
  deskloop::Hwnd Handle() override;
  void SetVisible(bool visible) override;
  bool Visible() override;
  std::string ErrorText(deskloop::HResult code) override;

 private:
  deskloop::IApplication& app_;
  HWND parent_;
  deskloop::IPlayerEvents& sink_;
  HWND window_ = nullptr;
  bool refusesLayered_ = false;
};

// The real form library with two test switches: another measured text
// height, and the stand-in player instead of Wine's control.
class TestFormLibrary final : public deskloop::win32::Win32FormLibrary {
 public:
  TestFormLibrary(deskloop::win32::Win32Application& app, std::optional<std::int32_t> textHeight,
                  bool fakePlayer)
      : Win32FormLibrary(app), app_(app), textHeight_(textHeight), fakePlayer_(fakePlayer) {}

  FakePlayer* player = nullptr;

  std::int32_t TextHeight(const deskloop::FontDesc& font) override;
  std::unique_ptr<deskloop::IPlayerControl> CreatePlayer(
      deskloop::IForm& form, const deskloop::ControlDesc& desc,
      std::span<const std::uint8_t> persistedState, deskloop::IPlayerEvents& sink) override;

 private:
  deskloop::win32::Win32Application& app_;
  std::optional<std::int32_t> textHeight_;
  bool fakePlayer_;
};

}  // namespace testing_win32
