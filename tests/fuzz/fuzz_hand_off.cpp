// Fuzzes the hand-off message decoder with what another process could send:
// it must refuse or decode without a fault, and what it decodes must encode
// back to the very same bytes, so nothing malformed is ever let through.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>

#include "platform/shared/hand_off_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> message(data, size);
  if (const auto names = deskloop::DecodeUtf8Names(message)) {
    const auto again = deskloop::EncodeUtf8Names(*names);
    if (!again || !std::equal(again->begin(), again->end(), message.begin(), message.end()))
      std::abort();
  }
  if (const auto names = deskloop::DecodeUtf16Names(message)) {
    const auto again = deskloop::EncodeUtf16Names(*names);
    if (!again || !std::equal(again->begin(), again->end(), message.begin(), message.end()))
      std::abort();
  }
  return 0;
}
