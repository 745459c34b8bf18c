/*
 * Builds this library's windows and helpers on Win32. Each Create call that takes a parent first
 * checks, by dynamic_cast, that the parent was made here, then hands the concrete window's handle,
 * and for most controls its font, to the new object. Fonts are scaled from 96 pixels per inch to
 * dpi_ and cached in fonts_ by name, scaled height and charset, so measuring a font and creating
 * the form with it share one HFONT. The form's font callback sets dpi_ before making a font, which
 * changes the scale of every later MakeFont and TextHeight.
 */
#include "platform/win32/form/win32_form_library.h"

#include "platform/error.h"
#include "platform/win32/form/file_names.h"
#include "platform/win32/form/win32_application.h"
#include "platform/win32/form/win32_controls.h"
#include "platform/win32/form/win32_open_dialog.h"
#include "platform/win32/form/win32_text.h"
#include "platform/win32/player/wmp_player.h"

namespace deskloop::win32 {

namespace {

// Turns an interface reference into this library's concrete window, and throws Error naming what
// was expected when the object is of another class.
template <class T, class From>
T& Downcast(From& from, const char* what) {
  auto* p = dynamic_cast<T*>(&from);
  if (!p) throw Error(std::string("Not a window of this library: ") + what);
  return *p;
}

}  // namespace

namespace {

// The screen's vertical pixels per inch; 96 when no screen DC is to be had or it reports zero or
// less.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

// dpi_ is read once here and changes later only through a form's font callback.
Win32FormLibrary::Win32FormLibrary(Win32Application& app)
    : app_(app), instance_(GetModuleHandleW(nullptr)), dpi_(ScreenDpi()) {}

// Fonts are deleted only here, so a control given a font keeps a valid handle for as long as the
// library lives.
Win32FormLibrary::~Win32FormLibrary() {
  for (const MadeFont& f : fonts_) DeleteObject(f.font);
}

HFONT Win32FormLibrary::MakeFont(const FontDesc& font) {
  // Heights are the resource's, made at 96 pixels per inch. Scaled to the
  // screen's, as the form library does, the measured text height grows
  // with the display scale and the layout with it (125 %: 15, 150 %: 18).
  const std::int32_t height = MulDiv(font.height, dpi_, 96);
  // A linear search whose key is the scaled height, so one description at two scales gives two
  // fonts: height 12 is 12 at 96 dpi and 18 at 144.
  for (const MadeFont& made : fonts_)
    if (made.height == height && made.charset == font.charset && made.name == font.name)
      return made.font;
  HFONT f = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        Utf8ToWide(font.name).c_str());
  // A failed CreateFontW is not cached and returns null, so the next call for that font tries
  // again.
  if (f) fonts_.push_back({font.name, height, font.charset, f});
  return f;
}

std::int32_t Win32FormLibrary::TextHeight(const FontDesc& font) {
  HFONT f = MakeFont(font);
  HDC dc = GetDC(nullptr);
  // With a null font the stock GUI font is measured instead, so a height is still returned.
  HGDIOBJ old = SelectObject(dc, f ? static_cast<HGDIOBJ>(f) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

std::unique_ptr<IForm> Win32FormLibrary::CreateForm(const std::string& className,
                                                    const std::string& caption,
                                                    std::int32_t clientWidth,
                                                    std::int32_t clientHeight,
                                                    const FontDesc& font) {
  // A form moved to a display of another scale gets its font made again
  // for it (or the one made for that scale before); TextHeight measures at
  // that scale from then on. The old fonts stay until the library goes, as
  // a control may still hold one.
  auto fontForDpi = [this, font](int dpi) {
    // This setting holds for every later MakeFont and TextHeight call, not only for this form's
    // font.
    dpi_ = dpi > 0 ? dpi : 96;
    return MakeFont(font);
  };
  return std::make_unique<Win32Form>(app_, instance_, Utf8ToWide(className), Utf8ToWide(caption),
                                     clientWidth, clientHeight, MakeFont(font),
                                     std::move(fontForDpi));
}

// The panel keeps the font handle it is given here; a later change of the form's font does not
// reach it.
std::unique_ptr<IPanel> Win32FormLibrary::CreatePanel(IForm& form, const ControlDesc& desc) {
  auto& f = Downcast<Win32Form>(form, "form");
  return std::make_unique<Win32Panel>(app_, instance_, f.Window(), desc, f.Font());
}

std::unique_ptr<IComboBox> Win32FormLibrary::CreateComboBox(IPanel& parent,
                                                            const ControlDesc& desc) {
  // Controls are children of the panel's window and take the panel's font; the speed button below
  // is the only one made without a font.
  auto& p = Downcast<Win32Panel>(parent, "panel");
  return std::make_unique<Win32ComboBox>(app_, p.Window(), desc, p.Font());
}

std::unique_ptr<IButton> Win32FormLibrary::CreateButton(IPanel& parent, const ControlDesc& desc) {
  auto& p = Downcast<Win32Panel>(parent, "panel");
  return std::make_unique<Win32Button>(app_, p.Window(), desc, p.Font());
}

std::unique_ptr<ICheckBox> Win32FormLibrary::CreateCheckBox(IPanel& parent,
                                                            const ControlDesc& desc,
                                                            bool checked) {
  auto& p = Downcast<Win32Panel>(parent, "panel");
  return std::make_unique<Win32CheckBox>(app_, p.Window(), desc, p.Font(), checked);
}

std::unique_ptr<ISpeedButton> Win32FormLibrary::CreateSpeedButton(IPanel& parent,
                                                                  const ControlDesc& desc,
                                                                  const Glyph& glyph,
                                                                  bool flat) {
  auto& p = Downcast<Win32Panel>(parent, "panel");
  return std::make_unique<Win32SpeedButton>(app_, p.Window(), desc, glyph, flat);
}

std::unique_ptr<IPlayerControl> Win32FormLibrary::CreatePlayer(
    IForm& form, const ControlDesc& desc, std::span<const std::uint8_t> persistedState,
    IPlayerEvents& sink) {
  auto& f = Downcast<Win32Form>(form, "form");
  const Bounds& b = desc.bounds;
  // The player takes a RECT of edges, so width and height are added to left and top: 10, 20, 300,
  // 40 becomes 10, 20, 310, 60.
  const RECT position{b.left, b.top, b.left + b.width, b.top + b.height};
  return std::make_unique<WmpPlayer>(
      app_, f.Window(), position,
      std::vector<std::uint8_t>(persistedState.begin(), persistedState.end()), sink);
}

std::unique_ptr<IOpenDialog> Win32FormLibrary::CreateOpenDialog() {
  return std::make_unique<Win32OpenDialog>(app_);
}

// Each UTF-16 unit of the wide path is copied into a char16_t, which holds on Windows, where
// wchar_t is 16 bits.
std::u16string Win32FormLibrary::ToWide(std::string_view text) {
  // The text of a name from outside the dialog may stand for a path the
  // code page cannot spell.
  const std::wstring w = FileNames().ToPath(text);
  return std::u16string(w.begin(), w.end());
}

}  // namespace deskloop::win32
