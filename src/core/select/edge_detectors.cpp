/*
 * Implements the edge detectors behind the contour dialog, each writing a three-channel result the
 * size of its source. Apart from Shen-Castan, each result is then reduced to black or white by
 * EdgeThreshold, using weighted brightness. Two-stage detectors run through a scratch image made
 * by twoSteps. The file also declares the dialog's twelve parameters and each detector's default
 * threshold. When built with SSSE3, thresholding handles 16 pixels per step and finishes each row
 * with scalar code.
 */
#include "select/edge_detectors.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <optional>

#ifdef __SSSE3__
#include <immintrin.h>
#endif

#include "actions/convolution_kernels.h"
#include "platform/ipl/detail.h"
#include "platform/ipl/ipl.h"
#include "select/isef.h"

namespace q24 {

namespace {

// Radio captions and their control names, matched by position.
constexpr const char* DiffSmoothingNames[] = {"Rigid edges", "Gauss 3x3 smoothing", "Gauss 5x5 smoothing",
                                              "Blur with kernel:"};
constexpr const char* DiffSmoothingControls[] = {"EdgeDiff_rbt0", "EdgeDiff_rbt1", "EdgeDiff_rbt2",
                                                 "EdgeDiff_rbt3"};
constexpr const char* LaplaceNames[] = {"Laplacian 3x3", "Laplacian 5x5"};
constexpr const char* LaplaceControls[] = {"EdgeLap_rbt0", "EdgeLap_rbt1"};
constexpr const char* HiPassNames[] = {"High Pass 3x3", "High Pass 5x5"};
constexpr const char* HiPassControls[] = {"EdgeHP_rbt0", "EdgeHP_rbt1"};

// A header over a plane the operation only reads.
ipl::Image sourceHeader(const Plane24& plane) { return ipl::header(const_cast<Plane24&>(plane)); }

bool ok(ipl::Status s) { return s == ipl::Status::Ok; }

// `first` from src into a scratch image, then `second` from it into dst.
template <typename First, typename Second>
bool twoSteps(Plane24& dst, const Plane24& src, First first, Second second) {
  // The scratch image is three 8-bit channels the size of src. If it cannot be allocated, false is
  // returned before dst is touched.
  ipl::OwnedImage scratch = ipl::allocateImage(3, ipl::Depth::U8, src.width(), src.height());
  if (!scratch.valid()) return false;
  ipl::Image out = ipl::header(dst);
  // The second step runs only after the first succeeds.
  return ok(first(*scratch, sourceHeader(src))) && ok(second(out, *scratch));
}

ipl::Status fixed(ipl::Image& dst, const ipl::Image& src, ipl::FixedFilter f) {
  return ipl::fixedFilter(dst, src, f);
}

}  // namespace

// The list's selected index is what EdgeSettings::detector stores.
const char* const EdgeDetectorNames[EdgeDetectorCount] = {
    "Shen-Castan ISEF",  "Sobel 3x3 horizontal", "Sobel 3x3 vertical",
    "Laplace-Gauss 3x3", "Laplace-Gauss 5x5",    "Contour 7x7",
    "Cotour Difference", "Laplace-Median",       "HiPass-Blur",
};

const ParamDecl EdgeParameters[12] = {
    {.name = "EdgeDetector", .control = "Edges_LB1", .kind = ParamKind::List, .caption = "",
     .max = EdgeDetectorCount - 1, .field = Q24_FIELD(EdgeSettings, detector),
     .items = EdgeDetectorNames},
    {.name = "IsefSmoothing", .control = "SmoothEdit", .kind = ParamKind::Spin,
     .caption = "Smoothing factor:", .max = 100, .defaultValue = 90,
     .field = Q24_FIELD(EdgeSettings, isefSmoothing)},
    {.name = "IsefWindow", .control = "WinSizeEdit", .kind = ParamKind::Spin,
     .caption = "Adaptive gradient window:", .max = 100, .defaultValue = 7,
     .field = Q24_FIELD(EdgeSettings, isefWindow)},
    {.name = "IsefThinning", .control = "ThinEdit", .kind = ParamKind::Spin,
     .caption = "Thinning factor:", .max = 100, .field = Q24_FIELD(EdgeSettings, isefThinning)},
    {.name = "IsefHysteresis", .control = "HysteraChk", .kind = ParamKind::Check,
     .caption = "Perform Hysteresis thresholding", .max = 1, .defaultValue = 1,
     .field = Q24_FIELD(EdgeSettings, isefHysteresis)},
    {.name = "EdgeThreshold", .control = "ThreshEdit", .kind = ParamKind::Spin, .caption = "Threshold",
     .max = 255, .defaultValue = 3, .field = Q24_FIELD(EdgeSettings, threshold)},
    {.name = "DiffSmoothing", .control = "EdgeDiff", .kind = ParamKind::Radio, .caption = "",
     .max = 3, .field = Q24_FIELD(EdgeSettings, diffSmoothing), .items = DiffSmoothingNames,
     .itemControls = DiffSmoothingControls},
    {.name = "DiffBlurKernel", .control = "EdgeDiffEdit", .kind = ParamKind::Spin, .caption = "",
     .min = 3, .max = 9, .defaultValue = 3, .field = Q24_FIELD(EdgeSettings, diffBlurKernel)},
    {.name = "LaplaceKind", .control = "EdgeLap", .kind = ParamKind::Radio, .caption = "", .max = 1,
     .defaultValue = 1, .field = Q24_FIELD(EdgeSettings, laplaceKind), .items = LaplaceNames,
     .itemControls = LaplaceControls},
    {.name = "MedianKernel", .control = "EdgeMedEdit", .kind = ParamKind::Spin,
     .caption = "Median kernel:", .min = 3, .max = 15, .defaultValue = 9,
     .field = Q24_FIELD(EdgeSettings, medianKernel)},
    {.name = "HiPassKind", .control = "EdgeHP", .kind = ParamKind::Radio, .caption = "", .max = 1,
     .field = Q24_FIELD(EdgeSettings, hiPassKind), .items = HiPassNames,
     .itemControls = HiPassControls},
    {.name = "HiPassBlurKernel", .control = "EdgeBlurEdit", .kind = ParamKind::Spin,
     .caption = "Blur kernel:", .min = 3, .max = 15, .defaultValue = 3,
     .field = Q24_FIELD(EdgeSettings, hiPassBlurKernel)},
};

// For example, Laplace-Median with the 5x5 kernel (laplaceKind 1) gives 48, and with 3x3 gives 8.
int defaultEdgeThreshold(const EdgeSettings& s) {
  switch (s.detector) {
    case EdgeShenCastan: return 3;
    case EdgeSobelHorizontal:
    case EdgeSobelVertical: return 16;
    case EdgeLaplaceGauss3:
    case EdgeContour7x7: return 32;
    case EdgeLaplaceGauss5: return 64;
    case EdgeCotourDifference: return s.diffSmoothing == 0 ? 8 : 6;
    case EdgeLaplaceMedian: return s.laplaceKind == 0 ? 8 : 48;
    case EdgeHiPassBlur: return s.hiPassKind == 0 ? 8 : 32;
    default: return 3;
  }
}

namespace {

#ifdef __SSSE3__
// pshufb masks between 48 interleaved bytes (three registers) and 16
// pixels: the (blue, green) and (red, none) byte pairs of pixels 8h..8h+7
// out of register h + s, and each pixel's byte spread over its three.
struct ThresholdMasks {
  std::array<std::array<std::array<int8_t, 16>, 2>, 2> blueGreen{}, red{};
  std::array<std::array<int8_t, 16>, 3> spread{};
};

constexpr ThresholdMasks makeThresholdMasks() {
  ThresholdMasks m;
  for (int h = 0; h < 2; ++h)
    for (int s = 0; s < 2; ++s)
      for (int i = 0; i < 8; ++i) {
        // Byte offset of pixel 8h + i within the 48 bytes. pick keeps a byte only if it lies in
        // register h + s, as its index there; otherwise it gives -1, which pshufb turns into zero.
        // For example, for h 0 and i 5, the blue byte 15 sits in register 0 and the green byte 16
        // sits in register 1 at index 0.
        const int first = 3 * (8 * h + i);
        auto pick = [&](int byte) { return static_cast<int8_t>(byte / 16 == h + s ? byte % 16 : -1); };
        m.blueGreen[h][s][2 * i] = pick(first);
        m.blueGreen[h][s][2 * i + 1] = pick(first + 1);
        m.red[h][s][2 * i] = pick(first + 2);
        // The second byte of each red pair stays zero, so the multiply-add sees red * 21 + 0 * 0.
        m.red[h][s][2 * i + 1] = -1;
      }
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 16; ++k) m.spread[j][k] = static_cast<int8_t>((16 * j + k) / 3);
  return m;
}

constexpr ThresholdMasks thresholdMasks = makeThresholdMasks();

__m128i maskOf(const std::array<int8_t, 16>& m) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data()));
}

// Sixteen pixels at p: 7 B + 71 G + 21 R (at most 25245, inside 16 bits)
// against the limit.
void threshold16(uint8_t* p, __m128i limit) {
  const ThresholdMasks& m = thresholdMasks;
  // maddubs multiplies the unsigned pixel bytes by these signed weights and adds each pair: 7 for
  // blue in the low byte, 71 for green in the high byte.
  const __m128i weightsBG = _mm_set1_epi16(7 | 71 << 8), weightsR = _mm_set1_epi16(21);
  __m128i* io = reinterpret_cast<__m128i*>(p);
  const __m128i in[3] = {_mm_loadu_si128(io), _mm_loadu_si128(io + 1), _mm_loadu_si128(io + 2)};
  __m128i white[2];
  for (int h = 0; h < 2; ++h) {
    const __m128i bg = _mm_or_si128(_mm_shuffle_epi8(in[h], maskOf(m.blueGreen[h][0])),
                                    _mm_shuffle_epi8(in[h + 1], maskOf(m.blueGreen[h][1])));
    const __m128i r = _mm_or_si128(_mm_shuffle_epi8(in[h], maskOf(m.red[h][0])),
                                   _mm_shuffle_epi8(in[h + 1], maskOf(m.red[h][1])));
    const __m128i sum = _mm_add_epi16(_mm_maddubs_epi16(bg, weightsBG), _mm_maddubs_epi16(r, weightsR));
    // Compared against limit - 1, this gives sum >= limit, producing 0xFFFF or 0 per pixel.
    white[h] = _mm_cmpgt_epi16(sum, limit);
  }
  // Signed saturation keeps -1 as 0xFF and 0 as 0, giving 16 bytes of 255 or 0 in pixel order.
  const __m128i bytes = _mm_packs_epi16(white[0], white[1]);
  for (int j = 0; j < 3; ++j) _mm_storeu_si128(io + j, _mm_shuffle_epi8(bytes, maskOf(m.spread[j])));
}
#endif

}  // namespace

void EdgeThreshold(Plane24& image, int threshold) {
  // L >= T exactly when 21 R + 71 G + 7 B >= 100 T, the sum being >= 0.
  const int limit = std::clamp(threshold, 0, 256) * 100;
  const int width = image.width();
  // Each row is independent, so forRows can process row ranges separately.
  ipl::detail::forRows(image.height(), width, [&](int y0, int y1) {
    for (int r = y0; r < y1; ++r) {
      uint8_t* p = image.row(r);
      int c = 0;
#ifdef __SSSE3__
      // The largest limit, 25600, still fits in int16. A limit of 0 gives -1, which every sum
      // exceeds.
      const __m128i above = _mm_set1_epi16(static_cast<int16_t>(limit - 1));
      // Whole groups of 16 pixels (48 bytes) go through SIMD; the scalar loop handles the
      // remaining columns.
      for (; c + 16 <= width; c += 16, p += 48) threshold16(p, above);
#endif
      for (; c < width; ++c, p += 3) {
        const int sum = 7 * p[0] + 71 * p[1] + 21 * p[2];
        const uint8_t v = sum >= limit ? 255 : 0;
        p[0] = v;
        p[1] = v;
        p[2] = v;
      }
    }
  });
}

bool CotourDifference(Plane24& dst, const Plane24& src, int smoothing, int blurKernel,
                      const ChannelLimits& limits) {
  // The sizes must match and the source must be non-empty; otherwise nothing is written.
  if (dst.width() != src.width() || dst.height() != src.height() || src.empty()) return false;
  Plane24 smoothed;
  const Plane24* from = &src;
  // Smoothing 0, or any value outside 1..3, compares the source pixels directly.
  if (smoothing >= 1 && smoothing <= 3) {
    try {
      smoothed = Plane24(src.width(), src.height());
    } catch (const std::bad_alloc&) {
      return false;
    }
    ipl::Image out = ipl::header(smoothed);
    const ipl::Image in = sourceHeader(src);
    ipl::Status s = ipl::Status::Ok;
    if (smoothing == 3) {
      // The blur kernel is clamped to 3..9 here, a narrower range than the contour blur allows.
      const int k = std::clamp(blurKernel, 3, 9);
      s = ipl::blur(out, in, k, k, (k - 1) >> 1, (k - 1) >> 1);
    } else {
      s = ipl::fixedFilter(out, in, smoothing == 1 ? ipl::FixedFilter::Gauss3x3 : ipl::FixedFilter::Gauss5x5);
    }
    if (!ok(s)) return false;
    from = &smoothed;
  }
  const Plane24& p = *from;
  const int width = p.width(), height = p.height();
  ipl::detail::forRows(height, width, [&](int y0, int y1) {
    for (int r = y0; r < y1; ++r) {
      // rows[0] is the row below and rows[2] the row above. At the top and bottom, the edge row
      // stands in for the missing one; for example, for r 0 the row above is row 0.
      const uint8_t* rows[3] = {p.row(std::min(r + 1, height - 1)), p.row(r), p.row(std::max(r - 1, 0))};
      uint8_t* out = dst.row(r);
      for (int c = 0; c < width; ++c) {
        // Edge columns are repeated the same way, so a border pixel compares partly against
        // itself.
        const int left = 3 * std::max(c - 1, 0), middle = 3 * c, right = 3 * std::min(c + 1, width - 1);
        const uint8_t* neighbours[8] = {rows[0] + left, rows[0] + middle, rows[0] + right,
                                        rows[1] + left, rows[1] + right,
                                        rows[2] + left, rows[2] + middle, rows[2] + right};
        for (int k = 0; k < 3; ++k) {
          const int centre = rows[1][middle + k];
          int d = 0;
          // Keeps the signed difference of largest magnitude; a tie keeps the first one found. For
          // example, a centre of 100 with neighbours 90 and 115 gives differences -10 and 15, so
          // 15 is kept.
          for (const uint8_t* n : neighbours) {
            const int diff = n[k] - centre;
            if (std::abs(diff) > std::abs(d)) d = diff;
          }
          // The channel limits decide how the signed difference becomes a byte for channel k.
          out[middle + k] = static_cast<uint8_t>(limits.clamp(d, k));
        }
      }
    }
  });
  return true;
}

bool DetectEdges(Plane24& dst, const Plane24& src, const EdgeSettings& s, const ChannelLimits& limits) {
  if (src.empty() || dst.width() != src.width() || dst.height() != src.height()) return false;
  using F = ipl::FixedFilter;
  ipl::Image out = ipl::header(dst);
  const ipl::Image in = sourceHeader(src);
  bool done = false;
  switch (s.detector) {
    case EdgeShenCastan: {
      IsefParams p;
      // The slider value is scaled to a fraction; 90 becomes 0.9.
      p.smoothing = std::clamp(s.isefSmoothing, 0, 100) * 0.01;
      p.window = std::clamp(s.isefWindow, 0, 100);
      p.thinning = std::clamp(s.isefThinning, 0, 100);
      p.hysteresis = s.isefHysteresis != 0;
      // A higher threshold gives a lower ratio; threshold 3 gives 252 / 255, about 0.988.
      p.ratio = (255 - std::clamp(s.threshold, 0, 255)) / 255.0;
      // Shen-Castan returns its own result directly, without the brightness threshold at the end.
      return ShenCastan(dst, src, p);
    }
    case EdgeSobelHorizontal: done = ok(ipl::fixedFilter(out, in, F::SobelHoriz)); break;
    case EdgeSobelVertical: done = ok(ipl::fixedFilter(out, in, F::SobelVert)); break;
    case EdgeLaplaceGauss3:
      done = twoSteps(dst, src, [](ipl::Image& o, const ipl::Image& i) { return fixed(o, i, F::Gauss3x3); },
                      [](ipl::Image& o, const ipl::Image& i) { return fixed(o, i, F::Laplace3x3); });
      break;
    case EdgeLaplaceGauss5:
      done = twoSteps(dst, src, [](ipl::Image& o, const ipl::Image& i) { return fixed(o, i, F::Gauss5x5); },
                      [](ipl::Image& o, const ipl::Image& i) { return fixed(o, i, F::Laplace5x5); });
      break;
    case EdgeContour7x7: {
      const std::optional<ipl::ConvKernel> k = ipl::createConvKernel(7, 7, 3, 3, Contour7x7Kernel.data(), 0);
      done = k && ok(ipl::convolve2D(out, in, *k));
      break;
    }
    case EdgeCotourDifference:
      done = CotourDifference(dst, src, s.diffSmoothing, s.diffBlurKernel, limits);
      break;
    case EdgeLaplaceMedian: {
      // The median window is clamped to 3..15 and centred, for example 9 x 9 anchored at 4, 4.
      const int n = std::clamp(s.medianKernel, 3, 15);
      const F laplace = s.laplaceKind == 0 ? F::Laplace3x3 : F::Laplace5x5;
      done = twoSteps(
          dst, src,
          [n](ipl::Image& o, const ipl::Image& i) { return ipl::medianFilter(o, i, n, n, (n - 1) >> 1, (n - 1) >> 1); },
          [laplace](ipl::Image& o, const ipl::Image& i) { return fixed(o, i, laplace); });
      break;
    }
    case EdgeHiPassBlur: {
      const int n = std::clamp(s.hiPassBlurKernel, 3, 15);
      const F highPass = s.hiPassKind == 0 ? F::HighPass3x3 : F::HighPass5x5;
      done = twoSteps(
          dst, src,
          [n](ipl::Image& o, const ipl::Image& i) { return ipl::blur(o, i, n, n, (n - 1) >> 1, (n - 1) >> 1); },
          [highPass](ipl::Image& o, const ipl::Image& i) { return fixed(o, i, highPass); });
      break;
    }
    // A detector index outside the known values fails without writing dst.
    default: return false;
  }
  if (!done) return false;
  // Every detector that reaches this point has its output reduced to black or white by weighted
  // brightness.
  EdgeThreshold(dst, s.threshold);
  return true;
}

}  // namespace q24
