// The invariants a session must keep after every command, checked against a
// Runner on the simulated platform. Header-only: the fuzzer uses it as its
// oracle too.
//
// The model of the user's desktop settings: while the desktop is not
// blanked, its wallpaper and colour are the user's own, so a `wallpaper` or
// `desktopcolor` command given then changes them. While it is blanked, such a
// command is a change made behind the program's back: the program keeps the
// values it saved before the first blank and puts those back, so the change
// is not adopted and the model keeps the saved values.
//
// The system holds a wallpaper path of at most 259 bytes (MAX_PATH less its
// terminator); the simulated settings take any length, so the model keeps
// what the system would: the first 259 bytes.
#pragma once

#include "app/file_intake.h"
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/form_layout.h"
#include "app/program.h"
#include "tools/scenario/scenario_runner.h"

namespace deskloop::reliability {

class InvariantChecker {
 public:
  static constexpr std::size_t kWallpaperLimit = 259;
  static constexpr std::uint32_t kBackdrop = 0x00100010;

  explicit InvariantChecker(scenario::Runner& runner) : runner_(runner) {
    sim::SimPlatform& s = runner_.sim();
    userWallpaper_ = Held(s.desktop.wallpaper);
    userColor_ = s.desktop.desktopColor;
    modelWallpaper_ = s.desktop.wallpaper;
    modelColor_ = s.desktop.desktopColor;
  }

  // Call before the command runs: notes what it does to the model.
  void Before(const scenario::Command& c) {
    using scenario::Op;
    blankedBefore_ = Blanked();
    closedBefore_ = runner_.closed();
    resized_ = false;
    checkFlips_ = 0;
    Note(c);
    // Queued commands run at the program's next dispatch: inside this
    // command's placement of the player, or in the loop after it. A close
    // ends the loop and they never run.
    queuedNow_ = c.op == Op::kQueue;
    dispatches_ = runner_.started() && !runner_.closed() && c.op != Op::kQueue &&
                  c.op != Op::kShow && c.op != Op::kMark && c.op != Op::kClose;
    if (dispatches_ || c.op == Op::kClose) {
      const std::vector<scenario::Command> queued = std::move(queued_);
      queued_.clear();
      if (dispatches_)
        for (const auto& q : queued) Note(q);
    }
  }

  // Call after the command ran. Returns the violations; empty when all hold.
  std::vector<std::string> After() {
    violations_.clear();
    sim::SimPlatform& s = runner_.sim();

    // Every queued message has been dispatched before the next command.
    if (dispatches_)
      Check(s.windows.Queue().empty(), "messages left in the queue after the command");
    Check(s.app.ProcessMessagesDepth() == 0, "message dispatch did not return");

    if (queuedNow_ && !s.windows.Queue().empty()) CountWhereItRuns(s.windows.Queue().back());
    ScanTrace();
    CheckErrors();
    if (runner_.started() && !closedBefore_) {
      CheckDesktop();
      if (!runner_.closed()) {
        CheckPlayerParent();
        CheckStateLine();
        CheckEntries();
      }
    }
    // Outside the blanked state the desktop shows the user's values, which
    // a setup command may have changed.
    if (!Blanked()) {
      userWallpaper_ = Held(s.desktop.wallpaper);
      userColor_ = s.desktop.desktopColor;
    }
    return violations_;
  }

  std::uint64_t checks() const { return checks_; }
  // Queued commands that ran right after the player's rectangles were set:
  // inside SetPlayerBounds, which dispatches then.
  std::uint64_t queuedInsidePlacement() const { return *insidePlacement_; }
  bool everBlanked() const { return everBlanked_; }

 private:
  void CountWhereItRuns(sim::QueuedMessage& m) {
    m.action = [action = std::move(m.action), count = insidePlacement_,
                &trace = runner_.sim().trace] {
      const auto& lines = trace.Lines();
      if (!lines.empty() && lines.back().rfind("rects ", 0) == 0) ++*count;
      action();
    };
  }

  static std::string Held(const std::string& path) {
    return path.size() > kWallpaperLimit ? path.substr(0, kWallpaperLimit) : path;
  }

  TForm1* Form() {
    Program* p = runner_.program();
    return p ? p->Form() : nullptr;
  }
  bool Blanked() { return blankedPerTrace_; }

  void Check(bool ok, const std::string& what) {
    ++checks_;
    if (!ok) violations_.push_back(what);
  }

  void Note(const scenario::Command& c) {
    using scenario::Op;
    switch (c.op) {
      case Op::kTextHeight:
        textHeight_ = static_cast<std::int32_t>(c.numbers[0]);
        break;
      case Op::kWallpaper:
      case Op::kDesktopColor: {
        const bool wallpaper = c.op == Op::kWallpaper;
        const auto colour = wallpaper ? 0u : static_cast<std::uint32_t>(c.numbers[0]);
        if (wallpaper)
          modelWallpaper_ = c.texts[0];
        else
          modelColor_ = colour;
        if (blankedBefore_) {
          // A change behind the program's back while blanked is not adopted.
          outsideChange_ = true;
        } else if (wallpaper) {
          // The user's own change; a queued command may blank right after it.
          userWallpaper_ = Held(c.texts[0]);
        } else {
          userColor_ = colour;
        }
        break;
      }
      case Op::kFail: {
        // The URL and the play state fail on any code but success, the
        // controls and the current item only on a negative one; each
        // failure is shown once at most.
        const auto code = static_cast<std::uint32_t>(c.numbers[0]);
        const bool statusOnly =
            c.target == scenario::PlayerOpName::kUrl || c.target == scenario::PlayerOpName::kPlayState;
        if (statusOnly ? code != 0 : static_cast<std::int32_t>(code) < 0)
          injected_.insert("OLE error " + sim::Hex8(code));
        break;
      }
      case Op::kStart:
        if (!runner_.started()) {
          const ScaledLayout l = LayoutForTextHeight(textHeight_);
          clientW_ = l.clientWidth;
          clientH_ = l.clientHeight;
          parent_ = "form";
          visible_ = true;
          checked_ = true;
        }
        break;
      case Op::kCheck:
        ++checkFlips_;
        break;
      case Op::kResize:
        resized_ = true;
        resizeW_ = static_cast<std::int32_t>(c.numbers[0]);
        resizeH_ = static_cast<std::int32_t>(c.numbers[1]);
        break;
      case Op::kQueue:
        queued_.push_back(c.inner.front());
        break;
      case Op::kDuring:
        // Only player commands run inside a call; they change nothing the
        // model follows from commands.
        break;
      default:
        break;
    }
  }

  // Follows the trace lines written since the last command.
  void ScanTrace() {
    const auto& lines = runner_.sim().trace.Lines();
    std::vector<std::int32_t> heights;
    for (; seen_ < lines.size(); ++seen_) {
      const std::string& l = lines[seen_];
      if (l.rfind("setparent player ", 0) == 0) {
        parent_ = l.substr(17);
      } else if (l == "visible player 0" || l == "visible player 1") {
        visible_ = l.back() == '1';
      } else if (l.rfind("append ", 0) == 0) {
        ++items_;
        entries_.push_back(l.substr(8, l.size() - 9));
        listChanged_ = true;
      } else if (l == "clearlist") {
        items_ = 0;
        index_ = -1;
        entries_.clear();
        listChanged_ = true;
      } else if (l.rfind("itemindex ", 0) == 0) {
        index_ = std::stoi(l.substr(10));
      } else if (l.rfind("clientheight ", 0) == 0) {
        heights.push_back(std::stoi(l.substr(13)));
      } else if (l.rfind("set wallpaper", 0) == 0) {
        Check(l != "set wallpaper (null)", "a null wallpaper path was passed");
        pendingWallpaper_ = l.substr(14);
        if (pendingWallpaper_.size() >= 2) modelWallpaper_ = pendingWallpaper_.substr(1, pendingWallpaper_.size() - 2);
        havePendingWallpaper_ = true;
      } else if (l.rfind("set desktopcolor ", 0) == 0) {
        modelColor_ = static_cast<std::uint32_t>(std::stoul(l.substr(17), nullptr, 16));
        DesktopWrite(l.substr(17));
      }
    }
    Check(!havePendingWallpaper_, "a wallpaper set without its colour");
    // Client size: one resize per command at most; a window-branch height
    // change may come before or after it.
    if (resized_) clientW_ = resizeW_;
    if (resized_ && !heights.empty())
      altClientH_ = {resizeH_, heights.back()};
    else if (resized_)
      altClientH_ = {resizeH_};
    else if (!heights.empty())
      altClientH_ = {heights.back()};
    else
      altClientH_ = {clientH_};
    if (checkFlips_ % 2) checked_ = !checked_;
  }

  // A wallpaper and a colour written together: a blank, or a restore of the
  // user's values. They alternate, starting with a blank: a second blank
  // without a restore between would save the blanked values over the user's.
  void DesktopWrite(const std::string& colourHex) {
    Check(havePendingWallpaper_, "a desktop colour set without the wallpaper before it");
    const std::string path = pendingWallpaper_;
    havePendingWallpaper_ = false;
    if (!blankedPerTrace_) {
      Check(path == "\"\"" && colourHex == sim::Hex8(kBackdrop),
            "the desktop was changed to something other than the blank: " + path + " " +
                colourHex);
      blankedPerTrace_ = true;
      everBlanked_ = true;
      outsideChange_ = false;
      // The blank saves the values the desktop shows now.
    } else {
      Check(path == sim::Quoted(userWallpaper_) && colourHex == sim::Hex8(userColor_),
            "the restore put back " + path + " " + colourHex + " instead of the user's " +
                sim::Quoted(userWallpaper_) + " " + sim::Hex8(userColor_));
      blankedPerTrace_ = false;
    }
  }

  void CheckErrors() {
    const auto& errors = runner_.sim().app.ErrorsShown();
    for (; errorsSeen_ < errors.size(); ++errorsSeen_) {
      const std::string& e = errors[errorsSeen_];
      const auto failure = injected_.find(e);
      const bool documented = e == "Integer overflow" || e == "Range check error" ||
                              e == "行を挿入できません" || failure != injected_.end() ||
                              // Names given from outside that are not there.
                              e.rfind(MissingNamesText({}), 0) == 0;
      Check(documented, "an error was shown that is not documented or not injected: \"" + e + "\"");
      if (failure != injected_.end()) injected_.erase(failure);
    }
  }

  void CheckDesktop() {
    const sim::SimDesktopSettings& d = runner_.sim().desktop;
    TForm1* form = Form();
    if (form) {
      Check(form->DesktopChanged() == blankedPerTrace_,
            "the blanked state disagrees with the desktop writes in the trace");
    } else {
      Check(!blankedPerTrace_, "the program closed with the desktop blanked");
    }
    if (blankedPerTrace_) {
      if (form) {
        Check(form->SavedWallpaper() == userWallpaper_,
              "saved wallpaper \"" + form->SavedWallpaper() + "\" is not the user's \"" +
                  userWallpaper_ + "\"");
        Check(static_cast<std::uint32_t>(form->SavedDesktopColor()) == userColor_,
              "saved desktop colour " +
                  sim::Hex8(static_cast<std::uint32_t>(form->SavedDesktopColor())) +
                  " is not the user's " + sim::Hex8(userColor_));
      }
      if (!outsideChange_)
        Check(d.wallpaper.empty() && d.desktopColor == kBackdrop,
              "the blanked desktop does not show the backdrop");
    } else if (blankedBefore_ || runner_.closed()) {
      // Just restored (or closed): the user's values are back.
      Check(Held(d.wallpaper) == userWallpaper_ && d.desktopColor == userColor_,
            "the desktop shows \"" + d.wallpaper + "\" " + sim::Hex8(d.desktopColor) +
                " instead of the user's \"" + userWallpaper_ + "\" " + sim::Hex8(userColor_));
    }
    if (runner_.closed() && !everBlanked_) {
      const auto& lines = runner_.sim().trace.Lines();
      bool touched = false;
      for (const auto& l : lines) touched = touched || l.rfind("set ", 0) == 0;
      Check(!touched, "a desktop never blanked was changed");
    }
  }

  // The player's window is visited exactly once over all top-level windows
  // and their descendants, and it is below the window GetParent names.
  void CheckPlayerParent() {
    sim::SimPlatform& s = runner_.sim();
    if (!s.forms.player || !s.forms.player->WindowCreated()) return;
    const Hwnd player = s.forms.player->Window();
    int seen = 0;
    bool top = false;
    std::vector<Hwnd> tops;
    s.windows.EnumWindows([&](Hwnd h) {
      tops.push_back(h);
      return true;
    });
    for (Hwnd t : tops) {
      if (t == player) {
        ++seen;
        top = true;
      }
      s.windows.EnumChildWindows(t, [&](Hwnd h) {
        seen += h == player;
        return true;
      });
    }
    Check(seen == 1, "the player's window has " + std::to_string(seen) + " places in the tree");
    const Hwnd parent = s.windows.GetParent(player);
    bool below = false;
    if (parent != 0)
      s.windows.EnumChildWindows(parent, [&](Hwnd h) {
        below = below || h == player;
        return !below;
      });
    Check(parent == 0 ? top : below, "the player's window is not below its parent");
  }

  // Nothing leaves the list but by a clear: the box holds every text
  // appended since, byte for byte.
  void CheckEntries() {
    if (!listChanged_) return;
    listChanged_ = false;
    const auto* box = runner_.sim().forms.comboBox;
    Check(box && box->Items() == entries_, "the list does not hold the entries appended");
  }

  void CheckStateLine() {
    // The desktop part holds free text: compare it whole, and split only the
    // window part into key=value words.
    const std::string line = runner_.StateLine();
    const std::size_t cut = line.find(" wallpaper=");
    Check(cut != std::string::npos, "the state line has no wallpaper");
    if (cut == std::string::npos) return;
    const std::string desktop = line.substr(cut);
    Check(desktop == " wallpaper=" + sim::Quoted(modelWallpaper_) +
                         " desktopcolor=" + sim::Hex8(modelColor_),
          "state" + desktop.substr(0, 300) + " disagrees with the trace");
    // Words are split at spaces only, as the scenario language splits them:
    // a window name may hold any other byte.
    std::vector<std::string> words;
    for (std::size_t at = 0, end; at <= cut; at = end + 1) {
      end = line.find(' ', at);
      if (end == std::string::npos || end > cut) end = cut;
      words.push_back(line.substr(at, end - at));
    }
    Check(!words.empty() && words.front() == "state", "the state line does not start with state");
    for (const std::string& word : words) {
      const auto eq = word.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
      if (key == "items")
        Check(value == std::to_string(items_), "state items=" + value + ", trace says " +
                                                  std::to_string(items_));
      else if (key == "index")
        Check(value == std::to_string(index_), "state index=" + value + ", trace says " +
                                                  std::to_string(index_));
      else if (key == "parent")
        Check(value == parent_, "state parent=" + value + ", trace says " + parent_);
      else if (key == "visible")
        Check(value == (visible_ ? "1" : "0"), "state visible=" + value + " disagrees with trace");
      else if (key == "checked")
        Check(value == (checked_ ? "1" : "0"), "state checked=" + value + " disagrees with clicks");
      else if (key == "client") {
        const auto x = value.find('x');
        const std::string w = value.substr(0, x), h = value.substr(x + 1);
        Check(w == std::to_string(clientW_), "state client width " + w + ", expected " +
                                                 std::to_string(clientW_));
        bool any = false;
        for (std::int32_t a : altClientH_) any = any || h == std::to_string(a);
        Check(any, "state client height " + h + " follows neither resize nor clientheight");
        clientH_ = static_cast<std::int32_t>(std::stoll(h));
      }
    }
  }

  scenario::Runner& runner_;
  std::uint64_t checks_ = 0;
  std::vector<std::string> violations_;
  std::size_t seen_ = 0;
  std::size_t errorsSeen_ = 0;
  std::multiset<std::string> injected_;  // failures not yet shown

  std::string userWallpaper_;
  std::uint32_t userColor_ = 0;
  bool blankedPerTrace_ = false;
  bool blankedBefore_ = false;
  bool closedBefore_ = false;
  bool dispatches_ = false;
  bool queuedNow_ = false;
  // Shared with the queued actions, which may outlive the checker.
  std::shared_ptr<std::uint64_t> insidePlacement_ = std::make_shared<std::uint64_t>(0);
  std::vector<scenario::Command> queued_;  // waiting for the next dispatch
  bool everBlanked_ = false;
  bool outsideChange_ = false;
  std::string pendingWallpaper_;
  std::string modelWallpaper_;           // what the trace and setup say the
  std::uint32_t modelColor_ = 0;         // desktop shows now
  bool havePendingWallpaper_ = false;

  std::int32_t textHeight_ = 12;
  std::string parent_ = "0";
  bool visible_ = false;
  bool checked_ = false;
  std::int32_t items_ = 0;
  std::vector<std::string> entries_;  // appended since the last clear
  bool listChanged_ = false;
  std::int32_t index_ = -1;
  std::int32_t clientW_ = 0, clientH_ = 0;
  bool resized_ = false;
  std::int32_t resizeW_ = 0, resizeH_ = 0;
  std::vector<std::int32_t> altClientH_;
  int checkFlips_ = 0;
};

}  // namespace deskloop::reliability
