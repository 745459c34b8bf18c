// The part of a frame target's render thread that both targets share
// (frame_sink.h): mpv's update callback, which only wakes the thread; the
// frame taken or consumed unrendered (never leaving mpv waiting on a
// target that cannot show it); how long a frame may wait for a free buffer;
// and the drawing of one buffer: the video rendered into its part, the
// backdrop colour around it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/types.h"

struct mpv_render_context;

namespace deskloop::linux_platform {

// The bytes of a row of width 32-bit pixels, rounded up to the 64 that mpv's
// software renderer asks of a row.
inline std::size_t RowBytes(int width) {
  return (static_cast<std::size_t>(width) * 4 + 63) / 64 * 64;
}

// Pixels in memory of their own, starting on 64 bytes as rows must.
class AlignedPixels {
 public:
  // Room for bytes at least; what was there is not kept.
  std::uint8_t* Resize(std::size_t bytes) {
    memory_.resize(bytes + 64);
    return reinterpret_cast<std::uint8_t*>(
        (reinterpret_cast<std::uintptr_t>(memory_.data()) + 63) / 64 * 64);
  }

 private:
  std::vector<std::uint8_t> memory_;
};

class SoftwareFrames {
 public:
  // wake: wakes the target's thread; called from any thread.
  explicit SoftwareFrames(std::function<void()> wake) : wake_(std::move(wake)) {}
  ~SoftwareFrames() { Attach(nullptr); }
  SoftwareFrames(const SoftwareFrames&) = delete;
  SoftwareFrames& operator=(const SoftwareFrames&) = delete;

  // FrameSink::Attach: any thread.
  void Attach(mpv_render_context* renderer);

  // The rest on the target's thread.
  // What mpv told since the last call: true when a frame is to be shown (a
  // new one, or the current one again once attached).
  bool Take();
  // The frame mpv has is consumed unrendered.
  void Skip();
  // The frame waits for a buffer; Waiting until Drawn or Expire.
  void Wait();
  bool Waiting() const { return waiting_; }
  void Drawn() { waiting_ = false; }
  // A poll timeout: -1 while nothing waits.
  int Timeout() const;
  // A frame that has waited too long is consumed.
  void Expire();

  // Draws into pixels (w x h, rows of stride bytes, 64-byte aligned): the
  // backdrop pixel (XRGB) outside video, mpv's picture inside it (video may
  // overhang the buffer). Black where mpv draws nothing.
  void Draw(std::uint8_t* pixels, std::size_t stride, int w, int h, const Rect& video,
            std::uint32_t backdrop);

  // COLORREF (0x00BBGGRR) as an XRGB pixel.
  static std::uint32_t Pixel(std::uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
  }

 private:
  static void Update(void* self);

  std::function<void()> wake_;
  std::mutex mutex_;  // held while the renderer is used or changed
  mpv_render_context* renderer_ = nullptr;
  std::atomic<bool> pending_{false};
  std::atomic<bool> redraw_{false};
  bool waiting_ = false;
  std::int64_t waitingSince_ = 0;
  AlignedPixels scratch_;
};

}  // namespace deskloop::linux_platform
