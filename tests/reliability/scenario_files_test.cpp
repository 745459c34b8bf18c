// Every scenario under tests/scenarios/reliability/ runs with every
// invariant holding after every command; where NAME.trace stands beside
// NAME.scn, the trace must equal it line for line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/reliability/session_driver.h"

namespace deskloop::reliability {
namespace {

namespace fs = std::filesystem;

// The binary mode means no newline translation, so a CRLF file keeps a trailing carriage return on
// each line. A missing file gives an empty vector.
std::vector<std::string> ReadLines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Sorted so scenarios run in a fixed order whatever order the directory yields.
std::vector<fs::path> ScenarioFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(DESKLOOP_RELIABILITY_SCENARIO_DIR))
    if (e.path().extension() == ".scn") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ReliabilityScenarios, EachKeepsItsInvariantsAndTrace) {
  const auto files = ScenarioFiles();
  ASSERT_FALSE(files.empty()) << "no scenarios in " << DESKLOOP_RELIABILITY_SCENARIO_DIR;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    SessionDriver driver;
    const auto lines = ReadLines(file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto v = driver.Step(lines[i]);
      // gtest evaluates the streamed message only on failure, so v.front() is read only when v is
      // not empty.
      EXPECT_TRUE(v.empty()) << "line " << i + 1 << " (" << lines[i] << "): " << v.front();
      if (!v.empty()) break;
    }
    // Checked even when a violation broke the loop early.
    EXPECT_TRUE(driver.runner().closed()) << "a reproduction ends with close";
    fs::path expected = file;
    expected.replace_extension(".trace");
    if (fs::exists(expected)) {
      // The trace is compared only for scenarios that have a NAME.trace beside them.
      EXPECT_EQ(driver.runner().sim().trace.Lines(), ReadLines(expected));
    }
  }
}

}  // namespace
}  // namespace deskloop::reliability
