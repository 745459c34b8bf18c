#include "platform/linux/x11/desktop_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "platform/linux/x11/x11_util.h"

namespace deskloop::linux_platform {

namespace {
// A frame holds the client directly or inside one wrapper window.
constexpr int kFrameDepth = 2;

bool HasDesktopType(const x11::Longs& types, unsigned long desktopType) {
  return types && std::find(types->begin(), types->end(), desktopType) != types->end();
}
}  // namespace

unsigned long TopDesktopWindow(_XDisplay* d, const std::vector<unsigned long>& topLevels) {
  const unsigned long desktopType = x11::Intern(d, "_NET_WM_WINDOW_TYPE_DESKTOP");
  const auto states = x11::StateOfEach(d, topLevels);
  std::vector<bool> found(topLevels.size(), false);
  // Level by level over all the viewable top-levels at once, so that the
  // search costs a few round trips whatever the number of windows.
  std::vector<unsigned long> level;
  std::vector<std::size_t> owner;  // the top-level each window of the level lies in
  for (std::size_t i = 0; i < topLevels.size(); ++i)
    if (states[i] && states[i]->viewable && !states[i]->inputOnly) {
      level.push_back(topLevels[i]);
      owner.push_back(i);
    }
  for (int depth = 0; depth <= kFrameDepth && !level.empty(); ++depth) {
    const auto types = x11::LongPropertyOfEach(d, level, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    for (std::size_t k = 0; k < level.size(); ++k)
      if (HasDesktopType(types[k], desktopType)) found[owner[k]] = true;
    std::vector<unsigned long> searched;
    std::vector<std::size_t> searchedOwner;
    for (std::size_t k = 0; k < level.size(); ++k)
      if (!found[owner[k]]) {
        searched.push_back(level[k]);
        searchedOwner.push_back(owner[k]);
      }
    level.clear();
    owner.clear();
    if (depth == kFrameDepth) break;
    const auto children = x11::ChildrenOfEach(d, searched);
    for (std::size_t k = 0; k < searched.size(); ++k)
      for (unsigned long c : children[k]) {
        level.push_back(c);
        owner.push_back(searchedOwner[k]);
      }
  }
  for (std::size_t i = topLevels.size(); i-- > 0;)
    if (found[i]) return topLevels[i];
  return 0;
}

unsigned long TopDesktopWindow(_XDisplay* d, unsigned long root) {
  return TopDesktopWindow(d, x11::Children(d, root));
}

}  // namespace deskloop::linux_platform
