// The guardian: a small process forked at start-up, before Qt starts any
// thread, that puts the root's wallpaper back when the program dies in any
// way (SIGKILL, a crash, a broken X connection) while it has the wallpaper
// changed.
//
// The program tells it over a socket each wallpaper it saves before changing
// the root and each time it has put it back; the guardian waits in read()
// and, when the socket closes while a saved wallpaper is not yet back, opens
// its own X connection and puts it back as the desktop settings would
// (root_wallpaper.h). It ignores the signals a terminal or a log-out sends,
// which the program itself answers by closing its window, and ends with the
// program. Without a guardian (fork failed) the calls do nothing.
//
// It runs in a session of its own, so that a signal sent to the program's
// process group does not reach it.
//
// Implements: Saved, PutBack, and the restore when the program dies.
// Lacks: a restore when the guardian dies with the program (its whole
// cgroup killed, as a session manager may), or when the X server itself
// has gone.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/linux/x11/root_wallpaper.h"

namespace deskloop::linux_platform {

class Guardian {
 public:
  Guardian();
  // Closes the socket and waits for the guardian to end.
  ~Guardian();
  Guardian(const Guardian&) = delete;
  Guardian& operator=(const Guardian&) = delete;

  void Saved(const RootWallpaper& saved);
  void PutBack();
  // How the root read (ShownColour) just after the program gave it a colour
  // since Saved: a root that reads otherwise when the program dies is left
  // as it is.
  void Shows(std::uint32_t reading);

 private:
  void Tell(const std::string& line);
  int socket_ = -1;
  pid_t pid_ = -1;
};

}  // namespace deskloop::linux_platform
