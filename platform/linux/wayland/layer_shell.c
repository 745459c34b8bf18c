// The layer shell's requests for layer_shell.h, over wayland-scanner's code.
#include "layer_shell.h"

#include <stddef.h>
#include <stdlib.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

// The Wayland listener table sits inside one allocation along with the caller's event table and
// data; this struct is the proxy's user data, so the thunks reach the caller through it.
struct listener {
  struct zwlr_layer_surface_v1_listener wl;
  const struct deskloop_layer_events* events;
  void* data;
};

// Passes the caller's own data and the configure's serial, size and height, which the caller
// acknowledges through deskloop_layer_surface_ack.
static void on_configure(void* data, struct zwlr_layer_surface_v1* layer, uint32_t serial,
                         uint32_t width, uint32_t height) {
  (void)layer;
  struct listener* l = data;
  l->events->configure(l->data, serial, width, height);
}

static void on_closed(void* data, struct zwlr_layer_surface_v1* layer) {
  (void)layer;
  struct listener* l = data;
  l->events->closed(l->data);
}

// One listener per surface, freed with it.

struct zwlr_layer_surface_v1* deskloop_layer_surface(struct zwlr_layer_shell_v1* shell,
                                                     struct wl_surface* surface,
                                                     struct wl_output* output,
                                                     const char* name_space,
                                                     const struct deskloop_layer_events* events,
                                                     void* data) {
  // When the allocation fails, no layer surface is requested and NULL is returned.
  struct listener* l = calloc(1, sizeof *l);
  if (!l) return NULL;
  l->wl.configure = on_configure;
  l->wl.closed = on_closed;
  l->events = events;
  l->data = data;
  // Bottom, not background: the order inside a layer is not defined, and
  // the user's wallpaper program (swaybg) is on the background layer.
  struct zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
      shell, surface, output, ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, name_space);
  zwlr_layer_surface_v1_add_listener(layer, &l->wl, l);
  // A size of 0,0 with all four anchors lets the compositor size the surface to the output and
  // report that in the first configure.
  zwlr_layer_surface_v1_set_size(layer, 0, 0);
  zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                              ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                              ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                              ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  // -1: the whole output, not moved aside by panels' exclusive zones.
  zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  return layer;
}

void deskloop_layer_surface_ack(struct zwlr_layer_surface_v1* layer, uint32_t serial) {
  zwlr_layer_surface_v1_ack_configure(layer, serial);
}

void deskloop_layer_surface_destroy(struct zwlr_layer_surface_v1* layer) {
  // The listener struct was made the proxy's user data, so it is read back before the destroy and
  // freed after it.
  void* l = wl_proxy_get_user_data((struct wl_proxy*)layer);
  zwlr_layer_surface_v1_destroy(layer);
  free(l);
}

void deskloop_layer_shell_destroy(struct zwlr_layer_shell_v1* shell) {
  // A shell bound below the destroy request's version has only its client-side proxy dropped.
  if (zwlr_layer_shell_v1_get_version(shell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
    zwlr_layer_shell_v1_destroy(shell);
  else
    wl_proxy_destroy((struct wl_proxy*)shell);
}
