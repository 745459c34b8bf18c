// Runs scenario text on the simulated platform and hands back its trace.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// One row of a trace table: the scenario, with "mark go" between its set-up
// and the steps checked, and every trace line those steps must write.
struct TraceCase {
  const char* name;
  const char* scenario;
  std::vector<std::string> expected;
};

// gtest names a failing row by its name rather than its bytes.
inline void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

// The parameterised test that runs a table of TraceCase rows; each test file
// instantiates it with its own table.
class TraceTable : public ::testing::TestWithParam<TraceCase> {};

inline std::string TraceCaseName(const ::testing::TestParamInfo<TraceCase>& info) {
  return info.param.name;
}

}  // namespace deskloop::testing
