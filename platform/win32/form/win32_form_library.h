// The form library on raw Win32: fonts, the main form and its controls,
// the player control hosted as an ActiveX control, the open dialog and the
// text conversion.
//
// Implements: every call of IFormLibrary. Font heights are scaled from 96
// pixels per inch to the screen's, and to the main form's after it moved to
// a display of another scale (WM_DPICHANGED); TextHeight measures the font
// with GetTextMetrics (tmHeight). ToWide is MultiByteToWideChar(CP_ACP), but
// for the texts of file_names.h, which stand for the paths they were made for.
// Lacks: nothing of the interface. Not final: a test build may measure
// another text height to see the layout scaled.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/form_library.h"

namespace deskloop::win32 {

class Win32Application;

class Win32FormLibrary : public IFormLibrary {
 public:
  explicit Win32FormLibrary(Win32Application& app);
  ~Win32FormLibrary() override;
  Win32FormLibrary(const Win32FormLibrary&) = delete;
  Win32FormLibrary& operator=(const Win32FormLibrary&) = delete;

  std::int32_t TextHeight(const FontDesc& font) override;
  std::unique_ptr<IForm> CreateForm(const std::string& className, const std::string& caption,
                                    std::int32_t clientWidth, std::int32_t clientHeight,
                                    const FontDesc& font) override;
  std::unique_ptr<IPanel> CreatePanel(IForm& form, const ControlDesc& desc) override;
  std::unique_ptr<IComboBox> CreateComboBox(IPanel& parent, const ControlDesc& desc) override;
  std::unique_ptr<IButton> CreateButton(IPanel& parent, const ControlDesc& desc) override;
  std::unique_ptr<ICheckBox> CreateCheckBox(IPanel& parent, const ControlDesc& desc,
                                            bool checked) override;
  std::unique_ptr<ISpeedButton> CreateSpeedButton(IPanel& parent, const ControlDesc& desc,
                                                  const Glyph& glyph, bool flat) override;
  std::unique_ptr<IPlayerControl> CreatePlayer(IForm& form, const ControlDesc& desc,
                                               std::span<const std::uint8_t> persistedState,
                                               IPlayerEvents& sink) override;
  std::unique_ptr<IOpenDialog> CreateOpenDialog() override;
  std::u16string ToWide(std::string_view text) override;

 private:
  HFONT MakeFont(const FontDesc& font);

  // Every font made, kept until the library goes; one per font and scale,
  // so that measuring the form's font and making the form share it.
  struct MadeFont {
    std::string name;
    std::int32_t height;  // scaled
    std::int32_t charset;
    HFONT font;
  };

  Win32Application& app_;
  HINSTANCE instance_;
  std::vector<MadeFont> fonts_;
  int dpi_;  // the pixels per inch fonts are made for
};

}  // namespace deskloop::win32
