/* Invert colours: the negative of the current picture, undoable. */
#include <string.h>

#include "qpi.h"

QPI_EXPORT const char* QPI_Identification(void) { return "Invert colours"; }

QPI_EXPORT int32_t QPI_GetPlugInVersion(void) { return QPI_VERSION_IMAGE; }

QPI_EXPORT void QPI_Description(char* buffer) {
  strcpy(buffer,
         "Turns the current picture into its negative.\n"
         "Undo brings the picture back.");
  strcpy(buffer + QPI_LINK_OFFSET, "https://example.org/quirinova24/plugins");
}

QPI_EXPORT int32_t QPI_Execute(QPI_Root* root, QPI_HostCallback host) {
  const QPI_Bitmap* image = root->document->image;
  /* The snapshot Undo returns to, taken before any pixel changes. */
  host(QPI_PUSH_UNDO);
  for (int32_t row = 0; row < image->height; ++row) {
    uint8_t* p = image->bits + (ptrdiff_t)row * image->stride;
    for (int32_t i = 0; i < image->width * 3; ++i) p[i] = (uint8_t)(255 - p[i]);
  }
  host(QPI_COMMIT_IMAGE);
  return 1; /* repaint the view */
}
