#pragma once
// Image headers over plane memory and the image operations the program uses.
//
// Conventions, stated once for every function below:
// - Destination first, then sources, then parameters.
// - Each image is processed inside its region of interest (the whole image
//   when it has none). Where a destination and a source meet, the processed
//   area is the overlap of their regions' sizes, anchored at each region's
//   corner. A channel of interest (1 blue, 2 green, 3 red; 0 all) limits a
//   3-channel image to that channel; a 1-channel image with a channel of
//   interest still means its single channel.
// - Coordinates are image coordinates: x to the right, y counted from the
//   origin row. For the program's planes (origin bottom-left) y = 0 is the
//   bottom row of the picture, so positive rotation angles turn the picture
//   counterclockwise as seen, and warp corners are named as seen.
// - Neighbourhood operations read real pixels beyond the region of interest
//   where the image has them, and the border mode of each side (constant 0 or
//   wrap) beyond the image's edges.
// - Failures never end the process: the function returns a non-Ok status,
//   leaves the destination unchanged and records the status (errStatus()).
// - Functions run on the calling thread; some split rows over worker threads
//   internally when the result does not depend on the order. Status is kept
//   per thread.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/plane.h"
#include "base/plane_memory.h"

namespace q24::ipl {

enum class Depth { U8, F32, U1 };
enum class Origin { TopLeft, BottomLeft };
enum class BorderMode { Constant, Wrap };  // constant border value is 0
enum BorderSide { Top = 1, Bottom = 2, Left = 4, Right = 8, AllSides = 15 };

enum class Status {
  Ok = 0,
  BadArg = -1,        // null data, sizes or parameters out of range
  BadKind = -2,       // an image kind the operation does not take
  SizeMismatch = -3,  // regions that cannot be matched
  BadQuad = -4,       // a concave or degenerate warp quadrangle
  NoMemory = -5,
  Unsupported = -6,
};

// Error modes as the callers set them; none of them ends the process. Silent
// (2) is what warping asks for: the caller reads the status afterwards.
enum class ErrMode { Leaf = 0, Parent = 1, Silent = 2 };

struct Roi {
  int coi = 0;  // 0 all channels; 1, 2, 3 blue, green, red
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A header over pixel memory it does not own. Cheap to copy; copies share
// the pixels.
struct Image {
  int channels = 0;  // 1 or 3
  Depth depth = Depth::U8;
  Origin origin = Origin::BottomLeft;
  int width = 0;
  int height = 0;
  int widthStep = 0;  // bytes per row, rows aligned to 4 bytes by our planes
  uint8_t* data = nullptr;
  std::optional<Roi> roi;
  std::array<BorderMode, 4> border{};  // top, bottom, left, right

  bool valid() const { return data != nullptr && width > 0 && height > 0; }
  int bytesPerPixel() const;  // 3, 1 or 4; 0 for 1-bit images
  uint8_t* row(int y) const { return data + static_cast<ptrdiff_t>(y) * widthStep; }

  // The area processed: the region of interest or the whole image, clipped.
  Roi area() const;

  void setRoi(const Roi& r) { roi = r; }
  void deleteRoi() { roi.reset(); }
  // A copy of this header with a region of interest attached.
  Image withRoi(int coi, int x, int y, int w, int h) const;
  void setBorderMode(BorderMode mode, int sides);
};

// Header over existing memory. Returns an invalid image (data null) for
// inconsistent arguments. Rows of a 1-bit image hold 8 pixels per byte, the
// leftmost in the most significant bit.
Image createImageHeader(int channels, Depth depth, int width, int height, void* data, int widthStep,
                        Origin origin = Origin::BottomLeft);
// Headers over the program's planes: 8-bit, origin bottom-left, constant-0
// borders on every side, no region of interest.
Image header(Plane24& plane);
Image header(Plane8& plane);

// An image that owns its pixels (allocated zero-filled, rows aligned to 4).
class OwnedImage {
 public:
  OwnedImage() = default;
  Image& operator*() { return header_; }
  const Image& operator*() const { return header_; }
  Image* operator->() { return &header_; }
  const Image* operator->() const { return &header_; }
  Image& get() { return header_; }
  const Image& get() const { return header_; }
  bool valid() const { return header_.valid(); }

 private:
  friend OwnedImage allocateImage(int, Depth, int, int, Origin);
  friend OwnedImage cloneImage(const Image&);
  Image header_;
  PlaneMemory memory_;
};

// 8-bit (channels 1 or 3) or 1-bit (channels 1) images; allocateImageFP makes
// one-channel 32-bit float images. An invalid image is returned when the size
// is not positive or the memory cannot be had.
OwnedImage allocateImage(int channels, Depth depth, int width, int height,
                         Origin origin = Origin::BottomLeft);
OwnedImage allocateImageFP(int width, int height, Origin origin = Origin::BottomLeft);
// An independent copy: pixels, region of interest and border modes.
OwnedImage cloneImage(const Image& src);

// --- errors and version ---------------------------------------------------

void setErrMode(ErrMode mode);
ErrMode errMode();
Status errStatus();
void setErrStatus(Status status);

struct LibVersion {
  int major = 2;
  int minor = 5;
  const char* name = "Quirinova 24 imaging layer";
};
LibVersion libVersion();

// --- copy and fill (8-bit; copy also takes float and 1-bit images of the
// same kind) -----------------------------------------------------------------

// Honours both sides' channels of interest: one channel of a colour image
// into a grey image and back, or between channels.
Status copy(Image& dst, const Image& src);
// Every channel (or the channel of interest) := value, saturated to 0..255.
// On a float image the value is stored as is.
Status set(Image& dst, int value);
// Every pixel := (blue, green, red) on a 3-channel image.
Status setColor(Image& dst, uint8_t blue, uint8_t green, uint8_t red);
Status xorS(Image& dst, const Image& src, unsigned value);
// dst := saturate(src + value).
Status addS(Image& dst, const Image& src, int value);
// dst := saturate(src * value / 255), rounded.
Status multiplySScale(Image& dst, const Image& src, int value);

// --- blending -----------------------------------------------------------------

// Porter-Duff composites of non-premultiplied colours, result not divided by
// the result alpha: with alphas aA, aB in 0..255 (as fractions of 255)
//   Over  aA*A + (1-aA)*aB*B      In    aA*A*aB          Out  aA*A*(1-aB)
//   Atop  aA*A*aB + (1-aA)*aB*B   Xor   aA*A*(1-aB) + (1-aA)*aB*B
//   Plus  aA*A + aB*B (saturated)
// Results are rounded to the nearest integer.
enum class CompositeType { Over = 0, In = 1, Out = 2, Atop = 3, Xor = 4, Plus = 5 };

// Alphas from one-channel 8-bit images over the same area; a null alpha
// image means 255 everywhere.
Status alphaComposite(Image& dst, const Image& srcA, const Image& srcB, CompositeType type,
                      const Image* alphaA, const Image* alphaB);
// Constant alphas 0..255. Plus with a and 255 - a is a*A + (255-a)*B scaled to 8 bits.
Status alphaCompositeC(Image& dst, const Image& srcA, const Image& srcB, CompositeType type,
                       int alphaA, int alphaB);

// --- filters (8-bit, 1 or 3 channels; dst may be src) ----------------------

// nCols x nRows box with the given anchor; the mean is rounded.
Status blur(Image& dst, const Image& src, int nCols, int nRows, int anchorX, int anchorY);
Status medianFilter(Image& dst, const Image& src, int nCols, int nRows, int anchorX, int anchorY);
// Vector median of 3-channel pixels: the neighbourhood pixel with the least
// sum of city-block distances to all others (ties: the first in row order).
Status colorMedianFilter(Image& dst, const Image& src, int nCols, int nRows, int anchorX,
                         int anchorY);
Status maxFilter(Image& dst, const Image& src, int nCols, int nRows, int anchorX, int anchorY);
Status minFilter(Image& dst, const Image& src, int nCols, int nRows, int anchorX, int anchorY);

// The eleven fixed kernels, numbered as the filter list shows them. The
// kernels are documented in filters.cpp.
enum class FixedFilter {
  PrewittVert = 0,
  PrewittHoriz = 1,
  SobelVert = 2,
  SobelHoriz = 3,
  Laplace3x3 = 4,
  Laplace5x5 = 5,
  Gauss3x3 = 6,
  Gauss5x5 = 7,
  HighPass3x3 = 8,
  HighPass5x5 = 9,
  Sharpen3x3 = 10,
};
inline constexpr int FixedFilterCount = 11;
Status fixedFilter(Image& dst, const Image& src, FixedFilter filter);

// Integer kernel: values row by row (row 0 at y offset -anchorY in image
// coordinates), result = sum >> shiftR, saturated to 0..255.
struct ConvKernel {
  int nCols = 0;
  int nRows = 0;
  int anchorX = 0;
  int anchorY = 0;
  std::vector<int> values;
  int shiftR = 0;
};
// nullopt for inconsistent sizes or a value count other than nCols * nRows.
std::optional<ConvKernel> createConvKernel(int nCols, int nRows, int anchorX, int anchorY,
                                           const int* values, int shiftR);
Status convolve2D(Image& dst, const Image& src, const ConvKernel& kernel);

// Morphology with a 3x3 square, repeated `iterations` times.
Status erode(Image& dst, const Image& src, int iterations);
Status dilate(Image& dst, const Image& src, int iterations);
Status open(Image& dst, const Image& src, int iterations);
Status close(Image& dst, const Image& src, int iterations);

// --- geometry (8-bit, 1 or 3 channels; dst must not be src unless stated) ---

enum Interpolation {
  Nearest = 0,
  Linear = 1,
  Cubic = 2,
  SuperSampling = 3,  // resize only
  SmoothEdge = 16,    // flag: blend the edge of the mapped area with dst
};

// Scales the source region by xDst/xSrc and yDst/ySrc into the destination
// region from its corner; what falls outside the destination region is cut.
Status resize(Image& dst, const Image& src, int xDst, int xSrc, int yDst, int ySrc,
              int interpolation);

// Rotation by `angle` degrees about (0, 0) followed by the shift:
//   x' = x cos a - y sin a + xShift,  y' = x sin a + y cos a + yShift.
// Destination pixels whose source falls outside the source keep their value.
void getRotateShift(double xCenter, double yCenter, double angle, double& xShift, double& yShift);
Status rotate(Image& dst, const Image& src, double angle, double xShift, double yShift,
              int interpolation);

// 0 about the horizontal axis (rows reversed), 1 about the vertical axis
// (columns reversed), -1 both. dst may be src.
Status mirror(Image& dst, const Image& src, int flipAxis);

// dst(x, y) := src(xMap(x, y), yMap(x, y)); maps are one-channel float images
// covering the destination region, holding source coordinates relative to the
// source region's corner (the image corner without a region). A source lies
// inside when it falls on a pixel of the source region (within half a pixel
// of the edge pixels' centres); sources outside leave the destination pixel
// unchanged. Interpolation repeats the edge pixels beyond the region, so a
// source on an edge pixel's centre reads that pixel exactly.
Status remap(Image& dst, const Image& src, const Image& xMap, const Image& yMap, int interpolation);

// Quadrangle corners, named as seen: top-left, top-right, bottom-right,
// bottom-left, in image coordinates.
using Quad = std::array<std::array<double, 2>, 4>;
enum class WarpDirection { RectToQuad = 0, QuadToRect = 1 };
// RectToQuad maps the source region onto the quadrangle in dst; QuadToRect
// maps the quadrangle of src onto the destination region. Pixels outside the
// mapped area keep their value. Interpolation Nearest or Cubic, optionally
// with SmoothEdge. A concave or degenerate quadrangle returns BadQuad and
// changes nothing.
Status warpBilinearQ(Image& dst, const Image& src, const Quad& quad, WarpDirection direction,
                     int interpolation);
Status warpPerspectiveQ(Image& dst, const Image& src, const Quad& quad, WarpDirection direction,
                        int interpolation);

// --- colour -------------------------------------------------------------------

// Rows 0..2 give the blue, green, red outputs from (blue, green, red, 1):
// out_k = (T[k][0]*b + T[k][1]*g + T[k][2]*r + T[k][3]) / 2^scale with the
// fraction dropped (or, with roundNearest, rounded to nearest, halves up:
// 2^(scale-1) is added before the shift), limited to 0..255, computed
// without overflow for any int coefficients; scale 0..62. Row 3 is kept but
// not used.
struct ColorTwist {
  std::array<int32_t, 16> data{};
  int scale = 0;
  bool roundNearest = false;
};
std::optional<ColorTwist> createColorTwist(const int32_t data[16], int scale);
Status applyColorTwist(Image& dst, const Image& src, const ColorTwist& twist);

enum class DitherType { FloydSteinberg = 0, JarvisJudiceNinke = 1, Stucki = 2, Bayer = 3 };
// Quantises each channel to `levels` evenly spaced levels (2..256) with the
// given dithering; `noise` 0..100 adds that percentage of a level step of
// reproducible noise before quantising.
Status reduceBits(Image& dst, const Image& src, int noise, DitherType dither, int levels);

// --- statistics -----------------------------------------------------------------

// Look-up record: keys key[0..num-1] ascending; value and factor hold num-1
// entries. Input v with key[i] <= v < key[i+1] maps to value[i]
// (interpolateType 0) or to the straight line from value[i] at key[i] to
// value[i+1] at key[i+1] (interpolateType 1; the last interval is flat).
// Inputs outside the keys pass unchanged. factor is kept for the caller.
struct Lut {
  int num = 0;
  std::vector<int> key;
  std::vector<int> value;
  std::vector<int> factor;
  int interpolateType = 0;
};
// One record per channel in pixel order (blue, green, red); a 1-channel image
// uses the first. The pointers are the caller's and may repeat.
using LutTriple = std::array<Lut*, 3>;

// value[i] := number of pixels with key[i] <= v < key[i+1].
Status computeHisto(const Image& src, const LutTriple& luts);
// dst := src mapped through each channel's record.
Status contrastStretch(Image& dst, const Image& src, const LutTriple& luts);
// Equalises through each record's histogram (value[] holds counts over the
// keys): v maps to the cumulative share of the counts below and at v's bin,
// spread over 0..255.
Status histoEqualize(Image& dst, const Image& src, const LutTriple& luts);

// --- noise --------------------------------------------------------------------

struct NoiseParam {
  enum Kind { Uniform, Gaussian } kind = Uniform;
  uint32_t seed = 0;
  uint64_t state = 0;
  int low = 0, high = 0;      // uniform
  int mean = 0, stdDev = 0;   // gaussian
};
NoiseParam noiseUniformInit(uint32_t seed, int low, int high);
NoiseParam noiseGaussianInit(uint32_t seed, int mean, int stdDev);
// Adds noise to each channel value, saturated; the sequence is determined by
// the seed and continues in `param` across calls.
Status noiseImage(Image& image, NoiseParam& param);

// --- pixels ---------------------------------------------------------------------

// One pixel of any kind at (x, y), y counted from the origin row: 3 bytes
// (blue, green, red), 1 byte, one float, or one byte 0/1 for 1-bit images.
Status getPixel(const Image& image, int x, int y, void* pixel);
Status putPixel(Image& image, int x, int y, const void* pixel);

}  // namespace q24::ipl
