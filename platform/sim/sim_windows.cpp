/*
 * Simulates the window system as a map of windows keyed by handle, each holding its parent and an
 * ordered child list. Handle 0 stands for the desktop, whose children sit in topLevel_. Scenario
 * code creates windows, looks them up by name, changes visibility and queues actions. The
 * IWindowSystem side answers the program's queries over the same tree. SetParent and PostMessageA
 * also append lines to the shared Trace. Posted messages and queued actions wait in queue_ until a
 * caller pops them through Queue() and hands each one to Dispatch.
 */
#include "platform/sim/sim_windows.h"

#include <algorithm>
#include <cstring>

#include "platform/shared/text_buffer.h"

namespace deskloop::sim {

Hwnd SimWindowSystem::Create(const std::string& name, Hwnd parent, const std::string& className,
                             const std::string& caption, bool visible, Point origin) {
  // Handles start at 0x100 and grow by 4 (0x100, 0x104, …), so a handle is never 0. Nothing shown
  // removes a window, so no handle is handed out twice.
  const Hwnd h = next_;
  next_ += 4;
  windows_[h] = Window{name, parent, className, caption, visible, {}, origin};
  byName_.emplace(name, h);  // the first window of a name is the one found
  // The parent must be 0 or an existing handle, because ChildList looks a nonzero parent up with
  // at().
  ChildList(parent).push_back(h);
  return h;
}

std::optional<Hwnd> SimWindowSystem::Find(const std::string& name) const {
  const auto it = byName_.find(name);
  if (it == byName_.end()) return std::nullopt;
  return it->second;
}

std::string SimWindowSystem::NameOf(Hwnd window) const {
  // Trace lines use this; a handle with no window reads as "?".
  if (window == 0) return "0";
  const auto it = windows_.find(window);
  return it == windows_.end() ? "?" : it->second.name;
}

void SimWindowSystem::SetVisible(Hwnd window, bool visible) {
  const auto it = windows_.find(window);
  if (it != windows_.end()) it->second.visible = visible;
}

bool SimWindowSystem::OwnVisible(Hwnd window) const {
  const auto it = windows_.find(window);
  return it != windows_.end() && it->second.visible;
}

void SimWindowSystem::SetMessageTarget(Hwnd window, std::function<void(std::uint32_t)> dispatch) {
  if (dispatch)
    targets_[window] = std::move(dispatch);
  else
    targets_.erase(window);
}

// A queued action takes precedence over the message. A message for a window with no registered
// target is dropped.
void SimWindowSystem::Dispatch(const QueuedMessage& m) {
  if (m.action) {
    m.action();
    return;
  }
  const auto it = targets_.find(m.window);
  if (it != targets_.end()) {
    auto dispatch = it->second;  // the target may be replaced while it runs
    dispatch(m.message);
  }
}

void SimWindowSystem::QueueAction(std::function<void()> action) {
  // Only the action matters here, so the window and the message are both 0.
  queue_.push_back(QueuedMessage{0, 0, std::move(action)});
}

std::vector<Hwnd>& SimWindowSystem::ChildList(Hwnd parent) {
  return parent == 0 ? topLevel_ : windows_.at(parent).children;
}

bool SimWindowSystem::IsAncestor(Hwnd maybeAncestor, Hwnd window) const {
  // The walk starts at window itself, so a window counts as its own ancestor. This makes SetParent
  // refuse to make a window its own parent.
  for (Hwnd p = window; p != 0;) {
    if (p == maybeAncestor) return true;
    p = windows_.at(p).parent;
  }
  return false;
}

void SimWindowSystem::Descendants(Hwnd parent, std::vector<Hwnd>& out) const {
  // Depth-first, each window before its children, on a stack of its own:
  // recursion overflowed the thread's stack on a tree 100000 windows deep.
  std::vector<std::pair<Hwnd, std::size_t>> stack{{parent, 0}};
  while (!stack.empty()) {
    const std::vector<Hwnd>& children = windows_.at(stack.back().first).children;
    // next is incremented before emplace_back, because growing the stack may move the element it
    // refers to. Example: P with children A and B, where A has child C, yields A, C, B.
    std::size_t& next = stack.back().second;
    if (next == children.size()) {
      stack.pop_back();
      continue;
    }
    const Hwnd c = children[next++];
    out.push_back(c);
    stack.emplace_back(c, 0);
  }
}

void SimWindowSystem::EnumWindows(const WindowVisitor& visit) {
  // The copy lets the visitor reparent windows, which changes topLevel_, without disturbing this
  // loop. Returning false stops the walk.
  const std::vector<Hwnd> snapshot = topLevel_;
  for (Hwnd h : snapshot)
    if (Exists(h) && !visit(h)) return;
}

void SimWindowSystem::EnumChildWindows(Hwnd parent, const WindowVisitor& visit) {
  // Descendants uses at(), so an unknown parent is turned away here and gets no visits.
  if (!Exists(parent)) return;
  std::vector<Hwnd> all;
  Descendants(parent, all);
  for (Hwnd h : all)
    if (Exists(h) && !visit(h)) return;
}

bool SimWindowSystem::IsWindowVisible(Hwnd window) {
  if (!Exists(window)) return false;
  // A window is visible only when it and every ancestor up to the top level are flagged visible.
  for (Hwnd p = window; p != 0; p = windows_.at(p).parent)
    if (!windows_.at(p).visible) return false;
  return true;
}

int SimWindowSystem::GetClassNameA(Hwnd window, char* buffer, int maxCount) {
  const auto it = windows_.find(window);
  return CopyToBuffer(it == windows_.end() ? "" : it->second.className, buffer, maxCount);
}

int SimWindowSystem::GetWindowTextLengthA(Hwnd window) {
  const auto it = windows_.find(window);
  if (it == windows_.end()) return 0;
  const std::size_t n = it->second.caption.size();
  // Clamped so that an oversized caption still yields a valid int length.
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

int SimWindowSystem::GetWindowTextA(Hwnd window, char* buffer, int maxCount) {
  const auto it = windows_.find(window);
  return CopyToBuffer(it == windows_.end() ? "" : it->second.caption, buffer, maxCount);
}

Hwnd SimWindowSystem::SetParent(Hwnd child, Hwnd newParent) {
  // The system refuses unknown windows and a parent below the child.
  if (!Exists(child) || (newParent != 0 && (!Exists(newParent) || IsAncestor(child, newParent))))
    return 0;
  Window& w = windows_.at(child);
  const Hwnd old = w.parent;
  auto& from = ChildList(old);
  // Reparenting to the same parent still moves the child to the end of its siblings. The
  // IsAncestor check already ruled out cycles.
  from.erase(std::remove(from.begin(), from.end(), child), from.end());
  w.parent = newParent;
  ChildList(newParent).push_back(child);
  trace_.Line("setparent " + w.name + " " + NameOf(newParent));
  // Returns the old parent. A return of 0 cannot tell a refusal from a window that was top-level.
  return old;
}

Hwnd SimWindowSystem::GetParent(Hwnd window) {
  const auto it = windows_.find(window);
  return it == windows_.end() ? 0 : it->second.parent;
}

bool SimWindowSystem::ScreenToClient(Hwnd window, Point* point) {
  // A window of 0 means the screen itself, so the point is returned unchanged.
  if (!point || (window != 0 && !Exists(window))) return false;
  if (window == 0) return true;
  const Point o = windows_.at(window).origin;
  // As the system does: the coordinates wrap rather than fail.
  point->x = static_cast<std::int32_t>(static_cast<std::uint32_t>(point->x) -
                                       static_cast<std::uint32_t>(o.x));
  // Example: the point (10, 5) with origin (100, 50) becomes (-90, -45).
  point->y = static_cast<std::int32_t>(static_cast<std::uint32_t>(point->y) -
                                       static_cast<std::uint32_t>(o.y));
  return true;
}

bool SimWindowSystem::PostMessageA(Hwnd window, std::uint32_t message, std::uintptr_t,
                                   std::intptr_t) {
  if (!Exists(window)) return false;
  char buf[16];
  // The message is printed in hex without padding, so 0x10 gives "post 10". wParam and lParam are
  // neither traced nor queued.
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(message));
  trace_.Line(std::string("post ") + buf);
  queue_.push_back(QueuedMessage{window, message, {}});
  return true;
}

}  // namespace deskloop::sim
