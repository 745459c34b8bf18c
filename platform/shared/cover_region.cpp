/*
 * Half-open rectangle arithmetic that decides whether a picture can be seen. CoverTargets chooses
 * which parts of the picture count. AnyPixelUncovered subtracts the covers from one target,
 * keeping what remains as disjoint pieces. WhollyCovered lets each target pass either by lying
 * inside a single "alone" rectangle or by being subtracted to nothing. No state is kept between
 * calls.
 */
#include "platform/shared/cover_region.h"

#include <algorithm>

namespace deskloop {

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Contains(const Rect& outer, const Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Rectangles that do not overlap give an inverted result: {0,0,10,10} and {20,0,30,10} give
// {20,0,10,10}, which IsEmpty reports as empty.
Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool AnyPixelUncovered(const Rect& target, const std::vector<Rect>& covers) {
  if (IsEmpty(target)) return false;
  // What is still seen, as disjoint rectangles: each cover cuts every piece
  // it overlaps into at most four (above, below, left, right of it). The
  // pieces stay few for the handful of windows a desktop has.
  std::vector<Rect> seen{target};
  std::vector<Rect> next;
  for (const Rect& c : covers) {
    if (IsEmpty(c)) continue;
    next.clear();
    for (const Rect& p : seen) {
      const Rect o = Intersection(p, c);
      if (IsEmpty(o)) {
        next.push_back(p);
        continue;
      }
      // The top and bottom strips span p's full width, while the left and right strips span only
      // o's rows, so no two pieces overlap. For p={0,0,10,10} and c={3,3,6,6}: {0,0,10,3},
      // {0,6,10,10}, {0,3,3,6}, {6,3,10,6}.
      if (p.top < o.top) next.push_back({p.left, p.top, p.right, o.top});
      if (o.bottom < p.bottom) next.push_back({p.left, o.bottom, p.right, p.bottom});
      if (p.left < o.left) next.push_back({p.left, o.top, o.left, o.bottom});
      if (o.right < p.right) next.push_back({o.right, o.top, p.right, o.bottom});
    }
    seen.swap(next);
    // Once nothing is left, no later cover can change the answer.
    if (seen.empty()) return false;
  }
  // Reached when some piece survives every cover, including when covers is empty.
  return true;
}

std::vector<Rect> CoverTargets(const Rect& picture, bool onTheDesktop, const Rect& workArea,
                               const std::vector<Rect>& shown) {
  std::vector<Rect> targets;
  const auto add = [&](const Rect& area) {
    if (const Rect t = Intersection(picture, area); !IsEmpty(t)) targets.push_back(t);
  };
  // With a known work area on the desktop, the shown monitors are not consulted at all.
  if (onTheDesktop && !IsEmpty(workArea)) {
    add(workArea);
    return targets;
  }
  for (const Rect& area : shown) add(area);
  return targets;
}

bool WhollyCovered(const std::vector<Rect>& targets, const std::vector<Rect>& covers,
                   const std::vector<Rect>& alone) {
  if (targets.empty()) return false;
  for (const Rect& t : targets) {
    const bool byOne =
        std::any_of(alone.begin(), alone.end(), [&](const Rect& r) { return Contains(r, t); });
    // The cheaper containment test runs first, and subtraction is done only when no alone
    // rectangle holds the whole target.
    if (!byOne && AnyPixelUncovered(t, covers)) return false;
  }
  return true;
}

}  // namespace deskloop
