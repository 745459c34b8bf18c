// One program per desktop session, and the names that reach it from outside
// its open dialog, on Windows.
//
// Implements: ISessionLink and CreateNativeSessionLink. The claim is a mutex
// in the session's namespace (Local\); a later start sends its names, as the
// hand-off's parts in UTF-16 (platform/shared/), each in a WM_COPYDATA to the
// session's main window, which takes only a well-formed message from a
// process of its own user, and answers TRUE once it has the names. Drops:
// DragAcceptFiles and WM_DROPFILES on the main window (a subclass of it).
// The command line is read as UTF-16 (CommandLineToArgvW), made whole with
// GetFullPathNameW, and given to the program in the system code page; a
// name the code page lacks goes through file_names.h, so it still plays.
// Lacks: a window to bring forward when the other program has none yet;
// a hand-off to a program elevated above the later start (UIPI keeps
// WM_COPYDATA out and it is not let through): the later start fails at once.
#pragma once

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/session_link.h"
#include "platform/shared/hand_off_message.h"
#include "platform/win32/session/session_window.h"

namespace deskloop::win32 {

class Win32FileSystem final : public IFileSystem {
 public:
  PathKind KindOf(const std::string& name) override;
  std::vector<std::string> FilesIn(const std::string& folder) override;
};

class Win32SessionLink final : public ISessionLink {
 public:
  explicit Win32SessionLink(std::vector<std::wstring> arguments);
  ~Win32SessionLink() override;
  Win32SessionLink(const Win32SessionLink&) = delete;
  Win32SessionLink& operator=(const Win32SessionLink&) = delete;

  std::vector<std::string> Arguments() override;
  void ShowLine(const std::string& line) override;
  bool Claim() override;
  bool HandOff(const std::vector<std::string>& names) override;
  void Listen(IForm& form, NamesHandler onHandOff, NamesHandler onDrop) override;
  void BringToFront(IForm& form) override;
  IFileSystem& Files() override { return files_; }

  // The subclass's own, from the main window's messages.
  NamesHandler onHandOff;
  NamesHandler onDrop;
  Utf16Assembler assembler;
  // Hand-offs taken and not yet given to the program: the posted message
  // that follows each carries no pointer to them.
  std::deque<std::vector<std::string>> arrived;

 private:
  std::vector<std::wstring> arguments_;
  HandOffId id_{};  // this start's, in each of its attempts
  HANDLE mutex_ = nullptr;
  SessionRecordOwner record_;
  bool outOfReach_ = false;  // the session's program is elevated or another user's
  HWND window_ = nullptr;
  Win32FileSystem files_;
};

}  // namespace deskloop::win32
