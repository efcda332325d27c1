/*
 * qpi.h: everything a Quirinova 24 plug-in needs, and all it may rely on.
 *
 * A plug-in is an ELF shared object named NAME.QPI (image plug-in) or
 * NAME.QPV (video plug-in), the suffix in any case, exporting the entry
 * points declared at the end of this file with C linkage. The editor loads
 * it for every use (listing, description, run) and unloads it afterwards:
 * keep nothing between calls.
 *
 * Running: QPI_Execute receives the root record and the host callback. The
 * records describe the current document; the host fills them before the
 * call and refills them after a request that changes the current document
 * (requests 3, 4, 5). The six records stay at the same addresses for the
 * whole run; everything they point to belongs to the host and lives until
 * QPI_Execute returns.
 *
 * What may be written: the pixels behind every descriptor (that is what a
 * plug-in is for), the int32 values behind QPI_Exchange.newWidth and
 * newHeight, and the plug-in's fields of the exchange record. Descriptors
 * are copies made for the plug-in: changing one changes nothing in the
 * editor. The host checks everything handed back to it.
 *
 * Pixels: 24-bit planes hold the bytes blue, green, red; 8-bit planes one
 * grey byte (0 black, 255 white). Rows are stored bottom row first and each
 * is padded to a multiple of 4 bytes (the stride). The picture row y,
 * counted from the top as the user sees it, is plane row height - 1 - y.
 *
 * Sizes are given for the native pointer size P: 4 on 32-bit systems,
 * 8 on 64-bit ones. The asserts at the end check every offset.
 *
 * The plug-in runs inside the editor's process: a plug-in that crashes
 * ends the editor. See README.md.
 */
#ifndef QPI_H
#define QPI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QPI_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define QPI_EXPORT __attribute__((visibility("default")))
#endif

/* What QPI_GetPlugInVersion returns. */
#define QPI_VERSION_IMAGE 10    /* works on the current picture; one must be open */
#define QPI_VERSION_NO_IMAGE 11 /* works with or without a picture */

/* What a video plug-in's QPI_GetExtension may return to serve a sequence
 * window's editor buttons. */
#define QPI_EXTENSION_TRANSITION 1010
#define QPI_EXTENSION_MORPH 1011

/* QPI_Description's buffer: the description text (lines separated by "\n")
 * from offset 0, the developer's web address from QPI_LINK_OFFSET, each
 * zero-terminated within its part. */
#define QPI_DESCRIPTION_SIZE 2176
#define QPI_LINK_OFFSET 2048

/* The exchange record's status word: the interface the host speaks. */
#define QPI_INTERFACE 1

/* Requests to the host callback. It returns 1 when the request was carried
 * out, 0 when it failed; an unknown request does nothing and returns 1. */
enum QPI_Request {
  QPI_PUSH_UNDO = 0,     /* snapshot of the committed picture for Undo */
  QPI_COMMIT_IMAGE = 1,  /* image -> backup: the change becomes the state */
  QPI_RESTORE_IMAGE = 2, /* backup -> image: the change is taken back */
  /* A new blank document "UntitledN.bmp" of *newWidth x *newHeight (2 to
   * 9999 each) becomes current. A size out of range shows the editor's
   * message 6 and fails, keeping the sizes the editor had. */
  QPI_NEW_IMAGE = 3,
  QPI_NEW_SEQUENCE_IMAGE = 4, /* as 3, and the document gets a sequence */
  /* The current document gets a new sequence holding its picture as the
   * only frame (a sequence it had is dropped). Fails without a picture. */
  QPI_NEW_SEQUENCE = 5,
  /* Frames of the current document's sequence; each fails when there is
   * none. frameDelay is in hundredths of a second, 0 to 999 (others are
   * clamped); frame must describe a 24-bit picture of at most 2^28 pixels,
   * which the host copies. */
  QPI_INSERT_FRAME = 6,  /* frame inserted before frameIndex (0 to count) */
  QPI_APPEND_FRAME = 7,  /* frame appended */
  QPI_GET_FRAME = 8,     /* frame := descriptor of frame frameIndex */
  QPI_RELEASE_FRAME = 9  /* done with frame frameIndex (after 8) */
};

/* A plane: a bitmap handle and a bitmap object alike. */
typedef struct QPI_Bitmap {
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel; /* 24 or 8 */
  int32_t stride;       /* bytes per row, a multiple of 4 */
  uint8_t* bits;        /* the bottom row first */
} QPI_Bitmap;

/* An image-processing header over a plane. */
typedef struct QPI_ImageHeader {
  int32_t nChannels; /* 3 (blue, green, red) or 1 */
  int32_t depth;     /* bits per channel: 8, unsigned */
  int32_t origin;    /* 1: bottom-left, row 0 is the bottom row */
  int32_t width;
  int32_t height;
  int32_t widthStep; /* bytes per row */
  uint8_t* imageData;
} QPI_ImageHeader;

/* A drawing context over a plane. Coordinates are columns and plane rows,
 * row 0 being the first row in memory (the bottom row of the picture);
 * everything drawn is clipped to the plane. A 24-bit context draws the
 * colour set last, an index i as the grey (i, i, i); an 8-bit one the index,
 * or the grey of an RGB colour. Drawing replaces pixels. The functions take
 * the context they were found in, and do nothing with another pointer or
 * once the run is over. */
typedef struct QPI_DrawContext QPI_DrawContext;
struct QPI_DrawContext {
  const QPI_Bitmap* surface;
  void* host; /* the host's own */
  void (*setColorRGB)(QPI_DrawContext* dc, int32_t red, int32_t green, int32_t blue);
  void (*setColorIndex)(QPI_DrawContext* dc, int32_t index);
  void (*pixel)(QPI_DrawContext* dc, int32_t x, int32_t y);
  void (*line)(QPI_DrawContext* dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  /* Columns [left, right) of the rows [row0, row1). */
  void (*fillRect)(QPI_DrawContext* dc, int32_t left, int32_t row0, int32_t right, int32_t row1);
  /* The filled ellipse centred on (cx, cy) with radii rx, ry >= 0. */
  void (*fillEllipse)(QPI_DrawContext* dc, int32_t cx, int32_t cy, int32_t rx, int32_t ry);
};

typedef struct QPI_Point {
  int32_t x;
  int32_t y;
} QPI_Point;

/* The document's view. */
typedef struct QPI_View {
  double zoom;      /* percent */
  int32_t originX;  /* picture point at the view's top-left corner */
  int32_t originY;
  int32_t centred;  /* 1 when the picture is centred in a larger view */
  int32_t reserved;
} QPI_View;

/* The document's sequence of frames. */
typedef struct QPI_FrameStrip {
  int32_t frameCount;
  int32_t selected;
} QPI_FrameStrip;

/* With no picture open every field is 0. */
typedef struct QPI_Document {
  QPI_Bitmap* image;
  QPI_Bitmap* backup;   /* the picture before the current operation */
  QPI_Bitmap* mask;     /* 8-bit selection mask, 255 fully selected */
  QPI_Bitmap* workMask; /* 8-bit scratch weights */
  QPI_Bitmap* contour;  /* 8-bit; null while there is no contour */
  QPI_Bitmap* tile;     /* 8-bit background tile; null when none is chosen */
  QPI_Bitmap* texture;  /* 24-bit texture; null when none is chosen */
  int32_t selectionPoints; /* marquee polygon points; 0 without a selection */
  QPI_Point* selection;    /* view coordinates; null without a selection */
  int32_t selectionLeft, selectionTop, selectionRight, selectionBottom;
  /* The box changed by the current operation: columns, and rows counted
   * from the top of the picture. */
  int32_t changedLeft, changedTop, changedRight, changedBottom;
} QPI_Document;

/* The same planes as the document record, in the same order; with no
 * picture open every field is null. */
typedef struct QPI_BitmapObjects {
  QPI_Bitmap* image;
  QPI_Bitmap* backup;
  QPI_Bitmap* mask;
  QPI_Bitmap* workMask;
  QPI_Bitmap* contour;
  QPI_Bitmap* tile;
  QPI_Bitmap* texture;
} QPI_BitmapObjects;

typedef struct QPI_IplRecord {
  QPI_ImageHeader* image;
  QPI_ImageHeader* backup;
  QPI_ImageHeader* mask;
  QPI_ImageHeader* workMask;
  QPI_ImageHeader* contour;
} QPI_IplRecord;

typedef struct QPI_MglRecord {
  QPI_DrawContext* image;
  QPI_DrawContext* backup;
  QPI_DrawContext* mask;
  QPI_DrawContext* workMask;
  void* unused; /* always null */
} QPI_MglRecord;

typedef struct QPI_ViewRecord {
  QPI_View* view;
  QPI_FrameStrip* frames; /* null when the document has no sequence */
} QPI_ViewRecord;

typedef struct QPI_Exchange {
  int32_t status;     /* host: QPI_INTERFACE */
  int32_t* newWidth;  /* host: the new-image width; may be changed before request 3 or 4 */
  int32_t* newHeight; /* host: the new-image height */
  int32_t frameIndex; /* plug-in: for requests 6, 8, 9 */
  int32_t frameDelay; /* plug-in: hundredths of a second, for requests 6, 7 */
  QPI_Bitmap* frame;  /* plug-in for 6, 7; host for 8 */
} QPI_Exchange;

typedef struct QPI_Root {
  QPI_Document* document;
  QPI_BitmapObjects* bitmaps;
  QPI_IplRecord* ipl;
  QPI_MglRecord* mgl;
  QPI_ViewRecord* view;
  QPI_Exchange* exchange;
} QPI_Root;

typedef int32_t (*QPI_HostCallback)(uint32_t request);

/* The entry points. QPI_Identification makes a library a plug-in: its text
 * (UTF-8, up to 255 bytes are shown) is the menu caption. The others are
 * optional; without QPI_GetPlugInVersion or QPI_Execute the plug-in cannot
 * run. QPI_Execute's result: a version-10 plug-in whose result has a low
 * byte other than 0 gets its view repainted; a version-11 plug-in whose
 * result is 0 does, when a picture is open. */
QPI_EXPORT const char* QPI_Identification(void);
QPI_EXPORT int32_t QPI_GetExtension(void);
QPI_EXPORT int32_t QPI_GetPlugInVersion(void);
QPI_EXPORT int32_t QPI_Execute(QPI_Root* root, QPI_HostCallback callback);
QPI_EXPORT void QPI_Description(char* buffer);

/* The layout, checked wherever this header is compiled. */
#ifdef __cplusplus
#define QPI_ASSERT(condition, what) static_assert(condition, what)
#else
#define QPI_ASSERT(condition, what) _Static_assert(condition, what)
#endif
#define QPI_P ((size_t)sizeof(void*))
#define QPI_AT(type, field, offset) QPI_ASSERT(offsetof(type, field) == (offset), #type "." #field)
#define QPI_SIZE(type, size) QPI_ASSERT(sizeof(type) == (size), "size of " #type)

QPI_AT(QPI_Bitmap, width, 0);
QPI_AT(QPI_Bitmap, height, 4);
QPI_AT(QPI_Bitmap, bitsPerPixel, 8);
QPI_AT(QPI_Bitmap, stride, 12);
QPI_AT(QPI_Bitmap, bits, 16);
QPI_SIZE(QPI_Bitmap, 16 + QPI_P);

QPI_AT(QPI_ImageHeader, nChannels, 0);
QPI_AT(QPI_ImageHeader, depth, 4);
QPI_AT(QPI_ImageHeader, origin, 8);
QPI_AT(QPI_ImageHeader, width, 12);
QPI_AT(QPI_ImageHeader, height, 16);
QPI_AT(QPI_ImageHeader, widthStep, 20);
QPI_AT(QPI_ImageHeader, imageData, 24);
QPI_SIZE(QPI_ImageHeader, 24 + QPI_P);

QPI_AT(QPI_DrawContext, surface, 0);
QPI_AT(QPI_DrawContext, host, QPI_P);
QPI_AT(QPI_DrawContext, setColorRGB, 2 * QPI_P);
QPI_AT(QPI_DrawContext, setColorIndex, 3 * QPI_P);
QPI_AT(QPI_DrawContext, pixel, 4 * QPI_P);
QPI_AT(QPI_DrawContext, line, 5 * QPI_P);
QPI_AT(QPI_DrawContext, fillRect, 6 * QPI_P);
QPI_AT(QPI_DrawContext, fillEllipse, 7 * QPI_P);
QPI_SIZE(QPI_DrawContext, 8 * QPI_P);

QPI_AT(QPI_Point, x, 0);
QPI_AT(QPI_Point, y, 4);
QPI_SIZE(QPI_Point, 8);

QPI_AT(QPI_View, zoom, 0);
QPI_AT(QPI_View, originX, 8);
QPI_AT(QPI_View, originY, 12);
QPI_AT(QPI_View, centred, 16);
QPI_SIZE(QPI_View, 24);

QPI_AT(QPI_FrameStrip, frameCount, 0);
QPI_AT(QPI_FrameStrip, selected, 4);
QPI_SIZE(QPI_FrameStrip, 8);

/* With 4-byte pointers the records are packed (the document record takes
 * 68 bytes, the exchange record 24); with 8-byte pointers every field is
 * naturally aligned. */
QPI_AT(QPI_Document, image, 0);
QPI_AT(QPI_Document, backup, QPI_P);
QPI_AT(QPI_Document, mask, 2 * QPI_P);
QPI_AT(QPI_Document, workMask, 3 * QPI_P);
QPI_AT(QPI_Document, contour, 4 * QPI_P);
QPI_AT(QPI_Document, tile, 5 * QPI_P);
QPI_AT(QPI_Document, texture, 6 * QPI_P);
QPI_AT(QPI_Document, selectionPoints, 7 * QPI_P);
QPI_AT(QPI_Document, selection, 8 * QPI_P);
QPI_AT(QPI_Document, selectionLeft, 9 * QPI_P);
QPI_AT(QPI_Document, selectionTop, 9 * QPI_P + 4);
QPI_AT(QPI_Document, selectionRight, 9 * QPI_P + 8);
QPI_AT(QPI_Document, selectionBottom, 9 * QPI_P + 12);
QPI_AT(QPI_Document, changedLeft, 9 * QPI_P + 16);
QPI_AT(QPI_Document, changedTop, 9 * QPI_P + 20);
QPI_AT(QPI_Document, changedRight, 9 * QPI_P + 24);
QPI_AT(QPI_Document, changedBottom, 9 * QPI_P + 28);
QPI_SIZE(QPI_Document, 9 * QPI_P + 32);

QPI_AT(QPI_BitmapObjects, image, 0);
QPI_AT(QPI_BitmapObjects, backup, QPI_P);
QPI_AT(QPI_BitmapObjects, mask, 2 * QPI_P);
QPI_AT(QPI_BitmapObjects, workMask, 3 * QPI_P);
QPI_AT(QPI_BitmapObjects, contour, 4 * QPI_P);
QPI_AT(QPI_BitmapObjects, tile, 5 * QPI_P);
QPI_AT(QPI_BitmapObjects, texture, 6 * QPI_P);
QPI_SIZE(QPI_BitmapObjects, 7 * QPI_P);

QPI_AT(QPI_IplRecord, image, 0);
QPI_AT(QPI_IplRecord, backup, QPI_P);
QPI_AT(QPI_IplRecord, mask, 2 * QPI_P);
QPI_AT(QPI_IplRecord, workMask, 3 * QPI_P);
QPI_AT(QPI_IplRecord, contour, 4 * QPI_P);
QPI_SIZE(QPI_IplRecord, 5 * QPI_P);

QPI_AT(QPI_MglRecord, image, 0);
QPI_AT(QPI_MglRecord, backup, QPI_P);
QPI_AT(QPI_MglRecord, mask, 2 * QPI_P);
QPI_AT(QPI_MglRecord, workMask, 3 * QPI_P);
QPI_AT(QPI_MglRecord, unused, 4 * QPI_P);
QPI_SIZE(QPI_MglRecord, 5 * QPI_P);

QPI_AT(QPI_ViewRecord, view, 0);
QPI_AT(QPI_ViewRecord, frames, QPI_P);
QPI_SIZE(QPI_ViewRecord, 2 * QPI_P);

QPI_AT(QPI_Exchange, status, 0);
QPI_AT(QPI_Exchange, newWidth, QPI_P);
QPI_AT(QPI_Exchange, newHeight, 2 * QPI_P);
QPI_AT(QPI_Exchange, frameIndex, 3 * QPI_P);
QPI_AT(QPI_Exchange, frameDelay, 3 * QPI_P + 4);
QPI_AT(QPI_Exchange, frame, 3 * QPI_P + 8);
QPI_SIZE(QPI_Exchange, 4 * QPI_P + 8);

QPI_AT(QPI_Root, document, 0);
QPI_AT(QPI_Root, bitmaps, QPI_P);
QPI_AT(QPI_Root, ipl, 2 * QPI_P);
QPI_AT(QPI_Root, mgl, 3 * QPI_P);
QPI_AT(QPI_Root, view, 4 * QPI_P);
QPI_AT(QPI_Root, exchange, 5 * QPI_P);
QPI_SIZE(QPI_Root, 6 * QPI_P);

#undef QPI_AT
#undef QPI_SIZE
#undef QPI_P
#undef QPI_ASSERT

#endif /* QPI_H */
