// The main window's geometry: the resource scaled to the system's text
// height, and the alignment of the two strips for a client size.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace deskloop {

// Scales v by textHeight / 12, rounding halves away from zero as the form
// library's MulDiv does.
std::int32_t ScaleByTextHeight(std::int32_t v, std::int32_t textHeight);
Bounds ScaleBounds(const Bounds& b, std::int32_t textHeight);

struct ScaledLayout {
  std::int32_t clientWidth;
  std::int32_t clientHeight;
  Bounds panel1, comboBox1, panel2, speedButton1, button1, button2, checkBox1,
      windowsMediaPlayer1;
};

ScaledLayout LayoutForTextHeight(std::int32_t textHeight);

struct StripBounds {
  Bounds panel1;
  Bounds comboBox1;  // in Panel1
  Bounds panel2;
};

// Panel1 across the top, Panel2 across the bottom, the combo box following
// the top strip's width with its right margin kept.
StripBounds AlignStrips(const ScaledLayout& layout, std::int32_t clientWidth,
                        std::int32_t clientHeight);

}  // namespace deskloop
