// What the window manager says of the clients in its frames: a client it
// marks _NET_WM_STATE_HIDDEN (minimised) is drawn nowhere, even where a
// compositing manager keeps its frame mapped for thumbnails, so it covers
// nothing.
#include <xcb/xcb.h>

#include <utility>

#include "platform/linux/x11/cover_watch.h"
#include "platform/linux/x11/xcb_reply.h"

namespace deskloop::linux_platform {

namespace {
// The client may lie below a wrapper inside the frame.
constexpr int kClientDepth = 2;
}  // namespace

void CoverWatch::LookClients(const std::vector<unsigned long>& ids) {
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // Each frame's client once: the window with WM_STATE, the frame itself
  // (a window without a manager has none) or one below it, a level a
  // batch. Not found, it is looked for again at the frame's next look: the
  // manager may set WM_STATE only after mapping the frame.
  std::vector<std::pair<unsigned long, std::vector<unsigned long>>> searches;
  for (unsigned long id : ids)
    if (auto at = Find(id); at != stack_.end() && !at->searched) searches.push_back({id, {id}});
  for (int depth = 0; depth <= kClientDepth && !searches.empty(); ++depth) {
    std::vector<std::vector<xcb_get_property_cookie_t>> states(searches.size());
    for (std::size_t i = 0; i < searches.size(); ++i)
      for (unsigned long w : searches[i].second)
        states[i].push_back(
            xcb_get_property(c_, 0, w, wmStateAtom_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    std::vector<std::pair<unsigned long, std::vector<xcb_query_tree_cookie_t>>> below;
    for (std::size_t i = 0; i < searches.size(); ++i) {
      unsigned long client = 0;
      for (std::size_t j = 0; j < states[i].size(); ++j) {
        auto state = Own(xcb_get_property_reply(c_, states[i][j], nullptr));
        if (!client && state && state->type != XCB_NONE) client = searches[i].second[j];
      }
      if (client) {
        if (auto at = Find(searches[i].first); at != stack_.end()) {
          at->client = client;
          at->searched = true;
          xcb_change_window_attributes(c_, client, XCB_CW_EVENT_MASK, &mask);
        }
      } else if (depth < kClientDepth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (unsigned long w : searches[i].second) {
          // WM_STATE set here later must come as an event: nothing else
          // would have the frame looked at again.
          xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
          trees.push_back(xcb_query_tree(c_, w));
        }
        below.push_back({searches[i].first, std::move(trees)});
      }
    }
    searches.clear();
    for (auto& [top, trees] : below) {
      std::vector<unsigned long> children;
      for (const auto& cookie : trees) {
        if (auto tree = Own(xcb_query_tree_reply(c_, cookie, nullptr))) {
          const xcb_window_t* c = xcb_query_tree_children(tree.get());
          children.insert(children.end(), c, c + xcb_query_tree_children_length(tree.get()));
        }
      }
      if (!children.empty()) searches.push_back({top, std::move(children)});
    }
  }

  // The state of every client found, in one batch.
  std::vector<std::pair<unsigned long, xcb_get_property_cookie_t>> asked;
  for (unsigned long id : ids) {
    auto at = Find(id);
    if (at == stack_.end()) continue;
    at->hidden = false;
    if (at->client)
      asked.push_back(
          {id, xcb_get_property(c_, 0, at->client, netStateAtom_, XCB_ATOM_ATOM, 0, 64)});
  }
  for (const auto& [id, cookie] : asked) {
    auto state = Own(xcb_get_property_reply(c_, cookie, nullptr));
    if (!state || state->format != 32) continue;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(state.get()));
    const int count = xcb_get_property_value_length(state.get()) / 4;
    bool hidden = false;
    for (int i = 0; i < count; ++i) hidden = hidden || atoms[i] == hiddenAtom_;
    if (auto at = Find(id); at != stack_.end()) at->hidden = hidden;
  }
}

}  // namespace deskloop::linux_platform
