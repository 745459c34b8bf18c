/*
 * Puts mpv's frames into the window from a second xcb connection and a thread (Run) that owns
 * everything after construction. The thread takes each frame through frames_, renders it into
 * whichever of two images is free and puts it into the window, while the window's events on this
 * connection keep its size, map state and redraws current. Create finishes the constructor's reads
 * and the eventfd before starting the thread, since Run polls both. The destructor detaches the
 * renderer and joins the thread before the images and the connection it used are released.
 */
#include "platform/linux/x11/window_frames.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "platform/linux/x11/xcb_reply.h"

namespace deskloop::linux_platform {

std::unique_ptr<WindowFrames> WindowFrames::Create(unsigned long window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return nullptr;
  }
  std::unique_ptr<WindowFrames> f(new WindowFrames(c, static_cast<std::uint32_t>(window)));
  // Non-blocking, so that Run's draining read ends once the count is zero instead of blocking.
  f->wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Destroying the object here finds no thread to join and leaves wake_ unclosed, since it is
  // negative.
  if (f->wake_ < 0) return nullptr;
  f->thread_ = std::thread([p = f.get()] { p->Run(); });
  return f;
}

WindowFrames::WindowFrames(xcb_connection_t* connection, std::uint32_t window)
    : connection_(connection), window_(window) {
  xcb_connection_t* c = connection_;
  // The window's events on this connection too: its size, its map state,
  // what of it needs drawing again.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  xcb_change_window_attributes(c, window_, XCB_CW_EVENT_MASK, &mask);
  // Both replies are waited for on the calling thread; for a window already gone both are null,
  // and the thread then only consumes frames unrendered (TakeFrame skips while gone_).
  const auto geometry = Own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), nullptr));
  const auto attributes = Own(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr));
  if (!geometry || !attributes) {
    gone_ = true;
    return;
  }
  width_ = geometry->width;
  height_ = geometry->height;
  depth_ = geometry->depth;
  mapped_ = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
  // "bgr0" is a 32-bit pixel, blue in its lowest byte.
  const xcb_setup_t* setup = xcb_get_setup(c);
  // Only the server's format for the window's own depth decides; 24 bits per pixel or a big-endian
  // server leaves drawable_ false, and every frame is skipped.
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == depth_)
      drawable_ = it.data->bits_per_pixel == 32 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  gc_ = xcb_generate_id(c);
  xcb_create_gc(c, gc_, window_, 0, nullptr);
  // The limit comes in 4-byte units, the larger BIG-REQUESTS one where the server has it; Put
  // splits plain PutImage requests by it.
  maxRequest_ = xcb_get_maximum_request_length(c) * 4;
  if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
      ext && ext->present) {
    const auto version = Own(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    shm_ = version != nullptr;
    // XCB_SHM_COMPLETION is 0, so the completion's type is the extension's first event number;
    // without the extension it stays 0, which Handle takes as none.
    shmCompletion_ = static_cast<std::uint8_t>(ext->first_event + XCB_SHM_COMPLETION);
  }
  xcb_flush(c);
}

WindowFrames::~WindowFrames() {
  frames_.Attach(nullptr);
  if (thread_.joinable()) {
    stop_ = true;
    Wake();
    thread_.join();
  }
  for (auto& i : images_) Release(i);
  xcb_disconnect(connection_);
  if (wake_ >= 0) close(wake_);
}

void WindowFrames::Attach(mpv_render_context* renderer) {
  // attached_ gates Run's redraws on expose or resize: without a renderer there is nothing to
  // draw.
  attached_ = renderer != nullptr;
  frames_.Attach(renderer);
}

void WindowFrames::Wake() {
  const std::uint64_t one = 1;
  // Adds one to the eventfd's count, which makes it readable and ends Run's poll; the result is
  // ignored.
  [[maybe_unused]] const auto n = write(wake_, &one, sizeof one);
}

bool WindowFrames::Allocate(Image& i) {
  Release(i);
  if (width_ <= 0 || height_ <= 0) return false;
  i.width = width_;
  i.height = height_;
  // With 64-byte rows, a width of 1000 takes 4000 bytes, padded to 4032, so Put sends rows 1008
  // pixels wide.
  i.stride = RowBytes(width_);
  const std::size_t size = i.stride * static_cast<std::size_t>(height_);
  if (shm_) {
    i.shmId = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    void* p = i.shmId >= 0 ? shmat(i.shmId, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (p != reinterpret_cast<void*>(-1)) {
      i.seg = xcb_generate_id(connection_);
      // The server may refuse (a display it cannot share memory with):
      // the plain requests then, from now on.
      if (auto* e = xcb_request_check(connection_,
                                      xcb_shm_attach_checked(connection_, i.seg, i.shmId, 1))) {
        std::free(e);
        shmdt(p);
        i.seg = 0;
        shm_ = false;
      } else {
        i.pixels = static_cast<std::uint8_t*>(p);
      }
    }
    // Both ends attached, or failed: the segment goes with its last user.
    if (i.shmId >= 0) shmctl(i.shmId, IPC_RMID, nullptr);
    // shmId -1 sends Release and Put down the plain path for this image; a failed shmat also ends
    // here, its segment already marked for removal.
    if (!i.pixels) i.shmId = -1;
  }
  if (!i.pixels) {
    i.pixels = i.memory.Resize(size);
  }
  return true;
}

void WindowFrames::Release(Image& i) {
  if (i.shmId >= 0) {
    // The server's attachment first, then this process's mapping; with both gone the segment
    // marked in Allocate is removed.
    xcb_shm_detach(connection_, i.seg);
    shmdt(i.pixels);
  }
  // The reset leaves width 0 and busy false, so the next Draw allocates anew.
  i = Image{};
}

void WindowFrames::Put(Image& i) {
  xcb_connection_t* c = connection_;
  // A row is stride/4 pixels wide; the window clips what lies beyond it.
  const auto total = static_cast<std::uint16_t>(i.stride / 4);
  // Only width pixels of each total-wide row are copied; send_event 1 asks for the completion
  // event by which Handle clears busy.
  if (i.shmId >= 0) {
    xcb_shm_put_image(c, window_, gc_, total, static_cast<std::uint16_t>(i.height), 0, 0,
                      static_cast<std::uint16_t>(i.width), static_cast<std::uint16_t>(i.height),
                      0, 0, depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, i.seg, 0);
    i.busy = true;
    return;
  }
  // The request's data is copied out: the image is free again at once.
  const std::size_t header = 24;
  const int rows = static_cast<int>(
      std::max<std::size_t>(1, (maxRequest_ > header ? maxRequest_ - header : 0) / i.stride));
  for (int y = 0; y < i.height; y += rows) {
    const int n = std::min(rows, i.height - y);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, total, static_cast<std::uint16_t>(n),
                  0, static_cast<std::int16_t>(y), 0, depth_,
                  static_cast<std::uint32_t>(i.stride * static_cast<std::size_t>(n)),
                  i.pixels + i.stride * static_cast<std::size_t>(y));
  }
}

bool WindowFrames::Draw() {
  // The first image the server is done with; with both still being put, the frame waits.
  Image* i = !images_[0].busy ? &images_[0] : !images_[1].busy ? &images_[1] : nullptr;
  if (!i) return false;
  // A resize takes effect here: an image of another size is allocated again before use, the other
  // one at its own next use.
  if ((i->width != width_ || i->height != height_) && !Allocate(*i)) return false;
  frames_.Draw(i->pixels, i->stride, i->width, i->height, Rect{0, 0, i->width, i->height}, 0);
  Put(*i);
  return true;
}

void WindowFrames::TakeFrame() {
  if (!frames_.Take()) return;
  // A frame that cannot be shown is still consumed, unrendered.
  if (gone_ || !drawable_ || !mapped_ || width_ <= 0 || height_ <= 0) return frames_.Skip();
  if (Draw()) {
    redraw_ = false;
    return;
  }
  // Both images busy: the frame stays pending until a completion frees one and Handle draws it.
  frames_.Wait();
}

void WindowFrames::Handle(xcb_generic_event_t* event) {
  // The top bit marks events sent with SendEvent; cleared, they match like the server's own.
  const std::uint8_t type = event->response_type & 0x7F;
  if (shmCompletion_ && type == shmCompletion_) {
    const auto* done = reinterpret_cast<xcb_shm_completion_event_t*>(event);
    for (auto& i : images_)
      if (i.shmId >= 0 && i.seg == done->shmseg) i.busy = false;
    // A frame left waiting by TakeFrame is drawn as soon as an image is free.
    if (frames_.Waiting() && Draw()) redraw_ = false;
    return;
  }
  switch (type) {
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
      if (e->window != window_) break;
      if (e->width != width_ || e->height != height_) redraw_ = true;
      width_ = e->width;
      height_ = e->height;
      break;
    }
    case XCB_EXPOSE:
      // count 0 is the last Expose of a series, so a series draws once.
      if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) redraw_ = true;
      break;
    case XCB_MAP_NOTIFY:
      mapped_ = true;
      redraw_ = true;
      break;
    case XCB_UNMAP_NOTIFY:
      mapped_ = false;
      break;
    case XCB_DESTROY_NOTIFY:
      gone_ = true;
      break;
    default:  // errors (the window gone before its destroy is read) among them
      break;
  }
}

void WindowFrames::Run() {
  xcb_connection_t* c = connection_;
  pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wake_, POLLIN, 0}};
  while (!stop_) {
    const bool lost = xcb_connection_has_error(c) != 0;
    TakeFrame();
    if (lost) gone_ = true;
    // An expose or resize with no new frame draws the current frame again.
    if (redraw_ && attached_ && !gone_ && drawable_ && mapped_ && Draw()) redraw_ = false;
    xcb_flush(c);
    bool handled = false;
    // xcb may already hold events read in with replies, which the descriptor would not signal, so
    // the queue is drained before polling.
    while (xcb_generic_event_t* e = lost ? nullptr : xcb_poll_for_event(c)) {
      Handle(e);
      std::free(e);
      handled = true;
    }
    if (handled) continue;  // drawn or asked for anew: flushed first
    fds[0].revents = fds[1].revents = 0;
    // After a lost connection only the eventfd is watched; the timeout comes from frames_.
    poll(lost ? &fds[1] : fds, lost ? 1 : 2, frames_.Timeout());
    std::uint64_t n;
    // A read resets the count to zero, so the next fails with EAGAIN and ends the loop.
    while (read(wake_, &n, sizeof n) > 0) {
    }
    frames_.Expire();
  }
}

}  // namespace deskloop::linux_platform
