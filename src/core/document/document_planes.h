#pragma once
#include "document/document.h"

namespace q24 {

// Builds the planes, headers and drawing contexts of a document around an
// already filled picture plane; false, with the document untouched, when
// memory runs out.
bool buildDocumentPlanes(ImageDocument& d, Plane24&& picture);

}  // namespace q24
