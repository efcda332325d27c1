#pragma once
// The frames of a document's sequence: pictures with their delays and the
// selected frame, kept in the document (ImageDocument::frames). What the
// sequence window and the video plug-ins do with them goes through here.

#include "document/document.h"

namespace q24 {

// The delay field's range, in hundredths of a second; a frame keeps
// ten times the field in milliseconds.
inline constexpr int MaxFrameDelay = 999;
// The delay of the frame a new sequence starts with, in milliseconds.
inline constexpr int FirstFrameDelayMs = 100;

// A new sequence holding the document's picture as its only frame, selected;
// the sequence it had is dropped. False (nothing changed) when memory runs out.
bool startSequence(ImageDocument& d);

// Inserts a frame before `index` (0 to the frame count); the selected frame
// stays selected. False for an index out of range.
bool insertFrame(ImageDocument& d, int index, SequenceFrame frame);

}  // namespace q24
