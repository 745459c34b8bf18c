/*
 * Turns the design-size form resource into pixel geometry and keeps the two strips aligned to any
 * client size. Every resource value is scaled by the text height over 12 and checked to fit 32
 * bits. Alignment instead works in 64 bits and clamps its results, so it cannot fail.
 */
#include "app/form_layout.h"

#include "app/checked_arith.h"
#include "app/form_resource.h"

#include <cstdint>

namespace deskloop {

// The product of two int32 values fits in int64, so only the final quotient can be out of range,
// and RangeChecked throws a range error for it. For example, v 371 at height 15 gives 5565; adding
// 6 and dividing by 12 gives 464, for 463.75. A half, such as v 1 at height 18, goes to 2.
std::int32_t ScaleByTextHeight(std::int32_t v, std::int32_t textHeight) {
  if (textHeight == resource::kDesignTextHeight) return v;
  const std::int64_t num = static_cast<std::int64_t>(v) * textHeight;
  const std::int64_t den = resource::kDesignTextHeight;
  // Round half away from zero.
  const std::int64_t q = (num >= 0 ? num + den / 2 : num - den / 2) / den;
  return RangeChecked<std::int32_t>(q);
}

Bounds ScaleBounds(const Bounds& b, std::int32_t textHeight) {
  return {ScaleByTextHeight(b.left, textHeight), ScaleByTextHeight(b.top, textHeight),
          ScaleByTextHeight(b.width, textHeight), ScaleByTextHeight(b.height, textHeight)};
}

// The braced list fills ScaledLayout in its declaration order, so the two must be kept in step.
ScaledLayout LayoutForTextHeight(std::int32_t textHeight) {
  using namespace resource;
  return {ScaleByTextHeight(kClientWidth, textHeight),
          ScaleByTextHeight(kClientHeight, textHeight),
          ScaleBounds(kPanel1.bounds, textHeight),
          ScaleBounds(kComboBox1.bounds, textHeight),
          ScaleBounds(kPanel2.bounds, textHeight),
          ScaleBounds(kSpeedButton1.bounds, textHeight),
          ScaleBounds(kButton1.bounds, textHeight),
          ScaleBounds(kButton2.bounds, textHeight),
          ScaleBounds(kCheckBox1.bounds, textHeight),
          ScaleBounds(kWindowsMediaPlayer1.bounds, textHeight)};
}

namespace {
// Alignment places controls; it never fails, even for absurd client sizes.
std::int32_t Clamp32(std::int64_t v) {
  if (v < INT32_MIN) return INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}
}  // namespace

// The combo box keeps the design right margin. At design size that margin is 371 - (0 + 372) = -1,
// so a client width of 500 gives a width of 501 and 371 gives 372. A width below zero becomes 0.
// Panel2's top is the client height minus its height: 257 - 30 = 227 at design size.
StripBounds AlignStrips(const ScaledLayout& layout, std::int32_t clientWidth,
                        std::int32_t clientHeight) {
  StripBounds s;
  s.panel1 = {0, 0, clientWidth, layout.panel1.height};
  const std::int64_t top2 = static_cast<std::int64_t>(clientHeight) - layout.panel2.height;
  s.panel2 = {0, Clamp32(top2), clientWidth, layout.panel2.height};
  const std::int64_t rightMargin =
      static_cast<std::int64_t>(layout.clientWidth) - (layout.comboBox1.left + layout.comboBox1.width);
  std::int64_t comboWidth = static_cast<std::int64_t>(clientWidth) - rightMargin - layout.comboBox1.left;
  s.comboBox1 = {layout.comboBox1.left, layout.comboBox1.top,
                 Clamp32(comboWidth < 0 ? 0 : comboWidth), layout.comboBox1.height};
  return s;
}

}  // namespace deskloop
