/* The test suite's plug-ins: every variant is this file built with other
 * macros (tests/plugins/CMakeLists.txt).
 *
 *   IDENT "text"        QPI_Identification returns it; left out: no such export
 *   VERSION n           QPI_GetPlugInVersion; left out: no such export
 *   EXTENSION n         QPI_GetExtension; left out: no such export
 *   NO_EXECUTE          no QPI_Execute
 *   STEPS "words"       what QPI_Execute does (below); default none
 *   RESULT n            what QPI_Execute returns; default 1
 *   DESCRIPTION "text"  QPI_Description's text, with LINK "address"
 *   THROWS              QPI_Execute throws (built as C++)
 *
 * Step words, separated by blanks:
 *   r<n>       ask the host for request n and note "r<n>=<result>"
 *   w<n> h<n>  set the new-image width or height
 *   f<n> d<n>  set the frame index or delay
 *   F<w>x<h>   hand over a frame of the plug-in's own, w x h (up to 16 x 16), every byte 77
 *   B          hand over an 8-bit frame
 *   i          invert every byte of the picture's pixels
 *   g          paint plane rows 0 and 1, columns 0 to 2, red through the picture's drawing context
 *   G          the same through a copy of that context
 *   s          note "image=<w>x<h> frames=<n> status=<status>" from the records
 *   k          note the first bytes of the frame lent by request 8: "frame=<w>x<h> <b> <g> <r>"
 *
 * Notes go to $Q24_TEST_TMP/plugin_trace.txt, one a line.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "qpi.h"

#ifndef RESULT
#define RESULT 1
#endif
#ifndef STEPS
#define STEPS ""
#endif

#ifdef IDENT
QPI_EXPORT const char* QPI_Identification(void) { return IDENT; }
#endif
#ifdef VERSION
QPI_EXPORT int32_t QPI_GetPlugInVersion(void) { return VERSION; }
#endif
#ifdef EXTENSION
QPI_EXPORT int32_t QPI_GetExtension(void) { return EXTENSION; }
#endif
#ifdef DESCRIPTION
QPI_EXPORT void QPI_Description(char* buffer) {
  strcpy(buffer, DESCRIPTION);
  strcpy(buffer + QPI_LINK_OFFSET, LINK);
}
#endif

#ifndef NO_EXECUTE

static FILE* trace;

static void note(const char* text) {
  if (trace) fprintf(trace, "%s\n", text);
}

static uint8_t framePixels[16 * 52];
static QPI_Bitmap frame;
static uint8_t greyPixels[4 * 4];
static QPI_Bitmap greyFrame = {4, 4, 8, 4, greyPixels};

static void invert(const QPI_Bitmap* b) {
  for (int32_t r = 0; r < b->height; ++r) {
    uint8_t* row = b->bits + (ptrdiff_t)r * b->stride;
    for (int32_t i = 0; i < b->width * b->bitsPerPixel / 8; ++i) row[i] = (uint8_t)(255 - row[i]);
  }
}

static void paint(QPI_DrawContext* dc, QPI_DrawContext* through) {
  dc->setColorRGB(through, 255, 0, 0);
  dc->fillRect(through, 0, 0, 3, 2);
}

#ifdef THROWS
struct Failure {};
#endif

QPI_EXPORT int32_t QPI_Execute(QPI_Root* root, QPI_HostCallback host) {
#ifdef THROWS
  throw Failure();
#endif
  const char* dir = getenv("Q24_TEST_TMP");
  char path[4096];
  char line[128];
  const char* p = STEPS;
  trace = NULL;
  if (dir && *p) {
    snprintf(path, sizeof path, "%s/plugin_trace.txt", dir);
    trace = fopen(path, "a");
  }
  while (*p) {
    char* end = NULL;
    const char word = *p++;
    const long n = strtol(p, &end, 10);
    switch (word) {
      case 'r':
        snprintf(line, sizeof line, "r%ld=%d", n, (int)host((uint32_t)n));
        note(line);
        break;
      case 'w': *root->exchange->newWidth = (int32_t)n; break;
      case 'h': *root->exchange->newHeight = (int32_t)n; break;
      case 'f': root->exchange->frameIndex = (int32_t)n; break;
      case 'd': root->exchange->frameDelay = (int32_t)n; break;
      case 'F': {
        const long height = strtol(end + 1, &end, 10);
        frame.width = (int32_t)n;
        frame.height = (int32_t)height;
        frame.bitsPerPixel = 24;
        frame.stride = (int32_t)((n * 3 + 3) / 4 * 4);
        frame.bits = framePixels;
        memset(framePixels, 77, sizeof framePixels);
        root->exchange->frame = &frame;
        break;
      }
      case 'B': root->exchange->frame = &greyFrame; break;
      case 'i':
        if (root->document->image) invert(root->document->image);
        break;
      case 'g':
        if (root->mgl->image) paint(root->mgl->image, root->mgl->image);
        break;
      case 'G':
        if (root->mgl->image) {
          QPI_DrawContext copy = *root->mgl->image;
          paint(&copy, &copy);
        }
        break;
      case 's': {
        const QPI_Bitmap* image = root->document->image;
        const QPI_FrameStrip* strip = root->view->frames;
        snprintf(line, sizeof line, "image=%dx%d frames=%d status=%d", image ? (int)image->width : 0,
                 image ? (int)image->height : 0, strip ? (int)strip->frameCount : 0,
                 (int)root->exchange->status);
        note(line);
        break;
      }
      case 'k': {
        const QPI_Bitmap* lent = root->exchange->frame;
        if (lent)
          snprintf(line, sizeof line, "frame=%dx%d %d %d %d", (int)lent->width, (int)lent->height,
                   lent->bits[0], lent->bits[1], lent->bits[2]);
        else
          snprintf(line, sizeof line, "frame=none");
        note(line);
        break;
      }
      default: break;
    }
    if (end > p) p = end;
    while (*p == ' ') ++p;
  }
  if (trace) fclose(trace);
  return RESULT;
}

#endif
