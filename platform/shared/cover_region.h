// Whether any pixel of a rectangle is left uncovered by a set of opaque
// rectangles: the picture is unseen only when none is. Plain rectangle
// arithmetic, shared by the platforms that follow what covers the picture.
#pragma once

#include <vector>

#include "platform/types.h"

namespace deskloop {

// Rectangles are half-open (right and bottom excluded); an empty or
// inverted one covers nothing, and an empty target has nothing to show.
bool AnyPixelUncovered(const Rect& target, const std::vector<Rect>& covers);

// The part of a that lies inside b; empty (right <= left) when none does.
Rect Intersection(const Rect& a, const Rect& b);
bool IsEmpty(const Rect& r);
// Whether inner lies wholly inside outer: a window that counts as cover only
// on its own (a tooltip's, a menu's, a locker's) counts when this holds.
bool Contains(const Rect& outer, const Rect& inner);

// The parts of a picture whose pixels count, empty ones left out. On the
// desktop, its part inside the primary monitor's work area, where the
// program placed it: what overhangs into a panel's or taskbar's strip lies
// under that panel, which need not count as cover (a tool window, a
// translucent or override-redirect dock), and would leave the picture seen
// behind a maximised window. Elsewhere, or with no work area known (empty),
// its part on each of shown (the monitors, or the screen): a window across
// two monitors shows on the second what is covered on the first, and what
// falls between monitors shows on none.
std::vector<Rect> CoverTargets(const Rect& picture, bool onTheDesktop, const Rect& workArea,
                               const std::vector<Rect>& shown);

// Whether no pixel of any target can be seen: each lies wholly inside one of
// alone (windows that count as cover only on their own: a tooltip's, a
// menu's, a locker's) or is left with no pixel uncovered by covers. No
// target at all (nothing of the picture where it shows): false, left alone.
bool WhollyCovered(const std::vector<Rect>& targets, const std::vector<Rect>& covers,
                   const std::vector<Rect>& alone);

}  // namespace deskloop
