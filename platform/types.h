// Plain value types shared by the platform interfaces and the program.
#pragma once

#include <cstdint>

namespace deskloop {

// An operating-system window handle as an opaque integer; 0 means none.
using Hwnd = std::uintptr_t;

// A COM-style result code: negative is failure, 0 is success.
using HResult = std::int32_t;

// Left, top, right, bottom in pixels; right and bottom are exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A position in pixels.
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A control's position in its parent's client area, and its size.
struct Bounds {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace deskloop
