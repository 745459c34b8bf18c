// The entry point: start-up, the message loop, and shut-down.
#include "app/program.h"
#include "platform/native_platform.h"

int main() {
  const auto native = deskloop::CreateNativePlatform();
  return deskloop::RunDeskloop(native->platform());
}
