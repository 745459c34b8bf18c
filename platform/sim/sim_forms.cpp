/*
 * Implements the simulated application, form and controls. The message loop drains the window
 * system's queue, running each dispatch through CatchAndShow so a throwing handler becomes a
 * recorded error box. A form registers itself with the window system as the target for its
 * handle's messages and runs its own per-message handlers. Controls record their descriptions and
 * bounds in the library's maps, and those the scenario drives are published through library
 * pointers or the clickables map, which their destructors clear only while those still point to
 * them. The open dialog replays the scenario's prepared result, shaped by the request.
 */
#include "platform/sim/sim_forms.h"

#include <algorithm>
#include <cstring>

#include "platform/shared/text_buffer.h"

namespace deskloop::sim {

// --- application -----------------------------------------------------------

void SimApplication::Run() { ProcessMessages(); }

// depth_ lets a scenario see a handler that pumps messages from inside another dispatch; the loop
// runs until the queue is empty, including messages posted by the handlers it runs.
void SimApplication::ProcessMessages() {
  ++depth_;
  auto& queue = windows_.Queue();
  while (!queue.empty()) {
    // Moved out and popped before dispatch, so a handler that reenters this loop cannot dispatch
    // the same message again.
    QueuedMessage m = std::move(queue.front());
    queue.pop_front();
    CatchAndShow(*this, [&] { windows_.Dispatch(m); });
  }
  --depth_;
}

// The title is dropped; only the message text is kept and traced.
void SimApplication::ShowError(const std::string&, const std::string& message) {
  errors_.push_back(message);
  trace_.Line("error " + Quoted(message));
}

// --- form --------------------------------------------------------------------

SimForm::SimForm(SimFormLibrary& lib, Hwnd handle, std::int32_t w, std::int32_t h)
    : lib_(lib), handle_(handle), width_(w), height_(h) {
  // Messages with no handler, or an empty one, are dropped silently.
  lib_.windows().SetMessageTarget(handle_, [this](std::uint32_t message) {
    const auto it = messageHandlers_.find(message);
    if (it != messageHandlers_.end() && it->second) it->second();
  });
}

SimForm::~SimForm() {
  // Clearing the target keeps queued messages for this handle from reaching a destroyed object;
  // the library pointer is cleared only while it still names this form.
  lib_.windows().SetMessageTarget(handle_, nullptr);
  if (lib_.form == this) lib_.form = nullptr;
}

void SimForm::SizeChanged(std::int32_t w, std::int32_t h) {
  // An unchanged size runs no handler; e.g. SetClientHeight with the current height only writes
  // its trace line.
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  // The resize handler runs inside the size change, as WM_SIZE is sent.
  if (shown_ && onResize_) CatchAndShow(lib_.app(), onResize_);
}

// The scenario's resize goes through the same path as the program's, so the handler runs only
// after Show.
void SimForm::Resize(std::int32_t w, std::int32_t h) { SizeChanged(w, h); }

// Runs before Show too, but never once the form is closed.
void SimForm::DisplayChanged() {
  // Sent to every top-level window, so it runs at once, as WM_SIZE does.
  if (!closed_ && onDisplayChange_) CatchAndShow(lib_.app(), onDisplayChange_);
}

void SimForm::SetClientHeight(std::int32_t height) {
  lib_.trace().Line("clientheight " + std::to_string(height));
  SizeChanged(width_, height);
}

// Before this, size changes update the stored size without running the resize handler.
void SimForm::Show() {
  shown_ = true;
  lib_.windows().SetVisible(handle_, true);
}

void SimForm::Close() {
  // A second Close does nothing, so the destroy handler runs at most once.
  if (closed_) return;
  closed_ = true;
  lib_.windows().SetVisible(handle_, false);
  if (onDestroy_) CatchAndShow(lib_.app(), onDestroy_);
  // A destroyed window takes no more messages: what was posted to it is
  // dropped, as the system drops it.
  lib_.windows().SetMessageTarget(handle_, nullptr);
}

void SimForm::SetMessageHandler(std::uint32_t message, Handler h) {
  // Replaces any earlier handler for the same message number.
  messageHandlers_[message] = std::move(h);
}

// --- combo box and check box ------------------------------------------------------

SimComboBox::~SimComboBox() {
  if (lib_.comboBox == this) lib_.comboBox = nullptr;
}

// The index is stored unchecked, unlike SetItemIndex: UserSelect(7) on three items makes ItemIndex
// read 7.
void SimComboBox::UserSelect(std::int32_t index) {
  index_ = index;
  if (onSelect_) CatchAndShow(lib_.app(), onSelect_);
}

bool SimComboBox::Append(const std::string& text) {
  // With comboCapacity 2, a third Append returns false, adds nothing and writes no trace line.
  if (lib_.comboCapacity && Count() >= *lib_.comboCapacity) return false;
  items_.push_back(text);
  lib_.trace().Line("append " + Quoted(text));
  return true;
}

void SimComboBox::Clear() {
  items_.clear();
  // Clearing the items also drops the selection to none.
  index_ = -1;
  lib_.trace().Line("clearlist");
}

std::int32_t SimComboBox::GetItemText(std::int32_t index, char* buffer, std::int32_t size) {
  // An out-of-range index returns -1 and leaves the buffer untouched; otherwise the bytes copied
  // are returned, so size 1 gives 0 and a lone terminator.
  if (index < 0 || index >= Count()) return -1;
  return CopyToBuffer(items_[static_cast<std::size_t>(index)], buffer, size);
}

void SimComboBox::SetItemIndex(std::int32_t index) {
  // Out-of-range values become -1: SetItemIndex(5) on three items traces itemindex -1.
  index_ = (index >= 0 && index < Count()) ? index : -1;
  lib_.trace().Line("itemindex " + std::to_string(index_));
}

SimCheckBox::~SimCheckBox() {
  if (lib_.checkBox == this) lib_.checkBox = nullptr;
}

// The state flips before the handler runs, so the handler reads the new state.
void SimCheckBox::UserClick() {
  checked_ = !checked_;
  if (onClick_) CatchAndShow(lib_.app(), onClick_);
}

// --- the other controls ------------------------------------------------------------

namespace {

class SimPanel final : public IPanel {
 public:
  SimPanel(SimFormLibrary& lib, std::string name) : lib_(lib), name_(std::move(name)) {}
  void SetBounds(const Bounds& b) override { lib_.bounds[name_] = b; }

 private:
  SimFormLibrary& lib_;
  std::string name_;
};

template <class Base>
class SimButtonLike final : public Base, public SimClickable {
 public:
  SimButtonLike(SimFormLibrary& lib, std::string name) : lib_(lib), name_(std::move(name)) {
    // A later control with the same name replaces the entry; the destructor erases it only if it
    // still maps here, so destroying the older control leaves the newer one clickable.
    lib_.clickables[name_] = this;
  }
  ~SimButtonLike() override {
    const auto it = lib_.clickables.find(name_);
    if (it != lib_.clickables.end() && it->second == this) lib_.clickables.erase(it);
  }
  void SetBounds(const Bounds& b) override { lib_.bounds[name_] = b; }
  void SetOnClick(Handler h) override { onClick_ = std::move(h); }
  void UserClick() override {
    if (onClick_) CatchAndShow(lib_.app(), onClick_);
  }

 private:
  SimFormLibrary& lib_;
  std::string name_;
  Handler onClick_;
};

// UTF-16 characters an explorer-style multi-selection needs: the names, each
// with its terminator, and the closing terminator.
std::size_t NameBufferNeed(const std::vector<std::string>& files) {
  // Starts at 1 for the closing terminator: two files named a.mp3 and b.mp3 need 6 + 6 + 1 = 13.
  std::size_t need = 1;
  for (const auto& f : files) need += Utf8ToUtf16(f).size() + 1;
  return need;
}

class SimOpenDialog final : public IOpenDialog {
 public:
  explicit SimOpenDialog(SimFormLibrary& lib) : lib_(lib) {}
  OpenDialogResult Execute(const OpenDialogRequest& request) override {
    lib_.trace().Line("dialog " + Quoted(request.initialFileName));
    OpenDialogResult result;
    // A prepared result serves one Execute; later calls get the default result until the scenario
    // sets another.
    if (lib_.nextDialogResult) {
      result = std::move(*lib_.nextDialogResult);
      lib_.nextDialogResult.reset();
    }
    // Without multi-selection only the first chosen file is kept.
    if (result.outcome == DialogOutcome::kChosen && !request.allowMultiSelect &&
        result.files.size() > 1)
      result.files.resize(1);
    // Measured after trimming, so a single-selection request is checked against the one file kept;
    // too small a buffer discards every file.
    if (result.outcome == DialogOutcome::kChosen &&
        NameBufferNeed(result.files) > request.bufferChars)
      result = OpenDialogResult{DialogOutcome::kBufferTooSmall, {}};
    return result;
  }

 private:
  SimFormLibrary& lib_;
};

}  // namespace

// --- the library --------------------------------------------------------------------

std::int32_t SimFormLibrary::TextHeight(const FontDesc& f) {
  // Remembers the font last asked about and always answers the scenario's textHeight.
  font = f;
  return textHeight;
}

std::unique_ptr<IForm> SimFormLibrary::CreateForm(const std::string& className,
                                                  const std::string& caption,
                                                  std::int32_t clientWidth,
                                                  std::int32_t clientHeight, const FontDesc&) {
  const Hwnd h = windows_.Create("form", 0, className, caption, false);
  auto f = std::make_unique<SimForm>(*this, h, clientWidth, clientHeight);
  // The library points to the newest form; its destructor clears this only if it is still that
  // form.
  form = f.get();
  return f;
}

std::unique_ptr<IPanel> SimFormLibrary::CreatePanel(IForm&, const ControlDesc& desc) {
  // Descriptions and bounds are keyed by control name, so a repeated name overwrites the earlier
  // entry.
  descs[desc.name] = desc;
  bounds[desc.name] = desc.bounds;
  return std::make_unique<SimPanel>(*this, desc.name);
}

std::unique_ptr<IComboBox> SimFormLibrary::CreateComboBox(IPanel&, const ControlDesc& desc) {
  descs[desc.name] = desc;
  bounds[desc.name] = desc.bounds;
  auto c = std::make_unique<SimComboBox>(*this);
  comboBox = c.get();
  return c;
}

std::unique_ptr<IButton> SimFormLibrary::CreateButton(IPanel&, const ControlDesc& desc) {
  descs[desc.name] = desc;
  bounds[desc.name] = desc.bounds;
  return std::make_unique<SimButtonLike<IButton>>(*this, desc.name);
}

std::unique_ptr<ICheckBox> SimFormLibrary::CreateCheckBox(IPanel&, const ControlDesc& desc,
                                                          bool checked) {
  descs[desc.name] = desc;
  bounds[desc.name] = desc.bounds;
  auto c = std::make_unique<SimCheckBox>(*this, checked);
  checkBox = c.get();
  return c;
}

std::unique_ptr<ISpeedButton> SimFormLibrary::CreateSpeedButton(IPanel&, const ControlDesc& desc,
                                                                const Glyph& g, bool) {
  descs[desc.name] = desc;
  bounds[desc.name] = desc.bounds;
  // Only the last speed button's glyph is kept.
  glyph = g;
  return std::make_unique<SimButtonLike<ISpeedButton>>(*this, desc.name);
}

std::unique_ptr<IPlayerControl> SimFormLibrary::CreatePlayer(
    IForm& f, const ControlDesc& desc, std::span<const std::uint8_t> persistedState,
    IPlayerEvents& sink) {
  descs[desc.name] = desc;
  // The persisted bytes are copied for the scenario to inspect; unlike the other controls, no
  // bounds entry is made for the player.
  playerState.assign(persistedState.begin(), persistedState.end());
  // The player is parented to the form's window handle; its own window is made later, on its first
  // Handle call.
  auto p = std::make_unique<SimPlayer>(trace_, windows_, app_, f.Handle(), sink);
  player = p.get();
  return p;
}

std::unique_ptr<IOpenDialog> SimFormLibrary::CreateOpenDialog() {
  return std::make_unique<SimOpenDialog>(*this);
}

std::u16string SimFormLibrary::ToWide(std::string_view text) {
  // Converted as UTF-8, the simulated system code page.
  return Utf8ToUtf16(std::string(text));
}

}  // namespace deskloop::sim
