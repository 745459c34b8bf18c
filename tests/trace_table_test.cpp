// The trace tables' one test: the steps after "mark go" write exactly the
// expected lines.
#include <gtest/gtest.h>

#include "tests/scenario_harness.h"

namespace deskloop::testing {
namespace {

TEST_P(TraceTable, WritesExactlyTheseCalls) {
  const TraceCase& c = GetParam();
  const ScenarioRun run = RunScenario(c.scenario);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(After(run.trace, "mark go"), c.expected);
}

}  // namespace
}  // namespace deskloop::testing
