#pragma once
// "13. Noise": ten kinds. Random walks copy colours of the picture along
// short random paths ("Pixels", "Lines", "Crossing over"); "Uniform" and
// "Gaussian" add the imaging layer's noise with the fixed seed 23; five
// textures of a lattice of random values multiply the picture by a factor
// in 0..1 ("Linear 2D", "Turbulence", "Marble", "Skin", "Woodrings").
//
// The walks and the region passes work on Backup in plane rows; a brush
// stroke then blends Backup onto Image by the coverage (the source blend).
// The lattice is drawn from the program's generator the first time a
// texture needs it after start-up or a new kernel size, so a script's seed
// decides it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "actions/action_module.h"
#include "actions/parameters.h"
#include "base/random.h"
#include "paint/channel_effects.h"
#include "paint/pixel_step.h"

namespace q24 {

inline constexpr int NoiseKindCount = 10;
enum NoiseKind { NoisePixels, NoiseLines, NoiseCrossing, NoiseUniform, NoiseGaussian, NoiseLinear2D,
                 NoiseTurbulence, NoiseMarble, NoiseSkin, NoiseWoodrings };
enum NoiseScheme { NoiseMixed, NoisePalette, NoiseIntensity, NoiseSaveAsMask };
enum NoiseWalkMode { WalkRepeat, WalkPropagate, WalkTree };
inline constexpr uint32_t NoiseLibrarySeed = 23;

struct NoiseSettings {
  int type = 0;
  int walkMode = 0;
  int rangeDecrease = 0;
  int leavesOnly = 0;
  int step = 1;
  int range = 1;
  int iterations = 1;
  int low = -255, high = 255;
  int mean = 0, stdDev = 255;
  int colorScheme = 0;
  int octaves = 1;
  int scale = 1;
  int normalize = 1;
  int invert = 0;
  int kernelWidth = 40, kernelHeight = 40;
};

extern const ParamDecl NoiseParameters[18];

// W x H single-precision cells of r / 2^31, r = rand mod (2^31 - 1), for
// rows and columns 0..H-2 and 0..W-2; the last row and column repeat the
// first ones so that the lattice tiles.
struct NoiseLattice {
  int width = 0, height = 0;
  std::vector<float> cells;
  float cell(int x, int y) const { return cells[static_cast<size_t>(y) * width + x]; }
};
NoiseLattice buildNoiseLattice(int width, int height, Random& random);

// What a texture needs to colour a pixel.
struct TextureRun {
  int kind = NoiseLinear2D;
  int scheme = NoiseMixed;
  int octaves = 1;
  int scale = 1;
  bool normalize = true;
  bool invert = false;
  int pictureWidth = 0, pictureHeight = 0;
  std::array<uint8_t, 3> foreground{}, background{};  // blue, green, red
  std::array<std::array<uint8_t, 3>, 256> palette{};
  ChannelLimits limits;
};

// N(X, Y): the lattice sampled between its cells.
float latticeSample(const NoiseLattice& lattice, float x, float y);
// v of the pixel at (column, plane row) for the run's kind.
float textureValue(const NoiseLattice& lattice, const TextureRun& run, int column, int row);
// v applied to three channels (blue, green, red) in place.
void applyTextureValue(uint8_t* p, float v, const TextureRun& run);
// Every pixel of Backup's plane rows [first, last) coloured by the texture;
// rows computed at once over the row (same values as textureValue).
void textureRows(Plane24& plane, const NoiseLattice& lattice, const TextureRun& run, int first, int last);

// The walks of kinds 0..2 over plane rows [y0, y1) and columns [x0, x1):
// seeds and colours from Image, drawing into Backup clipped to the
// rectangle. Progress, when given, is asked before every seed row.
struct WalkRun {
  int kind = NoisePixels;
  int step = 1, range = 1, iterations = 1;
  int mode = WalkRepeat;
  bool rangeDecrease = false, leavesOnly = false;
};
bool randomWalkNoise(ImageDocument& d, const WalkRun& run, Random& random, int y0, int y1, int x0, int x1,
                     const ProgressFn& progress);

class NoiseAction final : public ActionModule {
 public:
  explicit NoiseAction(Workspace& ws);

  NoiseSettings settings;

  ParamBlock parameters() override { return {NoiseParameters, &settings}; }
  void reset() override;
  void parameterChanged(const ParamDecl& p) override;
  bool controlShown(const ParamDecl& p) const override;
  bool prepare(ImageDocument& d, int x, int y) override;
  void applyOnImage() override;

  // The lattice, drawn now when it is due.
  const NoiseLattice& lattice();
  // The rows of a texture pass split over the cores (false: on this thread alone).
  bool splitTextureRows = true;

 private:
  TextureRun textureRun(const ImageDocument& d) const;
  WalkRun walkRun() const;

  std::shared_ptr<NoiseLattice> lattice_;
};

std::unique_ptr<ActionModule> makeNoiseAction(Workspace& ws);

}  // namespace q24
