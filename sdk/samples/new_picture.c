/* New picture: a new 320 x 240 document holding a colour ramp. It needs no
 * open picture. */
#include <string.h>

#include "qpi.h"

QPI_EXPORT const char* QPI_Identification(void) { return "New colour ramp 320 x 240"; }

QPI_EXPORT int32_t QPI_GetPlugInVersion(void) { return QPI_VERSION_NO_IMAGE; }

QPI_EXPORT void QPI_Description(char* buffer) {
  strcpy(buffer,
         "Makes a new 320 x 240 picture: red grows to the right,\n"
         "green to the top, blue stays at 128.");
  strcpy(buffer + QPI_LINK_OFFSET, "https://example.org/quirinova24/plugins");
}

QPI_EXPORT int32_t QPI_Execute(QPI_Root* root, QPI_HostCallback host) {
  *root->exchange->newWidth = 320;
  *root->exchange->newHeight = 240;
  if (!host(QPI_NEW_IMAGE)) return 1; /* the host said why */
  /* The records now describe the new document. */
  const QPI_Bitmap* image = root->document->image;
  const int32_t lastRow = image->height > 1 ? image->height - 1 : 1;
  const int32_t lastColumn = image->width > 1 ? image->width - 1 : 1;
  for (int32_t row = 0; row < image->height; ++row) {
    /* Plane row 0 is the bottom of the picture: green grows upwards. */
    const uint8_t green = (uint8_t)(row * 255 / lastRow);
    uint8_t* p = image->bits + (ptrdiff_t)row * image->stride;
    for (int32_t x = 0; x < image->width; ++x, p += 3) {
      p[0] = 128; /* blue */
      p[1] = green;
      p[2] = (uint8_t)(x * 255 / lastColumn); /* red */
    }
  }
  host(QPI_COMMIT_IMAGE);
  return 0; /* a version-11 plug-in asks for a repaint with 0 */
}
