// Clicks on the form library's buttons as the mouse makes them: a quick
// double-click is two clicks on the owner-drawn speed button as on a push
// button.
#include <windows.h>

#include <memory>

#include "platform/win32/form/win32_application.h"
#include "platform/win32/form/win32_controls.h"
#include "tests/win32/harness.h"
#include "tests/win32/support.h"

using namespace deskloop;
using namespace testing_win32;

namespace {

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (win32::Win32Control::RouteToChild(message, wParam, lParam, &result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

// A visible top-level window that hands its children's notifications on,
// as the form and the strips do.
struct Parent {
  HWND window = nullptr;
  Parent() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"deskloop.ClickTestParent";
    RegisterClassExW(&wc);  // fails harmlessly when already there
    window = CreateWindowExW(0, wc.lpszClassName, L"clicks", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             40, 40, 200, 120, nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~Parent() { DestroyWindow(window); }
};

void Mouse(HWND button, UINT message) {
  const LPARAM at = MAKELPARAM(10, 10);  // inside the button
  SendMessageW(button, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
}

}  // namespace

TEST(ADoubleClickIsTwoClicksOnEveryButton) {
  win32::Win32Application app;
  Parent parent;
  REQUIRE(parent.window);
  const ControlDesc desc{"b", Bounds{0, 0, 40, 30}, "", 0};
  Glyph glyph;
  glyph.width = glyph.height = 2;
  glyph.pixels.assign(4, 0x000000);
  struct Kind {
    const char* name;
    std::function<std::unique_ptr<win32::Win32Control>(int&)> make;
  } kinds[] = {
      {"push button",
       [&](int& n) {
         auto b = std::make_unique<win32::Win32Button>(app, parent.window, desc, nullptr);
         b->SetOnClick([&n] { ++n; });
         return std::unique_ptr<win32::Win32Control>(std::move(b));
       }},
      {"speed button",
       [&](int& n) {
         auto b = std::make_unique<win32::Win32SpeedButton>(app, parent.window, desc, glyph, true);
         b->SetOnClick([&n] { ++n; });
         return std::unique_ptr<win32::Win32Control>(std::move(b));
       }},
  };
  // The system's messages for one click, and for a quick pair of clicks:
  // the second press comes as a double-click.
  struct Gesture {
    const char* name;
    std::vector<UINT> messages;
    int clicks;
  } gestures[] = {
      {"click", {WM_LBUTTONDOWN, WM_LBUTTONUP}, 1},
      {"double-click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 2},
      {"two double-clicks",
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
        WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
       4},
  };
  for (const Kind& k : kinds) {
    for (const Gesture& g : gestures) {
      int clicks = 0;
      const auto button = k.make(clicks);
      for (UINT m : g.messages) Mouse(button->Window(), m);
      Pump(50);
      if (clicks != g.clicks) std::printf("  %s, %s:\n", k.name, g.name);
      CHECK_EQ(clicks, g.clicks);
    }
  }
}
