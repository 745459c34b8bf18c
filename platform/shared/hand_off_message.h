// The message in which a later start hands its names to the session's
// program: "DLH1", a 32-bit little-endian count, then each name as a 32-bit
// little-endian length in code units followed by its code units (UTF-8 on
// Linux's socket; UTF-16LE in Windows's WM_COPYDATA). The decoder takes it
// from another process, so it refuses, whole, anything but a well-formed
// message: truncated or with bytes left over, larger than kMaxHandOffBytes,
// not valid UTF-8 or UTF-16, an empty name or one holding a NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace deskloop {

inline constexpr std::size_t kMaxHandOffBytes = 1024 * 1024;

std::optional<std::vector<std::uint8_t>> EncodeUtf8Names(const std::vector<std::string>& names);
std::optional<std::vector<std::uint8_t>> EncodeUtf16Names(
    const std::vector<std::u16string>& names);

std::optional<std::vector<std::string>> DecodeUtf8Names(std::span<const std::uint8_t> message);
std::optional<std::vector<std::u16string>> DecodeUtf16Names(
    std::span<const std::uint8_t> message);

bool IsValidUtf8(const std::string& text);
bool IsValidUtf16(const std::u16string& text);

}  // namespace deskloop
