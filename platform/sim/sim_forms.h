// The simulated form library and application object: controls in memory,
// the message loop as a queue the scenario runner drains, and error boxes
// written to the trace.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form_library.h"
#include "platform/sim/sim_player.h"
#include "platform/sim/sim_trace.h"
#include "platform/sim/sim_windows.h"

namespace deskloop::sim {

// Application object whose message loop is the window system's queue; every error box shown is
// kept, in order.
class SimApplication final : public IApplication {
 public:
  SimApplication(Trace& trace, SimWindowSystem& windows) : trace_(trace), windows_(windows) {}
  void Initialize() override { initialized_ = true; }
  void Run() override;
  void ProcessMessages() override;
  void ShowError(const std::string& title, const std::string& message) override;

  bool Initialized() const { return initialized_; }
  const std::vector<std::string>& ErrorsShown() const { return errors_; }
  // Zero outside ProcessMessages; 2 or more means the program pumped messages from inside a
  // dispatched handler.
  std::size_t ProcessMessagesDepth() const { return depth_; }

 private:
  Trace& trace_;
  SimWindowSystem& windows_;
  bool initialized_ = false;
  std::size_t depth_ = 0;
  std::vector<std::string> errors_;
};

class SimForm;
class SimComboBox;
class SimCheckBox;
class SimClickable;

// Builds in-memory controls and exposes them to the scenario through public fields. The controls
// are owned by the unique_ptrs handed to the program, so the raw pointers here are cleared by the
// controls' own destructors.
class SimFormLibrary final : public IFormLibrary {
 public:
  SimFormLibrary(Trace& trace, SimWindowSystem& windows, SimApplication& app)
      : trace_(trace), windows_(windows), app_(app) {}

  // Scenario side.
  std::int32_t textHeight = 12;
  // When set, Append refuses once the combo box holds this many items.
  std::optional<std::int32_t> comboCapacity;
  std::optional<OpenDialogResult> nextDialogResult;  // a cancel when unset
  // The latest form created, or null once it has been destroyed.
  SimForm* form = nullptr;
  SimComboBox* comboBox = nullptr;
  SimCheckBox* checkBox = nullptr;
  SimPlayer* player = nullptr;
  // Buttons and speed buttons by control name, for the scenario to click.
  std::map<std::string, SimClickable*> clickables;
  std::map<std::string, Bounds> bounds;  // every control's last bounds

  // IFormLibrary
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

  // What the program handed over when it built its window.
  std::vector<std::uint8_t> playerState;
  // The glyph of the last speed button created.
  Glyph glyph;
  // Each control's description as created, keyed by name; the player's is included.
  std::map<std::string, ControlDesc> descs;
  // The font last passed to TextHeight.
  FontDesc font;

  Trace& trace() { return trace_; }
  SimWindowSystem& windows() { return windows_; }
  SimApplication& app() { return app_; }

 private:
  Trace& trace_;
  SimWindowSystem& windows_;
  SimApplication& app_;
};

// Form whose messages arrive from the window system under its handle; its resize handler runs only
// after Show, its destroy handler once, at Close.
class SimForm final : public IForm {
 public:
  SimForm(SimFormLibrary& lib, Hwnd handle, std::int32_t w, std::int32_t h);
  ~SimForm() override;

  // Scenario side.
  void Resize(std::int32_t w, std::int32_t h);
  // The system tells the window that the displays have changed.
  void DisplayChanged();
  void Close();
  bool Closed() const { return closed_; }
  bool Shown() const { return shown_; }
  std::uint32_t Color() const { return color_; }

  Hwnd Handle() override { return handle_; }
  // Has no effect; the size changes only through SetClientHeight or Resize.
  void SetBounds(const Bounds&) override {}
  std::int32_t ClientWidth() override { return width_; }
  std::int32_t ClientHeight() override { return height_; }
  void SetClientHeight(std::int32_t height) override;
  void SetColor(std::uint32_t color) override { color_ = color; }
  void Show() override;
  void SetOnResize(Handler h) override { onResize_ = std::move(h); }
  void SetOnDestroy(Handler h) override { onDestroy_ = std::move(h); }
  void SetMessageHandler(std::uint32_t message, Handler h) override;
  void SetOnDisplayChange(Handler h) override { onDisplayChange_ = std::move(h); }

 private:
  void SizeChanged(std::int32_t w, std::int32_t h);

  SimFormLibrary& lib_;
  Hwnd handle_;
  std::int32_t width_;
  std::int32_t height_;
  std::uint32_t color_ = 0x8000000F;  // clBtnFace until the program sets one
  bool shown_ = false;
  bool closed_ = false;
  Handler onResize_;
  Handler onDestroy_;
  Handler onDisplayChange_;
  // Handlers by message number; a message missing here is dropped.
  std::map<std::uint32_t, Handler> messageHandlers_;
};

// Combo box held in memory; the selection is an index into items_ or -1 for none.
class SimComboBox final : public IComboBox {
 public:
  explicit SimComboBox(SimFormLibrary& lib) : lib_(lib) {}
  ~SimComboBox() override;

  // Scenario side: the user picks entry index.
  void UserSelect(std::int32_t index);
  const std::vector<std::string>& Items() const { return items_; }

  // Later bounds are stored under the fixed key ComboBox1, whatever name the control was created
  // with.
  void SetBounds(const Bounds& b) override { lib_.bounds["ComboBox1"] = b; }
  std::int32_t Count() override { return static_cast<std::int32_t>(items_.size()); }
  bool Append(const std::string& text) override;
  void Clear() override;
  std::int32_t GetItemText(std::int32_t index, char* buffer, std::int32_t size) override;
  std::int32_t ItemIndex() override { return index_; }
  void SetItemIndex(std::int32_t index) override;
  void SetOnSelect(Handler h) override { onSelect_ = std::move(h); }

 private:
  SimFormLibrary& lib_;
  std::vector<std::string> items_;
  // -1 until a valid selection is made, and again after Clear.
  std::int32_t index_ = -1;
  Handler onSelect_;
};

// What the scenario calls to click a button or speed button found in clickables by name.
class SimClickable {
 public:
  virtual ~SimClickable() = default;
  virtual void UserClick() = 0;
};

class SimCheckBox final : public ICheckBox {
 public:
  SimCheckBox(SimFormLibrary& lib, bool checked) : lib_(lib), checked_(checked) {}
  ~SimCheckBox() override;
  // Scenario side: the checked state flips, then the click handler runs.
  void UserClick();

  // Later bounds are stored under the fixed key CheckBox1, whatever name the control was created
  // with.
  void SetBounds(const Bounds& b) override { lib_.bounds["CheckBox1"] = b; }
  bool Checked() override { return checked_; }
  // Sets the state without running the click handler; only UserClick runs it.
  void SetChecked(bool checked) override { checked_ = checked; }
  void SetOnClick(Handler h) override { onClick_ = std::move(h); }

 private:
  SimFormLibrary& lib_;
  bool checked_;
  Handler onClick_;
};

}  // namespace deskloop::sim
