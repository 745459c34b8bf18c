// The player's picture on a Wayland desktop, as the player and the desktop
// settings see it (no Wayland header here): a surface under the windows
// that shows the video, drawn by libmpv's software renderer, with the
// backdrop colour around it; while the picture is there, the player's
// renderer is attached to it (FrameSink). Implemented by layer_wallpaper.h.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/linux/mpv/frame_sink.h"
#include "platform/types.h"

namespace deskloop::linux_platform {

class DesktopPicture : public FrameSink {
 public:
  virtual ~DesktopPicture() = default;

  // The output the picture is (or was last) on, in its logical pixels, and
  // the scale its buffers have (1.5 where the compositor tells a fractional
  // one); 0 sizes until the compositor has said.
  struct Output {
    int width = 0, height = 0;
    double scale = 1;
    bool operator==(const Output&) const = default;
  };
  virtual Output Geometry() = 0;
  // False once the connection to the compositor has ended.
  virtual bool Connected() = 0;
  // video: where the picture goes, in the output's logical coordinates (it
  // may overhang the output).
  virtual void Show(const Rect& video) = 0;
  virtual void Hide() = 0;
  // COLORREF (0x00BBGGRR): what the video does not cover.
  virtual void SetBackdrop(std::uint32_t colour) = 0;
  // Called on the picture's own thread when Geometry changes or the
  // connection ends; empty to stop.
  virtual void OnChange(std::function<void()> listener) = 0;
};

}  // namespace deskloop::linux_platform
