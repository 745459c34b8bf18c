// Fuzzes the hand-off message decoder with what another process could send:
// it must refuse or decode without a fault, and what it decodes must encode
// back to the very same bytes, so nothing malformed is ever let through. The
// parts it decodes go through one assembler, as a receiver's do.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>

#include "platform/shared/hand_off_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static deskloop::ByteAssembler bytes;
  static deskloop::Utf16Assembler utf16;
  const std::span<const std::uint8_t> message(data, size);
  if (const auto part = deskloop::DecodeBytePart(message)) {
    const auto again = deskloop::EncodePart(*part);
    if (!again || !std::equal(again->begin(), again->end(), message.begin(), message.end()))
      std::abort();
    if (deskloop::HandOffMessageSize(message) != size) std::abort();
    bytes.Add(*part);
  }
  if (const auto part = deskloop::DecodeUtf16Part(message)) {
    const auto again = deskloop::EncodePart(*part);
    if (!again || !std::equal(again->begin(), again->end(), message.begin(), message.end()))
      std::abort();
    utf16.Add(*part);
  }
  return 0;
}
