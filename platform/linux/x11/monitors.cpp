/*
 * Asks RandR for the screen's active monitors in one request and turns each into an edge rectangle
 * in root coordinates, with its primary flag.
 */
#include "platform/linux/x11/monitors.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/linux/x11/xcb_reply.h"

namespace deskloop::linux_platform {

std::vector<MonitorArea> RandrMonitors(xcb_connection_t* c, unsigned long root) {
  std::vector<MonitorArea> monitors;
  xcb_generic_error_t* error = nullptr;
  const auto r = Own(xcb_randr_get_monitors_reply(
      c, xcb_randr_get_monitors(c, static_cast<xcb_window_t>(root), 1), &error));
  std::free(error);
  if (!r) return monitors;
  for (auto i = xcb_randr_get_monitors_monitors_iterator(r.get()); i.rem;
       xcb_randr_monitor_info_next(&i)) {
    const xcb_randr_monitor_info_t& m = *i.data;
    // Width and height become far edges: a monitor at x 1920 that is 1280 wide ends at 3200.
    monitors.push_back({{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
  }
  return monitors;
}

}  // namespace deskloop::linux_platform
