#include "platform/win32/form/win32_application.h"

#include <objbase.h>

#include "platform/win32/restore/crash_restore.h"
#include "platform/win32/form/win32_text.h"

namespace deskloop::win32 {

Win32Application::~Win32Application() {
  if (comInitialized_) CoUninitialize();
}

void Win32Application::Initialize() {
  // A crash while the desktop is blanked, often a codec's inside the
  // control, still puts the user's wallpaper and colour back.
  InstallCrashRestore();
  if (comInitialized_) return;
  // S_FALSE (already initialised on this thread) also needs its
  // CoUninitialize.
  comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
}

void Win32Application::SetMainWindow(HWND window) {
  if (!main_) main_ = window;
}

void Win32Application::MainWindowDestroyed() {
  main_ = nullptr;
  terminated_ = true;
}

void Win32Application::Dispatch(MSG& message) {
  // Tab and the arrow keys move between the main window's controls.
  if (main_ && IsDialogMessageW(main_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void Win32Application::SetIdle(const void* owner, std::function<void()> step) {
  RemoveIdle(owner);
  idle_.emplace_back(owner, std::move(step));
}

void Win32Application::RemoveIdle(const void* owner) {
  std::erase_if(idle_, [owner](const auto& e) { return e.first == owner; });
}

void Win32Application::Idle() {
  // A step that dispatches messages itself does not start the pass again.
  if (idling_) return;
  idling_ = true;
  // A step may take itself away.
  const auto steps = idle_;
  for (const auto& [owner, step] : steps) CatchAndShow(*this, step);
  idling_ = false;
}

void Win32Application::Run() {
  running_ = true;
  while (!terminated_) {
    MSG message;
    if (!idle_.empty() && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) Idle();
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      terminated_ = true;
      break;
    }
    Dispatch(message);
  }
  running_ = false;
  // A quit that came before the window went: the window is destroyed now,
  // so its destroy handler runs while the program's form still exists.
  if (main_ && IsWindow(main_)) DestroyWindow(main_);
}

void Win32Application::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      terminated_ = true;
      continue;
    }
    Dispatch(message);
  }
  // The queue is empty: the loop's idle pass, so that a long stretch the
  // program drives from here keeps the platform's answers current. Not
  // before the loop runs: the form's first layout, while it shows, calls
  // this too, and the idle steps wait until the window is up.
  if (running_ && !idle_.empty()) Idle();
}

void Win32Application::ShowError(const std::string& title, const std::string& message) {
  MessageBoxW(GetActiveWindow(), Utf8ToWide(message).c_str(), Utf8ToWide(title).c_str(),
              MB_ICONERROR | MB_OK);
}

}  // namespace deskloop::win32
