#include "platform/win32/form/win32_controls.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/form/win32_text.h"
#include "platform/shared/text_buffer.h"

namespace deskloop::win32 {

namespace {

constexpr wchar_t kControlProperty[] = L"deskloop.control";
constexpr wchar_t kPanelClass[] = L"TPanel";
// Rows the drop-down list shows, as the framework's default DropDownCount.
constexpr int kDropDownRows = 8;

int NextControlId() {
  static int id = 100;
  return ++id;
}

HWND CreateChild(const wchar_t* className, const std::string& caption, DWORD style,
                 HWND parent, const Bounds& b, HFONT font, DWORD exStyle = 0) {
  HWND w = CreateWindowExW(exStyle, className, Utf8ToWide(caption).c_str(),
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, b.left, b.top,
                           b.width, b.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())),
                           GetModuleHandleW(nullptr), nullptr);
  if (!w) throw Error(SystemErrorText(HRESULT_FROM_WIN32(GetLastError())));
  if (font) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return w;
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Win32Control::RouteToChild(message, wParam, lParam, &result)) return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterPanelClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  if (GetClassInfoExW(instance, kPanelClass, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PanelProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kPanelClass;
  RegisterClassExW(&wc);
}

// A colour of the framework: 0x00BBGGRR, or a system colour index with the
// top bit set.
COLORREF ToColorRef(std::uint32_t colour) {
  if (colour & 0x80000000u) return GetSysColor(static_cast<int>(colour & 0xFF));
  return static_cast<COLORREF>(colour & 0x00FFFFFF);
}

}  // namespace

// --- shared ----------------------------------------------------------------

Win32Control::~Win32Control() {
  if (hwnd_ && IsWindow(hwnd_) && GetPropW(hwnd_, kControlProperty) == this) {
    RemovePropW(hwnd_, kControlProperty);
    DestroyWindow(hwnd_);
  }
}

void Win32Control::Attach(HWND window) {
  hwnd_ = window;
  SetPropW(window, kControlProperty, this);
}

Win32Control* Win32Control::FromWindow(HWND window) {
  return window ? static_cast<Win32Control*>(GetPropW(window, kControlProperty)) : nullptr;
}

bool Win32Control::RouteToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && lParam != 0) {
    if (Win32Control* c = FromWindow(reinterpret_cast<HWND>(lParam))) {
      c->OnCommand(HIWORD(wParam));
      *result = 0;
      return true;
    }
  } else if (message == WM_DRAWITEM && lParam != 0) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (Win32Control* c = FromWindow(item->hwndItem)) {
      if (c->OnDrawItem(*item)) {
        *result = TRUE;
        return true;
      }
    }
  }
  return false;
}

void Win32Control::Move(const Bounds& b, std::int32_t extraHeight) {
  MoveWindow(hwnd_, b.left, b.top, b.width, b.height + extraHeight, TRUE);
}

void Win32Control::Run(const Handler& handler) {
  if (!handler) return;
  const Handler copy = handler;  // the handler may replace itself
  CatchAndShow(app_, copy);
}

// --- form --------------------------------------------------------------------

Win32Form::Win32Form(Win32Application& app, HINSTANCE instance, const std::wstring& className,
                     const std::wstring& caption, std::int32_t clientWidth,
                     std::int32_t clientHeight, HFONT font,
                     std::function<HFONT(int dpi)> fontForDpi)
    : app_(app), font_(font), fontForDpi_(std::move(fontForDpi)) {
  WNDCLASSEXW wc{};
  if (!GetClassInfoExW(instance, className.c_str(), &wc)) {
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = className.c_str();
    if (!RegisterClassExW(&wc)) throw Error(SystemErrorText(HRESULT_FROM_WIN32(GetLastError())));
  }
  colour_ = GetSysColor(COLOR_BTNFACE);
  brush_ = CreateSolidBrush(colour_);
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT r{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, className.c_str(), caption.c_str(), style,
                          CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left, r.bottom - r.top,
                          nullptr, nullptr, instance, this);
  if (!hwnd_) throw Error(SystemErrorText(HRESULT_FROM_WIN32(GetLastError())));
  size_ = ClientSize();
  app_.SetMainWindow(hwnd_);
}

Win32Form::~Win32Form() {
  if (hwnd_) {
    // Too late for the program's handlers: the form they belong to is gone.
    onResize_ = nullptr;
    onDestroy_ = nullptr;
    messageHandlers_.clear();
    DestroyWindow(hwnd_);
  }
  if (brush_) DeleteObject(brush_);
}

LRESULT CALLBACK Win32Form::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<Win32Form*>(cs->lpCreateParams);
    self->hwnd_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    // Nothing may unwind into the system; the handlers themselves run
    // through CatchAndShow, so only the library's own failures land here.
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

void Win32Form::Run(const Handler& handler) {
  if (!handler) return;
  const Handler copy = handler;
  CatchAndShow(app_, copy);
}

namespace {
// Posted to the form itself once a burst of display changes has begun.
UINT DisplayChangedMessage() {
  static const UINT message = RegisterWindowMessageW(L"deskloop.DisplayChanged");
  return message;
}
}  // namespace

void Win32Form::DisplayChanged() {
  // Sent by the system or by another program (SendMessageTimeout to every
  // window), and often two together (the display, then the work area the
  // shell set for it): answered from the loop, once, so that the sender
  // does not wait for the placement.
  if (displayChangePending_ || !onDisplayChange_) return;
  if (PostMessageW(hwnd_, DisplayChangedMessage(), 0, 0)) displayChangePending_ = true;
}

LRESULT Win32Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Win32Control::RouteToChild(message, wParam, lParam, &result)) return result;
  if (message == DisplayChangedMessage() && message != 0) {
    displayChangePending_ = false;
    if (!destroyed_) Run(onDisplayChange_);
    return 0;
  }
  switch (message) {
    case WM_DISPLAYCHANGE:
      DisplayChanged();
      break;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETWORKAREA) DisplayChanged();
      break;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush_);
      return 1;
    }
    case WM_SIZE: {
      if (wParam == SIZE_MINIMIZED) break;
      const SIZE now{LOWORD(lParam), HIWORD(lParam)};
      const bool changed = now.cx != size_.cx || now.cy != size_.cy;
      size_ = now;
      if (changed && shown_) Run(onResize_);
      return 0;
    }
    case WM_DESTROY: {
      // The system hid the window first; the children still exist.
      if (!destroyed_) {
        destroyed_ = true;
        Run(onDestroy_);
      }
      if (app_.MainWindow() == hwnd_) app_.MainWindowDestroyed();
      return 0;
    }
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return 0;
    default:
      break;
  }
  if (message >= WM_USER) {
    const auto it = messageHandlers_.find(message);
    if (it != messageHandlers_.end()) {
      Run(it->second);
      return 0;
    }
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Per-monitor aware: the system scales nothing, so the form follows the new
// display itself. The fonts are made again for it, the program lays itself
// out again from the new text height, and the window takes the rectangle
// the system suggests (whose WM_SIZE aligns the strips once more).
namespace {

struct FontSwap {
  HFONT from, to;
};

BOOL CALLBACK SwapFont(HWND child, LPARAM p) {
  const auto* swap = reinterpret_cast<const FontSwap*>(p);
  if (reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)) == swap->from)
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(swap->to), TRUE);
  return TRUE;
}

}  // namespace

void Win32Form::OnDpiChanged(int dpi, const RECT& suggested) {
  const RECT target = suggested;  // lParam is the system's; copy before any message
  if (fontForDpi_) {
    if (HFONT f = fontForDpi_(dpi)) {
      FontSwap swap{font_, f};
      EnumChildWindows(hwnd_, SwapFont, reinterpret_cast<LPARAM>(&swap));
      font_ = f;
    }
  }
  Run(onScaleChange_);
  if (hwnd_)
    SetWindowPos(hwnd_, nullptr, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE Win32Form::ClientSize() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void Win32Form::SetBounds(const Bounds& b) {
  SetWindowPos(hwnd_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

Hwnd Win32Form::Handle() { return FromHwnd(hwnd_); }

std::int32_t Win32Form::ClientWidth() { return hwnd_ ? ClientSize().cx : 0; }

std::int32_t Win32Form::ClientHeight() { return hwnd_ ? ClientSize().cy : 0; }

void Win32Form::SetClientHeight(std::int32_t height) {
  if (!hwnd_) return;
  RECT window{}, client{};
  GetWindowRect(hwnd_, &window);
  GetClientRect(hwnd_, &client);
  // The frame stays as it is; only the client part changes.
  const long long frame = (window.bottom - window.top) - (client.bottom - client.top);
  const long long total = std::clamp<long long>(frame + height, 0, 0x7FFF);
  // WM_SIZE is sent from here, so the resize handler runs before this
  // returns.
  SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left, static_cast<int>(total),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::SetColor(std::uint32_t color) {
  colour_ = ToColorRef(color);
  if (brush_) DeleteObject(brush_);
  brush_ = CreateSolidBrush(colour_);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void Win32Form::Show() {
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  size_ = ClientSize();
  shown_ = true;
}

void Win32Form::SetMessageHandler(std::uint32_t message, Handler handler) {
  messageHandlers_[message] = std::move(handler);
}

// --- panel -------------------------------------------------------------------

Win32Panel::Win32Panel(Win32Application& app, HINSTANCE instance, HWND parent,
                       const ControlDesc& desc, HFONT font)
    : Win32Control(app), font_(font) {
  RegisterPanelClass(instance);
  Attach(CreateChild(kPanelClass, desc.caption, WS_CLIPCHILDREN, parent, desc.bounds, font,
                     WS_EX_CONTROLPARENT));
}

// --- combo box ----------------------------------------------------------------

Win32ComboBox::Win32ComboBox(Win32Application& app, HWND parent, const ControlDesc& desc,
                             HFONT font)
    : Win32Control(app) {
  Attach(CreateChild(L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, parent,
                     desc.bounds, font));
  SetBounds(desc.bounds);
}

void Win32ComboBox::FitSelectionHeight(std::int32_t height) {
  // The closed box is as high as its selection field and frame; the field
  // is set so that the whole box has the height asked for. What the system
  // adds to the value set differs between systems (Wine reports the value
  // set plus 2), so the result is measured and the value corrected.
  const LRESULT field = SendMessageW(Window(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (field == CB_ERR) return;
  long set = static_cast<long>(field);
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT r{};
    GetWindowRect(Window(), &r);
    const long now = r.bottom - r.top;
    if (now == height) return;
    set += height - now;
    if (set <= 0) return;
    SendMessageW(Window(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), set);
  }
}

void Win32ComboBox::SetBounds(const Bounds& b) {
  const LRESULT item = SendMessageW(Window(), CB_GETITEMHEIGHT, 0, 0);
  const std::int32_t list = kDropDownRows * static_cast<std::int32_t>(item > 0 ? item : b.height) + 2;
  // For a drop-down list the window's height includes the opened list.
  Move(b, list);
  FitSelectionHeight(b.height);
}

std::int32_t Win32ComboBox::Count() {
  const LRESULT n = SendMessageA(Window(), CB_GETCOUNT, 0, 0);
  return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

bool Win32ComboBox::Append(const std::string& text) {
  const LRESULT r = SendMessageA(Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return r != CB_ERR && r != CB_ERRSPACE;
}

void Win32ComboBox::Clear() { SendMessageA(Window(), CB_RESETCONTENT, 0, 0); }

std::int32_t Win32ComboBox::GetItemText(std::int32_t index, char* buffer, std::int32_t size) {
  if (index < 0 || index >= Count()) return -1;
  if (!buffer || size <= 0) return 0;
  const LRESULT len = SendMessageA(Window(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (len == CB_ERR) return -1;
  // The length may be an upper bound when the window converts the text.
  std::vector<char> text(static_cast<std::size_t>(len) + 1, '\0');
  const LRESULT got = SendMessageA(Window(), CB_GETLBTEXT, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(text.data()));
  if (got == CB_ERR) return -1;
  return CopyToBuffer(std::string_view(text.data(), strnlen(text.data(), text.size())), buffer,
                      size);
}

std::int32_t Win32ComboBox::ItemIndex() {
  const LRESULT i = SendMessageA(Window(), CB_GETCURSEL, 0, 0);
  return i == CB_ERR ? -1 : static_cast<std::int32_t>(i);
}

void Win32ComboBox::SetItemIndex(std::int32_t index) {
  // An index outside the list selects nothing; CB_SETCURSEL sends no
  // CBN_SELCHANGE.
  const bool inside = index >= 0 && index < Count();
  SendMessageA(Window(), CB_SETCURSEL, static_cast<WPARAM>(inside ? index : -1), 0);
}

void Win32ComboBox::OnCommand(WORD code) {
  if (code == CBN_SELCHANGE) Run(onSelect_);
}

// --- buttons -----------------------------------------------------------------------

Win32Button::Win32Button(Win32Application& app, HWND parent, const ControlDesc& desc,
                         HFONT font)
    : Win32Control(app) {
  Attach(CreateChild(L"BUTTON", desc.caption, BS_PUSHBUTTON | WS_TABSTOP, parent, desc.bounds,
                     font));
}

void Win32Button::OnCommand(WORD code) {
  if (code == BN_CLICKED) Run(onClick_);
}

Win32CheckBox::Win32CheckBox(Win32Application& app, HWND parent, const ControlDesc& desc,
                             HFONT font, bool checked)
    : Win32Control(app) {
  Attach(CreateChild(L"BUTTON", desc.caption, BS_AUTOCHECKBOX | WS_TABSTOP, parent, desc.bounds,
                     font));
  SetChecked(checked);
}

bool Win32CheckBox::Checked() { return SendMessageW(Window(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Win32CheckBox::SetChecked(bool checked) {
  SendMessageW(Window(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32CheckBox::OnCommand(WORD code) {
  // An auto check box has flipped its state before it notifies.
  if (code == BN_CLICKED) Run(onClick_);
}

Win32SpeedButton::Win32SpeedButton(Win32Application& app, HWND parent, const ControlDesc& desc,
                                   const Glyph& glyph, bool flat)
    : Win32Control(app), glyph_(glyph), flat_(flat) {
  Attach(CreateChild(L"BUTTON", "", BS_OWNERDRAW, parent, desc.bounds, nullptr));
}

void Win32SpeedButton::OnCommand(WORD code) {
  // An owner-drawn button reports the second click of a quick pair as a
  // double-click; it is a click all the same, as on the push buttons.
  if (code == BN_CLICKED || code == BN_DOUBLECLICKED) Run(onClick_);
}

bool Win32SpeedButton::OnDrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  if (pressed)
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  else if (!flat_)
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  // The glyph centred, one pixel down and right while pressed; pixels of
  // the transparent colour show the face.
  const int offset = pressed ? 1 : 0;
  const int x0 = r.left + (r.right - r.left - glyph_.width) / 2 + offset;
  const int y0 = r.top + (r.bottom - r.top - glyph_.height) / 2 + offset;
  for (int y = 0; y < glyph_.height; ++y) {
    for (int x = 0; x < glyph_.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * glyph_.width + x;
      if (i >= glyph_.pixels.size()) continue;
      const std::uint32_t rgb = glyph_.pixels[i];
      if (rgb == glyph_.transparent) continue;
      SetPixelV(dc, x0 + x, y0 + y, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
  }
  return true;
}

}  // namespace deskloop::win32
