// The part of the player's rectangle that can be seen, and how mpv draws
// only that part yet shows the same picture.
//
// The program may give the player a rectangle larger than its parent (the
// wallpaper video covers the work area with the aspect ratio kept, so it
// overhangs the screen, or onto the monitor beside the primary one). X clips such a window, but mpv still scales and
// sends every pixel of it. Instead the window is cut to the visible part and
// mpv, in its unscaled mode, is told the picture's full size (video-scale)
// and where it starts (video-pan, aligned to the top left).
//
// mpv cuts its source at whole source pixels, moves the cut to an even one
// where chroma is subsampled, and stretches what is left over the window. So
// each cut edge lies where an even source pixel starts less than one screen
// pixel before it: the window may overhang the visible area by up to two
// source pixels, and the picture stays within a pixel of where it would be.
// Where that overhang would show (on another monitor) the caller cuts the
// window to the area itself.
#pragma once

#include "platform/types.h"

namespace deskloop::linux_platform {

// The picture as mpv reads it, in the orientation it is shown: stored pixels
// (what mpv cuts) and the displayed size (after pixel aspect).
struct PictureSize {
  int width = 0, height = 0;
  int displayWidth = 0, displayHeight = 0;
};

struct VisibleCrop {
  // The X window, in the parent's client coordinates.
  Rect window{};
  // False: the window is the rectangle itself and mpv fits the picture to
  // it as usual; the values below are then unused.
  bool cropped = false;
  double scaleX = 1, scaleY = 1;  // video-scale-x / -y
  double panX = 0, panY = 0;      // video-pan-x / -y, with video-align -1
};

// rect: the rectangle the program set (not empty); visible: what of the
// parent's client area shows it (all of it, or the primary monitor's part
// of the root); stretch: the picture fills the rectangle, else it is fitted
// into it with its aspect ratio kept. Without a picture size or with the
// rectangle inside the visible area, nothing is cropped.
VisibleCrop CropToVisible(const Rect& rect, const Rect& visible, const PictureSize& picture,
                          bool stretch);

}  // namespace deskloop::linux_platform
