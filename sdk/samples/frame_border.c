/* Frame border: a black border around the current picture, drawn through
 * the picture's drawing context, one fortieth of the shorter side wide. */
#include <string.h>

#include "qpi.h"

QPI_EXPORT const char* QPI_Identification(void) { return "Frame border"; }

QPI_EXPORT int32_t QPI_GetPlugInVersion(void) { return QPI_VERSION_IMAGE; }

QPI_EXPORT void QPI_Description(char* buffer) {
  strcpy(buffer,
         "Draws a black border around the picture,\n"
         "one fortieth of its shorter side wide (at least one pixel).");
  strcpy(buffer + QPI_LINK_OFFSET, "https://example.org/quirinova24/plugins");
}

QPI_EXPORT int32_t QPI_Execute(QPI_Root* root, QPI_HostCallback host) {
  QPI_DrawContext* dc = root->mgl->image;
  const int32_t w = dc->surface->width;
  const int32_t h = dc->surface->height;
  int32_t border = (w < h ? w : h) / 40;
  if (border < 1) border = 1;
  host(QPI_PUSH_UNDO);
  dc->setColorRGB(dc, 0, 0, 0);
  dc->fillRect(dc, 0, 0, w, border);     /* bottom rows */
  dc->fillRect(dc, 0, h - border, w, h); /* top rows */
  dc->fillRect(dc, 0, 0, border, h);     /* left columns */
  dc->fillRect(dc, w - border, 0, w, h); /* right columns */
  host(QPI_COMMIT_IMAGE);
  return 1;
}
