// Small Xlib helpers the Linux platform's pieces share. The header names no
// Xlib type, so that files which include Qt can use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace deskloop::linux_platform::x11 {

using XWindow = unsigned long;
using XAtom = unsigned long;

XAtom Intern(_XDisplay* d, const char* name);

// The 32-bit items of a property (CARDINAL, PIXMAP, WINDOW), or nothing
// when the window lacks it or it has another format.
std::optional<std::vector<unsigned long>> LongProperty(_XDisplay* d, XWindow w, const char* name,
                                                       XAtom type);
// A text property's bytes, or nothing when the window lacks it.
std::optional<std::string> TextProperty(_XDisplay* d, XWindow w, XAtom property);

// WM_CLASS: instance and class, each followed by a zero byte.
void SetClassHint(_XDisplay* d, XWindow w, const std::string& instance,
                  const std::string& className);

// The window's parent, or 0 when the window does not exist.
XWindow ParentOf(_XDisplay* d, XWindow w);
bool Exists(_XDisplay* d, XWindow w);
void Flush(_XDisplay* d);
void Sync(_XDisplay* d);
XWindow DefaultRoot(_XDisplay* d);

// 0x00BBGGRR to and from the pixel of the screen's default colour map.
unsigned long PixelOf(_XDisplay* d, std::uint32_t colour);
std::uint32_t ColourOf(_XDisplay* d, unsigned long pixel);

}  // namespace deskloop::linux_platform::x11
