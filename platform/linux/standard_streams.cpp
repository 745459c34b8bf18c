// Linked into the program itself, not the platform library: it runs before
// main, before anything of the program or its libraries opens a descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A program started with fd 0, 1 or 2 closed (by a launcher, a service
// manager, `deskloop <&-`) would hand that number to the next open: a
// socket, the X connection, a media file. Libraries write to fd 2 and read
// or close fd 0 as the standard streams they take them for, so what lands
// there is written into or closed from under its owner. /dev/null holds
// each closed one instead; open gives the lowest free number, which is it.
[[gnu::constructor(101)]] void KeepStandardStreamsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", O_RDWR);
    if (held < 0) return;
    if (held != fd) {  // cannot happen while fd is the lowest free one
      dup2(held, fd);
      close(held);
    }
  }
}

}  // namespace
