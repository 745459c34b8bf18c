/*
 * Makes a shared-memory pixel buffer that the compositor can read. Create sizes a memfd to stride
 * times height bytes, maps it, wraps it in a wl_buffer through a short-lived pool, and listens for
 * the release event that clears busy. Reset frees all of this, and Create calls it first, so
 * making a buffer again at a new size always frees the old one.
 */
#include "platform/linux/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/linux/mpv/software_frames.h"

namespace deskloop::linux_platform {

namespace {
// The compositor has released the buffer, so it may be drawn into again.
void Released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener = {Released};
}  // namespace

bool ShmBuffer::Create(wl_shm* shm, int width, int height) {
  Reset();
  if (width <= 0 || height <= 0) return false;
  const std::size_t stride = RowBytes(width);
  const std::size_t size = stride * static_cast<std::size_t>(height);
  const int fd = memfd_create("deskloop-picture", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* p = MAP_FAILED;
  // If ftruncate fails, p stays MAP_FAILED, so the one check below covers both failures.
  if (ftruncate(fd, static_cast<off_t>(size)) == 0)
    p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int>(size));
  buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int>(stride),
                                      WL_SHM_FORMAT_XRGB8888);
  // The pool and the fd can go now: the buffer keeps the pool's memory alive, and the compositor
  // holds its own copy of the fd.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer_, &kBufferListener, this);
  pixels_ = static_cast<std::uint8_t*>(p);
  stride_ = stride;
  size_ = size;
  width_ = width;
  height_ = height;
  busy = false;
  return true;
}

void ShmBuffer::Reset() {
  if (buffer_) wl_buffer_destroy(buffer_);
  if (pixels_) munmap(pixels_, size_);
  buffer_ = nullptr;
  pixels_ = nullptr;
  stride_ = size_ = 0;
  width_ = height_ = 0;
  busy = false;
}

}  // namespace deskloop::linux_platform
