#include "platform/linux/x11/desktop_stacking.h"

// Qt's headers before Xlib's, whose macros (Bool, Status) clash with them.
#include <QSocketNotifier>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/linux/x11/desktop_windows.h"
#include "platform/linux/x11/x11_util.h"

namespace deskloop::linux_platform {

DesktopStacking::DesktopStacking(const char* displayName) {
  display_ = XOpenDisplay(displayName);
  if (!display_) return;  // then kept windows only go to the bottom
  XSetEventQueueOwner(display_, XCBOwnsEventQueue);
  root_ = x11::DefaultRoot(display_);
  // The root's own configure notify tells of RandR monitors set or deleted
  // (xrandr --setmonitor), which send nothing else.
  x11::SelectMore(display_, root_,
                  XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                      XCB_EVENT_MASK_PROPERTY_CHANGE);
  xcb_connection_t* c = XGetXCBConnection(display_);
  if (const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
      randr && randr->present) {
    randrEvent_ = randr->first_event;
    // Another primary output, or one switched on or off, comes as an
    // output or CRTC notify.
    xcb_randr_select_input(c, static_cast<xcb_window_t>(root_),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
  }
  workArea_ = x11::Intern(display_, "_NET_WORKAREA");
  currentDesktop_ = x11::Intern(display_, "_NET_CURRENT_DESKTOP");
  notifier_ = std::make_unique<QSocketNotifier>(
      xcb_get_file_descriptor(XGetXCBConnection(display_)), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Follow(); });
}

DesktopStacking::~DesktopStacking() {
  notifier_.reset();
  if (display_) XCloseDisplay(display_);
}

bool DesktopStacking::Keep(unsigned long window) {
  if (!display_) return false;
  if (x11::ParentOf(display_, window) != root_) {
    kept_.erase(window);
    x11::StackAbove(display_, window, 0);
    return true;
  }
  kept_.insert(window);
  Restack();
  Follow();
  return true;
}

void DesktopStacking::Release(unsigned long window) { kept_.erase(window); }

void DesktopStacking::Follow() {
  xcb_connection_t* c = XGetXCBConnection(display_);
  if (xcb_connection_has_error(c)) {
    notifier_->setEnabled(false);
    return;
  }
  // Restacking makes round trips, and events that arrive meanwhile wait in
  // xcb's queue rather than on the socket, where the notifier would see
  // them: after each pass, read again until one finds nothing that matters,
  // whether or not the pass moved anything.
  const auto now = std::chrono::steady_clock::now();
  for (int round = 0; round < kRoundsPerCall; ++round) {
    std::set<unsigned long> causes;
    bool matters = false, areaChanged = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      areaChanged = AreaChanged(e) || areaChanged;
      matters = Matters(e, now, causes) || matters;
      std::free(e);
    }
    // The listener places the picture again, with round trips of its own
    // on this connection: the next round reads what arrived meanwhile.
    if (areaChanged && onAreaChanged_) onAreaChanged_();
    if (!matters && !areaChanged) return;
    if (!matters) continue;
    if (Restack())
      for (unsigned long w : causes) ++answered_[w].count;
  }
  // A burst of events beyond a few rounds: the loop's other work goes first.
  QMetaObject::invokeMethod(notifier_.get(), [this] { Follow(); }, Qt::QueuedConnection);
}

bool DesktopStacking::AreaChanged(const void* event) const {
  const auto* e = static_cast<const xcb_generic_event_t*>(event);
  const int type = e->response_type & 0x7F;
  if (randrEvent_ && (type == randrEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                      type == randrEvent_ + XCB_RANDR_NOTIFY))
    return true;
  if (type == XCB_CONFIGURE_NOTIFY)
    return reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window == root_;
  if (type != XCB_PROPERTY_NOTIFY) return false;
  const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
  return p->window == root_ && (p->atom == workArea_ || p->atom == currentDesktop_);
}

bool DesktopStacking::Matters(const void* event, std::chrono::steady_clock::time_point now,
                              std::set<unsigned long>& causes) {
  if (kept_.empty()) return false;
  const auto* e = static_cast<const xcb_generic_event_t*>(event);
  switch (e->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
      // Moves and resizes elsewhere in the stack leave the order between
      // the desktop window and the kept windows as it was.
      const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
      if (c->window == root_) return false;  // the screen: AreaChanged
      if (kept_.count(c->window) || c->window == desktop_) return true;
      if (c->above_sibling != desktop_) return false;
      // Another window put directly above the desktop window: another
      // client that keeps its window low would answer each move with one
      // of its own. Such a window is answered a few times in a row, then
      // left where it is until it has been quiet for a while.
      Answered& a = answered_[c->window];
      if (now - a.last > kQuiet) a.count = 0;
      a.last = now;
      if (a.count >= kAnswersPerWindow) return false;
      causes.insert(c->window);
      return true;
    }
    case XCB_MAP_NOTIFY:
      answered_.erase(reinterpret_cast<const xcb_map_notify_event_t*>(e)->window);
      return true;
    case XCB_CIRCULATE_NOTIFY:
    case XCB_REPARENT_NOTIFY:
      return true;
    case XCB_UNMAP_NOTIFY:
      return reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window == desktop_;
    case XCB_DESTROY_NOTIFY: {
      const auto w = reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window;
      answered_.erase(w);
      return w == desktop_;
    }
    default:
      return false;
  }
}

bool DesktopStacking::Restack() {
  const std::vector<unsigned long> order = x11::Children(display_, root_);  // bottom to top
  desktop_ = TopDesktopWindow(display_, order);
  const auto at = [&](unsigned long w) { return std::find(order.begin(), order.end(), w); };
  // In place when the kept windows lie directly above the desktop window
  // (at the bottom without one), in any order among themselves.
  auto next = desktop_ ? at(desktop_) + 1 : order.begin();
  std::size_t inPlace = 0;
  for (; next != order.end() && kept_.count(*next); ++next) ++inPlace;
  std::size_t present = 0;
  for (unsigned long w : kept_) present += at(w) != order.end();
  if (inPlace == present) return false;
  for (unsigned long w : kept_)
    if (at(w) != order.end()) x11::StackAbove(display_, w, desktop_);
  return true;
}

}  // namespace deskloop::linux_platform
