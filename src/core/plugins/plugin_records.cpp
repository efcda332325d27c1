/*
 * Builds the records a plug-in run is given and routes the plug-in's calls back into the host.
 * fill rewrites the fixed top-level records in place and appends a new Fill holding that fill's
 * descriptors, headers, drawing contexts, view and frame strip; because the Fills live in a deque,
 * addresses handed out by earlier fills stay valid. An Activation publishes one PluginRecords and
 * the running thread in two atomics. hostCallback and the drawing-context functions reach the
 * records only through active(), which answers only on that thread, so outside a run they do
 * nothing. lendFrame and takeBackFrame set and clear the exchange record's frame pointer.
 */
#include "plugins/plugin_records.h"

#include <algorithm>
#include <atomic>

namespace q24 {

namespace {

// A plug-in may call from any thread it starts; only the run's own counts.
std::atomic<PluginRecords*> activeRecords = nullptr;
// A default-constructed id equals no running thread's id, so while no run is active, active()
// returns null on every thread.
std::atomic<std::thread::id> activeThread;

template <int Channels>
QPI_Bitmap bitmapOf(Plane<Channels>& plane) {
  // Bits per pixel is 8 per channel, so a three-channel plane gives 24. An absent plane leaves the
  // whole descriptor zeroed, including bits.
  return {plane.width(), plane.height(), 8 * Channels, plane.stride(), plane.bits()};
}

QPI_ImageHeader headerOf(const QPI_Bitmap& b) {
  // The channel count is bitsPerPixel / 8, so a 24-bit descriptor gives 3 and an 8-bit one gives
  // 1. Width, height, stride and the pixel pointer are copied unchanged.
  return {b.bitsPerPixel / 8, 8, 1, b.width, b.height, b.stride, b.bits};
}

// The line engine takes 16.16 fixed-point end points.
constexpr int32_t LineLimit = 32767;
// Keeps toFixed within int32: 32767 * 65536 = 2147418112 fits, while 40000 would not, so 40000
// draws as 32767.
int32_t lineCoordinate(int32_t v) { return std::clamp(v, -LineLimit, LineLimit); }

}  // namespace

// The functions of every QPI_DrawContext: each finds the host's context
// from the address it is given, so a context the plug-in altered or made up
// draws nothing.
struct DrawContextFunctions {
  // Null when no run is active on this thread, or when dc is not one of the contexts a fill
  // created. Every function below then returns without drawing.
  static mgl::Context* find(QPI_DrawContext* dc) {
    PluginRecords* r = PluginRecords::active();
    return r ? r->drawingOf(dc) : nullptr;
  }
  static void setColorRGB(QPI_DrawContext* dc, int32_t red, int32_t green, int32_t blue) {
    if (mgl::Context* c = find(dc)) c->setColorRGB(red, green, blue);
  }
  static void setColorIndex(QPI_DrawContext* dc, int32_t index) {
    if (mgl::Context* c = find(dc)) c->setColorCI(index);
  }
  static void pixel(QPI_DrawContext* dc, int32_t x, int32_t y) {
    if (mgl::Context* c = find(dc)) c->pixel(x, y);
  }
  static void line(QPI_DrawContext* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The line is traced point by point through lineEngine onto the context's pixel(), after both
    // end points have been clamped.
    mgl::Context* c = find(dc);
    if (!c) return;
    mgl::lineEngine(mgl::toFixed(lineCoordinate(x1)), mgl::toFixed(lineCoordinate(y1)),
                    mgl::toFixed(lineCoordinate(x2)), mgl::toFixed(lineCoordinate(y2)),
                    [c](int x, int y) { c->pixel(x, y); });
  }
  static void fillRect(QPI_DrawContext* dc, int32_t left, int32_t row0, int32_t right, int32_t row1) {
    if (mgl::Context* c = find(dc)) c->fillRect(left, row0, right, row1);
  }
  static void fillEllipse(QPI_DrawContext* dc, int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
    if (mgl::Context* c = find(dc)) c->fillEllipseCoord(cx, cy, rx, ry);
  }
};

// Root points at the six member records. These addresses stay fixed for the object's lifetime,
// since the records are members.
PluginRecords::PluginRecords() { root_ = {&document_, &bitmapObjects_, &ipl_, &mgl_, &view_, &exchange_}; }

PluginRecords::~PluginRecords() = default;

void PluginRecords::fill(ImageDocument* d, Plane8& tile, Plane24& texture, int newWidth, int newHeight) {
  // Root is pointed at the six records again on each fill, because root() hands it out writable.
  root_ = {&document_, &bitmapObjects_, &ipl_, &mgl_, &view_, &exchange_};
  // The records are cleared so that no pointer from an earlier fill survives a fill without a
  // picture. exchange_ is not cleared: its frame, frameIndex and frameDelay keep whatever they
  // held before.
  document_ = {};
  bitmapObjects_ = {};
  ipl_ = {};
  mgl_ = {};
  view_ = {};
  newWidth_ = newWidth;
  newHeight_ = newHeight;
  exchange_.status = QPI_INTERFACE;
  // The plug-in writes the new size through these pointers into newWidth_ and newHeight_, which
  // newWidth() and newHeight() then return.
  exchange_.newWidth = &newWidth_;
  exchange_.newHeight = &newHeight_;
  // A null or empty document leaves only root and the exchange record filled; every other record
  // stays zeroed.
  if (!d || !d->hasImage()) return;

  // The plug-in may write anywhere in the masks.
  d->masksTouched();
  // emplace_back on a deque keeps references to existing elements valid, so descriptors from
  // earlier fills of this run stay usable.
  Fill& f = fills_.emplace_back();
  f.bitmaps[0] = bitmapOf(d->ImageBitmap);
  f.bitmaps[1] = bitmapOf(d->BackupBitmap);
  f.bitmaps[2] = bitmapOf(d->MaskBitmap);
  f.bitmaps[3] = bitmapOf(d->WorkMaskBitmap);
  // A missing contour, tile or texture leaves its slot value-initialised with null bits, which the
  // loop below turns into a null pointer.
  if (d->ContourBitmap) f.bitmaps[4] = bitmapOf(*d->ContourBitmap);
  if (!tile.empty()) f.bitmaps[5] = bitmapOf(tile);
  if (!texture.empty()) f.bitmaps[6] = bitmapOf(texture);
  QPI_Bitmap* b[7];
  for (int i = 0; i < 7; ++i) b[i] = f.bitmaps[i].bits ? &f.bitmaps[i] : nullptr;
  // The changed box's rows are flipped against MaxY(). For example, with MaxY() 99, ChangedTop 10
  // and ChangedBottom 40, the record gets changedTop 89 and changedBottom 59.
  document_ = {.image = b[0],
               .backup = b[1],
               .mask = b[2],
               .workMask = b[3],
               .contour = b[4],
               .tile = b[5],
               .texture = b[6],
               // The editor has no marquee selection to lend.
               .selectionPoints = 0,
               .selection = nullptr,
               .selectionLeft = 0,
               .selectionTop = 0,
               .selectionRight = 0,
               .selectionBottom = 0,
               .changedLeft = d->ChangedLeft,
               .changedTop = d->MaxY() - d->ChangedTop,
               .changedRight = d->ChangedRight,
               .changedBottom = d->MaxY() - d->ChangedBottom};
  bitmapObjects_ = {b[0], b[1], b[2], b[3], b[4], b[5], b[6]};

  // Headers are made only for the first five slots (Image through Contour). The IPL record points
  // at the contour header only when a contour is present.
  for (int i = 0; i < 5; ++i) f.headers[i] = headerOf(f.bitmaps[i]);
  ipl_ = {&f.headers[0], &f.headers[1], &f.headers[2], &f.headers[3], b[4] ? &f.headers[4] : nullptr};

  // drawing[i] belongs to contexts[i]; drawingOf depends on this index pairing. Only the four
  // always-present planes are drawable.
  f.drawing = {mgl::Context(d->ImageBitmap), mgl::Context(d->BackupBitmap), mgl::Context(d->MaskBitmap),
               mgl::Context(d->WorkMaskBitmap)};
  using F = DrawContextFunctions;
  // Every context gets its plane's descriptor and the same six DrawContextFunctions. The fifth
  // drawing slot of the MGL record stays null.
  for (int i = 0; i < 4; ++i)
    f.contexts[i] = {&f.bitmaps[i], nullptr, &F::setColorRGB, &F::setColorIndex, &F::pixel, &F::line,
                     &F::fillRect, &F::fillEllipse};
  mgl_ = {&f.contexts[0], &f.contexts[1], &f.contexts[2], &f.contexts[3], nullptr};

  // The centred flag is passed as 1 or 0.
  f.view = {d->zoom, d->viewX, d->viewY, d->centred ? 1 : 0, 0};
  view_.view = &f.view;
  // The frame strip is filled last, once view_.view is set, because updateFrames checks for it.
  updateFrames(*d);
}

void PluginRecords::updateFrames(const ImageDocument& d) {
  // Nothing happens before a fill with a picture: the last fill without one leaves view_.view
  // null.
  if (fills_.empty() || !view_.view) return;
  Fill& f = fills_.back();
  // Holds the frame count and the selected frame. The view record points at it only when the
  // document has a sequence.
  f.strip = {static_cast<int32_t>(d.frames.size()), d.SelectedFrame};
  view_.frames = d.hasSequence() ? &f.strip : nullptr;
}

void PluginRecords::lendFrame(Plane24& picture) {
  // Each lent descriptor stays in lent_ for the run, keyed by the picture's pixel pointer, so its
  // address never moves while the plug-in holds it.
  lent_.emplace_back(picture.bits(), bitmapOf(picture));
  exchange_.frame = &lent_.back().second;
}

void PluginRecords::takeBackFrame(const Plane24& picture) {
  // The exchange pointer is cleared only if it still points at a descriptor lent for these pixels.
  // A pointer the plug-in replaced is left as it is. Entries are never removed from lent_.
  for (auto& [bits, descriptor] : lent_)
    if (bits == picture.bits() && exchange_.frame == &descriptor) exchange_.frame = nullptr;
}

// Every fill is searched, so a context from an earlier fill of the run still draws, onto that
// fill's own mgl::Context.
mgl::Context* PluginRecords::drawingOf(const QPI_DrawContext* dc) {
  for (Fill& f : fills_)
    for (size_t i = 0; i < f.contexts.size(); ++i)
      if (dc == &f.contexts[i]) return &f.drawing[i];
  return nullptr;
}

// --- the active run ------------------------------------------------------------

PluginRecords::Activation::Activation(PluginRecords& records, std::function<int32_t(uint32_t)> answer) {
  // The answer is in place before the records are published, so the first callback already finds
  // it.
  records.answer_ = std::move(answer);
  activeThread = std::this_thread::get_id();
  activeRecords = &records;
}

PluginRecords::Activation::~Activation() {
  // exchange both clears the published pointer and returns the records, so their answer can be
  // dropped. After this, runActive() is false.
  PluginRecords* records = activeRecords.exchange(nullptr);
  activeThread = std::thread::id();
  if (records) records->answer_ = nullptr;
}

// Unlike active(), this ignores which thread is asking.
bool PluginRecords::runActive() { return activeRecords != nullptr; }

// Calls from another thread than the run's are refused.
PluginRecords* PluginRecords::active() {
  if (std::this_thread::get_id() != activeThread.load()) return nullptr;
  return activeRecords.load();
}

int32_t PluginRecords::hostCallback(uint32_t request) {
  PluginRecords* r = active();
  // With no run on this thread, or no answer set, the plug-in gets 0.
  if (!r || !r->answer_) return 0;
  // Nothing may unwind into the plug-in's frames.
  try {
    return r->answer_(request);
  } catch (...) {
    // Any exception from the answer is turned into 0, the same value a refused call gets.
    return 0;
  }
}

// A plain function pointer, so the plug-in can call it without any object.
QPI_HostCallback PluginRecords::callback() { return &PluginRecords::hostCallback; }

}  // namespace q24
