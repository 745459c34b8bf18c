/*
 * Starts or checks a PulseAudio server, records its default sink's monitor with parec into a
 * temporary file, and measures sound in the decoded 16-bit mono samples. SoundServer must exist
 * before a Recorder, because it may export PULSE_SERVER, and Recorder's parec inherits that
 * through environ. Stop kills parec and decodes the file as little-endian samples. Every Recording
 * query scans in 1 ms blocks and compares each block's RMS with kSilence.
 */
#include "tests/linux/sound_recording.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// Passed to posix_spawnp so that children see changes made with setenv, such as PULSE_SERVER.
extern char** environ;

namespace deskloop::linux_tests {

namespace {

using Clock = std::chrono::steady_clock;

// Below this RMS (of 32767) a millisecond counts as silence: a tone at
// mpv's quietest usual volume is far above it, dither and resampling far
// below.
constexpr double kSilence = 200;
// 48 samples at 48000 Hz, so each block is one millisecond and a count of blocks is a count of
// milliseconds.
constexpr int kBlock = Recording::kRate / 1000;

// stdin and stderr go to /dev/null, and stdout goes to out, created or truncated with mode 0600;
// Recorder uses this to catch parec's raw output. Returns -1 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& args, const char* out, char** env) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), env) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// Ignores pid <= 0, so a failed spawn or an already stopped recorder can be passed; waitpid reaps
// the child before returning.
void StopProcess(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// True only when the command exits normally with status 0; its output is discarded.
bool Runs(const std::vector<std::string>& args) {
  const pid_t pid = Spawn(args, "/dev/null", environ);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Callers must ensure from + kBlock <= s.size().
double Rms(const std::vector<std::int16_t>& s, std::size_t from) {
  double sum = 0;
  for (std::size_t i = from; i < from + kBlock; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / kBlock);
}

}  // namespace

SoundServer::SoundServer() {
  // A named server is used as is: pid_ stays -1, so the destructor neither kills it nor unsets
  // PULSE_SERVER.
  if (const char* named = std::getenv("PULSE_SERVER"); named && *named) {
    ok_ = Runs({"pactl", "info"});
    return;
  }
  char dir[] = "/tmp/deskloop-pulse-XXXXXX";
  if (!mkdtemp(dir)) return;
  dir_ = dir;
  const std::string socket = dir_ + "/native";
  // Its own runtime folder and socket: another server of the machine's
  // stays untouched.
  std::vector<std::string> env{"XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_};
  // rfind(prefix, 0) returns 0 on a match, which is false, so the inherited XDG_RUNTIME_DIR and
  // HOME are dropped in favour of the ones above.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) && std::string(*e).rfind("HOME=", 0))
      env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                "--load=module-null-sink sink_name=null",
                "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
               "/dev/null", envp.data());
  if (pid_ <= 0) return;
  // Set only after the spawn succeeds, so pactl and every later parec reach the new socket.
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  // Up to 100 tries 50 ms apart, about 5 s, for the server to answer.
  for (int i = 0; i < 100 && !ok_; ++i) {
    ok_ = Runs({"pactl", "info"});
    if (!ok_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

SoundServer::~SoundServer() {
  // Only a server started here is torn down.
  if (pid_ <= 0) return;
  StopProcess(pid_);
  unsetenv("PULSE_SERVER");
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

Recorder::Recorder() {
  char path[] = "/tmp/deskloop-recording-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return;
  close(fd);
  path_ = path;
  pid_ = Spawn({"parec", "--device=@DEFAULT_MONITOR@", "--format=s16le", "--channels=1",
                "--rate=" + std::to_string(Recording::kRate), "--latency-msec=20", "--raw"},
               path_.c_str(), environ);
  // The clock starts with the first samples written.
  struct stat st{};
  // Waits up to 400 × 5 ms = 2 s for parec's first bytes, so that Now() counts from sample 0; if
  // none arrive, the clock starts anyway.
  for (int i = 0; i < 400 && pid_ > 0; ++i) {
    if (stat(path_.c_str(), &st) == 0 && st.st_size > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  started_ = Clock::now();
}

Recorder::~Recorder() {
  StopProcess(pid_);
  if (!path_.empty()) unlink(path_.c_str());
}

double Recorder::Now() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

Recording Recorder::Stop() {
  Recording r;
  // Read before stopping, so parec's shutdown is not counted.
  r.wallSeconds = Now();
  StopProcess(pid_);
  pid_ = -1;
  std::ifstream in(path_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An odd trailing byte is dropped by the division.
  r.samples.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < r.samples.size(); ++i)
    r.samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return r;
}

double Recording::FirstSound() const {
  // Returns the start of the first loud block: a block at i = 4800 gives 0.1 s.
  for (std::size_t i = 0; i + kBlock <= samples.size(); i += kBlock)
    if (Rms(samples, i) >= kSilence) return double(i) / kRate;
  return -1;
}

double Recording::LastSound() const {
  // Walks back from the last whole block and returns the end of the last loud block: a block
  // [4800, 4848) gives 0.101 s. The i >= kBlock test keeps the unsigned index from wrapping.
  for (std::size_t i = samples.size() / kBlock * kBlock; i >= kBlock; i -= kBlock)
    if (Rms(samples, i - kBlock) >= kSilence) return double(i) / kRate;
  return -1;
}

std::vector<Recording::Silence> Recording::Silences(double from, double to) const {
  // from is rounded down to a block boundary: 0.0105 s gives 504 samples, then 480.
  const std::size_t first = static_cast<std::size_t>(std::max(0.0, from) * kRate) / kBlock * kBlock;
  std::vector<Silence> found;
  std::size_t run = 0, start = 0;
  const auto close = [&] {
    // run counts 1 ms blocks, so 10 means 10 ms; the run is kept only when its start lies before
    // to.
    if (run >= 10 && double(start) / kRate < to) found.push_back({double(start) / kRate, double(run)});
    run = 0;
  };
  for (std::size_t i = first; i + kBlock <= samples.size(); i += kBlock) {
    if (Rms(samples, i) < kSilence) {
      if (!run) start = i;
      ++run;
      continue;
    }
    close();
    // The loop stops only on a loud block at or past to, so a silence that starts before to is
    // measured to its full end.
    if (double(i) / kRate >= to) break;
  }
  close();
  return found;
}

std::vector<double> Recording::SilencesMs(double from, double to) const {
  std::vector<double> ms;
  for (const Silence& s : Silences(from, to)) ms.push_back(s.ms);
  return ms;
}

double Recording::LongestSilenceMs(double from, double to) const {
  const std::vector<double> all = SilencesMs(from, to);
  return all.empty() ? 0 : *std::max_element(all.begin(), all.end());
}

double Recording::FrequencyAt(double at) const {
  // Over 400 ms centred on the time: for a tone rising evenly that is its
  // pitch at the time, to about 1 Hz.
  const double from = std::max(0.0, at - 0.2) * kRate;
  const std::size_t first = static_cast<std::size_t>(from);
  // 0.4 s is 19200 samples, clipped at the end of the recording.
  const std::size_t last = std::min(samples.size(), first + kRate * 2 / 5);
  // From the first crossing to the last, each at its interpolated place.
  double firstAt = -1, lastAt = -1;
  int crossings = 0;
  for (std::size_t i = first + 1; i < last; ++i) {
    if ((samples[i - 1] < 0) == (samples[i] < 0)) continue;
    const double a = samples[i - 1], b = samples[i];
    // Linear interpolation: with a = 100 and b = -300, the crossing lies 0.25 samples past i - 1.
    const double where = double(i - 1) + (a == b ? 0 : a / (a - b));
    if (firstAt < 0) firstAt = where;
    else ++crossings;
    lastAt = where;
  }
  // Two crossings per cycle: 80 crossings after the first, spanning 0.4 s, give 80 / 2 / 0.4 = 100
  // Hz; fewer than two crossings give 0.
  return crossings > 0 ? crossings / 2.0 / ((lastAt - firstAt) / kRate) : 0;
}

}  // namespace deskloop::linux_tests
