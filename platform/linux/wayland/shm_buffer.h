// A wl_shm buffer of XRGB8888 pixels in a memfd of its own, with its rows
// 64-byte aligned for libmpv's renderer, and whether the compositor still
// holds it (attached and not yet released).
#pragma once

#include <cstddef>
#include <cstdint>

struct wl_buffer;
struct wl_shm;

namespace deskloop::linux_platform {

class ShmBuffer {
 public:
  ShmBuffer() = default;
  ~ShmBuffer() { Reset(); }
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  // False when the memory or the buffer cannot be made.
  bool Create(wl_shm* shm, int width, int height);
  void Reset();

  wl_buffer* Buffer() const { return buffer_; }
  std::uint8_t* Pixels() const { return pixels_; }
  std::size_t Stride() const { return stride_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool busy = false;

 private:
  wl_buffer* buffer_ = nullptr;
  std::uint8_t* pixels_ = nullptr;
  std::size_t stride_ = 0, size_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace deskloop::linux_platform
