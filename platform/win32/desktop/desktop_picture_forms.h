// The form library that the program is given on Windows: the real one, with
// every player it makes kept by DesktopPictures.
//
// Implements: every call of IFormLibrary, passed on unchanged except
// CreatePlayer, whose control is wrapped.
// Lacks: nothing of the interface.
#pragma once

#include "platform/form_library.h"
#include "platform/win32/desktop/desktop_picture.h"

namespace deskloop::win32 {

// Only CreatePlayer differs from the wrapped library; forms, panels and the other controls come
// back exactly as forms_ makes them, so the program's layout code sees no change.
class DesktopPictureForms final : public IFormLibrary {
 public:
  // Both are held by reference and not owned. forms and pictures must outlive this object, and
  // pictures must outlive each player it returns, whose KeptPicture unregisters itself from
  // pictures when destroyed.
  DesktopPictureForms(IFormLibrary& forms, DesktopPictures& pictures)
      : forms_(forms), pictures_(pictures) {}

  std::int32_t TextHeight(const FontDesc& font) override { return forms_.TextHeight(font); }
  std::unique_ptr<IForm> CreateForm(const std::string& className, const std::string& caption,
                                    std::int32_t clientWidth, std::int32_t clientHeight,
                                    const FontDesc& font) override {
    return forms_.CreateForm(className, caption, clientWidth, clientHeight, font);
  }
  std::unique_ptr<IPanel> CreatePanel(IForm& form, const ControlDesc& desc) override {
    return forms_.CreatePanel(form, desc);
  }
  std::unique_ptr<IComboBox> CreateComboBox(IPanel& parent, const ControlDesc& desc) override {
    return forms_.CreateComboBox(parent, desc);
  }
  std::unique_ptr<IButton> CreateButton(IPanel& parent, const ControlDesc& desc) override {
    return forms_.CreateButton(parent, desc);
  }
  std::unique_ptr<ICheckBox> CreateCheckBox(IPanel& parent, const ControlDesc& desc,
                                            bool checked) override {
    return forms_.CreateCheckBox(parent, desc, checked);
  }
  std::unique_ptr<ISpeedButton> CreateSpeedButton(IPanel& parent, const ControlDesc& desc,
                                                  const Glyph& glyph, bool flat) override {
    return forms_.CreateSpeedButton(parent, desc, glyph, flat);
  }
  std::unique_ptr<IPlayerControl> CreatePlayer(IForm& form, const ControlDesc& desc,
                                               std::span<const std::uint8_t> persistedState,
                                               IPlayerEvents& sink) override {
    // The real player is made first, then handed with the same form to Keep. Keep hooks
    // TaskbarCreated on that form and returns a KeptPicture wrapping the player. The program keeps
    // only the wrapper, so its visibility, parent and rectangle calls pass through the layer
    // logic.
    return pictures_.Keep(forms_.CreatePlayer(form, desc, persistedState, sink), form);
  }
  std::unique_ptr<IOpenDialog> CreateOpenDialog() override { return forms_.CreateOpenDialog(); }
  std::u16string ToWide(std::string_view text) override { return forms_.ToWide(text); }

 private:
  IFormLibrary& forms_;
  DesktopPictures& pictures_;
};

}  // namespace deskloop::win32
