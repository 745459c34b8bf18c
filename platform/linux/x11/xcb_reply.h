// An xcb reply owned until the end of its scope (xcb's replies are malloc'd).
#pragma once

#include <cstdlib>
#include <memory>

namespace deskloop::linux_platform {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> Own(Reply* r) {
  return Owned<Reply>(r, &std::free);
}

}  // namespace deskloop::linux_platform
