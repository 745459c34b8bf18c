#include "platform/win32/desktop/layer_watch.h"

#include <algorithm>
#include <vector>

#include "platform/win32/restore/crash_restore.h"

namespace deskloop::win32 {

namespace {

// Hooks and thread timers carry no context: the watches of this thread.
std::vector<LayerWatch*>& Watches() {
  static std::vector<LayerWatch*> all;
  return all;
}

bool Alive(LayerWatch* w) {
  const auto& all = Watches();
  return std::find(all.begin(), all.end(), w) != all.end();
}

// The settling calls after an event, as delays from the one before.
constexpr UINT kSettleMs[] = {50, 200, 750};
constexpr int kSettleSteps = 3;

}  // namespace

LayerWatch::~LayerWatch() { Stop(); }

void LayerWatch::Start(HWND shellWindow, bool bounded, std::function<void()> changed) {
  Stop();
  DWORD pid = 0;
  GetWindowThreadProcessId(shellWindow, &pid);
  if (!pid) return;
  hook_ = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, OnEvent, pid, 0,
                          WINEVENT_OUTOFCONTEXT);
  if (!hook_) return;
  Watches().push_back(this);
  changed_ = std::move(changed);
  if (bounded) deadline_ = SetTimer(nullptr, 0, kLayerWaitMs, GuardedTimer<OnTimer>);
  Settle();
}

void LayerWatch::Stop() {
  if (hook_) UnhookWinEvent(hook_);
  if (deadline_) KillTimer(nullptr, deadline_);
  if (settle_) KillTimer(nullptr, settle_);
  hook_ = nullptr;
  deadline_ = settle_ = 0;
  step_ = 0;
  changed_ = nullptr;
  auto& all = Watches();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void LayerWatch::Settle() {
  // After the event, from the loop: the shell is still making, placing or
  // taking down its windows while it reports them.
  step_ = 0;
  Arm(kSettleMs[0]);
}

void LayerWatch::Arm(UINT ms) {
  if (settle_) KillTimer(nullptr, settle_);
  settle_ = SetTimer(nullptr, 0, ms, GuardedTimer<OnTimer>);
}

void CALLBACK LayerWatch::OnEvent(HWINEVENTHOOK hook, DWORD, HWND window, LONG object, LONG,
                                  DWORD, DWORD) {
  if (object != OBJID_WINDOW || !window) return;
  for (LayerWatch* w : Watches())
    if (hook == w->hook_) w->Settle();
}

void CALLBACK LayerWatch::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  const std::vector<LayerWatch*> all = Watches();
  for (LayerWatch* w : all) {
    if (!Alive(w)) continue;  // stopped by a call back before
    if (id == w->deadline_) {
      w->Stop();  // given up: the picture stays hidden, as the program left it
    } else if (id == w->settle_) {
      KillTimer(nullptr, w->settle_);
      w->settle_ = 0;
      if (++w->step_ < kSettleSteps) w->Arm(kSettleMs[w->step_]);
      const std::function<void()> changed = w->changed_;
      if (changed) changed();  // may stop or restart this watch
    }
  }
}

}  // namespace deskloop::win32
