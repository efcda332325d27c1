#pragma once
// The six records a plug-in run hands to QPI_Execute (sdk/qpi.h), and what
// they point to. Everything is a copy made for the plug-in except the
// pixels: descriptors, headers, drawing contexts and the new-image sizes
// the plug-in may overwrite without touching the editor. The records keep
// their addresses for the whole run; a refill rewrites them and keeps the
// descriptors of earlier fills alive until the run ends, since a plug-in
// may still hold them.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <thread>

#include "document/document.h"
#include "platform/mgl/mgl.h"
#include "qpi.h"

namespace q24 {

class PluginRecords {
 public:
  PluginRecords();
  ~PluginRecords();
  PluginRecords(const PluginRecords&) = delete;
  PluginRecords& operator=(const PluginRecords&) = delete;

  QPI_Root* root() { return &root_; }
  // Fills every record from the current document (null or without a
  // picture: only the exchange record), the tile and texture (empty planes
  // for none) and the new-image size.
  void fill(ImageDocument* d, Plane8& tile, Plane24& texture, int newWidth, int newHeight);
  // The frame strip after frames were added.
  void updateFrames(const ImageDocument& d);

  // What the plug-in left in the exchange record.
  int32_t newWidth() const { return newWidth_; }
  int32_t newHeight() const { return newHeight_; }
  int32_t frameIndex() const { return exchange_.frameIndex; }
  int32_t frameDelay() const { return exchange_.frameDelay; }
  const QPI_Bitmap* givenFrame() const { return exchange_.frame; }
  // Hands a frame to the plug-in (request 8) and takes it back (request 9).
  void lendFrame(Plane24& picture);
  void takeBackFrame(const Plane24& picture);

  // While a run is active on this thread, the host callback and the drawing
  // contexts' functions reach these records; `answer` serves the callback.
  // At most one run is active at a time.
  class Activation {
   public:
    Activation(PluginRecords& records, std::function<int32_t(uint32_t)> answer);
    ~Activation();
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;
  };
  static bool runActive();
  static QPI_HostCallback callback();

 private:
  struct Fill {
    // Image, Backup, Mask, WorkMask, Contour, tile, texture.
    std::array<QPI_Bitmap, 7> bitmaps{};
    std::array<QPI_ImageHeader, 5> headers{};
    std::array<QPI_DrawContext, 4> contexts{};
    std::array<mgl::Context, 4> drawing;
    QPI_View view{};
    QPI_FrameStrip strip{};
  };
  static PluginRecords* active();
  static int32_t hostCallback(uint32_t request);
  mgl::Context* drawingOf(const QPI_DrawContext* dc);
  friend struct DrawContextFunctions;

  QPI_Root root_{};
  QPI_Document document_{};
  QPI_BitmapObjects bitmapObjects_{};
  QPI_IplRecord ipl_{};
  QPI_MglRecord mgl_{};
  QPI_ViewRecord view_{};
  QPI_Exchange exchange_{};
  int32_t newWidth_ = 0;
  int32_t newHeight_ = 0;
  std::deque<Fill> fills_;
  std::deque<std::pair<const uint8_t*, QPI_Bitmap>> lent_;
  std::function<int32_t(uint32_t)> answer_;
};

}  // namespace q24
