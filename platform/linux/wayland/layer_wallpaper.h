// The picture on a Wayland desktop as a zwlr_layer_shell_v1 surface (sway,
// Hyprland, labwc, Wayfire, KDE Plasma; not GNOME, which offers no layer
// shell), on a Wayland connection of its own that one thread of this
// object owns: Qt's connection is not public, and a protocol error here ends
// only this connection.
//
// Implements DesktopPicture: while shown, a surface on the bottom layer (the
// user's wallpaper program is on the background one, and the order within
// a layer is not defined) of the primary screen's output, found by its name
// or else by its place and size in the desktop (XWayland names its outputs
// its own way), else the one the compositor chooses; anchored to all its edges, with no
// exclusive zone, no keyboard and an empty input region, namespace
// "deskloop" (KWin takes "desktop" for its own). Two buffers at the output's
// scale: the surface's preferred fractional one where the compositor offers
// wp_fractional_scale_v1 and wp_viewporter (the buffer then taken to the
// surface's size by a viewport), else wl_output's integer one; libmpv renders into the part the video covers, paced by
// wl_surface.frame; a frame that cannot be shown soon (no callback, as for
// a surface nobody sees) is consumed unrendered, so mpv never waits on it.
// Hidden, the surface is destroyed and the user's wallpaper shows again.
// An output removed moves the picture to the primary one, else to any; a
// surface closed on an output that stays moves it to another, and it is
// asked for there again once an output changes; a scale change resizes the
// buffers.
// Lacks: a fractional scale without wp_fractional_scale_v1 (sway 1.7) is
// drawn at the next integer one the compositor reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/mpv/software_frames.h"
#include "platform/linux/wayland/desktop_picture.h"
#include "platform/linux/wayland/shm_buffer.h"

struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;
struct zwlr_layer_surface_v1;

namespace deskloop::linux_platform {

class LayerWallpaper final : public DesktopPicture {
 public:
  // The primary screen as the toolkit sees it: its output's name and its
  // rectangle in the desktop's logical pixels.
  struct Screen {
    std::string name;
    Rect place{};
    bool operator==(const Screen&) const = default;
  };
  // Null unless WAYLAND_DISPLAY names a compositor that offers the layer
  // shell.
  static std::unique_ptr<LayerWallpaper> Connect(const Screen& primary);
  ~LayerWallpaper() override;
  LayerWallpaper(const LayerWallpaper&) = delete;
  LayerWallpaper& operator=(const LayerWallpaper&) = delete;

  Output Geometry() override;
  bool Connected() override { return connected_; }
  void Attach(mpv_render_context* renderer) override;
  void Show(const Rect& video) override;
  void Hide() override;
  void SetBackdrop(std::uint32_t colour) override;
  void OnChange(std::function<void()> listener) override;
  void SetPrimaryOutput(const Screen& primary);

  // Called by the Wayland listeners, on the thread.
  struct OutputInfo {
    wl_output* output = nullptr;
    std::uint32_t global = 0;
    zxdg_output_v1* xdg = nullptr;
    std::string name;
    int scale = 1;
    // Its place in the desktop: xdg_output's logical one, else wl_output's
    // position with the current mode at the output's scale.
    Rect logical{};
    bool logicalTold = false;
    int x = 0, y = 0, modeWidth = 0, modeHeight = 0, transform = 0;
    Rect Place() const;
  };
  void AddGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                 std::uint32_t version);
  void RemoveGlobal(std::uint32_t name);
  void WatchPlace(OutputInfo& output);
  void OutputChanged(OutputInfo& output);
  void Configured(std::uint32_t serial, std::uint32_t width, std::uint32_t height);
  void Closed();
  void Entered(wl_output* output);
  void FrameDone();
  void PreferredScale(std::uint32_t scale120);

 private:
  explicit LayerWallpaper(wl_display* display);
  void Run();
  void Wake();
  // Makes the surface match what the main thread asked for.
  void Reconcile();
  void CreateSurface();
  void DestroySurface();
  void TakeFrame();  // mpv has a frame: draw it or consume it
  bool Draw();       // false when no buffer is free
  void Notify();
  OutputInfo* Target();
  // Where a new surface goes (null: the compositor chooses); false while
  // no output is left that has not let the picture go.
  bool Place(OutputInfo** output);
  void Unrefuse() { refused_ = nullptr, refusedUnknown_ = false; }

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* shell_ = nullptr;
  zxdg_output_manager_v1* xdgOutputs_ = nullptr;
  wp_fractional_scale_manager_v1* fractions_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  std::vector<std::unique_ptr<OutputInfo>> outputs_;
  int wake_ = -1;  // an eventfd
  std::thread thread_;
  std::atomic<bool> connected_{true};

  // What the main thread asks for, and what it reads.
  std::mutex mutex_;
  bool stop_ = false;
  bool wantShown_ = false;
  Rect video_{};
  std::uint32_t backdrop_ = 0;
  Screen primary_;
  Output geometry_{};
  bool changed_ = false;  // a wish not yet reconciled

  std::mutex listenerMutex_;  // held while the listener runs
  std::function<void()> listener_;

  SoftwareFrames frames_{[this] { Wake(); }};

  // The thread's own.
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  OutputInfo* on_ = nullptr;  // the output asked for, null when the compositor chose
  wl_output* entered_ = nullptr;
  // The output whose compositor closed the picture's surface while keeping
  // the output (as sway does for one disabled): not asked for again until
  // an output changes, so that a compositor closing every new surface is
  // not asked without end.
  wl_output* refused_ = nullptr;
  bool refusedUnknown_ = false;  // closed where the compositor had chosen, not known where
  bool configured_ = false;
  wp_fractional_scale_v1* fraction_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  std::uint32_t preferred120_ = 0;  // the preferred scale in 120ths; 0 until told
  int width_ = 0, height_ = 0;
  double scale_ = 1;
  ShmBuffer buffers_[2];
  wl_callback* frame_ = nullptr;
  bool redraw_ = false;  // the backdrop or the place changed
  Rect shownVideo_{};
  std::uint32_t shownBackdrop_ = 0;
};

}  // namespace deskloop::linux_platform
