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

}  // namespace deskloop
