// The entry point: the session's one program, or a hand-off to it.
#include "app/command_line.h"
#include "platform/native_session.h"

int main(int argc, char** argv) {
  const auto link = deskloop::CreateNativeSessionLink(argc, argv);
  return deskloop::StartDeskloop(*link, [] { return deskloop::CreateNativePlatform(); });
}
