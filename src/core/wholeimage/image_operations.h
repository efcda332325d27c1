#pragma once
// What the Image menu does to a whole picture: the plane work alone, with
// no dialog, undo step or document. A function returning a new Plane24
// leaves its source untouched and throws std::bad_alloc when memory runs
// out, so a caller that fails keeps the old picture.

#include <cstdint>
#include <functional>

#include "base/color_record.h"
#include "base/plane.h"

namespace q24 {

struct GradientPalette;

// The largest picture a size-changing command makes.
inline constexpr int64_t MaxResultPixels = int64_t{1} << 28;
// True when a width x height result may be made (computed in 64 bits).
bool resultSizeAllowed(int64_t width, int64_t height);

// Every byte := byte XOR 255, in place (over plane rows top..bottom).
void NegativePicture(Plane24& picture);
void NegativeRows(Plane24& picture, int top, int bottom);
// `dst` (the size of `src`) := `src` turned upside down (axis 0) or left to
// right (axis 1).
void MirrorPicture(Plane24& dst, const Plane24& src, int axis);

// A change fused with its commit: `band` changes Image's plane rows
// top..bottom (reading no other rows of Backup than those), and each band is
// copied into Backup while it is still in the cache. Bands run on several
// threads.
void ChangeAndCommit(Plane24& image, Plane24& backup, const std::function<void(int top, int bottom)>& band);
// Image := `before` (Backup itself, or a plane of its size) turned upside
// down (axis 0) or left to right (axis 1), committed the same way.
void MirrorAndCommit(Plane24& image, Plane24& backup, const Plane24& before, int axis);

enum ResizeInterpolation { ResizeNearest = 0, ResizeLinear = 1, ResizeCubic = 2, ResizeSuperSampling = 3 };
// `src` scaled to width x height.
Plane24 ResizedPicture(const Plane24& src, int width, int height, int interpolation);

enum RotateInterpolation { RotateNearest = 0, RotateLinear = 1, RotateCubic = 2 };
// `dst` (the size of `src`) := the background colour, then `src` turned by
// `angle` degrees, clockwise as seen for a positive angle, about the centre
// (centerX, centerY) in picture coordinates (y from the top). On an even
// width (height) the centre lies half a pixel right of (below) that pixel's
// centre, so the dialog's default, the integer half of maxX and maxY, is the
// picture's middle for every size. Linear and cubic smooth the edges.
void RotatePicture(Plane24& dst, const Plane24& src, double angle, int centerX, int centerY, int interpolation,
                   ColorRecord background);

// A width x height picture of the background colour with `src` drawn with
// its top-left corner at (x, y) in picture coordinates; negative offsets cut
// (margins cut off are the offset (-left, -top)).
Plane24 PlacedPicture(const Plane24& src, int width, int height, int x, int y, ColorRecord background);
// The column (position mod 3) and row (position div 3) rule of the nine
// canvas positions: 0, half, or all of the growth.
int canvasOffset(int position, int growth, bool vertical);

// `src` repeated countX times across and countY times down.
Plane24 TiledPicture(const Plane24& src, int countX, int countY);

// The picture mapped to at most `colors` (1..256) colours, in place: chosen
// by the quantiser without dithering, or with `palette` the nearest of its
// first `colors` entries (from 3 entries on). One colour is the mean colour.
// False (picture unchanged) when the quantiser fails.
bool DecreasePictureColors(Plane24& picture, int colors, const GradientPalette* palette);

}  // namespace q24
