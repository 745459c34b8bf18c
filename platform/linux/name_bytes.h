// A file name's bytes through the program's UTF-16 (the player's URL) and
// back, unchanged: a Linux name need not be UTF-8. UTF-8 sequences become
// their characters; every other byte 0x80-0xFF becomes the lone surrogate
// U+DC80-U+DCFF, which no decoded text holds, and becomes that byte again
// on the way back (as Python's "surrogateescape" does). Text that was
// UTF-16 to begin with comes back as its UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace deskloop::linux_platform {

std::u16string NameBytesToUtf16(std::string_view bytes);
std::string Utf16ToNameBytes(std::u16string_view text);

}  // namespace deskloop::linux_platform
