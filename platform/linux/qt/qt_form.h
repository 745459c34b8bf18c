// The main window on Qt Widgets: a top-level QWidget whose X window carries
// the class in WM_CLASS and the caption in its title; posted messages arrive
// as a QEvent of their own.
//
// Implements: IForm, with the client size kept as the program last set or the
// window system last reported it, so that SetClientHeight can run the resize
// handler before it returns. Its client coordinates are Qt's logical pixels,
// which Qt scales to the screen's (DevicePixelsPer); a change of scale is
// told to the context's scale listeners. Lacks: a position of its own (the
// window system chooses it).
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>

#include "platform/form_library.h"
#include "platform/linux/linux_context.h"
#include "platform/linux/qt/posted_event.h"

namespace deskloop::linux_platform {

class QtApplication;

// A message posted to one of the program's windows.
class PostedMessageEvent final : public CountedEvent {
 public:
  static QEvent::Type EventType();
  PostedMessageEvent(std::atomic<int>& pending, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam)
      : CountedEvent(EventType(), pending), message(message), wParam(wParam), lParam(lParam) {}
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

class QtForm;

class FormWindow final : public QWidget {
 public:
  explicit FormWindow(QtForm& owner) : owner_(owner) {}

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QtForm& owner_;
};

class QtForm final : public IForm {
 public:
  QtForm(LinuxContext& context, QtApplication& app, const std::string& className,
         const std::string& caption, std::int32_t clientWidth, std::int32_t clientHeight,
         const QFont& font);
  ~QtForm() override;

  QWidget* Widget() { return window_; }

  // IControl
  void SetBounds(const Bounds& bounds) override;
  // IForm
  Hwnd Handle() override { return handle_; }
  std::int32_t ClientWidth() override { return width_; }
  std::int32_t ClientHeight() override { return height_; }
  void SetClientHeight(std::int32_t height) override;
  void SetColor(std::uint32_t color) override;
  void Show() override;
  void SetOnResize(Handler handler) override { onResize_ = std::move(handler); }
  void SetOnDestroy(Handler handler) override { onDestroy_ = std::move(handler); }
  void SetMessageHandler(std::uint32_t message, Handler handler) override;
  void SetOnDisplayChange(Handler handler) override;

  // From the window.
  void SizeReported(std::int32_t width, std::int32_t height);
  void Closing();
  void MessageArrived(PostedMessageEvent& m);
  // Tells the scale listeners when the device pixel ratio has changed.
  void ScaleMayHaveChanged();

 private:
  void SizeChanged(std::int32_t width, std::int32_t height);

  LinuxContext& context_;
  QtApplication& app_;
  QPointer<FormWindow> window_;
  Hwnd handle_ = 0;
  double scale_ = 1;  // the device pixel ratio last told
  std::int32_t width_;
  std::int32_t height_;
  bool shown_ = false;
  bool closed_ = false;
  Handler onResize_;
  Handler onDestroy_;
  std::map<std::uint32_t, Handler> messageHandlers_;
};

}  // namespace deskloop::linux_platform
