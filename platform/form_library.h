// The form library: the main window, its standard controls, the open dialog
// and the text conversion the program needs.
//
// The program builds every control from its form resource (app/) with the
// geometry already scaled, and lays the controls out itself: a platform only
// places what it is told. Captions, font names and filters are UTF-8;
// playlist entries and file names are 8-bit in the system code page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace deskloop {

class IPlayerControl;
class IPlayerEvents;

using Handler = std::function<void()>;

struct FontDesc {
  std::string name;       // e.g. "ＭＳ Ｐゴシック"
  std::int32_t height;    // negative: character height in pixels
  std::int32_t charset;   // e.g. 128, SHIFTJIS_CHARSET
};

struct ControlDesc {
  std::string name;       // the component's name in the resource
  Bounds bounds;          // already scaled
  std::string caption;    // empty where the control shows none
  std::int32_t tabOrder = 0;
};

// 24-bit pixels, 0xRRGGBB, rows from the top.
struct Glyph {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t transparent = 0;  // 0xRRGGBB drawn as the button's face
};

class IControl {
 public:
  virtual ~IControl() = default;
  virtual void SetBounds(const Bounds& bounds) = 0;
};

class IForm : public IControl {
 public:
  virtual Hwnd Handle() = 0;
  virtual std::int32_t ClientWidth() = 0;
  virtual std::int32_t ClientHeight() = 0;
  // Changes the client height; when the size changes, the resize handler
  // runs before this returns.
  virtual void SetClientHeight(std::int32_t height) = 0;
  virtual void SetColor(std::uint32_t color) = 0;  // 0x00BBGGRR
  // Shows the window. The resize handler runs for later size changes, not
  // for the size the window is shown with.
  virtual void Show() = 0;
  virtual void SetOnResize(Handler handler) = 0;
  // Runs when the window is destroyed, after it has been hidden and while
  // its controls still exist.
  virtual void SetOnDestroy(Handler handler) = 0;
  // Runs when message arrives at the window through the message loop.
  virtual void SetMessageHandler(std::uint32_t message, Handler handler) = 0;
  // Runs when the window moves to a display of another scale, once the
  // library's fonts and TextHeight follow the new scale, before the window
  // takes the size the system suggests. Forms whose scale never changes
  // under them (the system scales them, or there is one scale) ignore it.
  virtual void SetOnScaleChange(Handler) {}
  // Runs when the displays change (a monitor added or removed, another
  // primary, a new size or place) or the primary monitor's work area does:
  // Windows' WM_DISPLAYCHANGE and WM_SETTINGCHANGE with SPI_SETWORKAREA.
  // A burst of them may run it once.
  virtual void SetOnDisplayChange(Handler) {}
};

class IPanel : public IControl {};

class IComboBox : public IControl {
 public:
  virtual std::int32_t Count() = 0;
  // False when the box can take no more entries.
  virtual bool Append(const std::string& text) = 0;
  virtual void Clear() = 0;
  // Copies at most size - 1 bytes of entry index and a terminating zero
  // into buffer; returns the bytes copied, or -1 for an index outside the
  // list.
  virtual std::int32_t GetItemText(std::int32_t index, char* buffer,
                                   std::int32_t size) = 0;
  virtual std::int32_t ItemIndex() = 0;
  // An index outside the list selects nothing. Raises no select event.
  virtual void SetItemIndex(std::int32_t index) = 0;
  virtual void SetOnSelect(Handler handler) = 0;
};

class IButton : public IControl {
 public:
  virtual void SetOnClick(Handler handler) = 0;
};

class ICheckBox : public IControl {
 public:
  virtual bool Checked() = 0;
  // Raises no click event.
  virtual void SetChecked(bool checked) = 0;
  // Runs when the user clicks, after the checked state has flipped.
  virtual void SetOnClick(Handler handler) = 0;
};

class ISpeedButton : public IControl {
 public:
  virtual void SetOnClick(Handler handler) = 0;
};

struct OpenDialogRequest {
  std::string filter;            // "description|pattern" pairs, UTF-8
  std::string initialFileName;   // system code page; shown in the name box
  bool allowMultiSelect = false;
  bool hideReadOnly = false;
  bool enableSizing = false;
  std::uint32_t bufferChars = 0; // the size of the dialog's name buffer
};

enum class DialogOutcome { kChosen, kCancelled, kBufferTooSmall };

struct OpenDialogResult {
  DialogOutcome outcome = DialogOutcome::kCancelled;
  std::vector<std::string> files;  // full paths, in the dialog's order
};

class IOpenDialog {
 public:
  virtual ~IOpenDialog() = default;
  virtual OpenDialogResult Execute(const OpenDialogRequest& request) = 0;
};

class IFormLibrary {
 public:
  virtual ~IFormLibrary() = default;

  // The text height of font on this system (the resource was made at 12).
  virtual std::int32_t TextHeight(const FontDesc& font) = 0;

  // A hidden top-level window; clientWidth x clientHeight is its client
  // area, the system chooses its position.
  virtual std::unique_ptr<IForm> CreateForm(const std::string& className,
                                            const std::string& caption,
                                            std::int32_t clientWidth,
                                            std::int32_t clientHeight,
                                            const FontDesc& font) = 0;
  virtual std::unique_ptr<IPanel> CreatePanel(IForm& form,
                                              const ControlDesc& desc) = 0;
  virtual std::unique_ptr<IComboBox> CreateComboBox(IPanel& parent,
                                                    const ControlDesc& desc) = 0;
  virtual std::unique_ptr<IButton> CreateButton(IPanel& parent,
                                                const ControlDesc& desc) = 0;
  virtual std::unique_ptr<ICheckBox> CreateCheckBox(IPanel& parent,
                                                    const ControlDesc& desc,
                                                    bool checked) = 0;
  virtual std::unique_ptr<ISpeedButton> CreateSpeedButton(
      IPanel& parent, const ControlDesc& desc, const Glyph& glyph,
      bool flat) = 0;
  // Only the control object: its window comes with IPlayerControl::Handle.
  // persistedState is handed to the control when its window is created;
  // events go to sink from then on.
  virtual std::unique_ptr<IPlayerControl> CreatePlayer(
      IForm& form, const ControlDesc& desc,
      std::span<const std::uint8_t> persistedState, IPlayerEvents& sink) = 0;
  virtual std::unique_ptr<IOpenDialog> CreateOpenDialog() = 0;

  // 8-bit system-code-page text to UTF-16.
  virtual std::u16string ToWide(std::string_view text) = 0;
};

}  // namespace deskloop
