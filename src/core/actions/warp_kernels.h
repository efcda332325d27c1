#pragma once
// The pixel routines of "5. Warp image": each reads the picture before the
// warp (Backup) and writes the warped picture into Image. The drag warps,
// the twirl and the field warp write every pixel of their window through
// one sampler (WarpTarget); the remap warps and the quadrangle go through
// the imaging layer; the mesh warp resamples rows, then columns.
//
// Plane coordinates: column u, row w counted up from the bottom (the rows
// as stored). View coordinates: x to the right, y down from the top row.

#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/plane.h"
#include "base/random.h"
#include "paint/channel_effects.h"
#include "paint/pixel_step.h"
#include "platform/ipl/ipl.h"

namespace q24 {

// Where the sampled pixels go and what they pass through: nearest pixel
// (round half to even; a source rounded to (0, 0) leaves the pixel as it is)
// or bilinear, then for each enabled channel
// clamp((t * old + (one - t) * new) >> 22) with the captured limits.
struct WarpTarget {
  Plane24* image = nullptr;
  const Plane24* backup = nullptr;
  bool antialias = true;
  int32_t transparency = 0;
  std::array<bool, 3> enabled{true, true, true};
  ChannelLimits limits;
};

// A drag in plane coordinates.
struct PlaneDrag {
  int u0 = 0, w0 = 0, u1 = 0, w1 = 0;
  int du() const { return u1 - u0; }
  int dw() const { return w1 - w0; }
  // Shorter than a pixel both ways: the drag warps do nothing.
  bool still() const { return du() == 0 && dw() == 0; }
};

// Move (smear false) and Smear, scale s.
void DragWarp(const WarpTarget& t, const PlaneDrag& drag, bool smear, double s);
// Ripples (0), Long ripple (1), Balloon (2), Double balloon (3).
void TrigWarp(const WarpTarget& t, const PlaneDrag& drag, int type, double s);
// Splash (0), Blob (1), Blub (2).
void RadialWarp(const WarpTarget& t, const PlaneDrag& drag, int type, double s);
// Inside (0), outside (1) and full (2) twirl of a drag in view coordinates.
void TwirlWarp(const WarpTarget& t, QPoint start, QPoint end, int type);

enum class RemapKind { Explode, Motion, WavesVertical, WavesHorizontal };
// The remap warps of a drag in view coordinates, linear, for the enabled
// channels; sources outside the picture leave the pixel. `background`
// (blue, green, red) fills Image first ("BackFilled"). Explode and Motion
// draw from `random` in plane order on one thread into two float maps of the
// picture's size; the waves need no map (one sine per column or row). False,
// with nothing changed, when start and end coincide or memory runs out.
bool RemapWarp(Plane24& image, Plane24& backup, const std::array<bool, 3>& enabled, QPoint start, QPoint end,
               RemapKind kind, Random& random, const std::optional<std::array<uint8_t, 3>>& background);

// The quadrangle warp. Corners c0..c3 are as seen, in view coordinates:
// bottom-left, bottom-right, top-right, top-left. `source` is the source
// rectangle in plane coordinates (left, bottom row, width, height) when its
// "use" flag is set.
struct QuadJob {
  std::array<QPoint, 4> corners;
  std::optional<ipl::Roi> source;
  ipl::WarpDirection direction = ipl::WarpDirection::RectToQuad;
  bool fullHouse = false;
  bool bilinear = false;
  bool antialias = true;
};
// The quadrangles the job warps, in the imaging layer's corner order and
// plane coordinates: the quadrangle, then the four border pieces of Full House.
std::vector<ipl::Quad> QuadPieces(const QuadJob& job, int width, int height);
// Whether the imaging layer's quadrangle warps take the quadrangle.
bool QuadIsConvex(const ipl::Quad& q);
// Every quadrangle of the job is checked before Image is touched: false
// (nothing written, the background not filled) when one is concave or
// degenerate.
// `background` (blue, green, red) fills Image first ("BackFilled").
bool QuadWarp(Plane24& image, Plane24& backup, const QuadJob& job,
              const std::optional<std::array<uint8_t, 3>>& background);

// Field warping (Beier-Neely): line pairs in view coordinates.
struct FieldLine {
  QPoint p, q;    // source
  QPoint pd, qd;  // destination
};
// Rows with progress (true from it stops the warp, keeping the rows done),
// split over the cores. False when stopped.
bool FieldWarp(const WarpTarget& t, const std::vector<FieldLine>& lines, const ProgressFn& progress);

// Two-pass mesh warp: meshes of (columns x rows) points in view
// coordinates, indexed [column][row]. False when stopped.
using MeshGrid = std::vector<std::vector<QPoint>>;
bool MeshWarp(Plane24& image, const Plane24& backup, const MeshGrid& source, const MeshGrid& destination,
              bool linear, const ProgressFn& progress);

}  // namespace q24
