/*
 * Checks a whole scenario text before anything runs. Tokenize splits each line into bare words and
 * quoted texts. ParseScenario skips lines with no tokens and gives the rest to a LineParser, which
 * maps the first word to an Op and reads that command's arguments, in order, into a Command's
 * numbers, texts and flags. For during and queue, one more LineParser reads the rest of the line
 * as the single inner command. Any error throws ScenarioError with the line's number, so a bad
 * scenario yields no commands at all.
 */
#include "tools/scenario/scenario_parser.h"

#include <charconv>
#include <limits>
#include <map>
#include <sstream>

namespace deskloop::scenario {

// Spaces, tabs and carriage returns separate tokens, so CRLF files parse like LF files. A quoted
// token runs to the next double quote, with no escapes, so it can hold spaces and # but never a
// quote. For example, window a - Frame "x y" visible gives six tokens, and "x y" is marked quoted.
// Both "ab"c and ab"c throw.
std::vector<Token> Tokenize(const std::string& line, int lineNumber) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) throw ScenarioError(lineNumber, "unterminated quoted text");
      // Both quotes are dropped, so "" gives an empty text that is still marked quoted; the window
      // command needs this for empty captions.
      tokens.push_back({line.substr(i + 1, end - i - 1), true});
      i = end + 1;
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
          line[i] != '#')
        throw ScenarioError(lineNumber, "quoted text must be followed by a space");
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
             line[end] != '#') {
        if (line[end] == '"') throw ScenarioError(lineNumber, "a quote inside a word");
        ++end;
      }
      tokens.push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return tokens;
}

namespace {

// Holds one line's tokens and a cursor, pos_. Each reader either takes the token at the cursor and
// moves past it, or throws a ScenarioError that carries line_.
class LineParser {
 public:
  LineParser(int line, std::vector<Token> tokens) : line_(line), tokens_(std::move(tokens)) {}

  // With nested set, tokens left over are not an error here, because the caller (Rest) works out
  // how many were used and reports any extra itself.
  Command Parse(bool nested) {
    Command cmd;
    cmd.line = line_;
    const std::string name = Word("a command");
    // Built once, on first use. Lookup is exact and case-sensitive, so "Start" is an unknown
    // command.
    static const std::map<std::string, Op> kOps = {
        {"textheight", Op::kTextHeight}, {"workarea", Op::kWorkArea},
        {"wallpaper", Op::kWallpaper},   {"desktopcolor", Op::kDesktopColor},
        {"window", Op::kWindow},         {"capacity", Op::kCapacity},
        {"start", Op::kStart},           {"add", Op::kAdd},
        {"clear", Op::kClear},           {"select", Op::kSelect},
        {"toggle", Op::kToggle},         {"check", Op::kCheck},
        {"resize", Op::kResize},         {"close", Op::kClose},
        {"open", Op::kOpen},             {"media", Op::kMedia},
        {"play", Op::kPlay},             {"error", Op::kError},
        {"fail", Op::kFail},             {"during", Op::kDuring},
        {"queue", Op::kQueue},           {"show", Op::kShow},
        {"mark", Op::kMark},             {"file", Op::kFile},
        {"folder", Op::kFolder},         {"drop", Op::kDrop},
        {"handoff", Op::kHandOff},       {"monitor", Op::kMonitor},
    };
    const auto it = kOps.find(name);
    if (it == kOps.end()) Fail("unknown command '" + name + "'");
    cmd.op = it->second;
    switch (cmd.op) {
      case Op::kTextHeight:
        cmd.numbers.push_back(Int("a text height", 1, 10000));
        break;
      case Op::kWorkArea:
      case Op::kResize:
        // Width and height take the default int32 range. workarea also reads an optional position,
        // giving numbers [w, h, x, y], while resize has only [w, h].
        cmd.numbers.push_back(Int("a width"));
        cmd.numbers.push_back(Int("a height"));
        if (cmd.op == Op::kWorkArea) At(cmd);
        break;
      case Op::kMonitor:
        // monitor W H [at X Y] [primary] | monitor off [at X Y]
        if (More() && !Peek().quoted && Peek().text == "off") {
          ++pos_;
          cmd.off = true;
          cmd.numbers.push_back(0);
          cmd.numbers.push_back(0);
          At(cmd);
          break;
        }
        // Both sizes must be at least 1. primary is read only after the optional position, so
        // "primary at 0 0" leaves "at" as an unexpected token.
        cmd.numbers.push_back(Int("a monitor width or off", 1));
        cmd.numbers.push_back(Int("a monitor height", 1));
        At(cmd);
        if (More() && !Peek().quoted && Peek().text == "primary") {
          ++pos_;
          cmd.primary = true;
        }
        break;
      case Op::kWallpaper:
        cmd.texts.push_back(Quoted("a quoted path"));
        break;
      case Op::kDesktopColor:
        cmd.numbers.push_back(Hex("a colour in hex"));
        break;
      case Op::kWindow: {
        // texts become [name, parent, class, caption], and At then adds [x, y] to numbers.
        cmd.texts.push_back(Word("a window name"));
        cmd.texts.push_back(Word("a parent name or -"));
        cmd.texts.push_back(Word("a class name"));
        cmd.texts.push_back(Quoted("a quoted caption"));
        const std::string v = Word("visible or hidden");
        if (v != "visible" && v != "hidden") Fail("expected visible or hidden, got '" + v + "'");
        cmd.visible = v == "visible";
        At(cmd);
        break;
      }
      case Op::kCapacity:
        cmd.numbers.push_back(Int("a capacity", 0, std::numeric_limits<std::int32_t>::max()));
        break;
      // More() guarantees at least one token. An unquoted cancel or overflow becomes its own Op;
      // anything else must be one or more quoted paths, so add "a" cancel fails on cancel.
      case Op::kAdd:
        if (!More()) Fail("add needs quoted paths, cancel or overflow");
        if (!Peek().quoted && Peek().text == "cancel") {
          ++pos_;
          cmd.op = Op::kAddCancel;
        } else if (!Peek().quoted && Peek().text == "overflow") {
          ++pos_;
          cmd.op = Op::kAddOverflow;
        } else {
          while (More()) cmd.texts.push_back(Quoted("a quoted path"));
        }
        break;
      // At least one quoted path, then any number more.
      case Op::kFile:
      case Op::kFolder:
      case Op::kDrop:
        cmd.texts.push_back(Quoted("a quoted path"));
        while (More()) cmd.texts.push_back(Quoted("a quoted path"));
        break;
      // Zero or more quoted paths.
      case Op::kStart:
      case Op::kHandOff:
        while (More()) cmd.texts.push_back(Quoted("a quoted path"));
        break;
      case Op::kMark:
        cmd.texts.push_back(Word("a word to mark the trace with"));
        break;
      case Op::kSelect:
        cmd.numbers.push_back(Int("an entry index"));
        break;
      case Op::kOpen:
        cmd.numbers.push_back(Int("an open state"));
        // numbers hold either one value or three, and the runner checks for three to know a
        // picture size was given. none sets a flag and adds no numbers.
        if (More()) PictureSize(cmd);
        break;
      case Op::kMedia:
        PictureSize(cmd);
        break;
      case Op::kPlay:
        cmd.numbers.push_back(Int("a play state"));
        break;
      case Op::kFail:
        cmd.target = Target();
        // When no code is given, the fixed default shown here is stored.
        cmd.numbers.push_back(More() ? Hex("a result code in hex") : 0x80004005);
        break;
      case Op::kDuring: {
        cmd.target = Target();
        // The inner command is parsed from the tokens after the target. Only these four player
        // commands may be deferred this way.
        Command inner = Rest(true);
        if (inner.op != Op::kOpen && inner.op != Op::kMedia && inner.op != Op::kPlay &&
            inner.op != Op::kError)
          Fail("during takes a player command: open, media, play or error");
        cmd.inner.push_back(std::move(inner));
        break;
      }
      case Op::kQueue: {
        Command inner = Rest(true);
        // Setup, start, show, mark, fail and close are refused as queued commands.
        switch (inner.op) {
          case Op::kOpen: case Op::kMedia: case Op::kPlay: case Op::kError:
          case Op::kAdd: case Op::kAddCancel: case Op::kAddOverflow: case Op::kClear:
          case Op::kSelect: case Op::kToggle: case Op::kCheck: case Op::kResize:
          case Op::kDrop: case Op::kHandOff:
            break;
          default:
            Fail("queue takes a player or user command other than close");
        }
        cmd.inner.push_back(std::move(inner));
        break;
      }
      default:
        break;
    }
    // At top level, every token must have been used.
    if (!nested && More()) Fail("unexpected '" + Peek().text + "'");
    return cmd;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) { throw ScenarioError(line_, message); }
  bool More() const { return pos_ < tokens_.size(); }
  const Token& Peek() const { return tokens_[pos_]; }

  std::string Word(const char* what) {
    if (!More()) Fail(std::string("expected ") + what);
    if (Peek().quoted) Fail(std::string("expected ") + what + ", got quoted text");
    return tokens_[pos_++].text;
  }
  std::string Quoted(const char* what) {
    if (!More()) Fail(std::string("expected ") + what);
    if (!Peek().quoted) Fail(std::string("expected ") + what + ", got '" + Peek().text + "'");
    return tokens_[pos_++].text;
  }
  // The whole word must be a decimal number. from_chars takes a leading minus but no plus sign, so
  // "-5" passes, while "+5" and "12x" fail. A value too large for int64 fails through ec. The
  // range check then applies lo and hi, which default to int32.
  std::int64_t Int(const char* what, std::int64_t lo = std::numeric_limits<std::int32_t>::min(),
                   std::int64_t hi = std::numeric_limits<std::int32_t>::max()) {
    const std::string w = Word(what);
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size())
      Fail(std::string("expected ") + what + ", got '" + w + "'");
    if (v < lo || v > hi) Fail(std::string(what) + " out of range: " + w);
    return v;
  }
  // Reads hex digits without a prefix into 32 bits, at most 8 digits. "00ff00" gives 65280. "0x10"
  // fails because parsing stops at the x. "000000001" fits 32 bits but is refused for its length.
  std::int64_t Hex(const char* what) {
    const std::string w = Word(what);
    std::uint32_t v = 0;
    const auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v, 16);
    if (w.empty() || w.size() > 8 || ec != std::errc() || p != w.data() + w.size())
      Fail(std::string("expected ") + what + ", got '" + w + "'");
    return v;
  }
  void PictureSize(Command& cmd) {
    if (More() && !Peek().quoted && Peek().text == "none") {
      ++pos_;
      cmd.none = true;
      return;
    }
    cmd.numbers.push_back(Int("a picture width or none"));
    cmd.numbers.push_back(Int("a picture height"));
  }
  // An optional "at X Y": a position on the screen, 0 0 when not given.
  void At(Command& cmd) {
    std::int64_t x = 0, y = 0;
    if (More() && !Peek().quoted && Peek().text == "at") {
      ++pos_;
      x = Int("a screen x");
      y = Int("a screen y");
    }
    cmd.numbers.push_back(x);
    cmd.numbers.push_back(y);
  }
  // Fail never returns, so no value is needed after the last check.
  PlayerOpName Target() {
    const std::string w = Word("an operation: url, playstate, controls or media");
    if (w == "url") return PlayerOpName::kUrl;
    if (w == "playstate") return PlayerOpName::kPlayState;
    if (w == "controls") return PlayerOpName::kControls;
    if (w == "media") return PlayerOpName::kMedia;
    Fail("unknown operation '" + w + "': expected url, playstate, controls or media");
  }
  Command Rest(bool nested) {
    // Refusing these here keeps nesting one level deep, so an inner command never carries its own
    // inner command.
    if (More() && !Peek().quoted && (Peek().text == "during" || Peek().text == "queue"))
      Fail("'" + Peek().text + "' cannot be nested");
    // The sub-parser works on a copy of the unread tokens.
    LineParser sub(line_, std::vector<Token>(tokens_.begin() + static_cast<long>(pos_), tokens_.end()));
    Command c = sub.Parse(nested);
    // The outer cursor moves past whatever the sub-parser used. For during url open 6 640 480 (6
    // tokens), pos_ is 2 after the target. The sub-parser gets 4 tokens and uses all 4, so pos_
    // becomes 6 - (4 - 4) = 6.
    pos_ = tokens_.size() - (sub.tokens_.size() - sub.pos_);
    if (More()) Fail("unexpected '" + Peek().text + "'");
    return c;
  }

  int line_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

}  // namespace

// Line numbers count every line from 1, including blank and comment-only lines, so error messages
// point at the real line in the file.
std::vector<Command> ParseScenario(const std::string& text) {
  std::vector<Command> commands;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.find('\0') != std::string::npos) throw ScenarioError(number, "NUL byte in line");
    std::vector<Token> tokens = Tokenize(line, number);
    if (tokens.empty()) continue;
    commands.push_back(LineParser(number, std::move(tokens)).Parse(false));
  }
  return commands;
}

}  // namespace deskloop::scenario
