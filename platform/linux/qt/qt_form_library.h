// The form library on Qt Widgets.
//
// Implements: IFormLibrary. The font request is the family asked for when
// the system has it, else the system's font for the request's charset
// (SHIFTJIS_CHARSET: a Japanese font, proportional where there is one);
// TextHeight is QFontMetrics' height. The player is an MpvPlayer. 8-bit text
// is UTF-8, and a file name's bytes that are not reach the player unchanged
// (ToWide escapes them, name_bytes.h).
#pragma once

#include <QFont>

#include "platform/form_library.h"
#include "platform/window_system.h"
#include "platform/linux/linux_context.h"

namespace deskloop::linux_platform {

class QtApplication;

// The font a FontDesc asks for on this system.
QFont ResolveFont(const FontDesc& desc);

class QtFormLibrary final : public IFormLibrary {
 public:
  QtFormLibrary(LinuxContext& context, QtApplication& app, IWindowSystem& windows)
      : context_(context), app_(app), windows_(windows) {}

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
  LinuxContext& context_;
  QtApplication& app_;
  IWindowSystem& windows_;
};

}  // namespace deskloop::linux_platform
