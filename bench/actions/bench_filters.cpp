// The 3 x 3 filters, the library filters and the 7 x 7 convolution on the
// whole picture against the OpenCV call that does the same work. Each pair
// is run twice: against OpenCV as configured, and ("...1T") against OpenCV
// on one thread.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <functional>

#include "actions/convolution.h"
#include "actions/ipl_filters.h"
#include "actions/simple_filters.h"
#include "common.h"
#include "platform/ipl/ipl.h"

namespace q24::bench {
namespace {

// Wraps the plane's own bytes in a cv::Mat header with the plane's stride as the row step, without
// copying them, so OpenCV reads and writes the document's memory directly; the plane must outlive
// the Mat.
cv::Mat matOf(Plane24& p) { return cv::Mat(p.height(), p.width(), CV_8UC3, p.bits(), p.stride()); }

// The floor for MinMax: one memcpy of Backup over Image, the least a whole-picture pass has to
// move.
void pictureCopy(benchmark::State& state) {
  auto d = makePictureDocument();
  for (auto _ : state) {
    std::memcpy(d->ImageBitmap.bits(), d->BackupBitmap.bits(), d->ImageBitmap.byteSize());
    benchmark::ClobberMemory();
  }
}

// The base call from Backup into Image, with OpenCV's threads or on one.
void openCv(benchmark::State& state, bool oneThread, const std::function<void(const cv::Mat&, cv::Mat&)>& call) {
  auto d = makePictureDocument();
  const cv::Mat src = matOf(d->BackupBitmap);
  cv::Mat dst = matOf(d->ImageBitmap);
  // The thread count is process-wide in OpenCV, so it is saved here and restored after the loop;
  // without the restore, every base registered after a "1T" run would also run on one thread.
  const int threads = cv::getNumThreads();
  if (oneThread) cv::setNumThreads(1);
  for (auto _ : state) {
    call(src, dst);
    benchmark::ClobberMemory();
  }
  cv::setNumThreads(threads);
}

// Loads the built-in 3 x 3 filter at `row` and binds it with the three values 255 and empty
// CapturedEffects, the same for all three variants below.
Filter3x3Binding builtIn3x3(int row) {
  FilterRecord r;
  loadBuiltInFilter3x3(r, row);
  return bindFilter3x3(r, {255, 255, 255}, CapturedEffects{});
}

void filter3x3Ours(benchmark::State& state, int row) {
  auto d = makePictureDocument();
  const Filter3x3Binding b = builtIn3x3(row);
  Random random(1);
  RestrictionTest none;
  for (auto _ : state) {
    Filter3x3WholeImage(*d, b, {}, none, random, nullptr);
    benchmark::ClobberMemory();
  }
}

void linearOurs(benchmark::State& state) { filter3x3Ours(state, 0); }    // "Soften", divisor 17
void minMaxOurs(benchmark::State& state) { filter3x3Ours(state, 17); }   // "MinMax"
void dislocateOurs(benchmark::State& state) { filter3x3Ours(state, 26); }  // "Soft diagonal smudge"

void linearBase(benchmark::State& state, bool oneThread) {
  // Weights 1 around a centre of 9 sum to 17, and dividing by 17 makes them sum to 1: a flat area
  // of 100 stays (8·100 + 9·100) / 17 = 100. BORDER_REPLICATE repeats the edge pixels outward.
  cv::Mat k = (cv::Mat_<float>(3, 3) << 1, 1, 1, 1, 9, 1, 1, 1, 1) / 17.0f;
  openCv(state, oneThread, [&k](const cv::Mat& s, cv::Mat& d) {
    cv::filter2D(s, d, -1, k, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
  });
}

// The maps are filled once, before the timed loop, so only cv::remap is measured.
void remapBase(benchmark::State& state, bool oneThread) {
  cv::Mat xMap(PictureHeight, PictureWidth, CV_32FC1), yMap(PictureHeight, PictureWidth, CV_32FC1);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) {
      // Sources lie a fraction of a pixel away, so INTER_LINEAR really blends: at x = 1, y = 0 the
      // x source is 1 + 0.3·(7 % 5) = 1.6 and the y source is 0 − 0.2·(1 % 7) = −0.2. Offsets stay
      // within [0, 1.2] in x and [−1.2, 0] in y.
      xMap.at<float>(y, x) = static_cast<float>(x) + 0.3f * static_cast<float>((x * 7 + y) % 5);
      yMap.at<float>(y, x) = static_cast<float>(y) - 0.2f * static_cast<float>((x + 3 * y) % 7);
    }
  openCv(state, oneThread, [&](const cv::Mat& s, cv::Mat& d) {
    // BORDER_TRANSPARENT leaves a destination pixel untouched when its source falls outside the
    // picture, such as the y = −0.2 sources on row 0.
    cv::remap(s, d, xMap, yMap, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
  });
}

// The whole command without undo: the convolution of Image into Backup,
// then Backup copied back as the new picture.
void convolveOurs(benchmark::State& state) {
  // Same order as the command: the convolution writes Backup from Image, then Backup is copied
  // back, and both steps are inside the timing.
  auto d = makePictureDocument();
  FilterRecord r;
  loadBuiltInConvolution(r, 6);  // "Gaussian 7x7"
  for (auto _ : state) {
    convolveRecord(d->Backup, d->Image, r);
    d->ImageBitmap.copyFrom(d->BackupBitmap);
    benchmark::ClobberMemory();
  }
}

void convolveBase(benchmark::State& state, bool oneThread) {
  FilterRecord r;
  loadBuiltInConvolution(r, 6);
  cv::Mat k(7, 7, CV_32F);
  // The 49 record entries are laid out row-major: i / 7 is the row and i % 7 the column, so i = 10
  // lands at row 1, column 3. Each entry is divided by 128 as a float.
  for (int i = 0; i < 49; ++i) k.at<float>(i / 7, i % 7) = static_cast<float>(r[i]) / 128.0f;
  openCv(state, oneThread, [&k](const cv::Mat& s, cv::Mat& d) {
    // BORDER_CONSTANT pads outside the picture with 0.
    cv::filter2D(s, d, -1, k, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
  });
}

// Image and Backup are passed in this order on every iteration, so every pass reads and writes the
// same planes.
void iplOurs(benchmark::State& state, const IplFilterSettings& s) {
  auto d = makePictureDocument();
  for (auto _ : state) {
    IplFilterImage(d->Image, d->Backup, s);
    benchmark::ClobberMemory();
  }
}

void max5x5Ours(benchmark::State& state) {
  IplFilterSettings s;
  s.filter = 13;
  s.sizeX = s.sizeY = 5;
  // Anchor (2, 2) is the centre of a 5 x 5 window (indices 0 to 4), matching the base's anchor
  // (−1, −1), which OpenCV takes as the kernel centre.
  s.anchorX = s.anchorY = 2;
  iplOurs(state, s);
}

void erode3Ours(benchmark::State& state) {
  IplFilterSettings s;
  s.filter = 15;
  // Three iterations, matching the three iterations the base passes to cv::erode.
  s.iterations = 3;
  iplOurs(state, s);
}

void max5x5Base(benchmark::State& state, bool oneThread) {
  const cv::Mat element = cv::Mat::ones(5, 5, CV_8U);
  openCv(state, oneThread, [&element](const cv::Mat& s, cv::Mat& d) {
    // A zero border never wins a maximum over 8-bit values, so the padding leaves every result
    // pixel as the maximum of the picture pixels alone.
    cv::dilate(s, d, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar::all(0));
  });
}

void erode3Base(benchmark::State& state, bool oneThread) {
  const cv::Mat element = cv::Mat::ones(3, 3, CV_8U);
  openCv(state, oneThread, [&element](const cv::Mat& s, cv::Mat& d) {
    cv::erode(s, d, element, cv::Point(-1, -1), 3, cv::BORDER_CONSTANT, cv::Scalar::all(0));
  });
}

// These templates adapt a two-argument base into the single-argument function RegisterBenchmark
// takes; each instantiation is a distinct function that fixes oneThread.
template <void (*Base)(benchmark::State&, bool)>
void threaded(benchmark::State& state) { Base(state, false); }
template <void (*Base)(benchmark::State&, bool)>
void single(benchmark::State& state) { Base(state, true); }

// Each paired operation is registered against both the threaded and the one-thread OpenCV base,
// reusing the same ours function; MinMax has only the memcpy floor.
Q24_BENCH_PAIR("Filter3x3Linear", linearOurs, threaded<linearBase>);
Q24_BENCH_PAIR("Filter3x3Linear1T", linearOurs, single<linearBase>);
Q24_BENCH_PAIR("Filter3x3MinMax", minMaxOurs, pictureCopy);
Q24_BENCH_PAIR("Dislocate", dislocateOurs, threaded<remapBase>);
Q24_BENCH_PAIR("Dislocate1T", dislocateOurs, single<remapBase>);
Q24_BENCH_PAIR("Convolve7x7Image", convolveOurs, threaded<convolveBase>);
Q24_BENCH_PAIR("Convolve7x7Image1T", convolveOurs, single<convolveBase>);
Q24_BENCH_PAIR("IplMax5x5", max5x5Ours, threaded<max5x5Base>);
Q24_BENCH_PAIR("IplMax5x51T", max5x5Ours, single<max5x5Base>);
Q24_BENCH_PAIR("IplErode3", erode3Ours, threaded<erode3Base>);
Q24_BENCH_PAIR("IplErode31T", erode3Ours, single<erode3Base>);

}  // namespace
}  // namespace q24::bench
