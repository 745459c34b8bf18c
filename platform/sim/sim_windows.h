// The simulated window system: a tree of named windows with classes,
// captions and visibility, and the thread's message queue.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim_trace.h"
#include "platform/window_system.h"

namespace deskloop::sim {

struct QueuedMessage {
  Hwnd window = 0;
  std::uint32_t message = 0;
  std::function<void()> action;  // set for scenario commands queued as messages
};

class SimWindowSystem : public IWindowSystem {
 public:
  explicit SimWindowSystem(Trace& trace) : trace_(trace) {}

  // Scenario side.
  Hwnd Create(const std::string& name, Hwnd parent, const std::string& className,
              const std::string& caption, bool visible, Point origin = {});
  std::optional<Hwnd> Find(const std::string& name) const;
  std::string NameOf(Hwnd window) const;  // "0" for none
  bool Exists(Hwnd window) const { return windows_.count(window) != 0; }
  void SetVisible(Hwnd window, bool visible);
  bool OwnVisible(Hwnd window) const;
  void SetMessageTarget(Hwnd window, std::function<void(std::uint32_t)> dispatch);
  void Dispatch(const QueuedMessage& m);
  void QueueAction(std::function<void()> action);
  std::deque<QueuedMessage>& Queue() { return queue_; }
  std::size_t Count() const { return windows_.size(); }

  // IWindowSystem
  void EnumWindows(const WindowVisitor& visit) override;
  void EnumChildWindows(Hwnd parent, const WindowVisitor& visit) override;
  bool IsWindowVisible(Hwnd window) override;
  int GetClassNameA(Hwnd window, char* buffer, int maxCount) override;
  int GetWindowTextLengthA(Hwnd window) override;
  int GetWindowTextA(Hwnd window, char* buffer, int maxCount) override;
  Hwnd SetParent(Hwnd child, Hwnd newParent) override;
  Hwnd GetParent(Hwnd window) override;
  bool ScreenToClient(Hwnd window, Point* point) override;
  bool PostMessageA(Hwnd window, std::uint32_t message, std::uintptr_t wParam,
                    std::intptr_t lParam) override;

 private:
  struct Window {
    std::string name;
    Hwnd parent = 0;
    std::string className;
    std::string caption;
    bool visible = true;
    std::vector<Hwnd> children;
    Point origin;  // the client area's top-left on the screen
  };
  std::vector<Hwnd>& ChildList(Hwnd parent);
  bool IsAncestor(Hwnd maybeAncestor, Hwnd window) const;
  void Descendants(Hwnd parent, std::vector<Hwnd>& out) const;

  Trace& trace_;
  Hwnd next_ = 0x100;
  std::map<Hwnd, Window> windows_;
  // Scenarios name every window they create; looking each name up in
  // windows_ made a scenario of n windows take n * n steps.
  std::map<std::string, Hwnd> byName_;
  std::vector<Hwnd> topLevel_;
  std::map<Hwnd, std::function<void(std::uint32_t)>> targets_;
  std::deque<QueuedMessage> queue_;
};

}  // namespace deskloop::sim
