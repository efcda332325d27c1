#pragma once
// Documents, hosts and plane readers the painting tests share.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/color_record.h"
#include "document/document.h"
#include "document/document_planes.h"
#include "paint/rasterizer.h"
#include "paint/stroke_engine.h"

namespace q24::testing {

// A document with its planes, headers and drawing contexts, the picture
// filled with one colour and committed.
inline void makeDocument(ImageDocument& d, int width, int height, uint8_t b = 255, uint8_t g = 255,
                         uint8_t r = 255) {
  d = ImageDocument{};
  Plane24 picture(width, height);
  fillColor(picture, b, g, r);
  buildDocumentPlanes(d, std::move(picture));
  d.IsFree = false;
  d.setChangedEmpty();
}

// The byte of an 8-bit plane at picture (x, y).
inline int at(const Plane8& p, int x, int y) { return p.pictureRow(y)[x]; }
// Channel k (0 blue .. 2 red) of a 24-bit plane at picture (x, y).
inline int at(const Plane24& p, int x, int y, int k) { return p.pictureRow(y)[3 * x + k]; }
inline bool isColour(const Plane24& p, int x, int y, int r, int g, int b) {
  return at(p, x, y, 2) == r && at(p, x, y, 1) == g && at(p, x, y, 0) == b;
}

// Pixels of an 8-bit plane that are not 0.
inline int countSet(const Plane8& p) {
  int n = 0;
  for (int r = 0; r < p.height(); ++r)
    for (int x = 0; x < p.width(); ++x) n += p.row(r)[x] != 0;
  return n;
}

inline std::vector<uint8_t> bytesOf(const Plane8& p) {
  std::vector<uint8_t> v;
  for (int r = 0; r < p.height(); ++r) v.insert(v.end(), p.row(r), p.row(r) + p.width());
  return v;
}

inline std::vector<uint8_t> bytesOf(const Plane24& p) {
  std::vector<uint8_t> v;
  for (int r = 0; r < p.height(); ++r) v.insert(v.end(), p.row(r), p.row(r) + 3 * p.width());
  return v;
}

// Records what the engine asks of the workspace; restore and commit act on
// the document.
class FakeHost : public StrokeHost {
 public:
  explicit FakeHost(ImageDocument& d) : d_(d) {}
  int strokes = 0, restores = 0, commits = 0, previews = 0, frames = 0;
  std::vector<PlaneRect> refreshed;
  void strokeRule() override { ++strokes; }
  void RestoreImage() override {
    ++restores;
    d_.ImageBitmap.copyFrom(d_.BackupBitmap);
  }
  void CommitImage(const PlaneRect& box) override {
    ++commits;
    d_.BackupBitmap.copyBox(d_.ImageBitmap, box.top, box.bottom, box.left, box.right);
  }
  void RefreshView(const PlaneRect& rect) override { refreshed.push_back(rect); }
  void previewChanged() override { ++previews; }
  void RecordStrokeFrame() override { ++frames; }

 private:
  ImageDocument& d_;
};

// A document, the stroke engine over it and the settings a press reads,
// wired together.
struct EngineRig {
  explicit EngineRig(uint64_t seed) : random(seed) {
    settings.brush = &brush;
    settings.brushTypes = &types;
    settings.bump = &bump;
    settings.shadow = &shadow;
  }
  ImageDocument d;
  FakeHost host{d};
  Random random;
  PaintEngine engine{host, random};
  BrushSettings brush;
  BrushTypeSettings types;
  BumpSettings bump;
  ShadowSettings shadow;
  StrokeSettings settings;
};

}  // namespace q24::testing
