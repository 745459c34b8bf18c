// The application object: start-up, the message loop, and the one place
// where an error that escapes a handler is caught and shown.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "platform/desktop_settings.h"
#include "platform/form_library.h"
#include "platform/window_system.h"

namespace deskloop {

// The application's title: the caption of its error boxes.
inline constexpr const char* kApplicationTitle = "deskloop";

class IApplication {
 public:
  virtual ~IApplication() = default;
  // Start-up hook: COM for the main thread, single-threaded apartment.
  virtual void Initialize() = 0;
  // The message loop, until the main window has been destroyed.
  virtual void Run() = 0;
  // Dispatches queued messages until the queue is empty, including those
  // posted meanwhile. A quit message only marks the application for ending.
  virtual void ProcessMessages() = 0;
  // A message box with an error icon, an OK button and title as caption.
  virtual void ShowError(const std::string& title,
                         const std::string& message) = 0;
};

// Everything the program reaches of its platform.
struct Platform {
  IApplication& application;
  IFormLibrary& forms;
  IWindowSystem& windows;
  IDesktopSettings& desktop;
};

// Runs a handler as the form library does: an error ends the handler and is
// shown; the program goes on. Used by every platform around every event.
template <class F>
void CatchAndShow(IApplication& app, F&& handler) noexcept {
  try {
    std::forward<F>(handler)();
  } catch (const std::exception& e) {
    try {
      app.ShowError(kApplicationTitle, e.what());
    } catch (...) {
      // Nothing is left to report a failing error box with.
    }
  } catch (...) {
    try {
      app.ShowError(kApplicationTitle, "Unknown error");
    } catch (...) {
    }
  }
}

}  // namespace deskloop
