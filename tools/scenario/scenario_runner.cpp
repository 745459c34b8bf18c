/*
 * Runs parsed commands on a simulated platform that Runner owns; after start, it also owns the
 * Program built on it. Execute sorts each command. Setup commands change the simulated desktop,
 * windows, files or forms. start builds and starts the program. show and mark write trace lines.
 * Player commands drive the simulated player and user commands click controls, and both need start
 * first and no close. After each command except queue, pending messages are dispatched while the
 * program is running. during and queue wrap their inner command in a closure that later fires
 * through the same Player or User path.
 */
#include "tools/scenario/scenario_runner.h"

#include <algorithm>
#include <optional>

#include "app/file_intake.h"
#include "app/form1.h"
#include "app/program.h"

namespace deskloop::scenario {

namespace {

// The final return covers values outside the enum, since a switch over all enumerators can still
// fall through.
sim::PlayerOp ToSim(PlayerOpName n) {
  switch (n) {
    case PlayerOpName::kUrl: return sim::PlayerOp::kUrl;
    case PlayerOpName::kPlayState: return sim::PlayerOp::kPlayState;
    case PlayerOpName::kControls: return sim::PlayerOp::kControls;
    case PlayerOpName::kMedia: return sim::PlayerOp::kMedia;
  }
  return sim::PlayerOp::kUrl;
}

// start is not a setup command, and it is handled on its own.
bool IsSetup(Op op) {
  switch (op) {
    case Op::kTextHeight: case Op::kWorkArea: case Op::kMonitor: case Op::kWallpaper:
    case Op::kDesktopColor:
    case Op::kWindow: case Op::kCapacity: case Op::kFile: case Op::kFolder:
      return true;
    default:
      return false;
  }
}

// fail, during and queue count as player commands even when a queued command is a user command, so
// all of them need start first.
bool IsPlayer(Op op) {
  switch (op) {
    case Op::kOpen: case Op::kMedia: case Op::kPlay: case Op::kError: case Op::kFail:
    case Op::kDuring: case Op::kQueue:
      return true;
    default:
      return false;
  }
}

// Narrows to 32 bits. Values out of range wrap modulo 2^32, as C++20 defines; sums computed from
// int32 inputs can be out of range.
std::int32_t I32(std::int64_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

Runner::Runner(std::ostream* out) : sim_(std::make_unique<sim::SimPlatform>()) {
  sim_->trace.SetSink(out);
}

Runner::~Runner() {
  // The form goes before the platform it was built on.
  program_.reset();
}

void Runner::Run(const std::vector<Command>& commands) {
  for (const Command& c : commands) Execute(c);
}

void Runner::RequireStarted(const Command& c, const char* what) {
  if (!started_) throw ScenarioError(c.line, std::string(what) + " needs start first");
  if (closed_) throw ScenarioError(c.line, std::string(what) + ": the program has closed");
}

void Runner::Execute(const Command& c) {
  sim::SimPlatform& s = *sim_;
  if (IsSetup(c.op)) {
    switch (c.op) {
      case Op::kTextHeight:
        if (started_) throw ScenarioError(c.line, "textheight goes before start");
        s.forms.textHeight = I32(c.numbers[0]);
        break;
      case Op::kWorkArea:
        // Right and bottom wrap as the system's would; the program's checked
        // subtraction then sees what it would see there.
        s.desktop.workArea = Rect{I32(c.numbers[2]), I32(c.numbers[3]),
                                  I32(c.numbers[2] + c.numbers[0]),
                                  I32(c.numbers[3] + c.numbers[1])};
        break;
      case Op::kMonitor:
        Monitor(c);
        break;
      case Op::kWallpaper:
        s.desktop.wallpaper = c.texts[0];
        break;
      case Op::kDesktopColor:
        s.desktop.desktopColor = static_cast<std::uint32_t>(c.numbers[0]);
        break;
      case Op::kCapacity:
        s.forms.comboCapacity = I32(c.numbers[0]);
        break;
      case Op::kFile:
        for (const std::string& name : c.texts) s.files.AddFile(name);
        break;
      case Op::kFolder:
        for (const std::string& name : c.texts) s.files.AddFolder(name);
        break;
      case Op::kWindow: {
        const std::string& name = c.texts[0];
        // "-" would clash with the no-parent marker, and "0" with the parent value the state line
        // prints by default.
        if (name == "form" || name == "player" || name == "0" || name == "-")
          throw ScenarioError(c.line, "window name '" + name + "' is reserved");
        if (s.windows.Find(name)) throw ScenarioError(c.line, "window '" + name + "' exists already");
        Hwnd parent = 0;
        if (c.texts[1] != "-") {
          const auto p = s.windows.Find(c.texts[1]);
          if (!p) throw ScenarioError(c.line, "no window named '" + c.texts[1] + "'");
          parent = *p;
        }
        // The position comes from the optional at X Y, and is 0 0 when not given.
        s.windows.Create(name, parent, c.texts[2], c.texts[3], c.visible,
                         Point{I32(c.numbers[0]), I32(c.numbers[1])});
        break;
      }
      default:
        break;
    }
  } else if (c.op == Op::kStart) {
    if (started_) throw ScenarioError(c.line, "start given twice");
    // started_ is set before Start, so deferred commands that fire during start-up pass their
    // started_ check instead of being dropped.
    program_ = std::make_unique<Program>(s.platform);
    started_ = true;
    program_->Start();
    // Names on the command line go in once the window is shown.
    if (!c.texts.empty()) TakeNames(*program_->Form(), s.files, s.app, c.texts);
  } else if (c.op == Op::kShow) {
    // show and mark return early, so they never dispatch pending messages, and they work before
    // start or after close.
    s.trace.Line(StateLine());
    return;
  } else if (c.op == Op::kMark) {
    s.trace.Line("mark " + c.texts[0]);
    return;
  } else if (IsPlayer(c.op)) {
    RequireStarted(c, "a player command");
    Player(c);
  } else {
    RequireStarted(c, "a user command");
    User(c);
  }
  // A queued command waits for the program's next dispatch: inside the
  // placement of the player, or the loop after the next command.
  if (c.op == Op::kQueue) return;
  // Before start or after close there is no loop to dispatch, so messages are left alone.
  if (started_ && !closed_) s.app.ProcessMessages();
}

// Monitors are matched by top-left corner. A new corner adds a monitor, a known corner updates it,
// and off removes it. The work area is then recomputed from the monitors, and a running form is
// told the display changed.
void Runner::Monitor(const Command& c) {
  std::vector<sim::SimMonitor>& all = sim_->desktop.monitors;
  // The first monitor named before start replaces the default display.
  if (!started_ && !monitorsGiven_) all.clear();
  monitorsGiven_ = true;
  const std::int64_t x = c.numbers[2], y = c.numbers[3];
  const auto at = std::find_if(all.begin(), all.end(), [&](const sim::SimMonitor& m) {
    return m.area.left == x && m.area.top == y;
  });
  if (c.off) {
    if (at == all.end())
      throw ScenarioError(c.line, "no monitor at " + std::to_string(x) + " " + std::to_string(y));
    if (all.size() == 1) throw ScenarioError(c.line, "the last monitor cannot be unplugged");
    all.erase(at);
  } else {
    // Right and bottom wrap as the work area's do.
    const sim::SimMonitor m{{I32(x), I32(y), I32(x + c.numbers[0]), I32(y + c.numbers[1])},
                            c.primary};
    if (at == all.end()) all.push_back(m);
    else *at = {m.area, c.primary || at->primary};
    if (c.primary)
      for (sim::SimMonitor& other : all) other.primary = other.area.left == x && other.area.top == y;
  }
  sim_->desktop.WorkAreaFromMonitors();
  // The system tells every top-level window.
  if (started_ && !closed_ && sim_->forms.form) sim_->forms.form->DisplayChanged();
}

void Runner::Player(const Command& c) {
  sim::SimPlayer& player = *sim_->forms.player;
  // Reads the last two numbers, so the same code works for open [state, w, h] and media [w, h].
  auto media = [&]() -> std::optional<sim::PictureSize> {
    if (c.none) return std::nullopt;
    return sim::PictureSize{I32(c.numbers[c.numbers.size() - 2]), I32(c.numbers.back())};
  };
  switch (c.op) {
    case Op::kOpen:
      // The current media changes only when a picture size or none was given; it is set before the
      // open state fires.
      if (c.none || c.numbers.size() == 3) player.SetCurrentMedia(media());
      player.FireOpenState(I32(c.numbers[0]));
      break;
    case Op::kMedia:
      player.SetCurrentMedia(media());
      break;
    case Op::kPlay:
      player.FirePlayState(I32(c.numbers[0]));
      break;
    case Op::kError:
      player.FireMediaError();
      break;
    case Op::kFail:
      // The stored 32-bit pattern is cast to HResult.
      player.FailNext(ToSim(c.target), static_cast<HResult>(static_cast<std::uint32_t>(c.numbers[0])));
      break;
    case Op::kDuring:
      // The player runs the closure when the target operation is next used.
      player.During(ToSim(c.target), Deferred(c.inner.front()));
      break;
    case Op::kQueue:
      // The closure waits in the window system's action queue until the next dispatch.
      sim_->windows.QueueAction(Deferred(c.inner.front()));
      break;
    default:
      break;
  }
}

std::function<void()> Runner::Deferred(const Command& c) {
  // The command is captured by value and every check is made at firing time, because start, close
  // and the list's size may all have changed by then.
  return [this, c] {
    if (!started_) return;
    // After the close only the player, which outlives its window until the
    // form is released, can still send anything.
    if (closed_ && (!IsPlayer(c.op) || !program_->Form())) return;
    // A deferred user command that no longer fits (an entry gone) is dropped.
    if (c.op == Op::kSelect) {
      const auto* box = sim_->forms.comboBox;
      if (!box || c.numbers[0] < 0 || c.numbers[0] >= static_cast<std::int64_t>(box->Items().size()))
        return;
    }
    // Inner commands can never be during or queue, so this never defers again.
    if (IsPlayer(c.op))
      Player(c);
    else
      User(c);
  };
}

void Runner::User(const Command& c) {
  sim::SimFormLibrary& f = sim_->forms;
  // A control missing from clickables makes the click do nothing, without an error.
  auto click = [&](const char* name) {
    const auto it = f.clickables.find(name);
    if (it != f.clickables.end()) it->second->UserClick();
  };
  switch (c.op) {
    case Op::kAdd:
      // The dialog result is set before the click, so the click on Button1 sees it.
      f.nextDialogResult = OpenDialogResult{DialogOutcome::kChosen, c.texts};
      click("Button1");
      break;
    case Op::kAddCancel:
      f.nextDialogResult = OpenDialogResult{DialogOutcome::kCancelled, {}};
      click("Button1");
      break;
    case Op::kAddOverflow:
      f.nextDialogResult = OpenDialogResult{DialogOutcome::kBufferTooSmall, {}};
      click("Button1");
      break;
    case Op::kClear:
      click("Button2");
      break;
    case Op::kToggle:
      click("SpeedButton1");
      break;
    case Op::kSelect: {
      const std::int64_t n = c.numbers[0];
      // When run directly, a select outside the list is a scenario error, whereas the deferred
      // form drops it silently.
      if (n < 0 || n >= static_cast<std::int64_t>(f.comboBox->Items().size()))
        throw ScenarioError(c.line, "select: no entry " + std::to_string(n));
      f.comboBox->UserSelect(I32(n));
      break;
    }
    case Op::kCheck:
      f.checkBox->UserClick();
      break;
    case Op::kResize:
      f.form->Resize(I32(c.numbers[0]), I32(c.numbers[1]));
      break;
    case Op::kDrop:
      TakeNames(*program_->Form(), sim_->files, sim_->app, c.texts);
      break;
    case Op::kHandOff:
      TakeHandOff(*program_->Form(), sim_->files, sim_->app,
                  [this] { sim_->trace.Line("front"); }, c.texts);
      break;
    case Op::kClose:
      // The state is saved while the controls still exist, because StateLine afterwards reuses
      // this saved window part.
      closedUi_ = StateLine();
      f.form->Close();
      // closed_ is set before this dispatch, so deferred user commands are dropped and player ones
      // still run while the form exists. Execute's own dispatch is skipped after close.
      closed_ = true;
      // The loop still dispatches what was queued before the quit: the
      // player's events among it reach the control, which lives until the
      // form is released.
      sim_->app.ProcessMessages();
      program_->Finish();
      break;
    default:
      break;
  }
}

// After close, the saved window part up to " wallpaper=" is kept and the current desktop part is
// appended, so later wallpaper or colour changes still show. Otherwise it builds, for example:
// state items=2 index=0 checked=1 parent=lv visible=1 client=640x480 followed by the desktop
// fields.
std::string Runner::StateLine() {
  sim::SimFormLibrary& f = sim_->forms;
  const sim::SimDesktopSettings& d = sim_->desktop;
  const std::string desktop =
      " wallpaper=" + sim::Quoted(d.wallpaper) + " desktopcolor=" + sim::Hex8(d.desktopColor);
  if (closed_) return closedUi_.substr(0, closedUi_.find(" wallpaper=")) + desktop;
  // These defaults stand in for controls or a player window that do not exist.
  std::string items = "0", index = "-1", checked = "0", parent = "0", visible = "0",
              client = "0x0";
  if (f.comboBox) {
    items = std::to_string(f.comboBox->Items().size());
    index = std::to_string(f.comboBox->ItemIndex());
  }
  if (f.checkBox) checked = f.checkBox->Checked() ? "1" : "0";
  if (f.player && f.player->WindowCreated()) {
    parent = sim_->windows.NameOf(sim_->windows.GetParent(f.player->Window()));
    visible = sim_->windows.OwnVisible(f.player->Window()) ? "1" : "0";
  }
  if (f.form)
    client = std::to_string(f.form->ClientWidth()) + "x" + std::to_string(f.form->ClientHeight());
  return "state items=" + items + " index=" + index + " checked=" + checked + " parent=" + parent +
         " visible=" + visible + " client=" + client + desktop;
}

int RunScenarioText(const std::string& text, std::ostream& out, std::ostream& err) {
  try {
    // The whole text is parsed before the Runner exists, so a malformed line produces no trace. A
    // runtime ScenarioError still leaves the trace already written.
    const std::vector<Command> commands = ParseScenario(text);
    Runner runner(&out);
    runner.Run(commands);
  } catch (const ScenarioError& e) {
    // Flushing out first keeps the trace ahead of the error message when both go to the same
    // terminal.
    out.flush();
    err << "deskloop-scenario: " << e.what() << '\n';
    return 2;
  }
  return 0;
}

}  // namespace deskloop::scenario
