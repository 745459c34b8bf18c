// Runs scenario lines one at a time on a Runner and checks the invariants
// after each; also shrinks a failing list of lines to a short reproduction.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/invariant_checker.h"
#include "tools/scenario/scenario_runner.h"

namespace deskloop::reliability {

class SessionDriver {
 public:
  SessionDriver() : checker_(runner_) {}

  // Runs one scenario line. Returns the violations after it; a line the
  // runner refuses is one too. Comment and empty lines run nothing.
  std::vector<std::string> Step(const std::string& line);

  scenario::Runner& runner() { return runner_; }
  const InvariantChecker& checker() const { return checker_; }
  std::size_t commands() const { return commands_; }

 private:
  scenario::Runner runner_;
  InvariantChecker checker_;
  int lineNumber_ = 0;
  std::size_t commands_ = 0;
};

struct SessionOutcome {
  bool ok = true;
  std::size_t failedLine = 0;  // 1-based
  std::string violation;       // the first one
  std::uint64_t checks = 0;
};

// Runs every line; stops at the first line after which an invariant fails.
SessionOutcome RunLines(const std::vector<std::string>& lines);

// A shorter list of lines that fails with the same first violation.
std::vector<std::string> Shrink(const std::vector<std::string>& lines,
                                const std::string& violation);

}  // namespace deskloop::reliability
