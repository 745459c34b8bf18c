// The player's software frames put into its own X window (FrameSink), on an
// xcb connection and a thread of this object's own, so that neither Qt's
// connection nor mpv ever waits on the X server: what mpv uses for the
// window mode on a Wayland desktop with the layer shell, where its output is
// libmpv's render API throughout.
//
// Frames ("bgr0", rows 64-byte aligned) at the window's size as the server
// tells it (ConfigureNotify), the whole window mpv's: it letterboxes and
// cuts (the visible crop) as its own outputs do. Two images, put with
// MIT-SHM where the server offers it (XWayland does), each busy until the
// server's completion event; else with PutImage in pieces under the
// largest request. A frame that finds no free image soon is consumed
// unrendered. Expose and a new size draw the current frame again; while
// the window is unmapped frames are consumed unrendered.
// Lacks: a window whose depth has no 32-bit little-endian pixel format
// shows nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include <xcb/xcb.h>

#include "platform/linux/mpv/frame_sink.h"
#include "platform/linux/mpv/software_frames.h"


namespace deskloop::linux_platform {

class WindowFrames final : public FrameSink {
 public:
  // Null when the X server (DISPLAY) cannot be reached.
  static std::unique_ptr<WindowFrames> Create(unsigned long window);
  ~WindowFrames() override;
  WindowFrames(const WindowFrames&) = delete;
  WindowFrames& operator=(const WindowFrames&) = delete;

  void Attach(mpv_render_context* renderer) override;

 private:
  struct Image {
    std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    int width = 0, height = 0;
    int shmId = -1;          // the System V segment, -1 without MIT-SHM
    std::uint32_t seg = 0;   // its MIT-SHM id on the server
    AlignedPixels memory;  // without MIT-SHM
    bool busy = false;       // the server has not yet completed its put
  };

  WindowFrames(xcb_connection_t* connection, std::uint32_t window);
  void Run();
  void Wake();
  void Handle(xcb_generic_event_t* event);
  void TakeFrame();
  bool Draw();  // false when no image is free
  bool Allocate(Image& image);
  void Release(Image& image);
  void Put(Image& image);

  xcb_connection_t* connection_;
  std::uint32_t window_;
  std::uint32_t gc_ = 0;
  std::uint8_t depth_ = 0;
  bool drawable_ = false;  // the window's depth has a pixel format of 32 bits
  bool shm_ = false;       // MIT-SHM offered, and not yet failed
  std::uint8_t shmCompletion_ = 0;  // its completion event's type
  std::uint32_t maxRequest_ = 0;    // bytes

  int wake_ = -1;  // an eventfd
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> attached_{false};
  SoftwareFrames frames_{[this] { Wake(); }};

  // The thread's own.
  int width_ = 0, height_ = 0;
  bool mapped_ = false;
  bool gone_ = false;    // the window was destroyed
  bool redraw_ = false;  // exposed or resized
  Image images_[2];
};

}  // namespace deskloop::linux_platform
