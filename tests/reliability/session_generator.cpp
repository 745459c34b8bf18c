/*
 * Builds random scenario sessions from a seeded Random. Setup gives the configuration lines, a
 * window tree and start. Each call to Next then gives one line: a user action, a player event, an
 * injected failure, a nested or queued command, or a desktop or display change. After close it
 * gives only empty strings. Across calls the generator keeps the step count against a drawn
 * length, the position in the in-order player event cycle, the window name counter, the Progman
 * names made so far and a queue of window lines still to be given. Because UserStep reads the
 * runner's combo box, the same seed repeats a session only when the runner reaches the same
 * states.
 */
#include "tests/reliability/session_generator.h"

#include <cstdio>

#include "tools/scenario/scenario_runner.h"

namespace deskloop::reliability {

namespace {

// Adds the double quotes the scenario language needs around paths, captions and wallpapers.
std::string Q(const std::string& s) { return "\"" + s + "\""; }

// Nine bytes hold eight hex digits and the terminator, and %08X pads with zeros, e.g. 0x1F gives
// "0000001F".
std::string Hex(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(v));
  return buf;
}

// Sizes at and near the ends of the 32-bit range, and the degenerate ones.
const std::vector<std::string> kExtremePictures = {
    "1 2147483647", "2147483647 1", "2147483647 2147483647", "0 0", "0 480", "640 0",
    "-1 -1", "-2147483648 -2147483648", "1 1", "3 2147483647", "2147483647 3", "-640 480"};
// Common video sizes, used for most pictures.
const std::vector<std::string> kPictures = {"640 480", "1920 1080", "480 640", "1280 720",
                                            "320 240", "720 576", "1080 1920", "176 144"};
const std::vector<std::string> kExtremeSizes = {
    "0 0", "1 1", "0 49", "371 50", "371 40", "2147483647 2147483647", "2147483647 1",
    "1 2147483647", "-1 -1", "-2147483648 -2147483648", "2147483647 -2147483648",
    "65536 65536", "-2147483648 2147483647", "2147483647 2147483600"};
// Entries with "at X Y" place the work area at an offset origin instead of at the screen's origin.
const std::vector<std::string> kWorkAreas = {
    "1920 1040", "1280 720", "0 0", "1 1", "2147483647 2147483647", "65535 65535",
    "-100 -50", "2147483647 1", "1 2147483647", "800 600", "3840 2100", "0 984",
    "1280 984 at 0 40", "1218 1024 at 62 0", "1 1 at 2147483647 -2147483648"};
// The empty entry produces a fail line without a code (see FailCode).
const std::vector<std::string> kFailCodes = {"", "80070057", "8000FFFF", "C00D1197",
                                             "00000001", "7FFFFFFF", "80000000", "C00D11B1"};
// Includes non-ASCII names, a UNC share and a bare drive so paths vary in form and encoding.
const std::vector<std::string> kDirs = {"C:\\v", "D:\\メディア", "C:\\Users\\user\\Videos",
                                        "\\\\server\\share", "E:"};
const std::vector<std::string> kFiles = {"a.avi", "b.mp4", "猫.wmv", "clip 1.mpg", "x",
                                         "映像 第2話.wmv", "c.asf"};

}  // namespace

// A function-local static, so one map serves every generator in the process and its tallies add up
// across sessions.
std::map<std::string, std::uint64_t>& SessionGenerator::Counts() {
  static std::map<std::string, std::uint64_t> counts;
  return counts;
}

// Between is inclusive, so a session runs 100 to 400 steps before close is forced; this is the
// first draw from the seed.
SessionGenerator::SessionGenerator(std::uint64_t seed) : rng_(seed) {
  length_ = static_cast<int>(rng_.Between(100, 400));
}

std::string SessionGenerator::Path() {
  // Chance(2) makes 2% of paths oversized.
  if (rng_.Chance(2)) {
    // An entry at the limit of the 4096-byte read-back buffer, or past it.
    const std::size_t n = static_cast<std::size_t>(rng_.Pick(std::vector<int>{4095, 4096, 5000}));
    Count("entry of 4095 bytes or more");
    // "C:\" is three bytes, so the whole path is n bytes, e.g. 4096 gives 3 + 4093.
    return "C:\\" + std::string(n - 3, 'a');
  }
  return rng_.Pick(kDirs) + "\\" + rng_.Pick(kFiles);
}

std::string SessionGenerator::Colour() {
  // In 3% of draws the top bit is set above a 24-bit value; otherwise the value stays within
  // 0..0xFFFFFF.
  if (rng_.Chance(3)) return Hex(0x80000000u | static_cast<std::uint32_t>(rng_.Below(0x1000000)));
  return Hex(static_cast<std::uint32_t>(rng_.Below(0x1000000)));
}

std::string SessionGenerator::Wallpaper() {
  switch (rng_.Below(5)) {
    case 0: return "";
    case 1: return "C:\\Windows\\Web\\Wallpaper\\img0.jpg";
    case 2: return "C:\\壁紙\\夕焼け.bmp";
    case 3: return "C:\\" + std::string(256, 'w');  // 259 bytes: the longest the system holds
    default: return rng_.Pick(kDirs) + "\\paper " + std::to_string(rng_.Below(100)) + ".bmp";
  }
}

std::string SessionGenerator::Picture() {
  // 15% come from the extreme list; 20% of the rest (17% overall) are random sizes from 1 to 5000
  // on each side; the remainder are common sizes.
  if (rng_.Chance(15)) {
    Count("extreme picture size");
    return rng_.Pick(kExtremePictures);
  }
  if (rng_.Chance(20))
    return std::to_string(rng_.Between(1, 5000)) + " " + std::to_string(rng_.Between(1, 5000));
  return rng_.Pick(kPictures);
}

std::string SessionGenerator::ResizeArgs() {
  // 35% extreme; otherwise width 0..3000 and height 0..2000, both of which can be zero.
  if (rng_.Chance(35)) {
    Count("extreme client size");
    return rng_.Pick(kExtremeSizes);
  }
  return std::to_string(rng_.Between(0, 3000)) + " " + std::to_string(rng_.Between(0, 2000));
}

std::string SessionGenerator::WorkArea() {
  // Counted on every call, unlike Picture and ResizeArgs, which count only their extreme draws.
  Count("work area");
  if (rng_.Chance(25))
    return std::to_string(rng_.Between(0, 8000)) + " " + std::to_string(rng_.Between(0, 8000));
  return rng_.Pick(kWorkAreas);
}

std::string SessionGenerator::FailCode() {
  const std::string& c = rng_.Pick(kFailCodes);
  // The leading space lets the caller append directly, giving "fail url" or "fail url 80070057".
  return c.empty() ? "" : " " + c;
}

std::string SessionGenerator::Op() {
  return rng_.Pick(std::vector<std::string>{"url", "playstate", "controls", "media"});
}

// Window trees: the usual desktop, none, many matches, long texts, deep
// nesting and near misses. Mid-session ones are added to the existing tree.
std::vector<std::string> SessionGenerator::DesktopTree(bool midSession) {
  // Each window gets a fresh name (w1, w2, …) from NewName, and its line is appended to out in
  // creation order, so a parent always comes before its children.
  std::vector<std::string> out;
  auto window = [&](const std::string& parent, const std::string& cls, const std::string& caption,
                    bool visible = true) {
    const std::string name = NewName();
    out.push_back("window " + name + " " + parent + " " + cls + " " + Q(caption) + " " +
                  (visible ? "visible" : "hidden"));
    return name;
  };
  // Builds the chain Progman, SHELLDLL_DefView, SysListView32 and records the Progman's name so
  // later trees can hang below it.
  auto desktop = [&](bool hidden) {
    const std::string p = window("-", "Progman", "Program Manager", !hidden);
    progmans_.push_back(p);
    const std::string d = window(p, "SHELLDLL_DefView", "");
    window(d, "SysListView32", "FolderView");
    return p;
  };
  // At setup kinds 0..9 are drawn, and 7 is mapped to 0, so half of all setups get a plain desktop
  // and kind 9 gives none. Mid-session draws 2..8, so it never adds an empty tree and three in
  // seven draws are plain desktops.
  std::uint64_t kind = midSession ? rng_.Below(7) + 2 : rng_.Below(10);
  if (!midSession && kind == 7) kind = 0;  // the program's windows exist only after start
  switch (kind) {
    case 0: case 1: case 2: case 3:
      desktop(false);
      if (midSession) Count("hostile window tree");
      break;
    case 4:  // many visible matches; the last one visited wins
      Count("hostile window tree");
      // Between 2 and 40 top-level windows: half are full desktops (20% of those hidden), half are
      // bare Progmans (80% visible).
      for (int i = 0, n = static_cast<int>(rng_.Between(2, 40)); i < n; ++i) {
        if (rng_.Chance(50)) {
          desktop(rng_.Chance(20));
        } else {
          progmans_.push_back(window("-", "Progman", "Program Manager", rng_.Chance(80)));
        }
      }
      break;
    case 5: {  // very long captions and class names
      Count("hostile window tree");
      // The caption matches after its first 15 characters but carries 1 to 9000 trailing spaces.
      window("-", "Progman", "Program Manager" + std::string(rng_.Between(1, 9000), ' '));
      window("-", "Progman" + std::string(rng_.Between(250, 1200), 'x'), "Program Manager");
      window("-", std::string(rng_.Between(250, 1200), 'C'), std::string(rng_.Between(0, 9000), 'T'));
      // These two differ from a real desktop only in letter case, of the class and then of the
      // caption.
      window("-", "progman", "Program Manager");
      window("-", "Progman", "program manager");
      const std::string p = desktop(false);
      // The class only ends with SysListView32 behind a 300-byte prefix, and the caption is 5000
      // bytes.
      window(p, std::string(300, 'S') + "SysListView32", std::string(5000, 'c'));
      break;
    }
    case 6: {  // a deep tree with the list view at the bottom
      Count("hostile window tree");
      // Half the time, when a Progman has already been recorded, the chain hangs below the most
      // recent one (which may be hidden); otherwise a new desktop is built.
      std::string parent = progmans_.empty() || rng_.Chance(50) ? desktop(false) : progmans_.back();
      for (int i = 0, n = static_cast<int>(rng_.Between(20, 300)); i < n; ++i)
        parent = window(parent, "WorkerW", "");
      window(parent, "SysListView32", "");
      break;
    }
    case 7:  // below the program's own windows
      Count("hostile window tree");
      // "player" and "form" are the names the scenario gives the program's own windows, which
      // exist only after start.
      window(rng_.Chance(50) ? "player" : "form", "SysListView32", "");
      if (rng_.Chance(50)) window("form", "Progman", "Program Manager");
      break;
    case 8:  // no list view below a new last match
      Count("hostile window tree");
      // A bare Progman with no children, recorded last so it is the latest match.
      progmans_.push_back(window("-", "Progman", "Program Manager"));
      break;
    default:  // no desktop window at all
      break;
  }
  return out;
}

std::vector<std::string> SessionGenerator::Setup() {
  std::vector<std::string> out;
  // 15% of setups set a text height from a fixed list that includes the small 1 and the large 100.
  if (rng_.Chance(15))
    out.push_back("textheight " +
                  rng_.Pick(std::vector<std::string>{"13", "16", "24", "1", "6", "100", "11"}));
  if (rng_.Chance(40)) out.push_back("workarea " + WorkArea());
  if (rng_.Chance(60)) out.push_back("wallpaper " + Q(Wallpaper()));
  if (rng_.Chance(60)) out.push_back("desktopcolor " + Colour());
  // The tree comes before capacity and start because window lines naming "player" or "form" are
  // kept out of setup.
  for (auto& l : DesktopTree(false)) out.push_back(std::move(l));
  // Capacity runs from 0 to 8, so a zero capacity is drawn too.
  if (rng_.Chance(15)) out.push_back("capacity " + std::to_string(rng_.Between(0, 8)));
  // Always the last setup line; commands that go before start must not come after it.
  out.push_back("start");
  return out;
}

// The events in the order the player sends them for one item: opened,
// playing, ended, stopped (then the program plays the next), and now and
// then a failure with its retry.
std::string SessionGenerator::PlausibleEvent() {
  Count("player event in order");
  // cycle_ lasts across calls and wraps with % 4, so in-order events stay in sequence even when
  // other steps come between them.
  static const char* const kCycle[] = {"open 13", "play 3", "play 8", "play 1"};
  // In 8% of calls an error or a ready event is returned without advancing cycle_.
  if (rng_.Chance(8)) return rng_.Chance(50) ? "error" : "play 10";
  const std::string e = kCycle[cycle_++ % 4];
  // One open in ten reports no picture size.
  if (e == "open 13") return rng_.Chance(10) ? "open 13 none" : "open 13 " + Picture();
  return e;
}

std::string SessionGenerator::PlayerStep(bool inside) {
  // Inside during or queue the event is always out of order; outside, 60% follow the cycle.
  if (!inside && rng_.Chance(60)) return PlausibleEvent();
  Count("player event out of order");
  switch (rng_.Below(7)) {
    case 0: return "open 13 " + (rng_.Chance(10) ? std::string("none") : Picture());
    // Open codes run from -1 to 20, covering codes the cycle never sends.
    case 1: return "open " + std::to_string(rng_.Between(-1, 20));
    case 2: return "media " + (rng_.Chance(20) ? std::string("none") : Picture());
    case 3: return "error";
    case 4: return "play " + rng_.Pick(std::vector<std::string>{"1", "3", "8", "10", "2", "0",
                                                               "-1", "2147483647"});
    case 5: return "play 8";
    default: return "play 1";
  }
}

std::string SessionGenerator::UserStep(scenario::Runner& runner, bool queued) {
  Count(queued ? "queued user action" : "user action");
  // Without a combo box, items is 0, so select falls back to toggle (or, when queued, to select 0
  // or 1).
  const auto* box = runner.sim().forms.comboBox;
  const std::int64_t items = box ? static_cast<std::int64_t>(box->Items().size()) : 0;
  // r picks the action: 0–29 add, 30–32 add cancel, 33–35 add overflow, 36–41 clear, 42–57 select,
  // 58–69 toggle, 70–84 check, 85–99 resize.
  const std::uint64_t r = rng_.Below(100);
  if (r < 30) {
    if (rng_.Chance(3)) {
      // More names than the dialog's buffer holds.
      Count("dialog buffer overflow");
      std::string line = "add";
      // Seventeen quoted paths of 4000 bytes each, "C:\" plus 3997 n's.
      for (int i = 0; i < 17; ++i) line += " " + Q("C:\\" + std::string(3997, 'n'));
      return line;
    }
    std::string line = "add";
    for (int i = 0, n = static_cast<int>(rng_.Between(1, 4)); i < n; ++i) line += " " + Q(Path());
    return line;
  }
  if (r < 33) return "add cancel";
  if (r < 36) {
    Count("dialog buffer overflow");
    return "add overflow";
  }
  if (r < 42) return "clear";
  if (r < 58) {
    // The runner refuses a user's pick of an entry that does not exist; a
    // queued one that no longer fits is dropped.
    if (queued) return "select " + std::to_string(rng_.Between(0, items + 1));
    // A direct pick stays below items, because the runner refuses one that is out of range; an
    // empty list gives toggle instead.
    if (items > 0) return "select " + std::to_string(rng_.Below(static_cast<std::uint64_t>(items)));
    return "toggle";
  }
  if (r < 70) return "toggle";
  if (r < 85) return "check";
  return "resize " + ResizeArgs();
}

std::string SessionGenerator::Next(scenario::Runner& runner) {
  // After close, steps_ stays unchanged and nothing more is drawn.
  if (closed_) return "";
  ++steps_;
  // Pending tree lines are given out before the close check, so a tree is always completed even
  // when it runs past length_.
  if (!pending_.empty()) {
    std::string line = std::move(pending_.front());
    pending_.pop_front();
    return line;
  }
  // The session ends at its drawn length, or early with a chance of 3 in 1000 at each step.
  if (steps_ >= length_ || rng_.Below(1000) < 3) {
    closed_ = true;
    Count("close");
    return "close";
  }
  // r picks the step: 0–29 user, 30–59 player, 60–67 fail, 68–75 during, 76–85 queue, 86–88
  // wallpaper or colour, 89–90 work area, 91–93 window tree, 94 show or monitor, 95–99 player.
  const std::uint64_t r = rng_.Below(100);
  if (r < 30) return UserStep(runner, false);
  if (r < 60) return PlayerStep(false);
  if (r < 68) {
    Count("injected failure");
    return "fail " + Op() + FailCode();
  }
  if (r < 76) {
    Count("event inside a call");
    return "during " + Op() + " " + PlayerStep(true);
  }
  if (r < 86) {
    Count("queued message");
    return "queue " + (rng_.Chance(60) ? UserStep(runner, true) : PlayerStep(true));
  }
  if (r < 89) {
    Count("outside desktop change");
    return rng_.Chance(50) ? "wallpaper " + Q(Wallpaper()) : "desktopcolor " + Colour();
  }
  if (r < 91) return "workarea " + WorkArea();
  if (r < 94) {
    // Only the first line of a mid-session tree is used when it has several;
    // the rest come as the following steps.
    const auto lines = DesktopTree(true);
    // An empty tree falls through to the r < 95 branch below, since r is at most 93 here.
    if (!lines.empty()) {
      pending_.insert(pending_.end(), lines.begin() + 1, lines.end());
      return lines.front();
    }
  }
  if (r < 95) {
    if (rng_.Chance(50)) return "show";
    // A display change: a monitor plugged in, resized or made primary.
    Count("display change");
    static const std::vector<std::string> kMonitors = {
        "1280 1024", "1920 1080 at 1280 0", "1920 1080 at -1920 0", "1280 800 at 0 -800",
        "2147483647 2147483647 at 0 0", "1 1 at 2147483647 2147483647", "3840 2160 at 0 1024"};
    // Half of the display changes also make the monitor primary.
    return "monitor " + rng_.Pick(kMonitors) + (rng_.Chance(50) ? " primary" : "");
  }
  // Reached only for r from 95 to 99.
  return PlayerStep(false);
}

}  // namespace deskloop::reliability
