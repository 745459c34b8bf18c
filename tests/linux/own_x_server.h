// An X server that a test can kill under the program, and the program's
// guardian as the test finds it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace deskloop::linux_tests {

class ChildProcess;

// An X server of the test's own, which it can kill, with DISPLAY naming it
// while it lives.
class OwnXServer {
 public:
  OwnXServer();
  ~OwnXServer();
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;
  bool Started() const;
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string before_;
};

// A window manager (openbox) on the current DISPLAY, as a session has: it
// places the main window where it likes, and ends with its server. Its pid,
// -1 when it could not start.
pid_t StartWindowManager();

// The program's guardian, a child of its own named deskloop-guard; -1 when
// it has none.
pid_t GuardianOf(const ChildProcess& program);

// Ended (a zombie of its parent counts), within timeout.
bool EndsWithin(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace deskloop::linux_tests
