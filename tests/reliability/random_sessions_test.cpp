// Thousands of random sessions on the simulated platform, every invariant
// checked after every command. A failing seed is printed with a shortened
// scenario that reproduces it, and written to reliability-seed-N.scn in the
// working directory, ready for tests/scenarios/reliability/.
//
// DESKLOOP_RELIABILITY_SESSIONS and DESKLOOP_RELIABILITY_SEED (the first
// seed) replace the defaults, e.g. to replay one seed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "tests/reliability/session_driver.h"
#include "tests/reliability/session_generator.h"

namespace deskloop::reliability {
namespace {

std::uint64_t FromEnv(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

struct Failure {
  std::uint64_t seed;
  std::string violation;
  std::vector<std::string> lines;
};

// Runs the session of one seed; on a violation returns the lines so far.
bool RunSeed(std::uint64_t seed, std::uint64_t& steps, std::uint64_t& checks, Failure& failure) {
  SessionGenerator gen(seed);
  SessionDriver driver;
  std::vector<std::string> lines = {"# seed " + std::to_string(seed)};
  driver.Step(lines.front());
  auto run = [&](const std::string& line) {
    lines.push_back(line);
    ++steps;
    const auto v = driver.Step(line);
    if (v.empty()) return true;
    failure = {seed, v.front(), lines};
    return false;
  };
  bool ok = true;
  for (const auto& line : gen.Setup())
    if (ok) ok = run(line);
  while (ok) {
    const std::string line = gen.Next(driver.runner());
    if (line.empty()) break;
    ok = run(line);
  }
  checks += driver.checker().checks();
  // What the sessions led to, for the figures.
  auto& counts = SessionGenerator::Counts();
  counts["result: queued command run inside SetPlayerBounds"] +=
      driver.checker().queuedInsidePlacement();
  for (const std::string& e : driver.runner().sim().app.ErrorsShown())
    ++counts["shown: " + (e.rfind("OLE error ", 0) == 0 ? std::string("OLE error XXXXXXXX") : e)];
  // The checker holds the desktop writes to alternating blanks and restores.
  std::uint64_t writes = 0;
  for (const std::string& l : driver.runner().sim().trace.Lines()) {
    writes += l.rfind("set desktopcolor ", 0) == 0;
    if (l.rfind("setparent player ", 0) == 0) ++counts["result: player re-parented"];
  }
  counts["result: desktop blanked"] += (writes + 1) / 2;
  counts["result: desktop restored"] += writes / 2;
  return ok;
}

TEST(RandomSessions, KeepEveryInvariantAfterEveryCommand) {
  const std::uint64_t sessions = FromEnv("DESKLOOP_RELIABILITY_SESSIONS", DESKLOOP_RELIABILITY_SESSIONS);
  const std::uint64_t firstSeed = FromEnv("DESKLOOP_RELIABILITY_SEED", DESKLOOP_RELIABILITY_FIRST_SEED);
  const auto started = std::chrono::steady_clock::now();
  std::uint64_t steps = 0, checks = 0;
  std::vector<Failure> failures;
  for (std::uint64_t i = 0; i < sessions && failures.size() < 3; ++i) {
    Failure f;
    if (!RunSeed(firstSeed + i, steps, checks, f)) failures.push_back(std::move(f));
  }
  for (const Failure& f : failures) {
    const std::vector<std::string> shortened = Shrink(f.lines, f.violation);
    const std::string file = "reliability-seed-" + std::to_string(f.seed) + ".scn";
    std::ofstream(file) << "# seed " << f.seed << ": " << f.violation << "\n" << Joined(shortened);
    ADD_FAILURE() << "seed " << f.seed << ": " << f.violation << "\nreproduced by " << file
                  << " (" << shortened.size() << " of " << f.lines.size() << " lines):\n"
                  << Joined(shortened);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "reliability: " << sessions << " sessions from seed " << firstSeed << ", " << steps
            << " commands, " << checks << " invariant checks, " << failures.size()
            << " failing seeds, " << seconds << " s\n";
  for (const auto& [kind, n] : SessionGenerator::Counts())
    std::cout << "reliability:   " << kind << ": " << n << "\n";
  EXPECT_GT(steps, sessions * 100) << "sessions ended early";
}

}  // namespace
}  // namespace deskloop::reliability
