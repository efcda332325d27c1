// The Image menu's commands on a 6000 x 4000 picture, each as the command
// runs it (undo snapshot, the change, the commit), against the floor of the
// same work: a memcpy of the result's bytes, or the library call that does
// the operation alone.
#include <libimagequant.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/workspace.h"
#include "common.h"
#include "quiet_port.h"

namespace q24::bench {
namespace {

constexpr int MenuWidth = 6000, MenuHeight = 4000;

// A workspace with the picture open and every undo position already
// holding a picture-sized plane, as after the first few commands.
struct MenuSetup : PictureWorkspace {
  Plane24 original;

  MenuSetup() : MenuSetup(makePicture(1, MenuWidth, MenuHeight)) {}
  explicit MenuSetup(Plane24 picture) : PictureWorkspace(picture), original(std::move(picture)) {
    for (int i = 0; i < ws->undo.MaxBuff; ++i) ws->PushUndo();
  }
  // The original picture back, after a command that changed the size.
  void restore() {
    ImageDocument& d = *ws->CurrentDocument();
    if (d.Width == MenuWidth && d.Height == MenuHeight) {
      d.ImageBitmap.copyFrom(original);
      d.BackupBitmap.copyFrom(original);
    } else if (!ws->ReplaceDocumentPicture(original.clone())) {
      std::abort();
    }
  }
};

// The command run on the same picture each time: a command that changes
// the size gets the picture back between runs, outside the timing.
template <class Prepare>
void command(benchmark::State& state, int tag, Prepare prepare, bool resizes = false) {
  MenuSetup s;
  prepare(s.ws->imageMenu);
  // One untimed run first: the timed ones see memory as it is after a few
  // commands, not the first faults of a fresh process.
  s.ws->SettingsClick(tag);
  if (resizes) s.restore();
  for (auto _ : state) {
    s.ws->SettingsClick(tag);
    benchmark::ClobberMemory();
    if (!resizes) continue;
    state.PauseTiming();
    s.restore();
    state.ResumeTiming();
  }
}
void command(benchmark::State& state, int tag) {
  command(state, tag, [](ImageMenuSettings&) {});
}
template <class Prepare>
void sizeCommand(benchmark::State& state, int tag, Prepare prepare) {
  command(state, tag, prepare, true);
}

// memcpy of a width x height picture's bytes.
void copyBase(benchmark::State& state, int width, int height) {
  const Plane24 in = makePicture(1, width, height);
  Plane24 out(width, height);
  std::memcpy(out.bits(), in.bits(), in.byteSize());  // faulted in, as the ours side
  for (auto _ : state) {
    std::memcpy(out.bits(), in.bits(), in.byteSize());
    benchmark::ClobberMemory();
  }
}
void copyBase(benchmark::State& state) { copyBase(state, MenuWidth, MenuHeight); }

// A library call from the picture into a picture of the result's size.
template <class Call>
void libraryBase(benchmark::State& state, int width, int height, Call call) {
  const Plane24 in = makePicture(1, MenuWidth, MenuHeight);
  Plane24 out(width, height);
  const cv::Mat src(MenuHeight, MenuWidth, CV_8UC3, const_cast<uint8_t*>(in.bits()), in.stride());
  cv::Mat dst(height, width, CV_8UC3, out.bits(), out.stride());
  call(src, dst);  // faulted in, as the ours side
  for (auto _ : state) {
    call(src, dst);
    benchmark::ClobberMemory();
  }
}

void negativeOurs(benchmark::State& state) { command(state, 79); }
Q24_BENCH_PAIR("Negative", negativeOurs, [](benchmark::State& s) { copyBase(s); });

void flipOurs(benchmark::State& state) { command(state, 73); }
Q24_BENCH_PAIR("Flip", flipOurs, [](benchmark::State& s) { copyBase(s); });

void mirrorOurs(benchmark::State& state) { command(state, 74); }
void mirrorBase(benchmark::State& state) {
  libraryBase(state, MenuWidth, MenuHeight, [](const cv::Mat& src, cv::Mat& dst) { cv::flip(src, dst, 1); });
}
Q24_BENCH_PAIR("Mirror", mirrorOurs, mirrorBase);

void grayOurs(benchmark::State& state) {
  // The command opens the grey-scale dialog, which the quiet port confirms.
  command(state, 701);
}
Q24_BENCH_PAIR("Gray", grayOurs, [](benchmark::State& s) { copyBase(s); });

constexpr int ResizedWidth = 4000, ResizedHeight = 2666;

void resizeOurs(benchmark::State& state, int interpolation) {
  sizeCommand(state, 75, [interpolation](ImageMenuSettings& m) {
    m.resize.width = ResizedWidth;
    m.resize.height = ResizedHeight;
    m.resize.interpolation = interpolation;
  });
}
void resizeBase(benchmark::State& state, int flag) {
  libraryBase(state, ResizedWidth, ResizedHeight,
              [flag](const cv::Mat& src, cv::Mat& dst) { cv::resize(src, dst, dst.size(), 0, 0, flag); });
}
Q24_BENCH_PAIR("ResizeNearest", [](benchmark::State& s) { resizeOurs(s, ResizeNearest); },
               [](benchmark::State& s) { resizeBase(s, cv::INTER_NEAREST); });
Q24_BENCH_PAIR("ResizeLinear", [](benchmark::State& s) { resizeOurs(s, ResizeLinear); },
               [](benchmark::State& s) { resizeBase(s, cv::INTER_LINEAR); });
Q24_BENCH_PAIR("ResizeCubic", [](benchmark::State& s) { resizeOurs(s, ResizeCubic); },
               [](benchmark::State& s) { resizeBase(s, cv::INTER_CUBIC); });
Q24_BENCH_PAIR("ResizeSuperSampling", [](benchmark::State& s) { resizeOurs(s, ResizeSuperSampling); },
               [](benchmark::State& s) { resizeBase(s, cv::INTER_AREA); });

constexpr double RotateAngle = 30;

void rotateOurs(benchmark::State& state) {
  command(state, 76, [](ImageMenuSettings& m) {
    m.rotate.angle = RotateAngle;
    m.rotate.centerX = (MenuWidth - 1) / 2;
    m.rotate.centerY = (MenuHeight - 1) / 2;
    m.rotate.interpolation = RotateLinear;
  });
}
void rotateBase(benchmark::State& state) {
  libraryBase(state, MenuWidth, MenuHeight, [](const cv::Mat& src, cv::Mat& dst) {
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(MenuWidth / 2.0f, MenuHeight / 2.0f), RotateAngle, 1.0);
    cv::warpAffine(src, dst, m, dst.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  });
}
Q24_BENCH_PAIR("Rotate", rotateOurs, rotateBase);

void tileOurs(benchmark::State& state) {
  sizeCommand(state, 78, [](ImageMenuSettings& m) {
    m.tile.countX = 2;
    m.tile.countY = 1;
  });
}
Q24_BENCH_PAIR("Tile", tileOurs, [](benchmark::State& s) { copyBase(s, 2 * MenuWidth, MenuHeight); });

void canvasOurs(benchmark::State& state) {
  sizeCommand(state, 77, [](ImageMenuSettings& m) {
    m.canvas.mode = CanvasEnlarge;
    m.canvas.width = MenuWidth + 400;
    m.canvas.height = MenuHeight + 300;
    m.canvas.offsetX = 200;
    m.canvas.offsetY = 150;
  });
}
Q24_BENCH_PAIR("Canvas", canvasOurs, [](benchmark::State& s) { copyBase(s, MenuWidth + 400, MenuHeight + 300); });

constexpr int BayerLevels = 4;

void reduceBitsOurs(benchmark::State& state) {
  command(state, 72, [](ImageMenuSettings& m) {
    m.reduceBits.method = 3;
    m.reduceBits.levels = BayerLevels;
  });
}
void reduceBitsBase(benchmark::State& state) {
  cv::Mat lut(1, 256, CV_8U);
  for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = static_cast<uint8_t>((i * (BayerLevels - 1) + 127) / 255 * 255 / (BayerLevels - 1));
  libraryBase(state, MenuWidth, MenuHeight, [&lut](const cv::Mat& src, cv::Mat& dst) { cv::LUT(src, lut, dst); });
}
Q24_BENCH_PAIR("ReduceBitsBayer", reduceBitsOurs, reduceBitsBase);

void decreaseColorsOurs(benchmark::State& state) {
  command(state, 71, [](ImageMenuSettings& m) {
    m.decreaseColors.colors = 256;
    m.decreaseColors.fromSettings = 0;
  });
}
// libimagequant alone: a palette of 256 for the RGBA picture and its indexes.
void decreaseColorsBase(benchmark::State& state) {
  const Plane24 in = makePicture(1, MenuWidth, MenuHeight);
  std::vector<uint8_t> rgba(static_cast<size_t>(MenuWidth) * MenuHeight * 4);
  for (int y = 0; y < MenuHeight; ++y) {
    const uint8_t* p = in.pictureRow(y);
    uint8_t* o = rgba.data() + static_cast<size_t>(y) * MenuWidth * 4;
    for (int x = 0; x < MenuWidth; ++x, p += 3, o += 4) {
      o[0] = p[2];
      o[1] = p[1];
      o[2] = p[0];
      o[3] = 255;
    }
  }
  std::vector<uint8_t> indexes(static_cast<size_t>(MenuWidth) * MenuHeight);
  for (auto _ : state) {
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, 256);
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), MenuWidth, MenuHeight, 0);
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK) std::abort();
    liq_set_dithering_level(result, 0);
    liq_write_remapped_image(result, image, indexes.data(), indexes.size());
    benchmark::DoNotOptimize(liq_get_palette(result));
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
  }
}
Q24_BENCH_PAIR("DecreaseColors256", decreaseColorsOurs, decreaseColorsBase);

}  // namespace
}  // namespace q24::bench
