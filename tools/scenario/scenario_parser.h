// Scenario files: one command per line, checked before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace deskloop::scenario {

// A malformed or misplaced command, with the line it stands on.
class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct Token {
  std::string text;
  bool quoted = false;
};

enum class Op {
  // setup
  kTextHeight, kWorkArea, kMonitor, kWallpaper, kDesktopColor, kWindow, kCapacity, kFile, kFolder, kStart,
  // the user
  kAdd, kAddCancel, kAddOverflow, kClear, kSelect, kToggle, kCheck, kResize, kClose,
  kDrop, kHandOff,
  // the player
  kOpen, kMedia, kPlay, kError, kFail, kDuring, kQueue,
  kShow, kMark,
};

enum class PlayerOpName { kUrl, kPlayState, kControls, kMedia };

struct Command {
  int line = 0;
  Op op = Op::kShow;
  std::vector<std::int64_t> numbers;  // the numeric arguments, in order
  std::vector<std::string> texts;     // the text arguments, in order
  bool none = false;                  // `none` given for a picture size
  bool visible = true;                // for window
  bool primary = false;               // for monitor
  bool off = false;                   // for monitor: unplugged
  PlayerOpName target = PlayerOpName::kUrl;  // for fail and during
  std::vector<Command> inner;         // for during and queue: one command
};

// Splits a line into tokens; a token in double quotes may hold spaces, and
// # outside quotes starts a comment.
std::vector<Token> Tokenize(const std::string& line, int lineNumber);

std::vector<Command> ParseScenario(const std::string& text);

}  // namespace deskloop::scenario
