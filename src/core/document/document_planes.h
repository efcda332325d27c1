#pragma once
#include "document/document.h"

namespace q24 {

// Every plane a document holds, made before the document lets go of its own.
struct DocumentPlanes {
  Plane24 image, backup;
  Plane8 mask, workMask;
};

// The planes around an already filled picture: Backup a copy of it, the
// masks clear. False when memory runs out.
bool makeDocumentPlanes(DocumentPlanes& planes, Plane24&& picture);

// The document takes the planes, with their headers and drawing contexts;
// its contour goes.
void installDocumentPlanes(ImageDocument& d, DocumentPlanes&& planes);

// `dst` := `src`, a plane of the same size, rows copied on several threads.
void copyPlane(Plane24& dst, const Plane24& src);

// Both; false, with the document untouched, when memory runs out.
bool buildDocumentPlanes(ImageDocument& d, Plane24&& picture);

}  // namespace q24
