/*
 * Builds and extends a document's frame list: startSequence replaces it with a copy of the
 * picture, and insertFrame keeps SelectedFrame on the same frame.
 */
#include "sequence/frames.h"

#include <new>

namespace q24 {

bool startSequence(ImageDocument& d) {
  if (!d.hasImage()) return false;
  SequenceFrame first;
  try {
    first.picture = d.ImageBitmap.clone();
  } catch (const std::bad_alloc&) {
    return false;
  }
  first.delayMs = FirstFrameDelayMs;
  // The old frames are cleared only after the clone succeeded, so a failure keeps them.
  d.frames.clear();
  d.frames.push_back(std::move(first));
  d.SelectedFrame = 0;
  return true;
}

bool insertFrame(ImageDocument& d, int index, SequenceFrame frame) {
  const int count = static_cast<int>(d.frames.size());
  if (index < 0 || index > count) return false;
  d.frames.insert(d.frames.begin() + index, std::move(frame));
  // Selected 2, insert at 1 gives selected 3.
  if (count > 0 && index <= d.SelectedFrame) ++d.SelectedFrame;
  return true;
}

}  // namespace q24
