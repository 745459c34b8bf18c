/*
 * Keeps a Wayland layer-shell surface under the windows and draws libmpv's software frames into
 * shared-memory buffers on it, all from its own thread. Connect binds the globals in two
 * roundtrips and then starts Run, which dispatches every later Wayland event and is the only code
 * that touches the surface. Other threads call Show, Hide, SetBackdrop and SetPrimaryOutput, which
 * only change fields under mutex_, set changed_ and wake the loop through the eventfd. On each
 * pass Run calls Reconcile to create, move or destroy the surface and TakeFrame to draw a waiting
 * frame, and the output and layer callbacks keep sizes and buffers current; Notify tells the
 * OnChange listener when Geometry changes or the connection is lost.
 */
#include "platform/linux/wayland/layer_wallpaper.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/linux/wayland/layer_shell.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#ifdef DESKLOOP_FRACTIONAL_SCALE
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#endif

namespace deskloop::linux_platform {

namespace {

using Self = LayerWallpaper;
// Every listener here takes the LayerWallpaper itself as its data, except the output and
// xdg-output listeners, which get an OutputListenerData.
Self* Of(void* data) { return static_cast<Self*>(data); }

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
  Of(data)->AddGlobal(registry, name, interface, version);
}
void GlobalRemove(void* data, wl_registry*, std::uint32_t name) { Of(data)->RemoveGlobal(name); }
// Of the globals that go away, only outputs are acted on; RemoveGlobal ignores any other name.
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

// wl_output: its name, scale and place; "done" ends a batch.
struct OutputListenerData {
  // One is allocated per output in AddGlobal and freed in RemoveGlobal or the destructor; the
  // wl_output and its xdg output share it as user data, so both listeners fill the same
  // OutputInfo.
  Self* self;
  Self::OutputInfo* info;
};
Self::OutputInfo& Info(void* data) { return *static_cast<OutputListenerData*>(data)->info; }
// Keeps only the position and the transform; the physical size, subpixel layout, make and model
// are dropped.
void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t transform) {
  Info(data).x = x;
  Info(data).y = y;
  Info(data).transform = transform;
}
// A compositor lists every mode; only the current one sizes the output.
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  Info(data).modeWidth = width;
  Info(data).modeHeight = height;
}
// Closes a batch of output events, so the output holding the primary screen is looked for again.
void OutputDone(void* data, wl_output*) {
  auto* d = static_cast<OutputListenerData*>(data);
  d->self->OutputChanged(*d->info);
}
// Never below 1, so the division in OutputInfo::Place cannot divide by zero.
void OutputScale(void* data, wl_output*, int32_t factor) {
  static_cast<OutputListenerData*>(data)->info->scale = std::max(1, factor);
}
void OutputName(void* data, wl_output*, const char* name) {
  static_cast<OutputListenerData*>(data)->info->name = name ? name : "";
}
void OutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode,  OutputDone,
                                            OutputScale,    OutputName, OutputDescription};

// Moves the logical rectangle and keeps its size: {0,0,1920,1080} told position 1920,0 becomes
// {1920,0,3840,1080}; logicalTold makes Place use it instead of the mode-derived one.
void XdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  Rect& r = Info(data).logical;
  r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
  Info(data).logicalTold = true;
}
// Keeps the top-left corner and sets the new width and height.
void XdgSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  Rect& r = Info(data).logical;
  r = {r.left, r.top, r.left + width, r.top + height};
  Info(data).logicalTold = true;
}
// Before version 3 the batch ends here, from then on with wl_output's done.
void XdgDone(void* data, zxdg_output_v1*) { OutputDone(data, nullptr); }
void XdgName(void*, zxdg_output_v1*, const char*) {}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {XdgPosition, XdgSize, XdgDone, XdgName,
                                                    XdgDescription};

// Records the output the compositor put the surface on, which decides the scale when on_ is null;
// leave events are not needed.
void SurfaceEnter(void* data, wl_surface*, wl_output* output) { Of(data)->Entered(output); }
void SurfaceLeave(void*, wl_surface*, wl_output*) {}
const wl_surface_listener kSurfaceListener = {SurfaceEnter, SurfaceLeave};

#ifdef DESKLOOP_FRACTIONAL_SCALE
// The scale comes in 120ths, so 180 means 1.5.
void Preferred(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  Of(data)->PreferredScale(scale);
}
const wp_fractional_scale_v1_listener kFractionListener = {Preferred};
#endif

// A logical length in buffer pixels, rounded as the fractional scale
// protocol says.
int Scaled(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }

// The compositor is ready for the next buffer.
void FrameDoneThunk(void* data, wl_callback*, std::uint32_t) { Of(data)->FrameDone(); }
const wl_callback_listener kFrameListener = {FrameDoneThunk};

void LayerConfigure(void* data, std::uint32_t serial, std::uint32_t w, std::uint32_t h) {
  Of(data)->Configured(serial, w, h);
}
void LayerClosed(void* data) { Of(data)->Closed(); }
const deskloop_layer_events kLayerEvents = {LayerConfigure, LayerClosed};

}  // namespace

// Uses the xdg-output rectangle once told; otherwise it derives one from the mode. Example: a
// 3840x2160 mode, transform 1 and scale 2 is sideways, so w = 2160/2 = 1080 and h = 3840/2 = 1920,
// at the output's x,y.
Rect LayerWallpaper::OutputInfo::Place() const {
  if (logicalTold) return logical;
  const bool sideways = transform % 2 == 1;  // 90 and 270, flipped or not
  const int w = (sideways ? modeHeight : modeWidth) / scale;
  const int h = (sideways ? modeWidth : modeHeight) / scale;
  return {x, y, x + w, y + h};
}

// Returns null when WAYLAND_DISPLAY is unset or empty, the connection or a roundtrip fails, a
// required global is missing or the eventfd cannot be made; the thread starts only after all of
// these pass.
std::unique_ptr<LayerWallpaper> LayerWallpaper::Connect(const Screen& primary) {
  // Without WAYLAND_DISPLAY libwayland would try "wayland-0", which may be
  // some other session's.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return nullptr;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  std::unique_ptr<LayerWallpaper> w(new LayerWallpaper(display));
  w->primary_ = primary;
  w->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(w->registry_, &kRegistryListener, w.get());
  // The globals, then each output's first batch of events.
  if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) return nullptr;
  // Outputs, xdg-output and the fractional-scale globals are optional; only these three are
  // required.
  if (!w->compositor_ || !w->shm_ || !w->shell_) return nullptr;
  // Lets other threads break Run's poll. It is non-blocking, so Run can drain the counter with a
  // read loop.
  w->wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (w->wake_ < 0) return nullptr;
  // The thread holds a raw pointer; the destructor joins it before any member is torn down.
  w->thread_ = std::thread([p = w.get()] { p->Run(); });
  return w;
}

LayerWallpaper::LayerWallpaper(wl_display* display) : display_(display) {}

// Stops and joins the thread first, so nothing else is using the Wayland objects. The surface and
// the proxies are destroyed and the destroys flushed only while the connection still lives;
// disconnect and the eventfd close happen either way.
LayerWallpaper::~LayerWallpaper() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    Wake();
    thread_.join();
  }
  if (connected_) {
    DestroySurface();
    for (auto& o : outputs_) {
      if (o->xdg) zxdg_output_v1_destroy(o->xdg);
      // Release where the output's bound version has it, else only the client-side proxy is
      // dropped.
      if (wl_output_get_version(o->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(o->output);
      else
        wl_output_destroy(o->output);
    }
    if (shell_) deskloop_layer_shell_destroy(shell_);
    if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
#ifdef DESKLOOP_FRACTIONAL_SCALE
    if (fractions_) wp_fractional_scale_manager_v1_destroy(fractions_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
#endif
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_flush(display_);
  }
  for (auto& o : outputs_) delete static_cast<OutputListenerData*>(wl_output_get_user_data(o->output));
  wl_display_disconnect(display_);
  if (wake_ >= 0) close(wake_);
}

// Each global is bound at the lower of the advertised version and the highest handled here: a
// layer shell offered at 5 is bound at 4. A compositor below version 4 and outputs below version 2
// are ignored.
void LayerWallpaper::AddGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                               std::uint32_t version) {
  const auto bind = [&](const wl_interface* i, std::uint32_t most) {
    return wl_registry_bind(registry, name, i, std::min(version, most));
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4) {
    compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    shell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
#ifdef DESKLOOP_FRACTIONAL_SCALE
  } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
    fractions_ = static_cast<wp_fractional_scale_manager_v1*>(
        bind(&wp_fractional_scale_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
    viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
#endif
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    // When the xdg-output manager arrives after some outputs, each of those gets its xdg output
    // now; WatchPlace skips any that already have one.
    xdgOutputs_ = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
    for (auto& o : outputs_) WatchPlace(*o);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
    auto info = std::make_unique<OutputInfo>();
    info->global = name;
    info->output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
    wl_output_add_listener(info->output, &kOutputListener,
                           new OutputListenerData{this, info.get()});
    WatchPlace(*info);
    outputs_.push_back(std::move(info));
    // The change flag makes the next Reconcile look again at which output should hold the surface.
    Unrefuse();
    std::lock_guard lock(mutex_);
    changed_ = true;
  }
}

// Does nothing without the manager or when the output already has an xdg output.
void LayerWallpaper::WatchPlace(OutputInfo& output) {
  if (!xdgOutputs_ || output.xdg) return;
  output.xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.output);
  zxdg_output_v1_add_listener(output.xdg, &kXdgOutputListener,
                              wl_output_get_user_data(output.output));
}

void LayerWallpaper::RemoveGlobal(std::uint32_t name) {
  const auto it = std::find_if(outputs_.begin(), outputs_.end(),
                               [name](const auto& o) { return o->global == name; });
  if (it == outputs_.end()) return;
  OutputInfo* gone = it->get();
  // A surface on the output that went, whether chosen (on_) or entered, is destroyed before that
  // output is released.
  if (surface_ && (on_ == gone || entered_ == gone->output)) DestroySurface();
  if (gone->xdg) zxdg_output_v1_destroy(gone->xdg);
  // The listener data is freed before the proxy goes; erasing the entry then frees the OutputInfo
  // itself.
  delete static_cast<OutputListenerData*>(wl_output_get_user_data(gone->output));
  if (wl_output_get_version(gone->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
    wl_output_release(gone->output);
  else
    wl_output_destroy(gone->output);
  outputs_.erase(it);
  Unrefuse();
  std::lock_guard lock(mutex_);
  changed_ = true;
}

void LayerWallpaper::OutputChanged(OutputInfo& output) {
  Unrefuse();
  {
    // A new output, the primary one named or placed at last, or one moved:
    // which output is the primary's is asked again.
    std::lock_guard lock(mutex_);
    changed_ = true;
  }
  if (!surface_) return;
  // A surface placed on a chosen output follows on_; one left to the compositor follows the output
  // it entered.
  const bool ours = on_ ? on_ == &output : entered_ == output.output;
  if (ours && configured_) Configured(0, 0, 0);  // the buffers anew if its scale changed
}

// A matching name wins, then an output whose place equals the primary's non-empty rectangle, else
// null. primary_ is copied under the lock because SetPrimaryOutput writes it from other threads.
LayerWallpaper::OutputInfo* LayerWallpaper::Target() {
  Screen primary;
  {
    std::lock_guard lock(mutex_);
    primary = primary_;
  }
  for (auto& o : outputs_)
    if (!primary.name.empty() && o->name == primary.name) return o.get();
  // XWayland gives its outputs names of its own (Debian's: XWAYLAND0, ...),
  // but the places and sizes of the compositor's.
  if (primary.place.right > primary.place.left && primary.place.bottom > primary.place.top)
    for (auto& o : outputs_)
      if (o->Place() == primary.place) return o.get();
  return nullptr;  // the compositor chooses
}

// False when nothing may take the surface. Example: refused_ is output A and the target is also A
// (or there is none), so the first other output is chosen; with A alone, false and no surface is
// made. refusedUnknown_ blocks every placement.
bool LayerWallpaper::Place(OutputInfo** output) {
  OutputInfo* target = Target();
  *output = target;
  if (refusedUnknown_) return false;
  if (!refused_ || (target && target->output != refused_)) return true;
  for (auto& o : outputs_)
    if (o->output != refused_) {
      *output = o.get();
      return true;
    }
  return false;
}

// Builds the surface, then an empty input region, the optional fractional scale and viewport, and
// the layer role, and ends with a commit that carries no buffer. A null on_ leaves the output to
// the compositor.
void LayerWallpaper::CreateSurface() {
  OutputInfo* where = nullptr;
  if (!Place(&where)) return;
  on_ = where;
  entered_ = nullptr;
  surface_ = wl_compositor_create_surface(compositor_);
  wl_surface_add_listener(surface_, &kSurfaceListener, this);
  // Clicks go through to whatever the compositor puts there.
  wl_region* none = wl_compositor_create_region(compositor_);
  wl_surface_set_input_region(surface_, none);
  wl_region_destroy(none);
#ifdef DESKLOOP_FRACTIONAL_SCALE
  // Both or neither: the viewport takes the buffer at the preferred scale to
  // the surface's size.
  if (fractions_ && viewporter_) {
    fraction_ = wp_fractional_scale_manager_v1_get_fractional_scale(fractions_, surface_);
    wp_fractional_scale_v1_add_listener(fraction_, &kFractionListener, this);
    viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
  }
#endif
  // The new fractional-scale object reports its own preferred scale; until then the output's
  // integer scale applies.
  preferred120_ = 0;
  layer_ = deskloop_layer_surface(shell_, surface_, on_ ? on_->output : nullptr, "deskloop",
                                  &kLayerEvents, this);
  configured_ = false;
  // The first commit carries no buffer: the compositor answers with the size.
  wl_surface_commit(surface_);
}

// The frame callback and the role objects go before the wl_surface. Buffers are reset, and a frame
// taken but not yet drawn is skipped.
void LayerWallpaper::DestroySurface() {
  if (frame_) wl_callback_destroy(frame_);
  frame_ = nullptr;
#ifdef DESKLOOP_FRACTIONAL_SCALE
  if (fraction_) wp_fractional_scale_v1_destroy(fraction_);
  if (viewport_) wp_viewport_destroy(viewport_);
#endif
  fraction_ = nullptr;
  viewport_ = nullptr;
  if (layer_) deskloop_layer_surface_destroy(layer_);
  layer_ = nullptr;
  if (surface_) wl_surface_destroy(surface_);
  surface_ = nullptr;
  for (auto& b : buffers_) b.Reset();
  configured_ = false;
  on_ = nullptr;
  entered_ = nullptr;
  if (frames_.Waiting()) frames_.Skip();
  // The geometry stays the last output's: the work area until the next
  // surface is configured.
}

// The compositor calls it with a serial; this code calls it with zeros to recompute, and a zero
// width or height keeps the last one. Example: width 1280 with preferred120_ 180 and a viewport
// gives scale 1.5 and buffers 1920 wide.
void LayerWallpaper::Configured(std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
  if (!surface_) return;
  if (serial) deskloop_layer_surface_ack(layer_, serial);
  if (width) width_ = static_cast<int>(width);
  if (height) height_ = static_cast<int>(height);
  double scale = 1;
  for (auto& o : outputs_)
    if (on_ ? o.get() == on_ : o->output == entered_) scale = o->scale;
  if (viewport_ && preferred120_) scale = preferred120_ / 120.0;
  const int w = Scaled(width_, scale), h = Scaled(height_, scale);
  // Buffers are rebuilt only on the first configure or when the scale or the buffer size changes.
  if (!configured_ || scale != scale_ || buffers_[0].Width() != w || buffers_[0].Height() != h) {
    scale_ = scale;
    for (auto& b : buffers_) b.Create(shm_, w, h);
#ifdef DESKLOOP_FRACTIONAL_SCALE
    if (viewport_) {
      wl_surface_set_buffer_scale(surface_, 1);
      // A size of 0 would be a protocol error; nothing is drawn then anyway.
      if (width_ > 0 && height_ > 0) wp_viewport_set_destination(viewport_, width_, height_);
    } else
#endif
      wl_surface_set_buffer_scale(surface_, static_cast<int>(scale_));
  }
  configured_ = true;
  // Geometry reads geometry_ from other threads; listeners hear only of a real change.
  Output now{width_, height_, scale_};
  bool changed;
  {
    std::lock_guard lock(mutex_);
    changed = !(geometry_ == now);
    geometry_ = now;
  }
  redraw_ = true;
  // With a frame callback pending, the redraw waits for FrameDone.
  if (!frame_ && Draw()) redraw_ = false;
  if (changed) Notify();
}

// refusedUnknown_ is set when neither a chosen nor an entered output is known, and it blocks
// placement in Place.
void LayerWallpaper::Closed() {
  // The output went away, or the compositor let the surface go and kept the
  // output: the picture goes on another once the outputs have settled.
  if (on_)
    refused_ = on_->output;
  else if (entered_)
    refused_ = entered_;
  else
    refusedUnknown_ = true;
  DestroySurface();
  std::lock_guard lock(mutex_);
  changed_ = true;
}

void LayerWallpaper::Entered(wl_output* output) {
  entered_ = output;
  // When the compositor chose the output, entering it is the first news of its scale.
  if (!on_ && configured_) Configured(0, 0, 0);
}

// Draws when mpv has a frame waiting or a redraw is pending. If a waiting frame finds both buffers
// busy, it is skipped rather than held.
void LayerWallpaper::FrameDone() {
  if (frame_) wl_callback_destroy(frame_);
  frame_ = nullptr;
  if (frames_.Waiting() || redraw_) {
    const bool waiting = frames_.Waiting();
    if (Draw())
      redraw_ = false;
    else if (waiting)
      frames_.Skip();
  }
}

// A repeat of the same scale is ignored; a new one rebuilds the buffers through Configured.
void LayerWallpaper::PreferredScale(std::uint32_t scale120) {
  if (scale120 == preferred120_) return;
  preferred120_ = scale120;
  if (configured_) Configured(0, 0, 0);
}

// Draws at once when no frame callback is pending; otherwise it waits, and FrameDone draws it.
void LayerWallpaper::TakeFrame() {
  if (!frames_.Take()) return;
  if (!surface_ || !configured_ || !connected_) return frames_.Skip();
  if (!frame_ && Draw()) {
    redraw_ = false;
    return;
  }
  frames_.Wait();
}

// Takes a buffer the compositor is not holding; with both busy it returns false. shownVideo_
// {10,20,650,380} at scale 1.5 becomes {15,30,975,570} in buffer pixels.
bool LayerWallpaper::Draw() {
  ShmBuffer* b = !buffers_[0].busy ? &buffers_[0] : !buffers_[1].busy ? &buffers_[1] : nullptr;
  if (!b || !b->Buffer()) return false;
  const int w = b->Width(), h = b->Height();
  // The video's part in buffer pixels, and what of it the buffer holds.
  const Rect v{Scaled(shownVideo_.left, scale_), Scaled(shownVideo_.top, scale_),
               Scaled(shownVideo_.right, scale_), Scaled(shownVideo_.bottom, scale_)};
  frames_.Draw(b->Pixels(), b->Stride(), w, h, v, SoftwareFrames::Pixel(shownBackdrop_));
  wl_surface_attach(surface_, b->Buffer(), 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, w, h);
  // The frame callback is asked for before the commit, so FrameDone marks when the compositor
  // wants the next buffer.
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &kFrameListener, this);
  wl_surface_commit(surface_);
  b->busy = true;
  return true;
}

// Copies the requested state under the lock, then works on the Wayland objects without it; nothing
// happens unless changed_ is set.
void LayerWallpaper::Reconcile() {
  bool want;
  Rect video;
  std::uint32_t backdrop;
  {
    std::lock_guard lock(mutex_);
    if (!changed_) return;
    changed_ = false;
    want = wantShown_;
    video = video_;
    backdrop = backdrop_;
  }
  if (!want) {
    DestroySurface();
    return;
  }
  // The primary screen on another output. Not when none matches: the toolkit
  // and this connection hear of an output's change each in their own time,
  // and the picture would go elsewhere and come back.
  if (OutputInfo* target = nullptr; surface_ && Place(&target) && target && on_ != target)
    DestroySurface();
  // A new surface draws nothing until its first configure.
  if (!surface_) CreateSurface();
  if (!(video == shownVideo_) || backdrop != shownBackdrop_) {
    shownVideo_ = video;
    shownBackdrop_ = backdrop;
    redraw_ = true;
  }
  if (redraw_ && configured_ && !frame_ && Draw()) redraw_ = false;
}

// Each pass checks stop_, reconciles, takes a frame, dispatches, and then prepares, flushes, polls
// the display and the eventfd with the frame timeout, reads and dispatches again. Once the
// connection is lost, passes only drain mpv's frames and wait on the eventfd until stop_.
void LayerWallpaper::Run() {
  pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
  const auto lose = [this] {
    connected_ = false;
    Notify();
  };
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    if (!connected_) {
      // Without a compositor mpv's frames are still taken, unseen.
      if (frames_.Take()) frames_.Skip();
      fds[1].revents = 0;
      poll(&fds[1], 1, -1);
      std::uint64_t n;
      while (read(wake_, &n, sizeof n) > 0) {
      }
      continue;
    }
    Reconcile();
    TakeFrame();
    if (wl_display_dispatch_pending(display_) < 0) {
      lose();
      continue;
    }
    // Fails while events are already queued; the loop goes back to dispatch them first.
    if (wl_display_prepare_read(display_) != 0) continue;  // events queued
    // EAGAIN means the socket is full; what remains is sent on a later flush.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display_);
      lose();
      continue;
    }
    const int timeout = frames_.Timeout();
    fds[0].revents = fds[1].revents = 0;
    poll(fds, 2, timeout);
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
      if (wl_display_read_events(display_) < 0) {
        lose();
        continue;
      }
    } else {
      // A prepared read must end in either read_events or cancel_read.
      wl_display_cancel_read(display_);
    }
    if (fds[1].revents & POLLIN) {
      std::uint64_t n;
      while (read(wake_, &n, sizeof n) > 0) {
      }
    }
    if (wl_display_dispatch_pending(display_) < 0) {
      lose();
      continue;
    }
    frames_.Expire();
  }
}

// Adds 1 to the eventfd counter; Run drains it, so a failed write loses at most a wake-up.
void LayerWallpaper::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto n = write(wake_, &one, sizeof one);
}

// Runs on the picture's thread with listenerMutex_ held.
void LayerWallpaper::Notify() {
  std::lock_guard lock(listenerMutex_);
  if (listener_) listener_();
}

DesktopPicture::Output LayerWallpaper::Geometry() {
  std::lock_guard lock(mutex_);
  return geometry_;
}

void LayerWallpaper::Attach(mpv_render_context* renderer) { frames_.Attach(renderer); }

// Showing the same rectangle again while shown changes nothing and wakes nothing.
void LayerWallpaper::Show(const Rect& video) {
  {
    std::lock_guard lock(mutex_);
    if (wantShown_ && video_ == video) return;
    wantShown_ = true;
    video_ = video;
    changed_ = true;
  }
  Wake();
}

void LayerWallpaper::Hide() {
  {
    std::lock_guard lock(mutex_);
    if (!wantShown_) return;
    wantShown_ = false;
    changed_ = true;
  }
  Wake();
}

void LayerWallpaper::SetBackdrop(std::uint32_t colour) {
  {
    std::lock_guard lock(mutex_);
    if (backdrop_ == colour) return;
    backdrop_ = colour;
    changed_ = true;
  }
  Wake();
}

// Only a different screen marks a change, which makes Reconcile check the target output again.
void LayerWallpaper::SetPrimaryOutput(const Screen& primary) {
  {
    std::lock_guard lock(mutex_);
    if (primary_ == primary) return;
    primary_ = primary;
    changed_ = true;
  }
  Wake();
}

void LayerWallpaper::OnChange(std::function<void()> listener) {
  std::lock_guard lock(listenerMutex_);
  listener_ = std::move(listener);
}

}  // namespace deskloop::linux_platform
