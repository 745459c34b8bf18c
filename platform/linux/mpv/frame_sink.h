// Where the player's software frames go on a Wayland desktop with the layer
// shell: mpv's output is libmpv's render API for the player's whole life,
// and its one render context is attached to one target at a time, the layer
// surface on the desktop or the player's own X window (one interface per
// target, as mpv has one per video output). Each target renders on a thread
// of its own (software_frames.h).
#pragma once

struct mpv_render_context;

namespace deskloop::linux_platform {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The renderer to draw from; nullptr detaches it, and no call on it is
  // made once this returns. A renderer attached is drawn at once, new frame
  // or not: the picture comes from the other target.
  virtual void Attach(mpv_render_context* renderer) = 0;
};

}  // namespace deskloop::linux_platform
