// The form library's windows on raw Win32: the main form (window class
// named as the program asks, "TForm1"), the strips (class "TPanel"), and the
// standard controls on the system's own classes: COMBOBOX (drop-down list),
// BUTTON (push button, auto check box) and an owner-drawn BUTTON for the
// flat speed button with its glyph.
//
// Captions are UTF-8 and go to the W functions, so they show whatever the
// system code page; playlist entries go through the A messages, in the
// system code page. Every handler runs through CatchAndShow.
// Lacks: the speed button's hot-tracking frame (it shows pressed and
// released only), and the framework's anchoring, which the program does
// itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>

#include "platform/application.h"
#include "platform/form_library.h"

namespace deskloop::win32 {

class Win32Application;

// What every window of this library shares: its handle, and the
// notifications its parent passes on to it.
class Win32Control {
 public:
  explicit Win32Control(Win32Application& app) : app_(app) {}
  virtual ~Win32Control();
  Win32Control(const Win32Control&) = delete;
  Win32Control& operator=(const Win32Control&) = delete;

  HWND Window() const { return hwnd_; }
  virtual void OnCommand(WORD) {}
  virtual bool OnDrawItem(const DRAWITEMSTRUCT&) { return false; }

  // The control a child window belongs to, if it is one of this library's.
  static Win32Control* FromWindow(HWND window);
  // Passes WM_COMMAND and WM_DRAWITEM on to the child they concern.
  static bool RouteToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 protected:
  void Attach(HWND window);
  void Move(const Bounds& b, std::int32_t extraHeight = 0);
  void Run(const Handler& handler);
  Win32Application& app() { return app_; }

 private:
  Win32Application& app_;
  HWND hwnd_ = nullptr;
};

class Win32Form final : public IForm {
 public:
  Win32Form(Win32Application& app, HINSTANCE instance, const std::wstring& className,
            const std::wstring& caption, std::int32_t clientWidth, std::int32_t clientHeight,
            HFONT font, std::function<HFONT(int dpi)> fontForDpi);
  ~Win32Form() override;

  HWND Window() const { return hwnd_; }
  HFONT Font() const { return font_; }

  void SetBounds(const Bounds& bounds) override;
  Hwnd Handle() override;
  std::int32_t ClientWidth() override;
  std::int32_t ClientHeight() override;
  void SetClientHeight(std::int32_t height) override;
  void SetColor(std::uint32_t color) override;
  void Show() override;
  void SetOnResize(Handler handler) override { onResize_ = std::move(handler); }
  void SetOnDestroy(Handler handler) override { onDestroy_ = std::move(handler); }
  void SetMessageHandler(std::uint32_t message, Handler handler) override;
  void SetOnScaleChange(Handler handler) override { onScaleChange_ = std::move(handler); }
  void SetOnDisplayChange(Handler handler) override { onDisplayChange_ = std::move(handler); }

 private:
  void DisplayChanged();
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnDpiChanged(int dpi, const RECT& suggested);
  void Run(const Handler& handler);
  SIZE ClientSize() const;

  Win32Application& app_;
  HWND hwnd_ = nullptr;
  HFONT font_;
  std::function<HFONT(int dpi)> fontForDpi_;
  HBRUSH brush_ = nullptr;
  COLORREF colour_ = 0;
  bool shown_ = false;
  bool destroyed_ = false;
  SIZE size_{};
  Handler onResize_;
  Handler onDestroy_;
  Handler onScaleChange_;
  Handler onDisplayChange_;
  bool displayChangePending_ = false;
  std::map<std::uint32_t, Handler> messageHandlers_;
};

class Win32Panel final : public IPanel, public Win32Control {
 public:
  Win32Panel(Win32Application& app, HINSTANCE instance, HWND parent, const ControlDesc& desc,
             HFONT font);
  void SetBounds(const Bounds& bounds) override { Move(bounds); }
  HFONT Font() const { return font_; }

 private:
  HFONT font_;
};

class Win32ComboBox final : public IComboBox, public Win32Control {
 public:
  Win32ComboBox(Win32Application& app, HWND parent, const ControlDesc& desc, HFONT font);
  void SetBounds(const Bounds& bounds) override;
  std::int32_t Count() override;
  bool Append(const std::string& text) override;
  void Clear() override;
  std::int32_t GetItemText(std::int32_t index, char* buffer, std::int32_t size) override;
  std::int32_t ItemIndex() override;
  void SetItemIndex(std::int32_t index) override;
  void SetOnSelect(Handler handler) override { onSelect_ = std::move(handler); }
  void OnCommand(WORD code) override;

 private:
  void FitSelectionHeight(std::int32_t height);
  Handler onSelect_;
};

class Win32Button final : public IButton, public Win32Control {
 public:
  Win32Button(Win32Application& app, HWND parent, const ControlDesc& desc, HFONT font);
  void SetBounds(const Bounds& bounds) override { Move(bounds); }
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }
  void OnCommand(WORD code) override;

 private:
  Handler onClick_;
};

class Win32CheckBox final : public ICheckBox, public Win32Control {
 public:
  Win32CheckBox(Win32Application& app, HWND parent, const ControlDesc& desc, HFONT font,
                bool checked);
  void SetBounds(const Bounds& bounds) override { Move(bounds); }
  bool Checked() override;
  void SetChecked(bool checked) override;
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }
  void OnCommand(WORD code) override;

 private:
  Handler onClick_;
};

class Win32SpeedButton final : public ISpeedButton, public Win32Control {
 public:
  Win32SpeedButton(Win32Application& app, HWND parent, const ControlDesc& desc,
                   const Glyph& glyph, bool flat);
  void SetBounds(const Bounds& bounds) override { Move(bounds); }
  void SetOnClick(Handler handler) override { onClick_ = std::move(handler); }
  void OnCommand(WORD code) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  Glyph glyph_;
  bool flat_;
  Handler onClick_;
};

}  // namespace deskloop::win32
