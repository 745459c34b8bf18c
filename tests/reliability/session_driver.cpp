/*
 * Runs scenario lines on a Runner under an InvariantChecker and reduces a failing list of lines to
 * a shorter one. Step parses one line into commands, numbers them, and runs each between the
 * checker's Before and After hooks. It collects parser refusals, runner refusals, escaped
 * exceptions and invariant violations as strings. RunLines feeds a list through a fresh driver and
 * keeps the first violation. Shrink calls RunLines again and again on lists with chunks removed,
 * and keeps a candidate only when it fails with exactly the same first violation text.
 */
#include "tests/reliability/session_driver.h"

#include <exception>

namespace deskloop::reliability {

std::vector<std::string> SessionDriver::Step(const std::string& line) {
  // The counter rises for blank and comment lines too, so it stays equal to the 1-based line of
  // the file being fed in.
  ++lineNumber_;
  std::vector<scenario::Command> commands;
  try {
    commands = scenario::ParseScenario(line);
  } catch (const scenario::ScenarioError& e) {
    // A parse error returns at once: none of the line's commands run and the checker is not
    // consulted.
    return {"line " + std::to_string(lineNumber_) + " refused by the parser: " + e.what()};
  }
  std::vector<std::string> violations;
  for (scenario::Command& c : commands) {
    c.line = lineNumber_;
    ++commands_;
    // Before and After bracket every command, even one the runner refuses, so a refusal that
    // leaves state broken is reported alongside it.
    checker_.Before(c);
    try {
      runner_.Execute(c);
    } catch (const scenario::ScenarioError& e) {
      violations.push_back(std::string("refused by the runner: ") + e.what());
    } catch (const std::exception& e) {
      violations.push_back(std::string("an exception escaped to the runner: ") + e.what());
    }
    for (auto& v : checker_.After()) violations.push_back(std::move(v));
  }
  return violations;
}

SessionOutcome RunLines(const std::vector<std::string>& lines) {
  SessionDriver driver;
  SessionOutcome out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto v = driver.Step(lines[i]);
    if (!v.empty()) {
      out.ok = false;
      // Stored 1-based, so Shrink can use it directly as the number of lines to keep.
      out.failedLine = i + 1;
      out.violation = v.front();
      break;
    }
  }
  out.checks = driver.checker().checks();
  return out;
}

std::vector<std::string> Shrink(const std::vector<std::string>& lines,
                                const std::string& violation) {
  std::vector<std::string> best = lines;
  const auto stillFails = [&](const std::vector<std::string>& candidate) {
    const SessionOutcome o = RunLines(candidate);
    // The text must match exactly; a parser refusal embeds its line number, so a candidate that
    // shifts that line fails with different text and is not kept.
    return !o.ok && o.violation == violation;
  };
  // Cut everything after the failing line first.
  const SessionOutcome first = RunLines(best);
  if (!first.ok) best.resize(first.failedLine);
  // Halving chunk sizes: 7 lines try chunks of 3 and then 1. When a removal still fails, at stays
  // put so the chunk that slid into place is tried next. Fewer than two lines gives a starting
  // chunk of 0, and nothing is removed.
  for (std::size_t chunk = best.size() / 2; chunk >= 1; chunk /= 2) {
    for (std::size_t at = 0; at + chunk <= best.size();) {
      std::vector<std::string> candidate(best.begin(), best.begin() + static_cast<long>(at));
      candidate.insert(candidate.end(), best.begin() + static_cast<long>(at + chunk), best.end());
      if (stillFails(candidate))
        best = std::move(candidate);
      else
        at += chunk;
    }
  }
  return best;
}

}  // namespace deskloop::reliability
