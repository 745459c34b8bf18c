/*
 * Tells whether the X server is XWayland in two steps. First a QueryExtension for "XWAYLAND"; when
 * that extension is absent, the RandR outputs of the first screen, where any output whose name
 * starts with "XWAYLAND" counts. A failed reply reads as absent and the check moves on.
 */
#include "platform/linux/x11/xwayland.h"

#include <X11/Xlib-xcb.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/linux/x11/xcb_reply.h"

namespace deskloop::linux_platform {

bool IsXWayland(_XDisplay* d) {
  xcb_connection_t* c = XGetXCBConnection(d);
  const char name[] = "XWAYLAND";
  if (auto ext = Own(xcb_query_extension_reply(
          c, xcb_query_extension(c, static_cast<std::uint16_t>(std::strlen(name)), name),
          nullptr));
      ext && ext->present)
    return true;
  // Only the first screen's root is consulted.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return false;
  auto resources = Own(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr));
  if (!resources) return false;
  const xcb_randr_output_t* outputs =
      xcb_randr_get_screen_resources_current_outputs(resources.get());
  const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
  for (int i = 0; i < count; ++i) {
    auto info = Own(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
    if (!info) continue;
    const std::string_view output(
        reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
        static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info.get())));
    // Compares only the first 8 characters, so XWAYLAND0 and XWAYLAND12 both match; a shorter name
    // never does.
    if (output.substr(0, 8) == "XWAYLAND") return true;
  }
  return false;
}

}  // namespace deskloop::linux_platform
