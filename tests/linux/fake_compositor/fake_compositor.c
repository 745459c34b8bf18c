// A Wayland compositor for the picture's tests, no more than the program's
// own connection needs: wl_compositor, wl_shm (libwayland's own), outputs
// that come and go and change their scale, xdg_output, the layer shell,
// wp_viewporter and, with --fractional, wp_fractional_scale_v1. It draws
// nothing: it keeps what each surface has committed and logs every request,
// and the events the tests look for, one line each.
//
//   fake_compositor --socket NAME --log FILE --control FIFO [--fractional]
//                   --output NAME,X,Y,WIDTH,HEIGHT,SCALE120 ...
//
// WIDTH and HEIGHT are the output's mode in pixels; SCALE120 its scale in
// 120ths (180: 1.5), which wl_output gives rounded up and the fractional
// scale as it is. The logical size is the mode at that scale. Outputs are
// numbered from 1 in the order given. The control FIFO takes lines:
//   remove N                        the output unplugged: its layer surfaces
//                                   closed, then its global removed
//   close N                         output N's layer surfaces closed, the
//                                   output kept (as when it is disabled)
//   add NAME,X,Y,WIDTH,HEIGHT,S120  a new output, numbered next
//   scale N S120 WIDTH HEIGHT       output N's scale and mode changed
//   quit
// "ready" is logged once the socket takes clients.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-server.h>

#include "fractional-scale-v1-server-protocol.h"
#include "viewporter-server-protocol.h"
#include "wlr-layer-shell-unstable-v1-server-protocol.h"
#include "xdg-output-unstable-v1-server-protocol.h"

// Outputs live in a fixed array of eight slots, and add_output refuses any more. A removed output
// keeps its slot, so control commands keep finding outputs by the same numbers.
#define MAX_OUTPUTS 8

// say writes every log line here. It stays stderr until --log opens a file in its place.
static FILE* logfile;
static struct wl_display* display;
// Set only by --fractional, and only then does main create the wp_fractional_scale_manager_v1
// global.
static bool fractional;

// Writes one formatted line with its newline and flushes at once. A test reading the log then sees
// each event as soon as it happens, even if the process is killed right after.
static void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(logfile, format, args);
  va_end(args);
  fputc('\n', logfile);
  fflush(logfile);
}

// One output, plugged in or unplugged. number is its 1-based slot and the number that control
// commands use. removed turns true on "remove" and never back. global becomes NULL once
// destroy_global has run. The two lists hold every client's bound wl_output and zxdg_output_v1, so
// a scale change can reach all of them.
struct output {
  int number;
  char name[32];
  int x, y, mode_width, mode_height, scale120;
  struct wl_global* global;
  struct wl_event_source* gone_timer;
  bool removed;
  struct wl_list resources;      // wl_output
  struct wl_list xdg_resources;  // zxdg_output_v1
};
static struct output outputs[MAX_OUTPUTS];
static int output_count;

// The logical size is the mode divided by scale120/120, in integer arithmetic. A 2880x1800 mode at
// 180 gives 2880*120/180 = 1920 by 1800*120/180 = 1200. scale120 is never below 120, because
// parse_output and command both check it, so the division is never by zero.
static int logical_width(const struct output* o) { return o->mode_width * 120 / o->scale120; }
static int logical_height(const struct output* o) { return o->mode_height * 120 / o->scale120; }
// Rounds the scale up to a whole number for wl_output.scale. For example, 120 gives 239/120 = 1,
// 180 gives 299/120 = 2, and 240 gives 359/120 = 2.
static int integer_scale(const struct output* o) { return (o->scale120 + 119) / 120; }

// A buffer a surface holds, let go when the client destroys it.
struct buffer_ref {
  struct wl_resource* buffer;
  // While buffer is set, this listener sits in the buffer's destroy list. Otherwise it is a
  // self-linked empty list, so ref_set and buffer_gone can always remove it without harm.
  struct wl_listener destroyed;
};
// libwayland runs this when the client destroys the buffer. The pointer is cleared so that commit
// and release never touch a dead resource, and the link is reset so that a later wl_list_remove on
// it is harmless.
static void buffer_gone(struct wl_listener* listener, void* data) {
  (void)data;
  struct buffer_ref* ref = wl_container_of(listener, ref, destroyed);
  ref->buffer = NULL;
  wl_list_remove(&ref->destroyed.link);
  wl_list_init(&ref->destroyed.link);
}
static void ref_init(struct buffer_ref* ref) {
  ref->buffer = NULL;
  ref->destroyed.notify = buffer_gone;
  wl_list_init(&ref->destroyed.link);
}
// Drops the earlier buffer's listener before watching the new buffer. Passing NULL just lets go.
// The remove-then-init pair needs a valid link, which ref_init provides from the start.
static void ref_set(struct buffer_ref* ref, struct wl_resource* buffer) {
  wl_list_remove(&ref->destroyed.link);
  wl_list_init(&ref->destroyed.link);
  ref->buffer = buffer;
  if (buffer) wl_resource_add_destroy_listener(buffer, &ref->destroyed);
}

struct layer;
// State of one wl_surface. The buffer, scale and viewport size each have a pending copy, set by
// requests, and a current copy that only surface_commit updates. layer, fraction and viewport are
// cleared from the other side when those objects go. entered is the output last announced with
// enter.
struct surface {
  int number;
  struct wl_resource* resource;
  struct buffer_ref pending, current;
  bool attached;  // an attach since the last commit
  int pending_scale, scale;
  // These stay zero until set_destination. Commit logs a destination only when width is positive,
  // so both 0 and the -1 that unsets it log as none.
  int pending_width, pending_height, width, height;  // the viewport's destination
  struct wl_list frames;  // wl_callback, until the commit
  struct layer* layer;
  struct wl_resource* fraction;
  struct wl_resource* viewport;
  struct output* entered;
};
// Surface numbers start at 1 and are never reused, so surface#N in the log names one surface for
// the whole run.
static int surface_count;

// One zwlr_layer_surface_v1. output is NULL when no usable output was found. configured turns true
// on the surface's first commit without a buffer, and every later configure needs it. closed is
// set once closed has been sent; after that, commits are only logged.
struct layer {
  int number;
  struct wl_resource* resource;
  struct surface* surface;
  struct output* output;
  bool configured, closed;
  struct wl_list link;
};
static struct wl_list layers;
// layer_count numbers layers from 1 and only grows. live_layers counts layer resources that still
// exist, and it is logged at each creation and destruction.
static int layer_count, live_layers;
// Shared by every layer surface: each configure takes the next serial, starting from 1.
static uint32_t next_serial = 1;

// On commit, or when its surface is destroyed, a callback moves here from the surface's own frames
// list. send_frames then answers every callback here at the next tick.
static struct wl_list frames_due;  // committed frame callbacks

// Used in log lines where a layer may have no output, or no output was asked for.
static const char* output_name(const struct output* o) { return o ? o->name : "nil"; }

// wl_output --------------------------------------------------------------

static void output_release(struct wl_client* client, struct wl_resource* resource) {
  (void)client;
  struct output* o = wl_resource_get_user_data(resource);
  say("wl_output %s release", o->name);
  // Destroying the resource runs unlink_resource, which takes it out of the output's resources
  // list.
  wl_resource_destroy(resource);
}
static const struct wl_output_interface output_impl = {.release = output_release};

// Destructor for wl_output and zxdg_output_v1 resources. Each sits in its output's list through
// its own link and must leave that list before being freed, or change_scale would walk a freed
// resource.
static void unlink_resource(struct wl_resource* resource) {
  wl_list_remove(wl_resource_get_link(resource));
}

// Describes the output to one wl_output resource, sending only events its bound version knows. It
// sends no done, so a caller can add xdg_output events first and then close the batch.
static void send_output(struct wl_resource* r, const struct output* o) {
  const int version = wl_resource_get_version(r);
  wl_output_send_geometry(r, o->x, o->y, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "deskloop", "test",
                          WL_OUTPUT_TRANSFORM_NORMAL);
  wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, o->mode_width,
                      o->mode_height, 60000);
  // A client bound at version 1 gets no scale event. From version 2 on it gets the rounded-up
  // whole scale, so 180 is announced as 2.
  if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(r, integer_scale(o));
  if (version >= WL_OUTPUT_NAME_SINCE_VERSION) {
    wl_output_send_name(r, o->name);
    wl_output_send_description(r, "deskloop test output");
  }
}

// Gives xdg_output the logical geometry: the position as it is, and the size computed from mode
// and scale. For example, a 2880x1800 mode at 180 gives 1920x1200.
static void send_xdg_output(struct wl_resource* r, const struct output* o) {
  zxdg_output_v1_send_logical_position(r, o->x, o->y);
  zxdg_output_v1_send_logical_size(r, logical_width(o), logical_height(o));
  const int version = wl_resource_get_version(r);
  if (version >= ZXDG_OUTPUT_V1_NAME_SINCE_VERSION) zxdg_output_v1_send_name(r, o->name);
  // From version 3 wl_output's done ends the batch.
  if (version < 3) zxdg_output_v1_send_done(r);
}

// Closes a batch of output events on every bound wl_output whose version knows done, meaning
// version 2 and up.
static void send_done(const struct output* o) {
  struct wl_resource* r;
  wl_resource_for_each(r, &o->resources) {
    if (wl_resource_get_version(r) >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(r);
  }
}

// Each bind makes a new resource, remembers it in the output's list, and sends the full
// description followed by done, so the client sees a complete output at once. The version is the
// one the client asked for, at most the 4 the global offers.
static void bind_output(struct wl_client* client, void* data, uint32_t version, uint32_t id) {
  struct output* o = data;
  struct wl_resource* r = wl_resource_create(client, &wl_output_interface, (int)version, id);
  if (!r) {
    wl_client_post_no_memory(client);
    return;
  }
  wl_resource_set_implementation(r, &output_impl, o, unlink_resource);
  wl_list_insert(&o->resources, wl_resource_get_link(r));
  say("bind wl_output %s version %u", o->name, version);
  send_output(r, o);
  if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(r);
}

// Returns this client's wl_output for the output, or the first one if it bound the output more
// than once. Returns NULL if the client never bound it.
static struct wl_resource* output_of_client(const struct output* o, struct wl_client* client) {
  struct wl_resource* r;
  wl_resource_for_each(r, &o->resources) {
    if (wl_resource_get_client(r) == client) return r;
  }
  return NULL;
}

// Needs all six fields, a positive mode, and a scale of at least 120. A name longer than 31
// characters fails: %31[^,] stops at 31, and the literal comma then meets the 32nd character, so
// sscanf returns 1.
static bool parse_output(const char* text, struct output* o) {
  return sscanf(text, "%31[^,],%d,%d,%d,%d,%d", o->name, &o->x, &o->y, &o->mode_width,
                &o->mode_height, &o->scale120) == 6 &&
         o->mode_width > 0 && o->mode_height > 0 && o->scale120 >= 120;
}

// The slot is cleared before parsing, and output_count only grows after parsing succeeds. A bad
// line therefore leaves nothing behind. As an example, "left,0,0,1920,1080,120" given first
// becomes output 1.
static bool add_output(const char* text) {
  if (output_count == MAX_OUTPUTS) return false;
  struct output* o = &outputs[output_count];
  memset(o, 0, sizeof *o);
  if (!parse_output(text, o)) return false;
  o->number = ++output_count;
  wl_list_init(&o->resources);
  wl_list_init(&o->xdg_resources);
  // The global advertises wl_output version 4, the version that carries name and description.
  o->global = wl_global_create(display, &wl_output_interface, 4, o, bind_output);
  say("output %d %s at %d,%d mode %dx%d scale %d/120, logical %dx%d", o->number, o->name, o->x,
      o->y, o->mode_width, o->mode_height, o->scale120, logical_width(o), logical_height(o));
  return o->global != NULL;
}

// Returns the lowest-numbered output that is still plugged in. A layer surface that names no
// output is put there.
static struct output* live_output(void) {
  for (int i = 0; i < output_count; ++i)
    if (!outputs[i].removed) return &outputs[i];
  return NULL;
}

// wl_region, wl_callback ---------------------------------------------------

static void region_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  wl_resource_destroy(r);
}
static void region_add(struct wl_client* c, struct wl_resource* r, int32_t x, int32_t y, int32_t w,
                       int32_t h) {
  (void)c;
  say("wl_region@%u add %d,%d %dx%d", wl_resource_get_id(r), x, y, w, h);
}
static void region_subtract(struct wl_client* c, struct wl_resource* r, int32_t x, int32_t y,
                            int32_t w, int32_t h) {
  (void)c;
  say("wl_region@%u subtract %d,%d %dx%d", wl_resource_get_id(r), x, y, w, h);
}
// Regions keep no state: their requests are only logged under their protocol id.
static const struct wl_region_interface region_impl = {region_destroy, region_add,
                                                       region_subtract};

// Created in main and re-armed by send_frames itself, because a libwayland timer fires once per
// update.
static struct wl_event_source* frame_timer;

// Answers every due callback with time 0 and destroys it. Destroying a callback runs
// callback_gone, which takes it off frames_due, so the loop must use the safe iteration.
static int send_frames(void* data) {
  (void)data;
  struct wl_resource *r, *next;
  wl_resource_for_each_safe(r, next, &frames_due) {
    wl_callback_send_done(r, 0);
    wl_resource_destroy(r);
  }
  wl_event_source_timer_update(frame_timer, 16);
  return 0;
}

// wl_surface ---------------------------------------------------------------

static struct surface* surface_of(struct wl_resource* r) { return wl_resource_get_user_data(r); }

static void surface_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  say("surface#%d destroy", surface_of(r)->number);
  wl_resource_destroy(r);
}

// Only shm buffers are accepted; any other buffer is a protocol error. A NULL buffer is logged as
// "attach none" and still counts as an attach, so the next commit removes the surface's picture.
static void surface_attach(struct wl_client* c, struct wl_resource* r, struct wl_resource* buffer,
                           int32_t x, int32_t y) {
  (void)c;
  struct surface* s = surface_of(r);
  struct wl_shm_buffer* shm = buffer ? wl_shm_buffer_get(buffer) : NULL;
  if (buffer && !shm) {
    wl_resource_post_error(r, WL_SURFACE_ERROR_INVALID_SIZE, "not a wl_shm buffer");
    return;
  }
  if (shm)
    say("surface#%d attach %dx%d stride %d format %u at %d,%d", s->number,
        wl_shm_buffer_get_width(shm), wl_shm_buffer_get_height(shm),
        wl_shm_buffer_get_stride(shm), wl_shm_buffer_get_format(shm), x, y);
  else
    say("surface#%d attach none", s->number);
  // The buffer lands only in pending, and nothing changes until commit. A second attach before
  // commit replaces the first.
  ref_set(&s->pending, buffer);
  s->attached = true;
}

static void surface_damage(struct wl_client* c, struct wl_resource* r, int32_t x, int32_t y,
                           int32_t w, int32_t h) {
  (void)c;
  say("surface#%d damage %d,%d %dx%d", surface_of(r)->number, x, y, w, h);
}

// Frame callbacks live first in their surface's frames list and later in frames_due. Whichever
// list a callback is in, it leaves that list here.
static void callback_gone(struct wl_resource* r) { wl_list_remove(wl_resource_get_link(r)); }

// Callbacks queue per surface in request order and become due only at the next commit, as
// wl_surface requires.
static void surface_frame(struct wl_client* c, struct wl_resource* r, uint32_t id) {
  struct surface* s = surface_of(r);
  struct wl_resource* cb = wl_resource_create(c, &wl_callback_interface, 1, id);
  if (!cb) {
    wl_client_post_no_memory(c);
    return;
  }
  // wl_callback has no requests, so it needs no implementation.
  wl_resource_set_implementation(cb, NULL, NULL, callback_gone);
  wl_list_insert(s->frames.prev, wl_resource_get_link(cb));
  say("surface#%d frame", s->number);
}

static void surface_opaque(struct wl_client* c, struct wl_resource* r, struct wl_resource* region) {
  (void)c;
  say("surface#%d set_opaque_region %s", surface_of(r)->number, region ? "region" : "none");
}
static void surface_input(struct wl_client* c, struct wl_resource* r, struct wl_resource* region) {
  (void)c;
  say("surface#%d set_input_region %s", surface_of(r)->number,
      region ? "region" : "none");
}

// Every configure gives the output's full logical size, whatever size the client set. The serial
// is logged so a test can match it with the client's ack_configure. A layer without an output gets
// nothing.
static void send_configure(struct layer* l) {
  if (!l->output) return;
  const uint32_t serial = next_serial++;
  say("layer#%d configure %u %dx%d", l->number, serial, logical_width(l->output),
      logical_height(l->output));
  zwlr_layer_surface_v1_send_configure(l->resource, serial, (uint32_t)logical_width(l->output),
                                       (uint32_t)logical_height(l->output));
}

// Needs a fractional scale object and a layer on an output. The scale goes out in 120ths as it is,
// so 180 means 1.5, unlike the rounded-up wl_output scale.
static void send_preferred(struct surface* s) {
  if (!s->fraction || !s->layer || !s->layer->output) return;
  say("surface#%d preferred_scale %d", s->number, s->layer->output->scale120);
  wp_fractional_scale_v1_send_preferred_scale(s->fraction, (uint32_t)s->layer->output->scale120);
}

// Applies the pending state in wl_surface's order: buffer, then scale and destination, then frame
// callbacks. It logs the result in one line, and then lets the layer surface react.
static void surface_commit(struct wl_client* c, struct wl_resource* r) {
  struct surface* s = surface_of(r);
  if (s->attached) {
    // The buffer shown until now goes back to the client.
    if (s->current.buffer && s->current.buffer != s->pending.buffer)
      wl_buffer_send_release(s->current.buffer);
    // current takes the pending buffer and pending is emptied. A commit with no attach since the
    // last one leaves current as it was.
    ref_set(&s->current, s->pending.buffer);
    ref_set(&s->pending, NULL);
    s->attached = false;
  }
  // Scale and destination apply at every commit, not only after an attach.
  s->scale = s->pending_scale;
  s->width = s->pending_width;
  s->height = s->pending_height;
  // The surface's callbacks join the end of the shared due list in their order. The surface's own
  // list is then re-initialised, because wl_list_insert_list leaves its head pointing at moved
  // links.
  wl_list_insert_list(frames_due.prev, &s->frames);
  wl_list_init(&s->frames);
  struct layer* l = s->layer;
  struct wl_shm_buffer* shm = s->current.buffer ? wl_shm_buffer_get(s->current.buffer) : NULL;
  // Log texts: "none" unless there is a buffer, for example "640x400", or a positive destination.
  char buffer[32] = "none", destination[32] = "none";
  if (shm)
    snprintf(buffer, sizeof buffer, "%dx%d", wl_shm_buffer_get_width(shm),
             wl_shm_buffer_get_height(shm));
  if (s->viewport && s->width > 0)
    snprintf(destination, sizeof destination, "%dx%d", s->width, s->height);
  if (l)
    say("surface#%d commit layer#%d on %s buffer %s buffer_scale %d destination %s", s->number,
        l->number, output_name(l->output), buffer, s->scale, destination);
  else
    say("surface#%d commit buffer %s buffer_scale %d destination %s", s->number, buffer, s->scale,
        destination);
  // A surface with no layer role, or a closed layer, only gets the log line.
  if (!l || l->closed) return;
  // The layer shell wants a first commit with no buffer. That commit sets configured and sends the
  // preferred scale before the configure, so the client knows its scale before it sizes its first
  // buffer.
  if (!l->configured) {
    if (shm) {
      say("surface#%d error: a buffer before the first configure", s->number);
      wl_resource_post_error(l->resource, ZWLR_LAYER_SURFACE_V1_ERROR_INVALID_SURFACE_STATE,
                             "a buffer before the first configure");
      return;
    }
    // The first commit carries the surface's state: the size answers it.
    l->configured = true;
    send_preferred(s);
    send_configure(l);
    return;
  }
  // Shown on its output from its first buffer on.
  if (shm && l->output && s->entered != l->output) {
    // Enter needs the client's own wl_output for that output. Without one, entered stays unchanged
    // and a later commit tries again. Comparing entered announces each output once, until the
    // layer's output changes.
    struct wl_resource* out = output_of_client(l->output, c);
    if (out) {
      say("surface#%d enter %s", s->number, l->output->name);
      wl_surface_send_enter(r, out);
      s->entered = l->output;
    }
  }
}

static void surface_transform(struct wl_client* c, struct wl_resource* r, int32_t transform) {
  (void)c;
  say("surface#%d set_buffer_transform %d", surface_of(r)->number, transform);
}

static void surface_scale(struct wl_client* c, struct wl_resource* r, int32_t scale) {
  (void)c;
  say("surface#%d set_buffer_scale %d", surface_of(r)->number, scale);
  // A scale of zero or less is a protocol error and leaves pending_scale untouched.
  if (scale < 1) {
    wl_resource_post_error(r, WL_SURFACE_ERROR_INVALID_SCALE, "scale %d", scale);
    return;
  }
  surface_of(r)->pending_scale = scale;
}

static void surface_damage_buffer(struct wl_client* c, struct wl_resource* r, int32_t x, int32_t y,
                                  int32_t w, int32_t h) {
  (void)c;
  say("surface#%d damage_buffer %d,%d %dx%d", surface_of(r)->number, x, y, w, h);
}

static const struct wl_surface_interface surface_impl = {
    .destroy = surface_destroy,
    .attach = surface_attach,
    .damage = surface_damage,
    .frame = surface_frame,
    .set_opaque_region = surface_opaque,
    .set_input_region = surface_input,
    .commit = surface_commit,
    .set_buffer_transform = surface_transform,
    .set_buffer_scale = surface_scale,
    .damage_buffer = surface_damage_buffer,
};

// Destructor of a wl_surface. It cuts the links from its layer, fractional scale and viewport, so
// their later requests and destructors find NULL. It lets go of both buffers before freeing the
// surface.
static void surface_gone(struct wl_resource* r) {
  struct surface* s = surface_of(r);
  // Its frames are answered still: the client may wait on them.
  wl_list_insert_list(frames_due.prev, &s->frames);
  if (s->layer) s->layer->surface = NULL;
  // viewport_destination checks for this NULL and posts no_surface. fraction_gone and
  // viewport_gone skip a NULL surface.
  if (s->fraction) wl_resource_set_user_data(s->fraction, NULL);
  if (s->viewport) wl_resource_set_user_data(s->viewport, NULL);
  ref_set(&s->pending, NULL);
  ref_set(&s->current, NULL);
  free(s);
}

// wl_compositor ------------------------------------------------------------

static void create_surface(struct wl_client* c, struct wl_resource* r, uint32_t id) {
  // Both the struct and the resource must exist; if either is missing, the struct is freed and the
  // client gets no_memory. The surface takes the compositor resource's version.
  struct surface* s = calloc(1, sizeof *s);
  struct wl_resource* sr =
      s ? wl_resource_create(c, &wl_surface_interface, wl_resource_get_version(r), id) : NULL;
  if (!sr) {
    free(s);
    wl_client_post_no_memory(c);
    return;
  }
  s->number = ++surface_count;
  s->resource = sr;
  // Scale starts at 1. Everything else starts zeroed by calloc: no destination, no layer and no
  // entered output.
  s->scale = s->pending_scale = 1;
  ref_init(&s->pending);
  ref_init(&s->current);
  wl_list_init(&s->frames);
  wl_resource_set_implementation(sr, &surface_impl, s, surface_gone);
  say("wl_compositor create_surface surface#%d", s->number);
}

static void create_region(struct wl_client* c, struct wl_resource* r, uint32_t id) {
  struct wl_resource* region = wl_resource_create(c, &wl_region_interface, 1, id);
  if (!region) {
    wl_client_post_no_memory(c);
    return;
  }
  // Regions hold nothing, so they need no destructor.
  wl_resource_set_implementation(region, &region_impl, NULL, NULL);
  (void)r;
  say("wl_compositor create_region wl_region@%u", id);
}

static const struct wl_compositor_interface compositor_impl = {create_surface, create_region};

static void bind_compositor(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* r = wl_resource_create(c, &wl_compositor_interface, (int)version, id);
  if (!r) {
    wl_client_post_no_memory(c);
    return;
  }
  wl_resource_set_implementation(r, &compositor_impl, NULL, NULL);
  say("bind wl_compositor version %u", version);
}

// zwlr_layer_shell_v1 ------------------------------------------------------

static struct layer* layer_of(struct wl_resource* r) { return wl_resource_get_user_data(r); }

static void layer_size(struct wl_client* c, struct wl_resource* r, uint32_t w, uint32_t h) {
  (void)c;
  say("layer#%d set_size %u %u", layer_of(r)->number, w, h);
}
static void layer_anchor(struct wl_client* c, struct wl_resource* r, uint32_t anchor) {
  (void)c;
  say("layer#%d set_anchor %u", layer_of(r)->number, anchor);
}
static void layer_zone(struct wl_client* c, struct wl_resource* r, int32_t zone) {
  (void)c;
  say("layer#%d set_exclusive_zone %d", layer_of(r)->number, zone);
}
static void layer_margin(struct wl_client* c, struct wl_resource* r, int32_t t, int32_t rt,
                         int32_t b, int32_t l) {
  (void)c;
  say("layer#%d set_margin %d %d %d %d", layer_of(r)->number, t, rt, b, l);
}
static void layer_keyboard(struct wl_client* c, struct wl_resource* r, uint32_t k) {
  (void)c;
  say("layer#%d set_keyboard_interactivity %u", layer_of(r)->number, k);
}
static void layer_popup(struct wl_client* c, struct wl_resource* r, struct wl_resource* popup) {
  (void)c;
  (void)popup;
  say("layer#%d get_popup", layer_of(r)->number);
}
static void layer_ack(struct wl_client* c, struct wl_resource* r, uint32_t serial) {
  (void)c;
  say("layer#%d ack_configure %u", layer_of(r)->number, serial);
}
static void layer_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  say("layer#%d destroy", layer_of(r)->number);
  wl_resource_destroy(r);
}
static void layer_set_layer(struct wl_client* c, struct wl_resource* r, uint32_t which) {
  (void)c;
  say("layer#%d set_layer %u", layer_of(r)->number, which);
}
// Each layer surface request is only logged. Size, anchor, margins and the rest change nothing,
// because send_configure always gives the output's full logical size.
static const struct zwlr_layer_surface_v1_interface layer_impl = {
    .set_size = layer_size,
    .set_anchor = layer_anchor,
    .set_exclusive_zone = layer_zone,
    .set_margin = layer_margin,
    .set_keyboard_interactivity = layer_keyboard,
    .get_popup = layer_popup,
    .ack_configure = layer_ack,
    .destroy = layer_destroy,
    .set_layer = layer_set_layer,
};

// Destructor of a layer: it unhooks the surface, if that is still alive, and leaves layers, so
// close_layers and change_scale never meet a freed layer.
static void layer_gone(struct wl_resource* r) {
  struct layer* l = layer_of(r);
  if (l->surface) l->surface->layer = NULL;
  wl_list_remove(&l->link);
  --live_layers;
  say("layer#%d gone, %d live", l->number, live_layers);
  free(l);
}

static void get_layer_surface(struct wl_client* c, struct wl_resource* shell, uint32_t id,
                              struct wl_resource* surface, struct wl_resource* output,
                              uint32_t which, const char* name_space) {
  struct surface* s = surface_of(surface);
  // A NULL output means the client leaves the choice to the compositor.
  struct output* asked = output ? wl_resource_get_user_data(output) : NULL;
  struct layer* l = calloc(1, sizeof *l);
  struct wl_resource* r = l ? wl_resource_create(c, &zwlr_layer_surface_v1_interface,
                                                 wl_resource_get_version(shell), id)
                            : NULL;
  if (!r) {
    free(l);
    wl_client_post_no_memory(c);
    return;
  }
  l->number = ++layer_count;
  l->resource = r;
  l->surface = s;
  // The layer goes on the asked output if that is still plugged in. If the asked output was
  // removed, it gets no output. If no output was asked for, it gets the first live one. For
  // example, with output 1 removed, asking for 1 gives NULL, while asking for none gives output 2
  // if that is live.
  l->output = asked && !asked->removed ? asked : asked ? NULL : live_output();
  s->layer = l;
  wl_list_insert(&layers, &l->link);
  wl_resource_set_implementation(r, &layer_impl, l, layer_gone);
  ++live_layers;
  say("zwlr_layer_shell_v1 get_layer_surface layer#%d surface#%d output %s layer %u namespace %s: "
      "on %s, %d live",
      l->number, s->number, output_name(asked), which, name_space, output_name(l->output),
      live_layers);
  if (!l->output) {
    // Asked for an output already gone, or none is left.
    l->closed = true;
    // A closed layer stays in layers and counts as live until the client destroys it.
    say("layer#%d closed", l->number);
    zwlr_layer_surface_v1_send_closed(r);
  }
}

static void shell_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  say("zwlr_layer_shell_v1 destroy");
  wl_resource_destroy(r);
}
static const struct zwlr_layer_shell_v1_interface shell_impl = {get_layer_surface, shell_destroy};

static void bind_shell(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* r = wl_resource_create(c, &zwlr_layer_shell_v1_interface, (int)version, id);
  if (!r) {
    wl_client_post_no_memory(c);
    return;
  }
  wl_resource_set_implementation(r, &shell_impl, NULL, NULL);
  say("bind zwlr_layer_shell_v1 version %u", version);
}

// zxdg_output_manager_v1 ---------------------------------------------------

static void xdg_output_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  wl_resource_destroy(r);
}
static const struct zxdg_output_v1_interface xdg_output_impl = {xdg_output_destroy};

// The xdg output joins its output's list, so change_scale can resend to it, and it gets its first
// events at once.
static void get_xdg_output(struct wl_client* c, struct wl_resource* r, uint32_t id,
                           struct wl_resource* output) {
  struct output* o = wl_resource_get_user_data(output);
  struct wl_resource* x =
      wl_resource_create(c, &zxdg_output_v1_interface, wl_resource_get_version(r), id);
  if (!x) {
    wl_client_post_no_memory(c);
    return;
  }
  wl_resource_set_implementation(x, &xdg_output_impl, o, unlink_resource);
  wl_list_insert(&o->xdg_resources, wl_resource_get_link(x));
  say("zxdg_output_manager_v1 get_xdg_output %s", o->name);
  send_xdg_output(x, o);
  // At xdg_output version 3 the batch ends with wl_output.done, which needs wl_output version 2.
  // For older xdg_output versions, send_xdg_output has already sent its own done. This done goes
  // only to the wl_output the client passed in.
  if (wl_resource_get_version(x) >= 3 && wl_resource_get_version(output) >= 2)
    wl_output_send_done(output);
}
static void xdg_manager_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  wl_resource_destroy(r);
}
static const struct zxdg_output_manager_v1_interface xdg_manager_impl = {xdg_manager_destroy,
                                                                         get_xdg_output};
static void bind_xdg_manager(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* r =
      wl_resource_create(c, &zxdg_output_manager_v1_interface, (int)version, id);
  if (!r) {
    wl_client_post_no_memory(c);
    return;
  }
  wl_resource_set_implementation(r, &xdg_manager_impl, NULL, NULL);
  say("bind zxdg_output_manager_v1 version %u", version);
}

// wp_viewporter ------------------------------------------------------------

static void viewport_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  say("wp_viewport destroy");
  wl_resource_destroy(r);
}
static void viewport_source(struct wl_client* c, struct wl_resource* r, wl_fixed_t x, wl_fixed_t y,
                            wl_fixed_t w, wl_fixed_t h) {
  (void)c;
  (void)r;
  say("wp_viewport set_source %.2f %.2f %.2f %.2f", wl_fixed_to_double(x), wl_fixed_to_double(y),
      wl_fixed_to_double(w), wl_fixed_to_double(h));
}
// Only positive sizes, or -1 by -1, pass; a size such as 0x100 or -1x100 is a bad_value error. The
// size stays pending until the next commit.
static void viewport_destination(struct wl_client* c, struct wl_resource* r, int32_t w,
                                 int32_t h) {
  (void)c;
  struct surface* s = wl_resource_get_user_data(r);
  say("wp_viewport set_destination %d %d", w, h);
  if (!s) {
    wl_resource_post_error(r, WP_VIEWPORT_ERROR_NO_SURFACE, "the surface is gone");
    return;
  }
  if ((w <= 0 || h <= 0) && !(w == -1 && h == -1)) {
    wl_resource_post_error(r, WP_VIEWPORT_ERROR_BAD_VALUE, "destination %dx%d", w, h);
    return;
  }
  s->pending_width = w;
  s->pending_height = h;
}
static const struct wp_viewport_interface viewport_impl = {viewport_destroy, viewport_source,
                                                           viewport_destination};
// When the viewport goes, the pending destination is cleared at once, so the next commit logs
// none.
static void viewport_gone(struct wl_resource* r) {
  struct surface* s = wl_resource_get_user_data(r);
  if (s) {
    s->viewport = NULL;
    s->pending_width = s->pending_height = 0;
  }
}

// The viewport's user data is the surface, so its requests and its destructor reach the surface
// directly.
static void get_viewport(struct wl_client* c, struct wl_resource* r, uint32_t id,
                         struct wl_resource* surface) {
  struct surface* s = surface_of(surface);
  struct wl_resource* v = wl_resource_create(c, &wp_viewport_interface, 1, id);
  if (!v) {
    wl_client_post_no_memory(c);
    return;
  }
  (void)r;
  wl_resource_set_implementation(v, &viewport_impl, s, viewport_gone);
  s->viewport = v;
  say("wp_viewporter get_viewport surface#%d", s->number);
}
static void viewporter_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  wl_resource_destroy(r);
}
static const struct wp_viewporter_interface viewporter_impl = {viewporter_destroy, get_viewport};
static void bind_viewporter(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* r = wl_resource_create(c, &wp_viewporter_interface, (int)version, id);
  if (!r) {
    wl_client_post_no_memory(c);
    return;
  }
  wl_resource_set_implementation(r, &viewporter_impl, NULL, NULL);
  say("bind wp_viewporter version %u", version);
}

// wp_fractional_scale_manager_v1 -------------------------------------------

static void fraction_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  say("wp_fractional_scale_v1 destroy");
  wl_resource_destroy(r);
}
static const struct wp_fractional_scale_v1_interface fraction_impl = {fraction_destroy};
// Clears the surface's pointer unless the surface went first. In that case surface_gone has
// already set this resource's user data to NULL.
static void fraction_gone(struct wl_resource* r) {
  struct surface* s = wl_resource_get_user_data(r);
  if (s) s->fraction = NULL;
}
// No scale is sent now. The preferred scale comes at the layer's first commit or when the output's
// scale changes.
static void get_fraction(struct wl_client* c, struct wl_resource* r, uint32_t id,
                         struct wl_resource* surface) {
  struct surface* s = surface_of(surface);
  struct wl_resource* f = wl_resource_create(c, &wp_fractional_scale_v1_interface, 1, id);
  if (!f) {
    wl_client_post_no_memory(c);
    return;
  }
  (void)r;
  wl_resource_set_implementation(f, &fraction_impl, s, fraction_gone);
  s->fraction = f;
  say("wp_fractional_scale_manager_v1 get_fractional_scale surface#%d", s->number);
}
static void fractions_destroy(struct wl_client* c, struct wl_resource* r) {
  (void)c;
  wl_resource_destroy(r);
}
static const struct wp_fractional_scale_manager_v1_interface fractions_impl = {fractions_destroy,
                                                                               get_fraction};
static void bind_fractions(struct wl_client* c, void* data, uint32_t version, uint32_t id) {
  (void)data;
  struct wl_resource* r =
      wl_resource_create(c, &wp_fractional_scale_manager_v1_interface, (int)version, id);
  if (!r) {
    wl_client_post_no_memory(c);
    return;
  }
  wl_resource_set_implementation(r, &fractions_impl, NULL, NULL);
  say("bind wp_fractional_scale_manager_v1 version %u", version);
}

// The control --------------------------------------------------------------

static struct output* numbered(int n) {
  return n >= 1 && n <= output_count && !outputs[n - 1].removed ? &outputs[n - 1] : NULL;
}

// Timer callback that does the second half of a removal. The event source is removed from inside
// its own callback, and both pointers are cleared.
static int destroy_global(void* data) {
  struct output* o = data;
  wl_global_destroy(o->global);
  wl_event_source_remove(o->gone_timer);
  o->global = NULL;
  o->gone_timer = NULL;
  say("output %d %s global destroyed", o->number, o->name);
  return 0;
}

// Sends closed once to each open layer on the output, skipping those already closed. So "close 1"
// followed by "remove 1" closes each layer only once. The layers stay in the list either way.
static void close_layers(struct output* o) {
  struct layer* l;
  wl_list_for_each(l, &layers, link) {
    if (l->output != o || l->closed) continue;
    l->closed = true;
    say("layer#%d closed", l->number);
    zwlr_layer_surface_v1_send_closed(l->resource);
  }
}

static void remove_output(struct output* o) {
  // As a compositor does when an output is unplugged: its layer surfaces
  // first, then the global, destroyed a little later so that a client
  // binding it meanwhile does not fail.
  close_layers(o);
  // removed is set before the global goes, so numbered, live_output and get_layer_surface stop
  // offering the output at once.
  o->removed = true;
  // wl_global_remove tells clients the global is gone but still lets them bind it. The actual
  // destruction comes 1000 ms later from destroy_global.
  wl_global_remove(o->global);
  say("output %d %s removed", o->number, o->name);
  o->gone_timer = wl_event_loop_add_timer(wl_display_get_event_loop(display), destroy_global, o);
  wl_event_source_timer_update(o->gone_timer, 1000);
}

// Resends every bound wl_output and xdg_output in full and ends with done. Configured open layers
// get a new preferred scale, but a configure only if the logical size changed. For example,
// 1920x1080 at 120 changed to 2880x1620 at 180 stays 1920x1080, so no configure is sent.
static void change_scale(struct output* o, int scale120, int width, int height) {
  const int old_width = logical_width(o), old_height = logical_height(o);
  o->scale120 = scale120;
  o->mode_width = width;
  o->mode_height = height;
  say("output %d %s mode %dx%d scale %d/120, logical %dx%d", o->number, o->name, width, height,
      scale120, logical_width(o), logical_height(o));
  struct wl_resource* r;
  wl_resource_for_each(r, &o->resources) { send_output(r, o); }
  wl_resource_for_each(r, &o->xdg_resources) { send_xdg_output(r, o); }
  send_done(o);
  struct layer* l;
  wl_list_for_each(l, &layers, link) {
    if (l->output != o || l->closed || !l->configured) continue;
    if (l->surface) send_preferred(l->surface);
    if (logical_width(o) != old_width || logical_height(o) != old_height) send_configure(l);
  }
}

// The forms are tried in order with sscanf. If a number names no live output, the line falls
// through to the later forms and ends as "not understood".
static void command(char* line) {
  say("control: %s", line);
  int n, scale120, width, height;
  char text[128];
  if (sscanf(line, "remove %d", &n) == 1 && numbered(n)) {
    remove_output(numbered(n));
  } else if (sscanf(line, "close %d", &n) == 1 && numbered(n)) {
    close_layers(numbered(n));
  } else if (sscanf(line, "add %127s", text) == 1) {
    if (!add_output(text)) say("control: bad output %s", text);
  } else if (sscanf(line, "scale %d %d %d %d", &n, &scale120, &width, &height) == 4 &&
             numbered(n) && scale120 >= 120 && width > 0 && height > 0) {
    change_scale(numbered(n), scale120, width, height);
  } else if (strcmp(line, "quit") == 0) {
    wl_display_terminate(display);
  } else {
    say("control: not understood");
  }
}

// Bytes read from the FIFO that do not yet end in a newline wait here between calls. One byte is
// kept free. If 4095 bytes pile up with no newline, all of them are dropped.
static char control_text[4096];
static size_t control_used;

static int read_control(int fd, uint32_t mask, void* data) {
  (void)mask;
  (void)data;
  for (;;) {
    // Reads until read returns no data. Because the FIFO is non-blocking and held open for
    // writing, that happens once it is drained.
    const ssize_t n = read(fd, control_text + control_used, sizeof control_text - 1 - control_used);
    if (n <= 0) break;
    control_used += (size_t)n;
    char* end;
    // Each complete line is terminated, run, and shifted out of the buffer. For example, with
    // "quit\nscale" held, quit runs and "scale" stays with control_used at 5.
    while ((end = memchr(control_text, '\n', control_used))) {
      *end = '\0';
      command(control_text);
      const size_t taken = (size_t)(end - control_text) + 1;
      memmove(control_text, end + 1, control_used - taken);
      control_used -= taken;
    }
    if (control_used == sizeof control_text - 1) control_used = 0;  // a line too long
  }
  return 0;
}

// SIGTERM and SIGINT reach this through the event loop, so wl_display_run returns normally and
// "ended" is logged.
static int stop(int signal, void* data) {
  (void)signal;
  (void)data;
  wl_display_terminate(display);
  return 0;
}

// Sets up in order: arguments, control FIFO, timers, globals, socket. Only then does it log ready,
// so a test that sees ready can connect at once.
int main(int argc, char** argv) {
  const char *socket = NULL, *log = NULL, *control = NULL;
  wl_list_init(&layers);
  wl_list_init(&frames_due);
  display = wl_display_create();
  // An --output given before --log is logged on stderr.
  logfile = stderr;
  for (int i = 1; i < argc; ++i) {
    // An option that needs a value but comes last fails this check and is reported as an unknown
    // argument.
    const bool more = i + 1 < argc;
    if (strcmp(argv[i], "--socket") == 0 && more) {
      socket = argv[++i];
    } else if (strcmp(argv[i], "--log") == 0 && more) {
      log = argv[++i];
      logfile = fopen(log, "w");
      if (!logfile) {
        perror(log);
        return 2;
      }
    } else if (strcmp(argv[i], "--control") == 0 && more) {
      control = argv[++i];
    } else if (strcmp(argv[i], "--fractional") == 0) {
      fractional = true;
    } else if (strcmp(argv[i], "--output") == 0 && more) {
      if (!add_output(argv[++i])) {
        fprintf(stderr, "fake_compositor: bad output %s\n", argv[i]);
        return 2;
      }
    } else {
      fprintf(stderr, "fake_compositor: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  // --log and --output are optional. Without outputs, every layer surface is closed as soon as it
  // is made.
  if (!socket || !control) {
    fprintf(stderr, "fake_compositor: --socket and --control are needed\n");
    return 2;
  }
  struct wl_event_loop* loop = wl_display_get_event_loop(display);
  // Opened for writing too, so that the FIFO never reads as ended.
  const int fd = open(control, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    perror(control);
    return 2;
  }
  // Control lines are handled on the same event loop as clients, so a command never runs in the
  // middle of a request.
  wl_event_loop_add_fd(loop, fd, WL_EVENT_READABLE, read_control, NULL);
  wl_event_loop_add_signal(loop, SIGTERM, stop, NULL);
  wl_event_loop_add_signal(loop, SIGINT, stop, NULL);
  // Frames are answered every 16 ms, as at 60 Hz.
  frame_timer = wl_event_loop_add_timer(loop, send_frames, NULL);
  wl_event_source_timer_update(frame_timer, 16);

  // libwayland itself provides the wl_shm global, and surface_attach relies on it.
  wl_display_init_shm(display);
  wl_global_create(display, &wl_compositor_interface, 4, NULL, bind_compositor);
  wl_global_create(display, &zwlr_layer_shell_v1_interface, 4, NULL, bind_shell);
  wl_global_create(display, &zxdg_output_manager_v1_interface, 3, NULL, bind_xdg_manager);
  wl_global_create(display, &wp_viewporter_interface, 1, NULL, bind_viewporter);
  if (fractional)
    wl_global_create(display, &wp_fractional_scale_manager_v1_interface, 1, NULL, bind_fractions);
  // libwayland puts the socket in XDG_RUNTIME_DIR. This failure ends with status 1, while argument
  // errors end with 2.
  if (wl_display_add_socket(display, socket) != 0) {
    fprintf(stderr, "fake_compositor: no socket %s: %s\n", socket, strerror(errno));
    return 1;
  }
  say("ready");
  // Runs until "quit" or a signal calls wl_display_terminate.
  wl_display_run(display);
  say("ended");
  // Destroying the clients first runs destructors such as surface_gone and layer_gone while the
  // display still exists.
  wl_display_destroy_clients(display);
  wl_display_destroy(display);
  return 0;
}
