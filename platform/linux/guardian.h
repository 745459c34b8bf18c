// The guardian: a small process forked at start-up, before Qt starts any
// thread, that puts the root's wallpaper back when the program dies in any
// way (SIGKILL, a crash, a broken X connection) while it has the wallpaper
// changed.
//
// The program tells it over a socket each wallpaper it saves before changing
// the root and each time it has put it back; the guardian opens its own X
// connection with the first saved one and, when the socket closes while a
// saved wallpaper is not yet back, puts it back on that connection as the
// desktop settings would (root_wallpaper.h). It ends with the program, or
// as soon as that connection breaks (the server and its root are gone),
// then with status 1, as the program ends when its display is lost.
// The signals a terminal sends do not reach it; a SIGTERM (a log-out, a
// session manager) ends it once the program has ended, or after a short
// wait for it, restoring if the program died meanwhile. Its stdio is
// /dev/null and it keeps no other inherited file. Without a guardian (fork
// failed) the calls do nothing.
//
// It runs in a session of its own, so that a signal sent to the program's
// process group does not reach it.
//
// Implements: Saved, PutBack, and the restore when the program dies.
// Lacks: a restore when the guardian dies with the program (its whole
// cgroup killed, as a session manager may), or when the program dies later
// than the wait after a SIGTERM.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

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
  // How the root's background read (BackgroundColour) just after the
  // program gave it a colour since Saved, or nothing under a compositor: a
  // background that reads otherwise when the program dies is left as it
  // is; without a reading the saved wallpaper goes back.
  void Shows(std::optional<std::uint32_t> reading);

 private:
  void Tell(const std::string& line);
  int socket_ = -1;
  pid_t pid_ = -1;
};

}  // namespace deskloop::linux_platform
