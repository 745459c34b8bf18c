/*
 * Finds the primary monitor's rectangle through a chain of fallbacks (RandR monitors, then the
 * primary output's CRTC, then the root's geometry, then Xlib's screen size) and cuts the current
 * desktop's _NET_WORKAREA down to it. Every request goes on the Xlib display's own xcb connection,
 * each reply waited for and its error freed at once.
 */
#include "platform/linux/x11/work_area.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/linux/x11/monitors.h"
#include "platform/linux/x11/x11_util.h"

namespace deskloop::linux_platform {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> Take(T* r) {
  return Reply<T>(r, &std::free);
}
// The reply to cookie, its error taken here: on Qt's connection an error
// left to the event queue would reach Qt's handler.
template <class T, class F, class C>
Reply<T> Ask(F reply, xcb_connection_t* c, C cookie) {
  xcb_generic_error_t* error = nullptr;
  // Given an error pointer, xcb hands a failed request's error back here instead of queueing it;
  // the reply is then null.
  T* r = reply(c, cookie, &error);
  std::free(error);
  return Take(r);
}

Rect Of(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

std::optional<Rect> RootSize(xcb_connection_t* c, xcb_window_t root) {
  const auto g = Ask<xcb_get_geometry_reply_t>(xcb_get_geometry_reply, c, xcb_get_geometry(c, root));
  if (!g) return std::nullopt;
  return Of(0, 0, g->width, g->height);
}

// RandR 1.5's primary monitor, else its first.
std::optional<Rect> PrimaryMonitor(xcb_connection_t* c, xcb_window_t root) {
  const std::vector<MonitorArea> monitors = RandrMonitors(c, root);
  if (monitors.empty()) return std::nullopt;
  for (const MonitorArea& m : monitors)
    if (m.primary) return m.area;
  return monitors.front().area;
}

std::optional<Rect> PrimaryOutput(xcb_connection_t* c, xcb_window_t root) {
  const auto p = Ask<xcb_randr_get_output_primary_reply_t>(xcb_randr_get_output_primary_reply, c,
                                                          xcb_randr_get_output_primary(c, root));
  // No primary output set gives XCB_NONE.
  if (!p || p->output == XCB_NONE) return std::nullopt;
  const auto o = Ask<xcb_randr_get_output_info_reply_t>(
      xcb_randr_get_output_info_reply, c, xcb_randr_get_output_info(c, p->output, XCB_CURRENT_TIME));
  // An output with no CRTC is off and has no position.
  if (!o || o->crtc == XCB_NONE) return std::nullopt;
  const auto crtc = Ask<xcb_randr_get_crtc_info_reply_t>(
      xcb_randr_get_crtc_info_reply, c, xcb_randr_get_crtc_info(c, o->crtc, XCB_CURRENT_TIME));
  if (!crtc || crtc->width == 0 || crtc->height == 0) return std::nullopt;
  return Of(crtc->x, crtc->y, crtc->width, crtc->height);
}

bool HasRandr(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* e = xcb_get_extension_data(c, &xcb_randr_id);
  if (!e || !e->present) return false;
  // The client offers 1.5 and the server answers with the version both share; anything below 1.2
  // counts as no RandR.
  const auto v = Ask<xcb_randr_query_version_reply_t>(xcb_randr_query_version_reply, c,
                                                    xcb_randr_query_version(c, 1, 5));
  return v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2));
}

std::optional<Rect> NetWorkArea(_XDisplay* d, unsigned long root) {
  unsigned long desktop = 0;
  if (const auto cd = x11::LongProperty(d, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
      cd && !cd->empty())
    desktop = cd->front();
  const auto wa = x11::LongProperty(d, root, "_NET_WORKAREA", XA_CARDINAL);
  // Four values per desktop (x, y, width, height): desktop 2 needs 12 and reads the last four, 8
  // to 11; too few leaves the monitor alone.
  if (!wa || wa->size() < 4 * (desktop + 1)) return std::nullopt;
  const auto at = [&](std::size_t i) {
    // Xlib hands format-32 properties back as longs; each is narrowed to 32 bits.
    return static_cast<std::int32_t>(static_cast<long>((*wa)[4 * desktop + i]));
  };
  return Rect{at(0), at(1), at(0) + at(2), at(1) + at(3)};
}

}  // namespace

Rect PrimaryMonitorArea(_XDisplay* d, unsigned long root) {
  xcb_connection_t* c = XGetXCBConnection(d);
  const auto w = static_cast<xcb_window_t>(root);
  std::optional<Rect> monitor;
  if (HasRandr(c)) {
    // get_monitors needs 1.5; on an older server it fails and the output's
    // CRTC answers.
    monitor = PrimaryMonitor(c, w);
    if (!monitor) monitor = PrimaryOutput(c, w);
  }
  // Without RandR, or when neither RandR query answers: the root's size.
  if (!monitor) monitor = RootSize(c, w);
  if (!monitor) {
    const int screen = DefaultScreen(d);
    // When even the geometry request fails: Xlib's screen size.
    monitor = Of(0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen));
  }
  return *monitor;
}

Rect PrimaryWorkArea(_XDisplay* d, unsigned long root) {
  const std::optional<Rect> monitor = PrimaryMonitorArea(d, root);
  const std::optional<Rect> work = NetWorkArea(d, root);
  if (!work) return *monitor;
  // Two 1920x1080 monitors side by side with a 32-pixel top panel give a work area of {0, 32,
  // 3840, 1080}; with the primary monitor {0, 0, 1920, 1080} the result is {0, 32, 1920, 1080}.
  const Rect both{std::max(monitor->left, work->left), std::max(monitor->top, work->top),
                  std::min(monitor->right, work->right), std::min(monitor->bottom, work->bottom)};
  // A work area that misses the monitor (a stale property): the monitor.
  if (both.right <= both.left || both.bottom <= both.top) return *monitor;
  return both;
}

}  // namespace deskloop::linux_platform
