// The application object on Qt: QApplication's event loop as the message
// loop, ProcessMessages as draining posted and window-system events, and the
// error box as a critical QMessageBox.
//
// Implements: Initialize (nothing to start: no COM here), Run, ProcessMessages,
// ShowError. Lacks: a quit message of its own; QCoreApplication::quit inside
// a handler ends Run once control is back in the loop.
#pragma once

#include "platform/application.h"
#include "platform/linux/linux_context.h"

namespace deskloop::linux_platform {

class QtApplication final : public IApplication {
 public:
  explicit QtApplication(LinuxContext& context) : context_(context) {}
  void Initialize() override {}
  void Run() override;
  void ProcessMessages() override;
  void ShowError(const std::string& title, const std::string& message) override;

  // The main window has been destroyed: Run returns.
  void MainWindowDestroyed();

 private:
  LinuxContext& context_;
  bool finished_ = false;
};

}  // namespace deskloop::linux_platform
