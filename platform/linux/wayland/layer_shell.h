// The layer shell's requests as plain C functions (layer_shell.c), so that
// C++ never includes wayland-scanner's header for it: that header names a
// parameter "namespace".
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct wl_output;
struct wl_surface;
struct wl_interface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

extern const struct wl_interface zwlr_layer_shell_v1_interface;

struct deskloop_layer_events {
  void (*configure)(void* data, uint32_t serial, uint32_t width, uint32_t height);
  void (*closed)(void* data);
};

// A surface on the bottom layer of output (NULL: the compositor chooses),
// filling it whole, taking no input and pushing nothing aside.
struct zwlr_layer_surface_v1* deskloop_layer_surface(struct zwlr_layer_shell_v1* shell,
                                                     struct wl_surface* surface,
                                                     struct wl_output* output,
                                                     const char* name_space,
                                                     const struct deskloop_layer_events* events,
                                                     void* data);
void deskloop_layer_surface_ack(struct zwlr_layer_surface_v1* layer, uint32_t serial);
void deskloop_layer_surface_destroy(struct zwlr_layer_surface_v1* layer);
void deskloop_layer_shell_destroy(struct zwlr_layer_shell_v1* shell);

#ifdef __cplusplus
}
#endif
