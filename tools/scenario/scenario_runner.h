// Runs a scenario on the simulated platform, as the message loop would:
// after each command every queued message is dispatched before the next.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "tools/scenario/scenario_parser.h"

namespace deskloop {
class Program;
}

namespace deskloop::scenario {

class Runner {
 public:
  // Trace lines go to out as they are written (and are kept in trace()).
  explicit Runner(std::ostream* out = nullptr);
  ~Runner();

  // Throws ScenarioError for a command that cannot run at this point.
  void Run(const std::vector<Command>& commands);
  void Execute(const Command& command);

  sim::SimPlatform& sim() { return *sim_; }
  Program* program() { return program_.get(); }
  bool started() const { return started_; }
  bool closed() const { return closed_; }
  std::string StateLine();

 private:
  void Player(const Command& c);
  void Monitor(const Command& c);
  void User(const Command& c);
  void RequireStarted(const Command& c, const char* what);
  std::function<void()> Deferred(const Command& c);

  std::unique_ptr<sim::SimPlatform> sim_;
  std::unique_ptr<Program> program_;
  bool started_ = false;
  bool closed_ = false;
  bool monitorsGiven_ = false;
  std::string closedUi_;  // the window's part of the state line, as at close
};

// Parses and runs text; the trace goes to out. Returns 0, or 2 with the
// message on err for a malformed scenario.
int RunScenarioText(const std::string& text, std::ostream& out, std::ostream& err);

}  // namespace deskloop::scenario
