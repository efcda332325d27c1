/*
 * Whole-picture pixel operations on 24-bit planes of three bytes per pixel, in blue, green, red
 * order. The band-parallel operations hand row ranges to ipl::detail::forRows. The in-place ones
 * copy each band into Backup right after changing it, so no second pass over the picture is
 * needed. Functions returning a Plane24 build a new plane from a source left untouched. An
 * allocation failure in the imaging layer is turned into std::bad_alloc, which the Image menu
 * catches.
 */
#include "wholeimage/image_operations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "paint/palette.h"
#include "platform/ipl/detail.h"
#include "platform/ipl/ipl.h"
#include "platform/quantize.h"

namespace q24 {

namespace {

// The imaging layer takes non-const headers even for its sources.
ipl::Image sourceHeader(const Plane24& plane) { return ipl::header(const_cast<Plane24&>(plane)); }

}  // namespace

// The product is formed only after both bounds hold. Two values up to INT_MAX multiply to less
// than 2^62, so the 64-bit product cannot overflow.
bool resultSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= std::numeric_limits<int>::max() &&
         height <= std::numeric_limits<int>::max() && width * height <= MaxResultPixels;
}

void NegativePicture(Plane24& picture) {
  ipl::detail::forRows(picture.height(), picture.width(), [&](int r0, int r1) { NegativeRows(picture, r0, r1); });
}

void NegativeRows(Plane24& picture, int top, int bottom) {
  const size_t bytes = static_cast<size_t>(picture.width()) * 3;
  for (int r = top; r < bottom; ++r) {
    uint8_t* p = picture.row(r);
    // XOR with 0xff gives 255 minus the byte; for example, 0x12 becomes 0xed.
    for (size_t i = 0; i < bytes; ++i) p[i] ^= 0xff;
  }
}

void ChangeAndCommit(Plane24& image, Plane24& backup, const std::function<void(int top, int bottom)>& band) {
  const size_t bytes = static_cast<size_t>(image.width()) * 3;
  ipl::detail::forRows(image.height(), image.width(), [&](int r0, int r1) {
    band(r0, r1);
    // The band is copied into Backup by the same worker right after it is changed, so no band
    // reads rows another worker is committing.
    for (int r = r0; r < r1; ++r) std::memcpy(backup.row(r), image.row(r), bytes);
  });
}

void MirrorAndCommit(Plane24& image, Plane24& backup, const Plane24& before, int axis) {
  const int w = image.width(), h = image.height();
  const size_t bytes = static_cast<size_t>(w) * 3;
  // Any axis other than 0 reverses the pixel order within each row, writing row r from its last
  // pixel backwards.
  if (axis != 0) {
    ChangeAndCommit(image, backup, [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) {
        const uint8_t* in = before.row(r);
        uint8_t* out = image.row(r) + bytes - 3;
        for (int x = 0; x < w; ++x, in += 3, out -= 3) std::memcpy(out, in, 3);
      }
    });
    return;
  }
  // Rows r and h - 1 - r trade places together, so no row of Backup is
  // overwritten before it is read when `before` is Backup.
  ipl::detail::forRows((h + 1) / 2, w * 2, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      const int mirrored = h - 1 - r;
      std::memcpy(image.row(r), before.row(mirrored), bytes);
      std::memcpy(image.row(mirrored), before.row(r), bytes);
      // Backup is written only after both rows of the pair have been read from before.
      std::memcpy(backup.row(r), image.row(r), bytes);
      std::memcpy(backup.row(mirrored), image.row(mirrored), bytes);
    }
  });
}

void MirrorPicture(Plane24& dst, const Plane24& src, int axis) {
  ipl::Image d = ipl::header(dst);
  ipl::mirror(d, sourceHeader(src), axis == 0 ? 0 : 1);
}

Plane24 ResizedPicture(const Plane24& src, int width, int height, int interpolation) {
  Plane24 out = Plane24::uninitialized(width, height);
  ipl::Image d = ipl::header(out);
  // Any interpolation value outside 0..3 is clamped to the nearest end.
  const int interp = std::clamp(interpolation, 0, 3);
  const ipl::Status status = ipl::resize(d, sourceHeader(src), width, src.width(), height, src.height(), interp);
  if (status == ipl::Status::NoMemory) throw std::bad_alloc();
  // Any other failure gives an all-zero, black picture rather than uninitialized bytes.
  if (status != ipl::Status::Ok) out.fill(0);
  return out;
}

void RotatePicture(Plane24& dst, const Plane24& src, double angle, int centerX, int centerY, int interpolation,
                   ColorRecord background) {
  // Every pixel starts as the background, so the corners the turned picture does not cover keep
  // it.
  fillColor(dst, background.blue(), background.green(), background.red());
  // Plane rows run upwards, where the imaging layer's positive angle turns
  // counter-clockwise: the picture turns by -angle.
  const double x = centerX + (src.width() % 2 == 0 ? 0.5 : 0.0);
  const double pictureY = centerY + (src.height() % 2 == 0 ? 0.5 : 0.0);
  const double y = src.maxY() - pictureY;
  double xShift = 0, yShift = 0;
  ipl::getRotateShift(x, y, -angle, xShift, yShift);
  int interp = ipl::Nearest;
  if (interpolation == RotateLinear) interp = ipl::Linear | ipl::SmoothEdge;
  if (interpolation == RotateCubic) interp = ipl::Cubic | ipl::SmoothEdge;
  ipl::Image d = ipl::header(dst);
  ipl::rotate(d, sourceHeader(src), -angle, xShift, yShift, interp);
}

Plane24 PlacedPicture(const Plane24& src, int width, int height, int x, int y, ColorRecord background) {
  Plane24 out = Plane24::uninitialized(width, height);
  std::vector<uint8_t> fill(static_cast<size_t>(width) * 3);
  for (size_t i = 0; i < fill.size(); i += 3) {
    fill[i] = background.blue();
    fill[i + 1] = background.green();
    fill[i + 2] = background.red();
  }
  // Each row is written once: background where the picture does not reach.
  const int left = std::clamp(x, 0, width), right = std::clamp(x + src.width(), left, width);
  const int top = std::max(0, y), bottom = std::min(height, y + src.height());
  ipl::detail::forRows(height, width, [&](int y0, int y1) {
    for (int row = y0; row < y1; ++row) {
      uint8_t* o = out.pictureRow(row);
      if (row < top || row >= bottom || left == right) {
        std::memcpy(o, fill.data(), fill.size());
        continue;
      }
      std::memcpy(o, fill.data(), static_cast<size_t>(left) * 3);
      std::memcpy(o + left * 3, src.pictureRow(row - y) + (left - x) * 3, static_cast<size_t>(right - left) * 3);
      std::memcpy(o + right * 3, fill.data(), static_cast<size_t>(width - right) * 3);
    }
  });
  return out;
}

int canvasOffset(int position, int growth, bool vertical) {
  // Positions are clamped to 0..8; the column is the position modulo 3 and the row is the position
  // divided by 3. For example, position 5 with a growth of 40 gives 40 horizontally and 20
  // vertically.
  const int step = vertical ? std::clamp(position, 0, 8) / 3 : std::clamp(position, 0, 8) % 3;
  return step == 0 ? 0 : step == 1 ? growth / 2 : growth;
}

Plane24 TiledPicture(const Plane24& src, int countX, int countY) {
  const int w = src.width(), h = src.height();
  Plane24 out = Plane24::uninitialized(w * countX, h * countY);
  const size_t bytes = static_cast<size_t>(w) * 3;
  // Copies of the picture start at multiples of its height from the top, and
  // the new height is such a multiple: plane row r repeats plane row r mod h.
  ipl::detail::forRows(out.height(), out.width(), [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      // With a picture height of 3, output row 7 repeats source row 1.
      const uint8_t* in = src.row(r % h);
      uint8_t* o = out.row(r);
      for (int j = 0; j < countX; ++j, o += bytes) std::memcpy(o, in, bytes);
    }
  });
  return out;
}

namespace {

// Every pixel := the nearest (by squared distance) of `count` colours; each
// distinct colour is searched once.
void mapToPalette(Plane24& picture, const GradientPalette& palette, int count) {
  // The cache holds one entry for each possible colour, where -1 means not searched yet. Indices
  // up to 255 fit in int16.
  std::vector<int16_t> nearest(size_t{1} << 24, -1);
  for (int r = 0; r < picture.height(); ++r) {
    uint8_t* p = picture.row(r);
    for (int x = 0; x < picture.width(); ++x, p += 3) {
      const uint32_t key = p[0] | p[1] << 8 | p[2] << 16;
      int16_t& best = nearest[key];
      if (best < 0) {
        int64_t bestDistance = std::numeric_limits<int64_t>::max();
        for (int k = 0; k < count; ++k) {
          const ColorRecord c = palette.entries[k];
          const int db = c.blue() - p[0], dg = c.green() - p[1], dr = c.red() - p[2];
          const int64_t distance = db * db + dg * dg + dr * dr;
          // The strict comparison keeps the first entry among equally near colours.
          if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int16_t>(k);
          }
        }
      }
      const ColorRecord c = palette.entries[best];
      p[0] = c.blue();
      p[1] = c.green();
      p[2] = c.red();
    }
  }
}

void fillWithMean(Plane24& picture) {
  std::array<uint64_t, 3> sum{};
  for (int r = 0; r < picture.height(); ++r) {
    const uint8_t* p = picture.row(r);
    for (int x = 0; x < picture.width(); ++x, p += 3)
      for (int k = 0; k < 3; ++k) sum[k] += p[k];
  }
  const uint64_t n = static_cast<uint64_t>(picture.width()) * picture.height();
  // The mean is rounded to the nearest value; for example, a sum of 5 over 2 pixels gives (5 + 1)
  // / 2 = 3. An empty picture never reaches here, since DecreasePictureColors rejects it first.
  auto mean = [n](uint64_t s) { return static_cast<uint8_t>((s + n / 2) / n); };
  fillColor(picture, mean(sum[0]), mean(sum[1]), mean(sum[2]));
}

}  // namespace

bool DecreasePictureColors(Plane24& picture, int colors, const GradientPalette* palette) {
  if (picture.empty() || colors < 1) return false;
  colors = std::min(colors, 256);
  if (colors == 1) {
    fillWithMean(picture);
    return true;
  }
  // With a palette, a count of 2 still goes to the quantizer; only a count of 3 or more uses the
  // palette's first entries.
  if (palette && colors >= 3) {
    mapToPalette(picture, *palette, colors);
    return true;
  }
  std::vector<uint8_t> bgr, indexes;
  if (!quantizePicture(picture, colors, 0.0f, bgr, indexes)) return false;
  const int w = picture.width();
  ipl::detail::forRows(picture.height(), w, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint8_t* p = picture.pictureRow(y);
      const uint8_t* index = indexes.data() + static_cast<size_t>(y) * w;
      // Each pixel takes its three bytes from the palette that quantizePicture built, using that
      // pixel's index in row order.
      for (int x = 0; x < w; ++x, p += 3) std::memcpy(p, &bgr[index[x] * 3], 3);
    }
  });
  return true;
}

}  // namespace q24
