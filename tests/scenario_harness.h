// Runs scenario text on the simulated platform and hands back its trace.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/scenario/scenario_runner.h"

namespace deskloop::testing {

struct ScenarioRun {
  int status = 0;
  std::vector<std::string> trace;
  std::string errors;
};

inline ScenarioRun RunScenario(const std::string& text) {
  std::ostringstream out, err;
  ScenarioRun run;
  run.status = scenario::RunScenarioText(text, out, err);
  run.errors = err.str();
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.trace.push_back(line);
  return run;
}

// The trace written after the first line equal to marker (exclusive).
inline std::vector<std::string> After(const std::vector<std::string>& trace,
                                      const std::string& marker) {
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i] == marker) return {trace.begin() + static_cast<long>(i) + 1, trace.end()};
  return {};
}

// Lines of the trace that start with prefix.
inline std::vector<std::string> Matching(const std::vector<std::string>& trace,
                                         const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : trace)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace deskloop::testing
