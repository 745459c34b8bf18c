// Result codes of the mpv player as the program sees them (HRESULT-like).
//
// An mpv error code e (negative, MPV_ERROR_*) is returned as
// 0x8004A000 | -e: severity failure, facility ITF, code 0xA000 + |e|; so
// MPV_ERROR_PROPERTY_NOT_FOUND (-8) is 0x8004A008. ErrorText gives a Japanese
// text for these, as for every code. kNoWindow: an operation before the control's window (and
// with it the mpv instance) exists.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace deskloop::linux_platform {

inline constexpr std::uint32_t kMpvResultBase = 0x8004A000u;
inline constexpr HResult kNoWindow = static_cast<HResult>(0x8000FFFFu);  // E_UNEXPECTED

inline HResult MpvResult(int mpvError) {
  if (mpvError >= 0) return 0;
  return static_cast<HResult>(kMpvResultBase | (static_cast<std::uint32_t>(-mpvError) & 0xFFFu));
}

// The mpv error code inside code, or 0 when code is not one.
inline int MpvErrorOf(HResult code) {
  const auto u = static_cast<std::uint32_t>(code);
  if ((u & 0xFFFFF000u) != kMpvResultBase || (u & 0xFFFu) == 0) return 0;
  return -static_cast<int>(u & 0xFFFu);
}

// The text of an mpv error code (MPV_ERROR_*), in the interface's language.
std::string MpvErrorText(int error);
std::string ResultText(HResult code);

}  // namespace deskloop::linux_platform
