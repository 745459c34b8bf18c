// Overflow- and range-checked integer arithmetic: a result that does not fit
// raises an error instead of wrapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/error.h"

namespace deskloop {

inline constexpr const char* kIntegerOverflow = "Integer overflow";
inline constexpr const char* kRangeCheckError = "Range check error";

template <class T>
T CheckedAdd(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) throw Error(kIntegerOverflow);
  return r;
}

template <class T>
T CheckedSub(T a, T b) {
  T r;
  if (__builtin_sub_overflow(a, b, &r)) throw Error(kIntegerOverflow);
  return r;
}

// Converts between integer types; a value outside To raises a range error.
template <class To, class From>
To RangeChecked(From v) {
  if (!std::in_range<To>(v)) throw Error(kRangeCheckError);
  return static_cast<To>(v);
}

// Division that truncates toward zero (32-bit div); only MIN / -1 overflows.
inline std::int32_t CheckedDiv(std::int32_t a, std::int32_t b) {
  if (b == 0) throw Error("Division by zero");
  if (a == std::numeric_limits<std::int32_t>::min() && b == -1)
    throw Error(kIntegerOverflow);
  return a / b;
}

// Cuts an extended value toward zero to 64 bits. A value no 64-bit integer
// holds (or NaN) cannot reach a 32-bit result either: a range error.
inline std::int64_t TruncToInt64(long double v) {
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  if (!(v > -kLimit - 1.0L) || !(v < kLimit)) throw Error(kRangeCheckError);
  return static_cast<std::int64_t>(v);
}

}  // namespace deskloop
