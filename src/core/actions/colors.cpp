/*
 * Builds the per-pixel operations of the colour-manipulation action and its panel hooks.
 * colorsWorking turns the panel settings and the workspace's foreground and background colours
 * into blue, green, red byte triples, and makeColorsOp picks a kernel by mode. Modes 0..12 come
 * from a table of RearrangeKernel instantiations. The two exchange modes, cast and threshold use
 * per-channel value functions or ExchangeColoursKernel. ColorsAction rebuilds the op from the
 * current settings on each use: prepare hands it to the paint engine for brush strokes, and
 * applyOnImage runs it over a whole image.
 */
#include "actions/colors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#ifdef __SSE4_1__
#include <immintrin.h>
#endif

#include "app/workspace.h"

namespace q24 {

namespace {

// Row numbers are positions in ColorsParameters, so the two must keep the same order.
enum ColorsRow { RowMode, RowTolerance, RowLowerThreshold, RowUpperThreshold, RowCasting, RowUpperValue };

// The colour rows store their default as a ColorRecord colour reference held in a double.
constexpr double colourDefault(int r, int g, int b) { return ColorRecord::colorRef(r, g, b); }

}  // namespace

// The four colour defaults match the ColorsSettings::cast initialisers, so a reset gives the same
// swatches as a fresh settings struct.
const ParamDecl ColorsParameters[6] = {
    {.name = "ColorsMode", .control = "Colors_LB1", .kind = ParamKind::List, .caption = "Color manipulation",
     .max = ColorsModeCount - 1, .field = Q24_FIELD(ColorsSettings, mode), .items = ColorsModeNames,
     .flags = ParamNoCaption, .stretch = 1},
    {.name = "FBTolerance", .control = "Colors_ed2", .kind = ParamKind::Spin, .caption = "FB tolerance",
     .max = 255, .field = Q24_FIELD(ColorsSettings, tolerance)},
    {.name = "CastColour[0]", .control = "Colors_shp20", .kind = ParamKind::Colour, .caption = "Lower threshold:",
     .defaultValue = colourDefault(128, 128, 128), .field = Q24_FIELD(ColorsSettings, cast[0])},
    {.name = "CastColour[1]", .control = "Colors_shp21", .kind = ParamKind::Colour, .caption = "Upper threshold:",
     .defaultValue = colourDefault(192, 192, 192), .field = Q24_FIELD(ColorsSettings, cast[1])},
    {.name = "CastColour[2]", .control = "Colors_shp22", .kind = ParamKind::Colour, .caption = "Casting color:",
     .defaultValue = colourDefault(255, 0, 0), .field = Q24_FIELD(ColorsSettings, cast[2])},
    {.name = "CastColour[3]", .control = "Colors_shp23", .kind = ParamKind::Colour, .caption = "Upper value:",
     .defaultValue = colourDefault(255, 255, 0), .field = Q24_FIELD(ColorsSettings, cast[3])},
};

namespace {

int rowOf(const ParamDecl& p) { return declRow(ColorsParameters, p); }

// Byte order follows the channel index (0 blue, 1 green, 2 red), so kernels can index these
// triples with k.
std::array<uint8_t, 3> bytesOf(const ColorRecord& c) { return {c.blue(), c.green(), c.red()}; }

// What the rearranging modes do to a pixel, as shuffles of its bytes: the
// result is the first shuffle alone, or the largest (smallest) of the pixel
// and both shuffles, channel by channel. A shuffle names each channel's
// source channel.
struct RearrangeShape {
  // Entry k is the source channel of output channel k; {0, 1, 2} leaves the pixel as it is.
  std::array<int, 3> first, second;
  int combine;  // 0 the first shuffle, 1 the largest, 2 the smallest
};

// Mode 11 (MinMax) falls through to the last return, but its kernel never reads that shape.
constexpr RearrangeShape shapeOf(int mode) {
  constexpr std::array<int, 3> same{0, 1, 2}, greenRed{0, 2, 1}, blueGreen{1, 0, 2}, blueRed{2, 1, 0},
      up{1, 2, 0}, down{2, 0, 1};
  constexpr std::array<int, 3> pairs[3] = {greenRed, blueGreen, blueRed};
  // Mode 0 uses greenRed {0, 2, 1}: the pixel (B, G, R) = (10, 20, 30) becomes (10, 30, 20).
  if (mode <= 2) return {pairs[mode], same, 0};
  // With second set to the identity, max(c[first[k]], c[k], c[k]) gives both swapped channels the
  // larger of the pair. In mode 3, (10, 20, 30) becomes (10, 30, 30).
  if (mode <= 5) return {pairs[mode - 3], same, 1};
  // up and down supply the other two channels of each position, so every channel becomes the
  // largest of all three.
  if (mode == 6) return {up, down, 1};
  if (mode <= 9) return {pairs[mode - 7], same, 2};
  if (mode == 10) return {up, down, 2};
  return {down, same, 0};  // circular: blue := red, green := blue, red := green
}

// Modes 0..12 rearrange the pixel's own bytes, so the clamp matters only
// with channel limits.
template <int Mode>
struct RearrangeKernel {
  ChannelLimits limits;
  bool open;
  void operator()(const uint8_t* c, uint8_t* out) const {
    int v[3] = {c[0], c[1], c[2]};
    if constexpr (Mode == ColorsMinMax) {
      const ChannelRanks ranks = channelRanks(c);
      // Swaps the values of the largest and smallest channels and leaves the middle one: (10, 20,
      // 30) becomes (30, 20, 10).
      std::swap(v[ranks.max], v[ranks.min]);
    } else {
      constexpr RearrangeShape s = shapeOf(Mode);
      for (int k = 0; k < 3; ++k) {
        v[k] = c[s.first[k]];
        if constexpr (s.combine == 1) v[k] = std::max({v[k], int{c[k]}, int{c[s.second[k]]}});
        if constexpr (s.combine == 2) v[k] = std::min({v[k], int{c[k]}, int{c[s.second[k]]}});
      }
    }
    // open is computed once per op, which skips the per-channel clamp when no limits are captured.
    for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(open ? v[k] : limits.clamp(v[k], k));
  }
  // The row with open limits: four pixels at a time as byte shuffles.
  void row(uint8_t* p, int n) const {
    // x counts whole pixels; the scalar loop below finishes whatever the vector loop leaves.
    int x = 0;
#ifdef __SSE4_1__
    // MinMax depends on ranks within each pixel, so it cannot be a fixed byte shuffle and always
    // runs the scalar path.
    if constexpr (Mode != ColorsMinMax) {
      constexpr RearrangeShape s = shapeOf(Mode);
      const auto mask = [](const std::array<int, 3>& source) {
        alignas(16) int8_t m[16];
        // Byte j of the four pixels takes byte source[j % 3] of the same pixel. Bytes 12..15 map
        // to themselves and are never stored.
        for (int j = 0; j < 16; ++j) m[j] = static_cast<int8_t>(j < 12 ? 3 * (j / 3) + source[j % 3] : j);
        return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
      };
      const __m128i first = mask(s.first), second = mask(s.second);
      // 16-byte loads from pixel x stay within the row while x + 6 <= n.
      for (; x + 6 <= n; x += 4, p += 12) {
        // The load is taken before either store, so rewriting the row in place reads no result
        // bytes.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i out = _mm_shuffle_epi8(v, first);
        if constexpr (s.combine == 1) out = _mm_max_epu8(_mm_max_epu8(out, v), _mm_shuffle_epi8(v, second));
        if constexpr (s.combine == 2) out = _mm_min_epu8(_mm_min_epu8(out, v), _mm_shuffle_epi8(v, second));
        // Writes exactly 12 bytes, 8 here and 4 from dword 2 below, so the bytes of the next pixel
        // are left for the next step.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), out);
        const int32_t tail = _mm_extract_epi32(out, 2);
        std::memcpy(p + 8, &tail, 4);
      }
    }
#endif
    // Rows shorter than 6 pixels, and the last 2 to 5 pixels of longer ones, take this path.
    for (; x < n; ++x, p += 3) (*this)(p, p);
  }
};

// The whole pixel becomes the background colour when it is the foreground
// colour (within the tolerance in every channel), else the foreground colour
// when it is the background colour.
struct ExchangeColoursKernel {
  // Foreground is tested first, so a pixel near both colours becomes the background colour.
  std::array<uint8_t, 3> foreground, background;
  int tolerance;
  ChannelLimits limits;
  // The tolerance is inclusive in every channel: with t = 10, a channel 10 away still counts as
  // near.
  static bool near(const uint8_t* c, const std::array<uint8_t, 3>& colour, int t) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(c[k] - colour[k]) > t) return false;
    return true;
  }
  void operator()(const uint8_t* c, uint8_t* out) const {
    const uint8_t* from = near(c, foreground, tolerance)   ? background.data()
                          : near(c, background, tolerance) ? foreground.data()
                                                           : c;
    for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(limits.clamp(from[k], k));
  }
};

template <int Mode>
std::unique_ptr<PixelOp> rearrange(const CapturedEffects& effects, Random& random) {
  // Instantiated once per mode so the shape and combine choice are compile-time constants inside
  // the kernel.
  return makePointOp(RearrangeKernel<Mode>{effects.limits, effects.limits.open()}, effects, random);
}

using OpMaker = std::unique_ptr<PixelOp> (*)(const CapturedEffects&, Random&);
// Indexed by mode 0..12; its length is the first mode that is not a rearrangement.
constexpr OpMaker Rearrangements[ColorsExchangeBytes] = {
    rearrange<0>, rearrange<1>, rearrange<2>, rearrange<3>,  rearrange<4>,  rearrange<5>, rearrange<6>,
    rearrange<7>, rearrange<8>, rearrange<9>, rearrange<10>, rearrange<11>, rearrange<12>,
};

}  // namespace

ColorsWorking colorsWorking(const ColorsSettings& s, const ColorRecord& foreground, const ColorRecord& background) {
  ColorsWorking w;
  // Clamping the mode here keeps the Rearrangements lookup in makeColorsOp within bounds.
  w.mode = s.mode >= 0 && s.mode < ColorsModeCount ? s.mode : 0;
  w.tolerance = s.tolerance;
  for (int i = 0; i < 4; ++i) w.cast[i] = bytesOf(s.cast[i]);
  w.foreground = bytesOf(foreground);
  w.background = bytesOf(background);
  return w;
}

std::unique_ptr<PixelOp> makeColorsOp(const ColorsWorking& w, const CapturedEffects& effects, Random& random) {
  const ChannelLimits& limits = effects.limits;
  const int t = w.tolerance;
  const auto& cast = w.cast;
  switch (w.mode) {
    case ColorsExchangeBytes:
      return makePointOp(tableKernel([&](int c, int k) {
                           const int fg = w.foreground[k], bg = w.background[k];
                           // Unlike the colour exchange, each channel is tested on its own. With
                           // fg red 200, bg red 50 and t 10, a red of 195 becomes 50, 55 becomes
                           // 200 and 100 stays.
                           const int v = std::abs(c - fg) <= t ? bg : std::abs(c - bg) <= t ? fg : c;
                           return limits.clamp(v, k);
                         }),
                         effects, random);
    case ColorsExchangeColours:
      return makePointOp(ExchangeColoursKernel{w.foreground, w.background, t, limits}, effects, random);
    case ColorsCast:
      return makePointOp(tableKernel([&](int c, int k) {
                           // Inclusive range per channel. With the default swatches, a blue of 150
                           // lies in 128..192 and takes the casting colour's blue byte, 0.
                           return limits.clamp(cast[0][k] <= c && c <= cast[1][k] ? cast[2][k] : c, k);
                         }),
                         effects, random);
    case ColorsThreshold:
      return makePointOp(tableKernel([&](int c, int k) {
                           int v = c;
                           if (v <= cast[0][k]) v = cast[2][k];
                           // This test sees the value already replaced above, so a lower value
                           // that is above the upper threshold passes on to the upper value.
                           if (v > cast[1][k]) v = cast[3][k];
                           return limits.clamp(v, k);
                         }),
                         effects, random);
    default:
      // Only modes 0..12 reach here, because colorsWorking leaves the mode in 0..16 and 13..16 are
      // handled above.
      return Rearrangements[w.mode](effects, random);
  }
}

// --- the module ----------------------------------------------------------------------

std::unique_ptr<ActionModule> makeColorsAction(Workspace& ws) { return std::make_unique<ColorsAction>(ws); }

// Rows not listed here, the mode list among them, are always shown.
bool ColorsAction::controlShown(const ParamDecl& p) const {
  const int mode = settings.mode;
  switch (rowOf(p)) {
    case RowTolerance: return mode == ColorsExchangeBytes || mode == ColorsExchangeColours;
    case RowLowerThreshold:
    case RowUpperThreshold:
    case RowCasting: return mode == ColorsCast || mode == ColorsThreshold;
    case RowUpperValue: return mode == ColorsThreshold;
    default: return true;
  }
}

const char* ColorsAction::caption(const ParamDecl& p) const {
  // Threshold mode reuses the casting swatch as the value for channels at or below the lower
  // threshold.
  if (rowOf(p) == RowCasting) return settings.mode == ColorsThreshold ? "Lower value:" : "Casting color:";
  return p.caption;
}

// Reads the workspace colours at call time, so changing the foreground or background between
// strokes takes effect on the next prepare.
std::unique_ptr<PixelOp> ColorsAction::makeOp() {
  return makeColorsOp(colorsWorking(settings, ws_.foreground, ws_.background), ws_.paintEngine().effects,
                      ws_.random);
}

bool ColorsAction::prepare(ImageDocument&, int, int) {
  // Built with a default RestrictionTest; the document and start point are not used and
  // preparation always succeeds.
  ws_.paintEngine().setPixelStep(std::make_unique<DirectStep>(makeOp(), RestrictionTest()));
  return true;
}

void ColorsAction::applyOnImage() {
  ImageDocument* d = ws_.startWholeImage(Workspace::WholeImageOrder::UndoFirst);
  // Without a document to work on, nothing is built or run.
  if (!d) return;
  const std::unique_ptr<PixelOp> op = makeOp();
  ws_.runPixelPattern(*d, *op);
}

}  // namespace q24
