#pragma once
// Shen-Castan edge detection with the infinite symmetric exponential filter
// (ISEF), the first row of the edge detectors.
//
// The picture is reduced to its luminance L = (21 R + 71 G + 7 B) div 100
// and worked on in single precision:
//
// 1. Smoothing. The ISEF f(x) = a b^|x|, a = (1 - b) / (1 + b), whose
//    weights sum to 1, runs along the rows and then along the columns of
//    the result, each time as a causal and an anticausal first-order
//    recursion over x:
//        c[i] = a x[i] + b c[i - 1]
//        r[i] = a b x[i] + b r[i + 1]
//        S[i] = c[i] + r[i + 1]
//    started as if the edge pixels went on beyond the picture, so a uniform
//    picture stays uniform. b is the smoothing factor (0: no smoothing).
// 2. Band-limited Laplacian. S - L approximates the Laplacian of the
//    smoothed picture; a pixel is "on" where S - L > eps, off elsewhere.
// 3. Zero crossings. An on pixel p is a candidate when one of its four
//    neighbours q is off and S grows from p toward q (S(p + d) - S(p - d) >
//    eps for the direction d from p to q): p is then on the dark side of an
//    intensity step whose bright side is q. Crossings where S falls toward
//    the off side are the false ones of an ISEF Laplacian and are dropped.
// 4. Adaptive gradient. Over the square window of side 2 (W div 2) + 1
//    centred on a candidate (W the window size, cut to the picture), the
//    candidate's strength is the mean of S over the off pixels minus the
//    mean over the on pixels. A window without both kinds, or a strength of
//    eps or less, drops the candidate; window sizes 0 and 1 therefore give
//    no edges.
// 5. Thinning. With a thinning factor t > 0, a candidate is dropped when its
//    strength is below t / 100 of the strength of a candidate next to it
//    along its gradient (the direction of the S differences, taken as
//    horizontal, vertical or one of the two diagonals). t = 0 keeps every
//    candidate, t = 100 keeps only the local maxima.
// 6. Thresholds. The high threshold is the highest level of a 256-bin
//    histogram of the candidates' strengths (bins from 0 to the largest
//    strength) at or above which lie at least `ratio` of the candidates; the
//    low threshold is half of it. The dialog's ratio is
//    (255 - threshold) / 255, so a higher threshold keeps fewer edges.
// 7. Hysteresis. Candidates at or above the high threshold are edges. With
//    hysteresis the edges then grow through 8-connected candidates at or
//    above the low threshold; without it they stay as they are.
//
// eps is 1/64 of a grey level: it keeps the rounding of the recursions from
// making crossings in uniform areas. The result is binary: every byte of an
// edge pixel 255, of any other pixel 0. A uniform picture has no edges.
// Every pass but the hysteresis splits rows (or, for the column recursion,
// columns) over the cores; the result does not depend on the split.

#include "base/plane.h"

namespace q24 {

struct IsefParams {
  double smoothing = 0.9;  // b, 0..1
  int window = 7;          // W, 0..100
  int thinning = 0;        // t, 0..100
  bool hysteresis = true;
  double ratio = 252.0 / 255.0;  // 0..1
};

// dst := the edge map of src (same size). False when memory runs out (dst
// unchanged).
bool ShenCastan(Plane24& dst, const Plane24& src, const IsefParams& params);

}  // namespace q24
