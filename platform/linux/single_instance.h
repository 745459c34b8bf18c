// One program per user and X display, and the names that reach it from
// outside its open dialog, on Linux.
//
// Implements: ISessionLink and CreateNativeSessionLink. The claim is a local
// socket, $XDG_RUNTIME_DIR/deskloop-<display>.socket (without that folder, a
// folder of the user's own under /tmp), so separate displays never meet; a
// socket left by a killed program answers no connection and is taken over.
// A later start sends its hand-off (platform/shared/hand_off_message.h) in
// as many parts as its names need, on one connection, and the receiver
// answers 'k' once it holds all of them; the sender, still waiting, says
// 'c', and the receiver takes the names and answers 'd'. A sender that gave
// up has closed its end by then, and its names are let go, so a start that
// reports failure leaves nothing to arrive later; a retry carries the same
// identity, so it never adds the names twice. The receiver takes only its
// own user's connections (SO_PEERCRED) and reads them without blocking the
// loop. Drops are the text/uri-list on the main window; only local files are
// taken. Names are bytes throughout, as the file system holds them: the
// arguments as they come (a file: URI decoded to its path), relative names
// made whole against the working folder, since the session's program has
// another.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/posix_file_system.h"
#include "platform/session_link.h"
#include "platform/shared/hand_off_message.h"

class QObject;

namespace deskloop::linux_platform {

// The socket's name for a display name such as ":0.1" or "host:10".
std::string SocketNameFor(const std::string& display);

class LinuxSessionLink final : public ISessionLink {
 public:
  // arguments: those after the program's name. answerMs: how long a hand-off
  // waits on a program that takes nothing more.
  explicit LinuxSessionLink(std::vector<std::string> arguments, int answerMs = 15000);
  ~LinuxSessionLink() override;
  LinuxSessionLink(const LinuxSessionLink&) = delete;
  LinuxSessionLink& operator=(const LinuxSessionLink&) = delete;

  std::vector<std::string> Arguments() override;
  void ShowLine(const std::string& line) override;
  bool Claim() override;
  bool HandOff(const std::vector<std::string>& names) override;
  void Listen(IForm& form, NamesHandler onHandOff, NamesHandler onDrop) override;
  void BringToFront(IForm& form) override;
  IFileSystem& Files() override { return files_; }

  // The socket this link claims (empty when no name fits).
  const std::string& SocketPath() const { return path_; }

 private:
  std::vector<std::string> arguments_;
  int answerMs_;
  HandOffId id_{};  // this start's, in each of its attempts
  std::string path_;
  int listener_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  PosixFileSystem files_;
};

}  // namespace deskloop::linux_platform
