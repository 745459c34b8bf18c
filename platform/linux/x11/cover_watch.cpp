/*
 * Follows, on its own xcb connection, whether each watched window's picture can be seen. The
 * constructor selects the root's events and seeds stack_ from the root's children. The socket
 * notifier calls Read, which passes every queued event to Take; Take updates stack_, the saver
 * state and the invalidation flags, and Later posts a single Settle. Settle fills in what events
 * do not carry (Look, LookClients), retraces the chains when they moved, and asks for the work
 * area and monitors only when needed. It then decides Unseen for each picture and calls told only
 * after every picture has been decided.
 */
#include "platform/linux/x11/cover_watch.h"

// Qt's headers before xcb's.
#include <QSocketNotifier>

#include <xcb/randr.h>
#include <xcb/screensaver.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/linux/x11/monitors.h"
#include "platform/linux/x11/xcb_reply.h"
#include "platform/shared/cover_region.h"

namespace deskloop::linux_platform {

namespace {

// Outer rectangle as {left, top, right, bottom}, with the border counted on both sides: x=10,
// y=20, w=100, h=50, border=2 gives {10, 20, 114, 74}.
Rect Outer(int x, int y, int w, int h, int border) {
  return {x, y, x + w + 2 * border, y + h + 2 * border};
}

}  // namespace

CoverWatch::CoverWatch(const char* displayName) {
  int screenNumber = 0;
  // xcb_connect fills screenNumber with the screen the display name selects, and the loop below
  // walks the roots to it.
  c_ = xcb_connect(displayName, &screenNumber);
  if (xcb_connection_has_error(c_)) {
    xcb_disconnect(c_);
    c_ = nullptr;
    return;  // then every picture counts as seen
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  // it.rem stops the walk if the setup lists fewer roots than screenNumber.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  root_ = it.data->root;
  // Only the initial size; the root's configure notify replaces it later, through ScreenChanged.
  screen_ = {0, 0, it.data->width_in_pixels, it.data->height_in_pixels};

  // Selected before the tree is read, so that no change falls between.
  // The root's own configure notify tells its new size, and comes too when
  // a RandR monitor is set or deleted, which RandR itself does not tell.
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                             XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
  // Only RandR 1.5 enables its events and monitors; below that randrEvent_ stays 0, Take ignores
  // RandR events and Shown falls back to the whole screen.
  if (const auto* randr = xcb_get_extension_data(c_, &xcb_randr_id); randr && randr->present) {
    auto version =
        Own(xcb_randr_query_version_reply(c_, xcb_randr_query_version(c_, 1, 5), nullptr));
    if (version && (version->major_version > 1 ||
                    (version->major_version == 1 && version->minor_version >= 5))) {
      randrEvent_ = randr->first_event;
      // A monitor moved or switched without the screen's size changing.
      xcb_randr_select_input(c_, root_,
                             XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
  }
  // The current state is queried so that saverOn_ is right before the first notify arrives.
  if (const auto* saver = xcb_get_extension_data(c_, &xcb_screensaver_id); saver && saver->present) {
    saverEvent_ = saver->first_event;
    xcb_screensaver_select_input(c_, root_, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    if (auto info = Own(xcb_screensaver_query_info_reply(
            c_, xcb_screensaver_query_info(c_, root_), nullptr)))
      saverOn_ = info->state == XCB_SCREENSAVER_STATE_ON;
  }
  // A nonzero opcode is what makes Look ask for each window's shape extents.
  if (const auto* shape = xcb_get_extension_data(c_, &xcb_shape_id); shape && shape->present)
    shapeOpcode_ = shape->major_opcode;
  const char* const names[] = {"_NET_WM_WINDOW_OPACITY", "WM_STATE", "_NET_WM_STATE",
                               "_NET_WM_STATE_HIDDEN"};
  // Matched to names by index; an atom whose reply fails stays 0, and Look then skips the opacity
  // query.
  unsigned long* const atoms[] = {&opacityAtom_, &wmStateAtom_, &netStateAtom_, &hiddenAtom_};
  xcb_intern_atom_cookie_t cookies[4];
  for (int i = 0; i < 4; ++i)
    cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
  for (int i = 0; i < 4; ++i)
    if (auto atom = Own(xcb_intern_atom_reply(c_, cookies[i], nullptr))) *atoms[i] = atom->atom;
  // The server lists children bottom to top, the same order stack_ keeps; every entry starts
  // unlooked, so the first Settle's Look fills in its geometry, mapping and opacity.
  if (auto tree = Own(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr))) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
      stack_.push_back({children[i]});
  }
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
}

CoverWatch::~CoverWatch() {
  // The notifier goes first so that it no longer watches the descriptor once the connection is
  // closed.
  notifier_.reset();
  if (c_) xcb_disconnect(c_);
}

void CoverWatch::Watch(unsigned long window, std::function<void(bool)> told) {
  // Watching a window again resets its Picture: traced is false, so it is traced anew, and unseen
  // is -1, so told fires after the next Settle even if the state is unchanged.
  Picture& p = pictures_[window];
  p = Picture{};
  p.told = std::move(told);
  // Without a connection no Settle is ever posted, so told is never called.
  if (c_) Later();
}

void CoverWatch::WorkAreaFrom(std::function<Rect()> area) {
  workAreaFrom_ = std::move(area);
  // Invalidates the cached area so that the new source is asked at the next Settle that needs it.
  WorkAreaChanged();
}

void CoverWatch::WorkAreaChanged() {
  workAreaKnown_ = false;
  if (c_ && !pictures_.empty()) Later();
}

void CoverWatch::Unwatch(unsigned long window) {
  pictures_.erase(window);
  // No Settle is posted here; the retrace and the rebuild of chained_ happen at the next one.
  chainsMoved_ = true;  // the chained set is rebuilt
}

void CoverWatch::Read() {
  // Disabling the notifier keeps a dead socket from firing on every turn of the loop; Settle also
  // returns early on the error.
  if (xcb_connection_has_error(c_)) {
    notifier_->setEnabled(false);
    return;
  }
  bool any = false;
  // Every queued event is taken before anything is worked out, so a burst yields one Later.
  while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
    Take(e);
    std::free(e);
    any = true;
  }
  if (any) Later();
}

void CoverWatch::Later() {
  // posted_ keeps at most one Settle queued. Settle clears it first, so events read at its end can
  // post another.
  if (posted_) return;
  posted_ = true;
  QMetaObject::invokeMethod(notifier_.get(), [this] { Settle(); }, Qt::QueuedConnection);
}

std::vector<CoverWatch::TopLevel>::iterator CoverWatch::Find(unsigned long id) {
  return std::find_if(stack_.begin(), stack_.end(), [id](const TopLevel& t) { return t.id == id; });
}

// X's above_sibling is the window directly below. With stack [A, B, C], Restack(C, A, false)
// removes C, finds A at 0 and inserts at 1, giving [A, C, B]. An above of 0 without onTop puts the
// window at the bottom, and an unknown sibling puts it on top.
void CoverWatch::Restack(unsigned long id, unsigned long above, bool onTop) {
  auto at = Find(id);
  if (at == stack_.end()) return;
  const TopLevel t = *at;
  stack_.erase(at);
  // Directly above the sibling; no sibling: at the bottom.
  auto sibling = above ? Find(above) : stack_.end();
  if (onTop || (above && sibling == stack_.end()))
    stack_.push_back(t);
  else
    stack_.insert(above ? sibling + 1 : stack_.begin(), t);
}

void CoverWatch::Take(const void* event) {
  const auto* e = static_cast<const xcb_generic_event_t*>(event);
  // Masking off the high bit handles events sent by SendEvent like genuine ones.
  const std::uint8_t type = e->response_type & 0x7F;
  if (randrEvent_ && (type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                      type == randrEvent_ + XCB_RANDR_NOTIFY)) {
    // RandR notifies change neither stack_ nor the screen's size; they only drop the cached
    // monitors and work area.
    ScreenChanged(nullptr);
    return;
  }
  if (saverEvent_ && type == saverEvent_ + XCB_SCREENSAVER_NOTIFY) {
    const auto* n = reinterpret_cast<const xcb_screensaver_notify_event_t*>(e);
    // A cycling saver counts as on as well.
    saverOn_ = n->state == XCB_SCREENSAVER_STATE_ON || n->state == XCB_SCREENSAVER_STATE_CYCLE;
    return;
  }
  switch (type) {
    case XCB_CREATE_NOTIFY: {
      const auto* n = reinterpret_cast<const xcb_create_notify_event_t*>(e);
      // Only children of the root are kept, and a window already known from the tree read is not
      // added twice; a new one starts on top, unmapped and unlooked.
      if (n->parent != root_ || Find(n->window) != stack_.end()) break;
      TopLevel t{n->window};
      t.rect = Outer(n->x, n->y, n->width, n->height, n->border_width);
      t.overrideRedirect = n->override_redirect;
      stack_.push_back(t);
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* n = reinterpret_cast<const xcb_destroy_notify_event_t*>(e);
      if (auto at = Find(n->window); at != stack_.end()) stack_.erase(at);
      // Any change to a window of some picture's chain has every chain traced again at the next
      // Settle.
      chainsMoved_ = chainsMoved_ || chained_.count(n->window);
      break;
    }
    case XCB_MAP_NOTIFY: {
      const auto* n = reinterpret_cast<const xcb_map_notify_event_t*>(e);
      // Notifies from the root's substructure carry event == root_; the structure notify that
      // Trace selects on chain windows arrives with event set to that window and only flags
      // chainsMoved_.
      if (n->event == root_) {
        if (auto at = Find(n->window); at != stack_.end()) {
          at->mapped = true;
          at->overrideRedirect = n->override_redirect;
          at->looked = false;  // its shape or opacity may be new
        }
      }
      chainsMoved_ = chainsMoved_ || chained_.count(n->window);
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      const auto* n = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
      if (n->event == root_)
        if (auto at = Find(n->window); at != stack_.end()) at->mapped = false;
      chainsMoved_ = chainsMoved_ || chained_.count(n->window);
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* n = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
      // The root's own configure, selected through its structure notify, carries the screen's new
      // size.
      if (n->window == root_) {
        ScreenChanged(n);
        break;
      }
      if (n->event == root_) {
        if (auto at = Find(n->window); at != stack_.end()) {
          at->rect = Outer(n->x, n->y, n->width, n->height, n->border_width);
          at->overrideRedirect = n->override_redirect;
          Restack(n->window, n->above_sibling, false);
        }
      }
      chainsMoved_ = chainsMoved_ || chained_.count(n->window);
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto* n = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
      if (n->event == root_) {
        auto at = Find(n->window);
        // A window reparented onto the root is added with an empty rect and unlooked, so Look
        // fills in its geometry; a window reparented away, into a frame, leaves the stack.
        if (n->parent == root_ && at == stack_.end()) {
          // On top, as X puts a reparented window; its size is looked up.
          TopLevel t{n->window};
          t.overrideRedirect = n->override_redirect;
          stack_.push_back(t);
        } else if (n->parent != root_ && at != stack_.end()) {
          stack_.erase(at);
        }
      }
      chainsMoved_ = chainsMoved_ || chained_.count(n->window);
      break;
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto* n = reinterpret_cast<const xcb_circulate_notify_event_t*>(e);
      // Circulation moves a window only to the very top or the very bottom.
      if (n->event == root_) Restack(n->window, 0, n->place == XCB_PLACE_ON_TOP);
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      // The root's _NET_ACTIVE_WINDOW needs nothing here: like every event
      // it has the picture worked out again (Read).
      const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      // Property changes on the root are only cues: Read posts a Settle for every batch anyway.
      if (n->window == root_) break;
      if (n->atom == opacityAtom_) {
        if (auto at = Find(n->window); at != stack_.end()) at->looked = false;
      } else if (n->atom == wmStateAtom_) {
        // A manager that takes a client only after its frame shows: the
        // frames whose client was not found are looked for again.
        for (TopLevel& t : stack_)
          if (!t.searched) t.looked = false;
      } else if (n->atom == netStateAtom_) {
        // On the client, below its frame: the frame is looked at again.
        for (TopLevel& t : stack_)
          if (t.client == n->window) t.looked = false;
      }
      break;
    }
    default:
      break;  // errors included: a window that went away meanwhile
  }
}

void CoverWatch::ScreenChanged(const void* rootConfigure) {
  // RandR notifies pass null and keep the current size.
  if (rootConfigure) {
    const auto* n = static_cast<const xcb_configure_notify_event_t*>(rootConfigure);
    screen_ = {0, 0, n->width, n->height};
  }
  monitorsKnown_ = false;
  // The platform's work area follows the screen: asked again when needed.
  workAreaKnown_ = false;
}

std::vector<Rect> CoverWatch::Shown() {
  // Monitors are asked for at most once per screen change.
  if (!monitorsKnown_) {
    monitors_.clear();
    if (randrEvent_)
      for (const MonitorArea& m : RandrMonitors(c_, root_)) monitors_.push_back(m.area);
    monitorsKnown_ = true;
  }
  // A monitor reaches no further than the screen; none on it: the screen.
  std::vector<Rect> shown;
  // A monitor at {1920, 0, 3840, 1080} on a screen of {0, 0, 1920, 1080} leaves an empty
  // intersection and is dropped.
  for (const Rect& m : monitors_)
    if (const Rect on = Intersection(m, screen_); !IsEmpty(on)) shown.push_back(on);
  if (shown.empty()) shown.push_back(screen_);
  return shown;
}

void CoverWatch::Look() {
  // One round trip for every window not yet looked at: what no event tells.
  struct Asked {
    unsigned long id;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_shape_query_extents_cookie_t shape;
    xcb_get_property_cookie_t opacity;
  };
  std::vector<Asked> asked;
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  for (const TopLevel& t : stack_) {
    if (t.looked) continue;
    // All requests are sent before any reply is read, so the whole pass costs one round trip.
    Asked a{t.id, xcb_get_window_attributes(c_, t.id), xcb_get_geometry(c_, t.id), {}, {}};
    if (shapeOpcode_) a.shape = xcb_shape_query_extents(c_, t.id);
    if (opacityAtom_)
      a.opacity = xcb_get_property(c_, 0, t.id, opacityAtom_, XCB_ATOM_CARDINAL, 0, 1);
    // Opacity set later comes as a property change.
    xcb_change_window_attributes(c_, t.id, XCB_CW_EVENT_MASK, &mask);
    asked.push_back(a);
  }
  std::vector<unsigned long> managed;
  for (const Asked& a : asked) {
    auto attributes = Own(xcb_get_window_attributes_reply(c_, a.attributes, nullptr));
    auto geometry = Own(xcb_get_geometry_reply(c_, a.geometry, nullptr));
    Owned<xcb_shape_query_extents_reply_t> shape(nullptr, &std::free);
    if (shapeOpcode_) shape = Own(xcb_shape_query_extents_reply(c_, a.shape, nullptr));
    Owned<xcb_get_property_reply_t> opacity(nullptr, &std::free);
    if (opacityAtom_) opacity = Own(xcb_get_property_reply(c_, a.opacity, nullptr));
    auto at = Find(a.id);
    if (at == stack_.end()) continue;
    at->looked = true;
    if (!attributes || !geometry) {  // gone; its destroy notify follows
      at->mapped = false;
      continue;
    }
    // Both viewable and unviewable map states count as mapped.
    at->mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    at->overrideRedirect = attributes->override_redirect;
    at->rect = Outer(geometry->x, geometry->y, geometry->width, geometry->height,
                     geometry->border_width);
    bool translucent = false;
    if (opacity && opacity->format == 32 && xcb_get_property_value_length(opacity.get()) >= 4) {
      std::uint32_t value = 0;
      std::memcpy(&value, xcb_get_property_value(opacity.get()), 4);
      // Any stored opacity below the full 32-bit value counts as translucent.
      translucent = value != 0xFFFFFFFFu;
    }
    // Cover needs an InputOutput window of a depth other than 32, with no bounding shape and no
    // reduced opacity.
    at->opaque = attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && geometry->depth != 32 &&
                 !(shape && shape->bounding_shaped) && !translucent;
    // What the window manager says of its client matters only for a cover.
    if (at->mapped && at->opaque && !at->overrideRedirect) managed.push_back(a.id);
  }
  // Clients are searched for only among mapped, opaque, managed frames, the only ones whose hidden
  // state can change the outcome.
  if (!managed.empty()) LookClients(managed);
}

// Walks from the window up to the root, clipping the rectangle to each ancestor's size and moving
// it into the ancestor's parent. A 200x100 window at (10,10) without a border, in a 220x130 frame
// at (50,60), gives {10, 10, 210, 110}, is clipped unchanged by the frame, and ends at {60, 70,
// 260, 170}.
void CoverWatch::Trace(Picture& p, unsigned long window) {
  p.traced = true;
  p.chain.clear();
  p.shown = true;
  p.onTheDesktop = false;
  p.rect = {};
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  Rect r{};
  bool first = true;
  // The root itself is never pushed, so the last entry of chain is the root's child, the top-level
  // that Unseen looks up in stack_.
  for (unsigned long w = window; w && w != root_;) {
    auto tree = Own(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
    auto geometry = Own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
    auto attributes = Own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w),
                                                          nullptr));
    if (!tree || !geometry || !attributes) {  // gone: nothing to decide
      p.chain.clear();
      return;
    }
    // Its moves, maps and reparenting re-trace the chain.
    if (w != root_) xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
    p.chain.push_back(w);
    const int inside = geometry->border_width;
    if (first) {
      r = {0, 0, geometry->width, geometry->height};
      first = false;
      // The window itself hidden or empty is the program's choice: left alone.
      if (attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
        p.chain.clear();
        return;
      }
    } else {
      r = Intersection(r, {0, 0, geometry->width, geometry->height});
      // An unmapped ancestor, such as a minimised frame, makes the picture unseen.
      p.shown = p.shown && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }
    r = {r.left + geometry->x + inside, r.top + geometry->y + inside,
         r.right + geometry->x + inside, r.bottom + geometry->y + inside};
    w = tree->parent;
  }
  // A chain of one means the window is itself a child of the root.
  p.onTheDesktop = p.chain.size() == 1;
  p.rect = r;
}

bool CoverWatch::Unseen(const Picture& p, const std::vector<Rect>& shown) const {
  const Rect picture = Intersection(p.rect, screen_);
  // A picture that was not traced, has gone, is unmapped itself or lies off the screen counts as
  // seen.
  if (p.chain.empty() || IsEmpty(picture)) return false;
  if (saverOn_ || !p.shown) return true;
  const unsigned long top = p.chain.back();
  auto at = std::find_if(stack_.begin(), stack_.end(),
                         [top](const TopLevel& t) { return t.id == top; });
  // A top-level not yet in stack_ counts as seen.
  if (at == stack_.end()) return false;
  std::vector<Rect> covers, alone;
  // Only windows above the top-level in the stack can cover it.
  for (++at; at != stack_.end(); ++at) {
    // A window that has not been looked at does not cover until Look has checked its opacity.
    if (!at->mapped || !at->looked || !at->opaque || at->hidden) continue;
    (at->overrideRedirect ? alone : covers).push_back(at->rect);
  }
  // The work area applies only to a desktop's picture and only once it is known; otherwise the
  // rect passed is empty.
  const Rect area = p.onTheDesktop && workAreaKnown_ ? workArea_ : Rect{};
  return WhollyCovered(CoverTargets(picture, p.onTheDesktop, area, shown), covers, alone);
}

void CoverWatch::Settle() {
  posted_ = false;
  if (!c_ || xcb_connection_has_error(c_)) return;
  // Look comes first so that Unseen sees up-to-date rectangles and opacity.
  Look();
  const bool retrace = chainsMoved_;
  chainsMoved_ = false;
  chained_.clear();
  for (auto& [window, p] : pictures_) {
    if (retrace || !p.traced) Trace(p, window);
    chained_.insert(p.chain.begin(), p.chain.end());
    // Round trips on the platform's connection: only when a picture on the
    // desktop needs it, and once per change.
    if (p.onTheDesktop && !p.chain.empty() && !workAreaKnown_ && workAreaFrom_) {
      workArea_ = workAreaFrom_();
      workAreaKnown_ = true;
    }
  }
  // The monitors: asked once per screen change, and only with a picture.
  const bool any = std::any_of(pictures_.begin(), pictures_.end(),
                               [](const auto& p) { return !p.second.chain.empty(); });
  // When no picture has a chain, shown stays empty; Unseen returns before using it in that case.
  const std::vector<Rect> shown = any ? Shown() : std::vector<Rect>{};
  // The flush sends the event-mask changes made by Look and Trace, which no reply waited for.
  xcb_flush(c_);
  // Told last: a listener may watch or unwatch.
  std::vector<std::pair<unsigned long, bool>> changes;
  for (auto& [window, p] : pictures_) {
    const bool unseen = Unseen(p, shown);
    // unseen starts at -1 and never equals 0 or 1, so the first Settle always tells.
    if (p.unseen == static_cast<int>(unseen)) continue;
    p.unseen = unseen;
    changes.emplace_back(window, unseen);
  }
  for (const auto& [window, unseen] : changes) {
    // Looked up again by key, because an earlier told may have unwatched this window.
    auto at = pictures_.find(window);
    if (at != pictures_.end() && at->second.told) at->second.told(unseen);
  }
  // Events that came in with the replies wait in xcb's queue, not on the
  // socket.
  Read();
}

}  // namespace deskloop::linux_platform
