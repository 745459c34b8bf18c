/*
 * Starts a test's own Xvfb server and learns its display number through a pipe passed as
 * descriptor 3 (-displayfd), pointing DISPLAY at it until the destructor kills it and restores the
 * earlier value. Also starts openbox, finds a program's deskloop-guard child through /proc, and
 * polls /proc until a process is gone or a zombie.
 */
#include "tests/linux/own_x_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/linux/child_process.h"

extern char** environ;

namespace deskloop::linux_tests {

// before_ is read first so the destructor can restore it; if the pipe fails, pid_ stays -1 and
// Started() is false.
OwnXServer::OwnXServer() {
  if (const char* d = std::getenv("DISPLAY")) before_ = d;
  int ends[2];
  if (pipe(ends) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                        "-nolisten", "tcp", "-noreset", nullptr};
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets read() see end of file if Xvfb exits without writing, so
  // the loop cannot hang.
  close(ends[1]);
  std::string number;
  // Reads up to the newline: "99\n" gives DISPLAY ":99".
  for (char c; read(ends[0], &c, 1) == 1 && c != '\n';) number += c;
  close(ends[0]);
  if (pid_ > 0 && !number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
}

OwnXServer::~OwnXServer() {
  Kill();
  setenv("DISPLAY", before_.c_str(), 1);
}

// A server that never reported its number leaves DISPLAY unchanged, so it counts as not started.
bool OwnXServer::Started() const { return pid_ > 0 && std::getenv("DISPLAY") != before_; }

void OwnXServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

pid_t StartWindowManager() {
  const char* argv[] = {"openbox", nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "openbox", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  // Managing the screen before the program maps its window.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return pid;
}

pid_t GuardianOf(const ChildProcess& program) {
  const std::string task = "/proc/" + std::to_string(program.Pid()) + "/task/" +
                           std::to_string(program.Pid());
  // Lists only the children of the program's main thread.
  std::ifstream children(task + "/children");
  for (pid_t pid; children >> pid;) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "deskloop-guard") return pid;
  }
  return -1;
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // pid (comm) state ...: the state follows the last ')'.
    const auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
      return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace deskloop::linux_tests
