/*
 * Carries frames from mpv's software renderer into a target's buffers. Attach installs the update
 * callback, and Update only marks a frame pending and wakes the target's thread. That thread calls
 * Take to learn whether a frame is due, then either Draws it into a free buffer or Waits for one.
 * Expire, after the wait set by Timeout, consumes the frame with Skip so mpv is never left
 * blocked. The mutex guards the renderer pointer against a concurrent Attach, while the waiting
 * fields are touched only on the target's thread.
 */
#include "platform/linux/mpv/software_frames.h"

#include <mpv/render.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace deskloop::linux_platform {

namespace {

std::int64_t NowMs() {
  // A steady clock, so a change of the wall clock neither shortens nor stretches a frame's wait.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// How long a frame of mpv's waits for a buffer (the compositor's frame
// callback, the X server's completion) before it is consumed unrendered:
// mpv's output waits on every frame.
constexpr std::int64_t kFrameWaitMs = 50;

bool RenderInto(mpv_render_context* renderer, std::uint8_t* pixels, std::size_t stride, int width,
                int height, bool skip) {
  int size[2] = {width, height};
  int one = 1;
  char format[] = "bgr0";
  // mpv reads each value through a pointer, hence the locals; without skip the fifth entry is
  // MPV_RENDER_PARAM_INVALID, which ends the list there just as the terminator does.
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                               {MPV_RENDER_PARAM_SW_FORMAT, format},
                               {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                               {MPV_RENDER_PARAM_SW_POINTER, pixels},
                               {skip ? MPV_RENDER_PARAM_SKIP_RENDERING : MPV_RENDER_PARAM_INVALID,
                                &one},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  // mpv's negative error codes mean nothing was drawn, and Draw then fills black.
  return mpv_render_context_render(renderer, params) >= 0;
}

void Fill(std::uint8_t* pixels, std::size_t stride, int left, int top, int right, int bottom,
          std::uint32_t pixel) {
  for (int y = top; y < bottom; ++y) {
    // Each row is read as 32-bit pixels, so left and right count pixels, not bytes.
    auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * stride);
    std::fill(row + left, row + right, pixel);
  }
}

}  // namespace

void SoftwareFrames::Attach(mpv_render_context* renderer) {
  {
    std::lock_guard lock(mutex_);
    // The same renderer again keeps its callback and forces no redraw.
    if (renderer == renderer_) return;
    // The old renderer's callback is cleared under the mutex, so it stops calling into this
    // object.
    if (renderer_) mpv_render_context_set_update_callback(renderer_, nullptr, nullptr);
    renderer_ = renderer;
    if (renderer_) mpv_render_context_set_update_callback(renderer_, &SoftwareFrames::Update, this);
  }
  // A new renderer asks for the current frame again, so Take returns true even when mpv reports no
  // new frame.
  if (renderer) {
    redraw_ = true;
    pending_ = true;
    wake_();
  }
}

void SoftwareFrames::Update(void* p) {
  auto* self = static_cast<SoftwareFrames*>(p);
  // Runs on mpv's thread: it touches only the atomic and wake_, leaving mpv's update call to Take.
  self->pending_ = true;
  self->wake_();
}

bool SoftwareFrames::Take() {
  // The flag is cleared before mpv is asked, so a callback arriving during the update sets it
  // again and is not lost.
  if (!pending_.exchange(false)) return false;
  std::uint64_t flags = 0;
  {
    std::lock_guard lock(mutex_);
    if (!renderer_) return false;
    flags = mpv_render_context_update(renderer_);
  }
  // Consumed here, so one Attach forces exactly one frame.
  const bool redraw = redraw_.exchange(false);
  return redraw || (flags & MPV_RENDER_UPDATE_FRAME);
}

void SoftwareFrames::Skip() {
  waiting_ = false;
  std::lock_guard lock(mutex_);
  if (!renderer_) return;
  alignas(64) std::uint8_t pixel[64];
  // A 1x1 target whose 64-byte row is what RowBytes(1) gives; mpv advances past its frame without
  // drawing.
  RenderInto(renderer_, pixel, 64, 1, 1, true);
}

void SoftwareFrames::Wait() {
  // A repeated Wait keeps the first start, so polling again does not extend the 50 ms.
  if (waiting_) return;
  waiting_ = true;
  waitingSince_ = NowMs();
}

int SoftwareFrames::Timeout() const {
  if (!waiting_) return -1;
  // For example, waiting since 30 ms ago gives 20, and past 50 ms gives 0 so the poll returns at
  // once.
  return static_cast<int>(std::max<std::int64_t>(0, kFrameWaitMs - (NowMs() - waitingSince_)));
}

void SoftwareFrames::Expire() {
  if (waiting_ && NowMs() - waitingSince_ >= kFrameWaitMs) Skip();
}

void SoftwareFrames::Draw(std::uint8_t* pixels, std::size_t stride, int w, int h, const Rect& v,
                          std::uint32_t backdrop) {
  waiting_ = false;
  const Rect c{std::clamp(v.left, 0, w), std::clamp(v.top, 0, h), std::clamp(v.right, 0, w),
               std::clamp(v.bottom, 0, h)};
  // The video is empty or lies wholly outside the buffer, so only the backdrop shows.
  if (c.right <= c.left || c.bottom <= c.top) {
    Fill(pixels, stride, 0, 0, w, h, backdrop);
    return;
  }
  // Four bands: above and below c across the full width, then left and right of it between its top
  // and bottom, so no pixel is filled twice.
  Fill(pixels, stride, 0, 0, w, c.top, backdrop);
  Fill(pixels, stride, 0, c.bottom, w, h, backdrop);
  Fill(pixels, stride, 0, c.top, c.left, c.bottom, backdrop);
  Fill(pixels, stride, c.right, c.top, w, c.bottom, backdrop);
  std::lock_guard lock(mutex_);
  const int vw = v.right - v.left, vh = v.bottom - v.top;
  bool drawn = false;
  if (renderer_ && c.left == v.left && c.top == v.top && c.right == v.right &&
      c.bottom == v.bottom) {
    drawn = RenderInto(renderer_,
                       pixels + static_cast<std::size_t>(c.top) * stride +
                           static_cast<std::size_t>(c.left) * 4,
                       stride, vw, vh, false);
  } else if (renderer_) {
    // Overhanging the buffer (by at most the cut's two source pixels): drawn
    // whole aside, the part in the buffer copied.
    const std::size_t aside = RowBytes(vw);
    // For example, v={-1,0,101,50} in a buffer with w=100 gives c={0,0,100,50} and
    // aside=RowBytes(102)=448; each row then copies 400 bytes, starting 4 bytes into the scratch
    // row.
    std::uint8_t* base = scratch_.Resize(aside * static_cast<std::size_t>(vh));
    drawn = RenderInto(renderer_, base, aside, vw, vh, false);
    if (drawn)
      for (int y = c.top; y < c.bottom; ++y)
        std::memcpy(pixels + static_cast<std::size_t>(y) * stride +
                        static_cast<std::size_t>(c.left) * 4,
                    base + static_cast<std::size_t>(y - v.top) * aside +
                        static_cast<std::size_t>(c.left - v.left) * 4,
                    static_cast<std::size_t>(c.right - c.left) * 4);
  }
  // With no renderer or a failed render, the video's part is black.
  if (!drawn) Fill(pixels, stride, c.left, c.top, c.right, c.bottom, 0);
}

}  // namespace deskloop::linux_platform
