#pragma once
// The nine edge detectors of "Edge Detectors": each turns the picture into a
// black-and-white edge map, edges white. The rows but Shen-Castan filter the
// picture with our imaging layer's fixed filters, median, box blur or 7 x 7
// convolution (constant 0 beyond the picture), or take the largest
// neighbour difference ("Cotour Difference", which repeats the edge pixels),
// then threshold the luminance L = (21 R + 71 G + 7 B) div 100 (at most 252):
// white where L >= the threshold. Shen-Castan is in isef.h.
//
// The detectors read the picture from a source plane they never change and
// write the map into a destination of the same size; whole-picture passes
// split rows over the cores.

#include "actions/parameters.h"
#include "base/plane.h"
#include "paint/channel_effects.h"

namespace q24 {

// What the dialog remembers (kept for the run, never stored).
struct EdgeSettings {
  int detector = 0;        // the row of Edges_LB1
  int isefSmoothing = 90;  // percent
  int isefWindow = 7;
  int isefThinning = 0;
  int isefHysteresis = 1;
  int threshold = 3;
  int diffSmoothing = 0;  // "Rigid edges", Gauss 3x3, Gauss 5x5, box blur
  int diffBlurKernel = 3;
  int laplaceKind = 1;  // 3x3, 5x5
  int medianKernel = 9;
  int hiPassKind = 0;  // 3x3, 5x5
  int hiPassBlurKernel = 3;
};

enum EdgeDetectorRow {
  EdgeShenCastan = 0,
  EdgeSobelHorizontal,
  EdgeSobelVertical,
  EdgeLaplaceGauss3,
  EdgeLaplaceGauss5,
  EdgeContour7x7,
  EdgeCotourDifference,
  EdgeLaplaceMedian,
  EdgeHiPassBlur,
};
inline constexpr int EdgeDetectorCount = 9;
extern const char* const EdgeDetectorNames[EdgeDetectorCount];
// The declaration of every setting, in the dialog's order.
extern const ParamDecl EdgeParameters[12];

// The "Default value" of the threshold for the row of `s`, with its radio
// choices as they stand.
int defaultEdgeThreshold(const EdgeSettings& s);

// Every pixel white (255, 255, 255) where its luminance is at least
// `threshold`, black elsewhere; in place.
void EdgeThreshold(Plane24& image, int threshold);

// "Cotour Difference" before the threshold: the source, smoothed as
// `smoothing` says (0 none, 1 Gauss 3x3, 2 Gauss 5x5, 3 a box of
// `blurKernel`) into a buffer of its own, then per channel the difference d
// to the neighbour of largest magnitude, looked at in the order next plane
// row (left, middle, right), same row (left, right), previous plane row
// (left, middle, right), a later one taking over only when strictly larger;
// edge pixels repeat beyond the picture. Each byte := the channel clamp of
// d. False when memory runs out (dst unchanged).
bool CotourDifference(Plane24& dst, const Plane24& src, int smoothing, int blurKernel,
                      const ChannelLimits& limits);

// The detector of `s.detector` from `src` into `dst` (the same size), the
// threshold included. False when memory runs out or a filter failed (dst
// may then be partly written).
bool DetectEdges(Plane24& dst, const Plane24& src, const EdgeSettings& s, const ChannelLimits& limits);

}  // namespace q24
