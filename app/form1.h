// TForm1: the main window, its components, its eight private fields and its
// handlers. The handlers are defined beside the subsystem they belong to:
// app/ (start-up, placement), playback/ (playlist, sequencing) and desktop/
// (appearance, wallpaper mode).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/form_layout.h"
#include "platform/application.h"
#include "platform/form_library.h"
#include "playback/open_dialog.h"
#include "playback/windows_media_player.h"

namespace deskloop {

// A strip of the window; its height is read at run time (scaled).
class TPanel {
 public:
  TPanel(std::unique_ptr<IPanel> control, const Bounds& bounds)
      : control_(std::move(control)), bounds_(bounds) {}
  IPanel& Control() { return *control_; }
  void SetBounds(const Bounds& b) { bounds_ = b; control_->SetBounds(b); }
  std::int32_t Height() const { return bounds_.height; }
  std::int32_t Width() const { return bounds_.width; }

 private:
  std::unique_ptr<IPanel> control_;
  Bounds bounds_;
};

// The wallpaper-video box; OnClick is the handler assigned to its click
// event, which the open-state handler also runs.
class TCheckBox {
 public:
  explicit TCheckBox(std::unique_ptr<ICheckBox> control);
  bool Checked() { return control_->Checked(); }
  void SetBounds(const Bounds& b) { control_->SetBounds(b); }
  Handler OnClick;

 private:
  std::unique_ptr<ICheckBox> control_;
};

// The form itself: its window, the platform behind it and its scaled layout.
class TForm {
 public:
  explicit TForm(Platform& platform);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  Platform& platform() { return platform_; }
  IForm& Window() { return *window_; }
  Hwnd Handle() { return window_->Handle(); }
  std::int32_t ClientWidth() { return window_->ClientWidth(); }
  std::int32_t ClientHeight() { return window_->ClientHeight(); }
  void SetClientHeight(std::int32_t h) { window_->SetClientHeight(h); }
  void SetColor(std::uint32_t colour) { window_->SetColor(colour); }
  const ScaledLayout& Layout() const { return layout_; }

  // The form's own event slots, set by the event table.
  Handler OnCreate;
  Handler OnResize;
  Handler OnDestroy;

 protected:
  // Places the components for Layout() once it has changed with the
  // display scale.
  virtual void PlaceComponents() {}

 private:
  Platform& platform_;
  ScaledLayout layout_;
  std::unique_ptr<IForm> window_;
};

class TForm1 final : public TForm {
 public:
  // Builds the window from its resource, binds the handlers and runs
  // FormCreate, as the form library's CreateForm does.
  explicit TForm1(Platform& platform);
  ~TForm1() override;

  // The first showing: the first resize asks for the player's window, and
  // the window exists at the latest once the form is shown.
  void Show();

  // Published components, in declaration order.
  std::unique_ptr<TPanel> Panel1;
  std::unique_ptr<IComboBox> ComboBox1;
  std::unique_ptr<TPanel> Panel2;
  std::unique_ptr<IButton> Button1;
  std::unique_ptr<IButton> Button2;
  std::unique_ptr<TCheckBox> CheckBox1;
  std::unique_ptr<TOpenDialog> OpenDialog1;
  std::unique_ptr<TWindowsMediaPlayer> WindowsMediaPlayer1;
  std::unique_ptr<ISpeedButton> SpeedButton1;

  // Published event handlers.
  void FormCreate();
  void FormDestroy();
  void FormResize();
  void ComboBox1Select();
  void SpeedButton1Click();
  void Button1Click();
  void Button2Click();
  void CheckBox1Click();
  void WindowsMediaPlayer1OpenStateChange(std::int32_t NewState);
  void WindowsMediaPlayer1PlayStateChange(std::int32_t NewState);
  void WindowsMediaPlayer1MediaError();
  // Message $8000.
  void WMPlayNext();
  // The displays or the primary's work area changed (WM_DISPLAYCHANGE,
  // WM_SETTINGCHANGE with SPI_SETWORKAREA).
  void WMDisplayChange();

  // Appends files and plays the first of them, as "追加" does with the
  // dialog's names; also for names from the command line, drops and
  // hand-offs (app/file_intake.h).
  void AddFiles(const std::vector<std::string>& files);

  // Read-only views of the private fields, for the tests and the scenario
  // runner's state line.
  bool PlayNextPending() const { return FPlayNextPending; }
  std::int32_t ErrorCount() const { return FErrorCount; }
  std::int32_t FailedInRow() const { return FFailedInRow; }
  bool HasVideo() const { return FHasVideo; }
  std::int32_t VideoWidth() const { return FVideoWidth; }
  std::int32_t VideoHeight() const { return FVideoHeight; }
  bool DesktopChanged() const { return FDesktopChanged; }
  const std::string& SavedWallpaper() const { return FSavedWallpaper; }
  std::int32_t SavedDesktopColor() const { return FSavedDesktopColor; }

 private:
  void CreateComponents();
  void PlaceComponents() override;
  void BindEvents();
  void Realign();
  void PlayItem(std::int32_t Index);
  void SelectNextEntry();
  void SkipFailedEntry();
  void BlankDesktop();
  void RestoreDesktop();
  void DesktopBranch();
  void WindowBranch();

  bool FPlayNextPending = false;
  std::int32_t FErrorCount = 0;
  // Entries given up after their retry, in a row since an item last opened
  // or the list was cleared; once it reaches the list's length, play stops.
  std::int32_t FFailedInRow = 0;
  bool FHasVideo = false;
  std::int32_t FVideoWidth = 0;
  std::int32_t FVideoHeight = 0;
  bool FDesktopChanged = false;
  std::string FSavedWallpaper;
  std::int32_t FSavedDesktopColor = 0;

  friend struct EventBindings;
};

}  // namespace deskloop
