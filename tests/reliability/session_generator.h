// Random sessions as scenario lines: a seed gives the same session on every
// machine, so a failing seed prints as a scenario file.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace deskloop::scenario {
class Runner;
}

namespace deskloop::reliability {

// splitmix64: small, fast and the same everywhere (unlike the standard
// distributions).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1
  std::uint64_t Below(std::uint64_t n) { return n ? Next() % n : 0; }
  std::int64_t Between(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(hi - lo) + 1));
  }
  bool Chance(int percent) { return Below(100) < static_cast<std::uint64_t>(percent); }
  template <class T>
  const T& Pick(const std::vector<T>& v) { return v[Below(v.size())]; }

 private:
  std::uint64_t state_;
};

class SessionGenerator {
 public:
  explicit SessionGenerator(std::uint64_t seed);

  // The setup lines, ending with start.
  std::vector<std::string> Setup();
  // The next line, drawn for the runner's state; empty when the session is
  // over (after close).
  std::string Next(scenario::Runner& runner);

  // How often each kind of step was drawn, over all sessions.
  static std::map<std::string, std::uint64_t>& Counts();

 private:
  void Count(const std::string& kind) { ++Counts()[kind]; }
  std::string UserStep(scenario::Runner& runner, bool queued);
  std::string PlayerStep(bool inside);
  std::string PlausibleEvent();
  std::string Picture();
  std::string ResizeArgs();
  std::string WorkArea();
  std::string Path();
  std::string Colour();
  std::string Wallpaper();
  std::string FailCode();
  std::string Op();
  std::vector<std::string> DesktopTree(bool midSession);
  std::string NewName() { return "w" + std::to_string(++names_); }

  Random rng_;
  int steps_ = 0;
  int length_ = 0;
  int cycle_ = 0;
  int names_ = 0;
  bool closed_ = false;
  std::vector<std::string> progmans_;
  std::deque<std::string> pending_;  // the rest of a mid-session window tree
};

}  // namespace deskloop::reliability
