#include "actions/colors.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/workspace.h"

namespace q24 {

namespace {

enum ColorsRow { RowMode, RowTolerance, RowLowerThreshold, RowUpperThreshold, RowCasting, RowUpperValue };

constexpr double colourDefault(int r, int g, int b) { return ColorRecord::colorRef(r, g, b); }

}  // namespace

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

std::array<uint8_t, 3> bytesOf(const ColorRecord& c) { return {c.blue(), c.green(), c.red()}; }

// Modes 0..12 rearrange the pixel's own bytes, so the clamp matters only
// with channel limits.
template <int Mode>
struct RearrangeKernel {
  ChannelLimits limits;
  bool open;
  void operator()(const uint8_t* c, uint8_t* out) const {
    int v[3] = {c[0], c[1], c[2]};
    int& b = v[0];
    int& g = v[1];
    int& r = v[2];
    if constexpr (Mode == 0) std::swap(g, r);
    if constexpr (Mode == 1) std::swap(b, g);
    if constexpr (Mode == 2) std::swap(b, r);
    if constexpr (Mode == 3) g = r = std::max(g, r);
    if constexpr (Mode == 4) b = g = std::max(b, g);
    if constexpr (Mode == 5) b = r = std::max(b, r);
    if constexpr (Mode == 6) b = g = r = std::max({b, g, r});
    if constexpr (Mode == 7) g = r = std::min(g, r);
    if constexpr (Mode == 8) b = g = std::min(b, g);
    if constexpr (Mode == 9) b = r = std::min(b, r);
    if constexpr (Mode == 10) b = g = r = std::min({b, g, r});
    if constexpr (Mode == ColorsMinMax) {
      const ChannelRanks ranks = channelRanks(c);
      std::swap(v[ranks.max], v[ranks.min]);
    }
    if constexpr (Mode == ColorsCircular) {
      b = c[2];
      g = c[0];
      r = c[1];
    }
    for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(open ? v[k] : limits.clamp(v[k], k));
  }
};

// The whole pixel becomes the background colour when it is the foreground
// colour (within the tolerance in every channel), else the foreground colour
// when it is the background colour.
struct ExchangeColoursKernel {
  std::array<uint8_t, 3> foreground, background;
  int tolerance;
  ChannelLimits limits;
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
  return makePointOp(RearrangeKernel<Mode>{effects.limits, effects.limits.open()}, effects, random);
}

using OpMaker = std::unique_ptr<PixelOp> (*)(const CapturedEffects&, Random&);
constexpr OpMaker Rearrangements[ColorsExchangeBytes] = {
    rearrange<0>, rearrange<1>, rearrange<2>, rearrange<3>,  rearrange<4>,  rearrange<5>, rearrange<6>,
    rearrange<7>, rearrange<8>, rearrange<9>, rearrange<10>, rearrange<11>, rearrange<12>,
};

}  // namespace

ColorsWorking colorsWorking(const ColorsSettings& s, const ColorRecord& foreground, const ColorRecord& background) {
  ColorsWorking w;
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
                           const int v = std::abs(c - fg) <= t ? bg : std::abs(c - bg) <= t ? fg : c;
                           return limits.clamp(v, k);
                         }),
                         effects, random);
    case ColorsExchangeColours:
      return makePointOp(ExchangeColoursKernel{w.foreground, w.background, t, limits}, effects, random);
    case ColorsCast:
      return makePointOp(tableKernel([&](int c, int k) {
                           return limits.clamp(cast[0][k] <= c && c <= cast[1][k] ? cast[2][k] : c, k);
                         }),
                         effects, random);
    case ColorsThreshold:
      return makePointOp(tableKernel([&](int c, int k) {
                           int v = c;
                           if (v <= cast[0][k]) v = cast[2][k];
                           if (v > cast[1][k]) v = cast[3][k];
                           return limits.clamp(v, k);
                         }),
                         effects, random);
    default:
      return Rearrangements[w.mode](effects, random);
  }
}

// --- the module ----------------------------------------------------------------------

std::unique_ptr<ActionModule> makeColorsAction(Workspace& ws) { return std::make_unique<ColorsAction>(ws); }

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
  if (rowOf(p) == RowCasting) return settings.mode == ColorsThreshold ? "Lower value:" : "Casting color:";
  return p.caption;
}

std::unique_ptr<PixelOp> ColorsAction::makeOp() {
  return makeColorsOp(colorsWorking(settings, ws_.foreground, ws_.background), ws_.paintEngine().effects,
                      ws_.random);
}

bool ColorsAction::prepare(ImageDocument&, int, int) {
  ws_.paintEngine().setPixelStep(std::make_unique<DirectStep>(makeOp(), RestrictionTest()));
  return true;
}

void ColorsAction::applyOnImage() {
  ImageDocument* d = ws_.CurrentDocument();
  if (!d || !d->hasImage()) return;
  ws_.PushUndo();
  ws_.paintEngine().StartNewStroke = true;
  ws_.prepareAction(*d, 0, 0);
  const std::unique_ptr<PixelOp> op = makeOp();
  ws_.runPixelPattern(*d, *op);
}

}  // namespace q24
