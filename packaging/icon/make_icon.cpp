// Draws the program's icon at one size, as a PNG: the play/pause glyph of
// the window's button, magnified onto a rounded tile with the window's
// backdrop colour round its rim. Runs at build time:
//   deskloop-make-icon SIZE OUT.png
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/form_resource.h"

namespace {

using deskloop::Glyph;

constexpr std::uint32_t kTileFace = 0xF0F0F0;
// The tile's face shows this many glyph cells across, centred on the
// glyph's drawing.
constexpr double kCells = 10;
constexpr int kSamples = 4;  // per pixel and axis, for smooth edges

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // premultiplied
  void Add(std::uint32_t rgb, double alpha) {
    r += ((rgb >> 16) & 0xFF) * alpha;
    g += ((rgb >> 8) & 0xFF) * alpha;
    b += (rgb & 0xFF) * alpha;
    a += alpha;
  }
};

// Inside a square of side 1 centred on 0.5, corners rounded by radius.
bool InRoundedSquare(double x, double y, double inset, double radius) {
  const double lo = inset + radius, hi = 1.0 - inset - radius;
  if (x < inset || x > 1.0 - inset || y < inset || y > 1.0 - inset) return false;
  const double dx = x < lo ? lo - x : (x > hi ? x - hi : 0.0);
  const double dy = y < lo ? lo - y : (y > hi ? y - hi : 0.0);
  return dx * dx + dy * dy <= radius * radius;
}

// The centre of the glyph's drawing, in cells.
struct Centre {
  double x = 0, y = 0;
};

Centre DrawingCentre(const Glyph& glyph) {
  int left = glyph.width, right = -1, top = glyph.height, bottom = -1;
  for (int row = 0; row < glyph.height; ++row) {
    for (int col = 0; col < glyph.width; ++col) {
      if (glyph.pixels[static_cast<std::size_t>(row * glyph.width + col)] == glyph.transparent) continue;
      if (col < left) left = col;
      if (col > right) right = col;
      if (row < top) top = row;
      if (row > bottom) bottom = row;
    }
  }
  if (right < 0) return {glyph.width / 2.0, glyph.height / 2.0};
  return {(left + right + 1) / 2.0, (top + bottom + 1) / 2.0};
}

// The colour at (x, y) in [0, 1)^2, or false where the icon is clear.
bool Sample(const Glyph& glyph, Centre centre, double x, double y, std::uint32_t& rgb) {
  if (!InRoundedSquare(x, y, 0.02, 0.16)) return false;
  if (!InRoundedSquare(x, y, 0.07, 0.12)) {
    rgb = deskloop::BackdropColor;
    return true;
  }
  // The face, 0.07 to 0.93, holds the cells.
  const double cellX = centre.x + ((x - 0.07) / 0.86 - 0.5) * kCells;
  const double cellY = centre.y + ((y - 0.07) / 0.86 - 0.5) * kCells;
  rgb = kTileFace;
  if (cellX < 0 || cellY < 0) return true;
  const int col = static_cast<int>(cellX), row = static_cast<int>(cellY);
  if (col < glyph.width && row < glyph.height) {
    const std::uint32_t cell = glyph.pixels[static_cast<std::size_t>(row * glyph.width + col)];
    if (cell != glyph.transparent) rgb = cell;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SIZE OUT.png\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "%s: size %s is not between 16 and 1024\n", argv[0], argv[1]);
    return 2;
  }
  const Glyph glyph = deskloop::resource::PlayPauseGlyph();
  const Centre centre = DrawingCentre(glyph);
  QImage image(size, size, QImage::Format_ARGB32);
  constexpr double kShare = 1.0 / (kSamples * kSamples);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgba sum;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          std::uint32_t rgb = 0;
          const double x = (px + (sx + 0.5) / kSamples) / size;
          const double y = (py + (sy + 0.5) / kSamples) / size;
          if (Sample(glyph, centre, x, y, rgb)) sum.Add(rgb, kShare);
        }
      }
      const auto channel = [&](double premultiplied) {
        return sum.a > 0 ? static_cast<int>(premultiplied / sum.a + 0.5) : 0;
      };
      image.setPixel(px, py, qRgba(channel(sum.r), channel(sum.g), channel(sum.b),
                                   static_cast<int>(sum.a * 255 + 0.5)));
    }
  }
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
