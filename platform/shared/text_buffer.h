// Copying text into a caller's buffer the Win32 way: at most maxCount - 1
// bytes and a terminating zero, returning the bytes copied.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace deskloop {

inline int CopyToBuffer(std::string_view text, char* buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace deskloop
