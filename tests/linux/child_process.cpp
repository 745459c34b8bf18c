/*
 * Starts the test program as a child in a process group of its own, with its standard output piped
 * back, and reads that output into a buffer that line searches scan. ReadUntil is the one reader
 * behind WaitForLine and OutputEnds. The destructor kills and reaps a child not yet seen to end
 * before closing the pipe.
 */
#include "tests/linux/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace deskloop::linux_tests {

std::string ChildProgram() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "deskloop_linux_child")
      .string();
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  std::vector<std::string> args = arguments;
  args.insert(args.begin(), ChildProgram());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A process group of its own, as a terminal gives a job: the test can
  // signal the whole group and stay out of it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int error = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets read return 0 once the child's copies close, which is the
  // only way OutputEnds can see the end.
  close(pipe[1]);
  out_ = pipe[0];
  if (error != 0) throw std::runtime_error("cannot start " + args[0]);
}

ChildProcess::~ChildProcess() {
  if (!ended_) {
    kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(5));
  }
  close(out_);
}

bool ChildProcess::WaitForLine(const std::string& line, std::chrono::milliseconds timeout) {
  return ReadUntil(&line, timeout);
}

bool ChildProcess::OutputEnds(std::chrono::milliseconds timeout) {
  return ReadUntil(nullptr, timeout) && atEnd_;
}

bool ChildProcess::ReadUntil(const std::string* line, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Every complete line in the whole buffer is scanned from the start on each pass, so a line
    // printed before the call still counts, while a last line without '\n' does not yet:
    // "blanked\nrss" matches "blanked" but not "rss".
    for (std::size_t from = 0, at; line && (at = output_.find('\n', from)) != std::string::npos;
         from = at + 1)
      if (output_.compare(from, at - from, *line) == 0) return true;
    // At the end of output a line search fails and a plain read to the end succeeds.
    if (atEnd_) return !line;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[256];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    // Zero bytes means every writer closed, and a read error is treated the same way.
    if (n <= 0) {
      atEnd_ = true;
      continue;
    }
    output_.append(chunk, static_cast<std::size_t>(n));
  }
}

void ChildProcess::Signal(int signal) { kill(pid_, signal); }

// The negative pid names the group that POSIX_SPAWN_SETPGROUP with 0 created, whose id is the
// child's pid.
void ChildProcess::SignalGroup(int signal) { kill(-pid_, signal); }

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!ended_) {
    // Once ended_ is set, later calls return the saved status without waiting again.
    const pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) {
      ended_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

}  // namespace deskloop::linux_tests
