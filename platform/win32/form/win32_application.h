// The application object on Win32.
//
// Implements: COM for the main thread (CoInitialize in Initialize,
// CoUninitialize when the object goes), the GetMessage loop until the main
// window has been destroyed, ProcessMessages with PeekMessage (a WM_QUIT
// only marks the application for ending), dialog keys for the main window,
// the error box (MessageBoxW, error icon, OK), and in Initialize the
// filter that puts the desktop back when the process crashes
// (crash_restore).
// Idle steps for the platform's own use (cover_events): run once per pass
// of the loop, when its queue is empty, before it waits, and, once the
// loop runs, when ProcessMessages has emptied it.
// Lacks: the framework's hint windows, its idle processing and
// accelerators, which the program does not use.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/application.h"

namespace deskloop::win32 {

class Win32Application final : public IApplication {
 public:
  Win32Application() = default;
  ~Win32Application() override;
  Win32Application(const Win32Application&) = delete;
  Win32Application& operator=(const Win32Application&) = delete;

  void Initialize() override;
  void Run() override;
  void ProcessMessages() override;
  void ShowError(const std::string& title, const std::string& message) override;

  // The form library names the first form the main window, and tells when
  // it has been destroyed.
  void SetMainWindow(HWND window);
  HWND MainWindow() const { return main_; }
  void MainWindowDestroyed();
  bool Terminated() const { return terminated_; }

  // One idle step per owner; the loop runs them when its queue is empty.
  void SetIdle(const void* owner, std::function<void()> step);
  void RemoveIdle(const void* owner);
  void Idle();

 private:
  void Dispatch(MSG& message);

  bool comInitialized_ = false;
  bool terminated_ = false;
  bool idling_ = false;
  bool running_ = false;
  HWND main_ = nullptr;
  std::vector<std::pair<const void*, std::function<void()>>> idle_;
};

}  // namespace deskloop::win32
