// The X server gone under the program, while it plays on the desktop and
// in its window: the program ends with status 1, never a crash, and so
// does its guardian. Without a display that opens, the program says so in
// one line and ends with status 1, before Qt would abort.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/linux/child_process.h"
#include "tests/linux/own_x_server.h"
#include "tests/linux/session.h"

extern char** environ;

namespace deskloop::linux_tests {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::string Status(int status) {
  if (status == -1) return "still running";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by SIG") + sigabbrev_np(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// The status of a descendant that this process reaps as its subreaper;
// -1 when it has not ended within timeout.
int Reap(pid_t pid, milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (int status; std::chrono::steady_clock::now() < end;) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return -1;
}

// Picture and sound: the sound's threads are among those that met in exit().
std::string SoundingClip() {
  return Clip("moving-tone-320x240.mp4",
              "-f lavfi -i testsrc2=s=320x240:r=25:d=3 -f lavfi -i sine=f=440:d=3 "
              "-pix_fmt yuv420p -c:v libx264 -c:a aac -shortest");
}

struct Place {
  const char* name;
  const char* mode;   // deskloop_linux_child's
  const char* ready;  // the line it prints once it plays there
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

class LinuxDisplayLost : public testing::TestWithParam<Place> {};

// A few times each, at different moments of playback: the crash came from
// threads that meet in exit(), one run in three.
TEST_P(LinuxDisplayLost, TheProgramAndItsGuardianEndWithStatusOne) {
  // The guardian leaves the program's session: when the program has gone,
  // it is this process's to reap.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    OwnXServer server;
    ASSERT_TRUE(server.Started());
    const pid_t manager = StartWindowManager();
    ChildProcess program({GetParam().mode, SoundingClip()});
    ASSERT_TRUE(program.WaitForLine(GetParam().ready, seconds(30))) << program.Output();
    const pid_t guardian = GuardianOf(program);
    ASSERT_GT(guardian, 0);
    std::this_thread::sleep_for(milliseconds(50 + 400 * run));
    server.Kill();
    const int status = program.Wait(seconds(10));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << Status(status);
    const int guardianStatus = Reap(guardian, seconds(5));
    EXPECT_TRUE(WIFEXITED(guardianStatus) && WEXITSTATUS(guardianStatus) == 1)
        << "the guardian: " << Status(guardianStatus);
    if (manager > 0) Reap(manager, seconds(5));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, LinuxDisplayLost,
    testing::Values(Place{"OnTheDesktop", "run", "blanked"},
                    Place{"InTheWindow", "window", "windowed"}),
    [](const testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

// The real program, as a user starts it, with DISPLAY as given (nullptr:
// unset); its exit status and what it wrote on stderr.
struct ProgramRun {
  int status = -1;
  std::string errors;
};
ProgramRun RunProgramWithDisplay(const char* display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
  if (display) env.push_back(std::string("DISPLAY=") + display);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = DESKLOOP_PROGRAM, clip = Green640Clip();
  char* argv[] = {program.data(), clip.data(), nullptr};
  int pipe[2];
  if (pipe2(pipe, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe[1]);
  ProgramRun run;
  char chunk[512];
  for (ssize_t n; error == 0 && (n = read(pipe[0], chunk, sizeof chunk)) > 0;)
    run.errors.append(chunk, static_cast<std::size_t>(n));
  close(pipe[0]);
  if (error == 0) run.status = Reap(pid, seconds(10));
  return run;
}

struct NoDisplay {
  const char* name;
  const char* display;  // nullptr: unset
  const char* line;     // the one line on stderr
};
void PrintTo(const NoDisplay& n, std::ostream* os) { *os << n.name; }

class LinuxWithoutADisplay : public testing::TestWithParam<NoDisplay> {};

TEST_P(LinuxWithoutADisplay, SaysSoInOneLineAndEndsWithStatusOne) {
  const ProgramRun run = RunProgramWithDisplay(GetParam().display);
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << Status(run.status);
  EXPECT_EQ(run.errors, std::string(GetParam().line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Displays, LinuxWithoutADisplay,
    testing::Values(
        NoDisplay{"Unset", nullptr, "deskloop: cannot open the display: DISPLAY is not set"},
        NoDisplay{"Empty", "", "deskloop: cannot open the display: DISPLAY is not set"},
        NoDisplay{"NoServer", ":4711", "deskloop: cannot open the display :4711"},
        NoDisplay{"NoSuchScreen", "unix:4711.3", "deskloop: cannot open the display unix:4711.3"}),
    [](const testing::TestParamInfo<NoDisplay>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deskloop::linux_tests
