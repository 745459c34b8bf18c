// libFuzzer target for the scenario parser and runner.
//
// Malformed text must be refused with "line N: message", N one of its lines,
// and exit status 2, never a crash. Text that parses is run command by
// command on the simulated platform with the reliability suite's invariants
// checked after each; a command the runner refuses must name its own line.
// Any broken rule aborts, which the fuzzer reports as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/reliability/invariant_checker.h"
#include "tools/scenario/scenario_parser.h"
#include "tools/scenario/scenario_runner.h"

namespace {

using namespace deskloop;

[[noreturn]] void Broken(const std::string& what, const std::string& text) {
  std::fprintf(stderr, "fuzz_scenario: %s\n--- scenario ---\n%s\n---\n", what.c_str(),
               text.c_str());
  std::abort();
}

int LineCount(const std::string& text) {
  int n = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) ++n;
  return n;
}

// "line N: something", with N in 1..lines.
void CheckMessage(const std::string& message, int lines, const std::string& text) {
  int n = 0;
  int used = 0;
  if (std::sscanf(message.c_str(), "line %d: %n", &n, &used) != 1 || used == 0)
    Broken("message without a line number: " + message, text);
  if (n < 1 || n > lines) Broken("message names a line that is not there: " + message, text);
  if (message.size() <= static_cast<std::size_t>(used))
    Broken("message says nothing: " + message, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int lines = LineCount(text);

  std::vector<scenario::Command> commands;
  try {
    commands = scenario::ParseScenario(text);
  } catch (const scenario::ScenarioError& e) {
    CheckMessage(e.what(), lines, text);
    // The tool itself answers with status 2 and the message on stderr.
    std::ostringstream out, err;
    if (scenario::RunScenarioText(text, out, err) != 2) Broken("refused text ran", text);
    if (err.str() != std::string("deskloop-scenario: ") + e.what() + "\n")
      Broken("the tool's message differs: " + err.str(), text);
    return 0;
  }

  scenario::Runner runner;
  reliability::InvariantChecker checker(runner);
  for (const scenario::Command& c : commands) {
    checker.Before(c);
    try {
      runner.Execute(c);
    } catch (const scenario::ScenarioError& e) {
      CheckMessage(e.what(), lines, text);
      if (e.line() != c.line) Broken("refusal names another line: " + std::string(e.what()), text);
      return 0;
    }
    const auto violations = checker.After();
    if (!violations.empty())
      Broken("line " + std::to_string(c.line) + ": " + violations.front(), text);
  }
  return 0;
}
