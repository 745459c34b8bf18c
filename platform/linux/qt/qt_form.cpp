#include "platform/linux/qt/qt_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QString>

#include <algorithm>

#include "platform/linux/qt/qt_application.h"
#include "platform/linux/x11/x11_util.h"

namespace deskloop::linux_platform {

QEvent::Type PostedMessageEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool FormWindow::event(QEvent* e) {
  if (e->type() == PostedMessageEvent::EventType()) {
    owner_.MessageArrived(*static_cast<PostedMessageEvent*>(e));
    return true;
  }
  const bool handled = QWidget::event(e);
  // Qt keeps the logical size on a screen of another scale and gives the
  // native window its new device size; what is placed in device pixels
  // inside it follows.
  if (e->type() == QEvent::ScreenChangeInternal) owner_.ScaleMayHaveChanged();
  return handled;
}

void FormWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  owner_.SizeReported(e->size().width(), e->size().height());
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The window is not deleted here: the program releases its controls
  // after the message loop has ended.
  e->ignore();
  owner_.Closing();
}

QtForm::QtForm(LinuxContext& context, QtApplication& app, const std::string& className,
               const std::string& caption, std::int32_t clientWidth, std::int32_t clientHeight,
               const QFont& font)
    : context_(context),
      app_(app),
      window_(new FormWindow(*this)),
      width_(std::max(clientWidth, 0)),
      height_(std::max(clientHeight, 0)) {
  window_->setObjectName(QString::fromUtf8(className));
  window_->setWindowTitle(QString::fromUtf8(caption));
  window_->setFont(font);
  window_->resize(width_, height_);
  // The native window exists from here on, hidden, as a form's handle does.
  handle_ = static_cast<Hwnd>(window_->winId());
  scale_ = window_->devicePixelRatioF();
  x11::SetClassHint(context_.display, handle_, "deskloop", className);
  x11::Flush(context_.display);
  context_.messageTargets[handle_] = window_;
}

QtForm::~QtForm() {
  context_.displayChangeHandlers.erase(handle_);
  context_.messageTargets.erase(handle_);
  delete window_.data();
}

void QtForm::SetBounds(const Bounds& b) {
  window_->move(b.left, b.top);
  SizeChanged(b.width, b.height);
}

void QtForm::SetClientHeight(std::int32_t height) { SizeChanged(width_, height); }

void QtForm::SizeChanged(std::int32_t width, std::int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  window_->resize(width, height);
  // Qt reports a shown window's new size only once the window system has
  // applied it; the handler runs now, as the size has changed.
  if (shown_ && onResize_) CatchAndShow(app_, onResize_);
}

void QtForm::SizeReported(std::int32_t width, std::int32_t height) {
  if (!shown_ || closed_ || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  if (onResize_) CatchAndShow(app_, onResize_);
}

void QtForm::SetColor(std::uint32_t color) {
  QPalette p = window_->palette();
  p.setColor(QPalette::Window,
             QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                    static_cast<int>((color >> 16) & 0xFF)));
  window_->setPalette(p);
  window_->setAutoFillBackground(true);
}

void QtForm::Show() {
  window_->show();
  shown_ = true;
}

void QtForm::SetMessageHandler(std::uint32_t message, Handler handler) {
  messageHandlers_[message] = std::move(handler);
}

void QtForm::SetOnDisplayChange(Handler handler) {
  context_.displayChangeHandlers[handle_] = std::move(handler);
}

void QtForm::Closing() {
  if (closed_) return;
  closed_ = true;
  window_->hide();
  x11::Flush(context_.display);
  // A destroyed window hears of no display any more.
  context_.displayChangeHandlers.erase(handle_);
  if (onDestroy_) CatchAndShow(app_, onDestroy_);
  app_.MainWindowDestroyed();
}

void QtForm::ScaleMayHaveChanged() {
  const double scale = window_->devicePixelRatioF();
  if (scale == scale_) return;
  scale_ = scale;
  // Copied: a listener may change the set.
  const auto listeners = context_.scaleListeners;
  for (const auto& [owner, listener] : listeners) listener(handle_);
}

void QtForm::MessageArrived(PostedMessageEvent& m) {
  m.Settle();
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(m.message));
  context_.Tap(std::string("message ") + text);
  const auto it = messageHandlers_.find(m.message);
  if (it == messageHandlers_.end() || !it->second) return;
  const Handler handler = it->second;  // the handler may replace itself
  CatchAndShow(app_, handler);
}

double DevicePixelsPer(const LinuxContext& context, Hwnd window) {
  const auto it = context.messageTargets.find(window);
  const auto* widget = it == context.messageTargets.end() ? nullptr
                                                         : qobject_cast<QWidget*>(it->second);
  return widget ? widget->devicePixelRatioF() : 1.0;
}

bool PostToProgramWindow(LinuxContext& context, Hwnd window, std::uint32_t message,
                         std::uintptr_t wParam, std::intptr_t lParam) {
  const auto it = context.messageTargets.find(window);
  if (it == context.messageTargets.end() || !it->second) return false;
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(message));
  context.Tap(std::string("post ") + text);
  QCoreApplication::postEvent(it->second,
                              new PostedMessageEvent(context.pendingPosted, message, wParam, lParam));
  return true;
}

}  // namespace deskloop::linux_platform
