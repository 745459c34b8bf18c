// One program per user and X display, and the names that reach it from
// outside its open dialog, on Linux.
//
// Implements: ISessionLink and CreateNativeSessionLink. The claim is a local
// socket, $XDG_RUNTIME_DIR/deskloop-<display>.socket (without that folder, a
// folder of the user's own under /tmp), so separate displays never meet; a
// socket left by a killed program answers no connection and is taken over.
// A later start sends the hand-off message (platform/shared/) and waits for
// one byte of answer. The receiver takes only its own user's connections
// (SO_PEERCRED) and reads them without blocking the loop. Drops are Qt's
// text/uri-list on the main window; only local files are taken. The
// arguments are UTF-8 as they come, relative names made whole against the
// working folder, since the session's program has another.
// Lacks: names that are not UTF-8 cannot be handed over (they are named on
// standard error and left out).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/session_link.h"

class QObject;

namespace deskloop::linux_platform {

// The socket's name for a display name such as ":0.1" or "host:10".
std::string SocketNameFor(const std::string& display);

class PosixFileSystem final : public IFileSystem {
 public:
  PathKind KindOf(const std::string& name) override;
  std::vector<std::string> FilesIn(const std::string& folder) override;
};

class LinuxSessionLink final : public ISessionLink {
 public:
  // arguments: those after the program's name.
  explicit LinuxSessionLink(std::vector<std::string> arguments);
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
  std::string path_;
  int listener_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  PosixFileSystem files_;
};

}  // namespace deskloop::linux_platform
