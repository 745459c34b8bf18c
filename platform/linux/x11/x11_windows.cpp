/*
 * Answers window queries on an X display. Enumeration lists the root's children topmost first.
 * Visibility combines the server's viewable state with the context's hiddenShown set. Class names
 * come from WM_CLASS, and captions from _NET_WM_NAME, else WM_NAME. SetParent reparents through a
 * checked request, then calls every listener registered in the context. Each window is checked
 * again before it is visited, so windows that vanish during a walk are skipped.
 */
#include "platform/linux/x11/x11_windows.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/linux/x11/x11_util.h"
#include "platform/shared/text_buffer.h"

namespace deskloop::linux_platform {

namespace {

// Topmost first, each followed by its own descendants.
void Descendants(Display* d, ::Window w, std::vector<::Window>& out) {
  std::vector<::Window> c = x11::Children(d, w);
  // Children come bottom to top; reversing them puts the topmost first, and each child's whole
  // subtree follows it directly (preorder).
  std::reverse(c.begin(), c.end());
  for (::Window child : c) {
    out.push_back(child);
    Descendants(d, child, out);
  }
}

}  // namespace

void X11WindowSystem::EnumWindows(const WindowVisitor& visit) {
  std::vector<::Window> top = x11::Children(context_.display, context_.root);
  std::reverse(top.begin(), top.end());
  for (::Window w : top)
    if (x11::Exists(context_.display, w) && !visit(w)) return;
}

void X11WindowSystem::EnumChildWindows(Hwnd parent, const WindowVisitor& visit) {
  if (!x11::Exists(context_.display, parent)) return;
  std::vector<::Window> all;
  Descendants(context_.display, parent, all);
  for (::Window w : all)
    if (x11::Exists(context_.display, w) && !visit(w)) return;
}

bool X11WindowSystem::IsWindowVisible(Hwnd window) {
  const auto state = x11::StateOf(context_.display, window);
  if (!state || !state->viewable) return false;
  // Walks up to the root: a window reads hidden when it or any ancestor is in hiddenShown, even
  // though X reports it viewable. ParentOf's 0 for a window that is gone also ends the walk.
  for (Hwnd w = window; w != 0 && w != context_.root; w = x11::ParentOf(context_.display, w))
    if (context_.hiddenShown.count(w)) return false;
  return true;
}

int X11WindowSystem::GetClassNameA(Hwnd window, char* buffer, int maxCount) {
  std::string name;
  if (window != 0) {
    if (auto v = x11::TextProperty(context_.display, window, XA_WM_CLASS)) {
      // instance, zero, class, zero: the class is the second text.
      const std::size_t zero = v->find('\0');
      if (zero != std::string::npos) {
        name = v->substr(zero + 1);
        // Cuts at the second zero; when there is none, the rest of the value is the class.
        name = name.substr(0, name.find('\0'));
      }
    }
  }
  const int n = CopyToBuffer(name, buffer, maxCount);
  // A missing or malformed WM_CLASS answers 0, whatever CopyToBuffer wrote.
  return name.empty() ? 0 : n;
}

std::string X11WindowSystem::Caption(Hwnd window) {
  if (window == 0) return {};
  Display* d = context_.display;
  // Both properties are returned as raw bytes, with no conversion between encodings.
  if (auto v = x11::TextProperty(d, window, x11::Intern(d, "_NET_WM_NAME"))) return *v;
  if (auto v = x11::TextProperty(d, window, XA_WM_NAME)) return *v;
  return {};
}

int X11WindowSystem::GetWindowTextLengthA(Hwnd window) {
  const std::size_t n = Caption(window).size();
  // Clamped so that a caption longer than INT_MAX bytes still gives a non-negative int.
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int X11WindowSystem::GetWindowTextA(Hwnd window, char* buffer, int maxCount) {
  return CopyToBuffer(Caption(window), buffer, maxCount);
}

Hwnd X11WindowSystem::SetParent(Hwnd child, Hwnd newParent) {
  Display* d = context_.display;
  // A new parent of 0 means the root.
  const ::Window parent = newParent == 0 ? context_.root : newParent;
  if (!x11::Exists(d, child) || !x11::Exists(d, parent)) return 0;
  // X refuses a parent inside the child, as Windows does.
  for (::Window p = parent; p != 0; p = x11::ParentOf(d, p))
    if (p == child) return 0;
  // Read before the move, so that the previous parent can be returned (0 when it was the root).
  const Hwnd old = GetParent(child);
  // Either window may go away meanwhile: then nothing has moved.
  const auto state = x11::StateOf(d, child);
  // The child keeps its current position relative to its parent. 0 is returned when either the
  // state read or the reparent is refused.
  if (!state || !x11::Reparent(d, child, parent, state->x, state->y)) return 0;
  // Copied: a listener may change the set.
  const auto listeners = context_.reparentListeners;
  for (const auto& [owner, listener] : listeners) listener(child);
  return old;
}

Hwnd X11WindowSystem::GetParent(Hwnd window) {
  if (window == 0) return 0;
  // ParentOf also answers 0 for a window that is gone, so such a window reads as having no parent.
  const ::Window parent = x11::ParentOf(context_.display, window);
  // The desktop window that holds the picture on a Wayland desktop is the
  // desktop itself to the program.
  return parent == context_.root || (parent && parent == context_.desktopWindow) ? 0 : parent;
}

bool X11WindowSystem::ScreenToClient(Hwnd window, Point* point) {
  if (!point) return false;
  // For window 0 the point stays in screen coordinates and the call succeeds.
  if (window == 0) return true;
  const auto p = x11::Translate(context_.display, context_.root, window, point->x, point->y);
  if (!p) return false;
  *point = {p->first, p->second};
  return true;
}

bool X11WindowSystem::PostMessageA(Hwnd window, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  return PostToProgramWindow(context_, window, message, wParam, lParam);
}

}  // namespace deskloop::linux_platform
