/*
 * Builds test input files at run time. makeGif encodes GIFs into memory with giflib, using a fixed
 * four-colour global map. writeTiffPages and tiffPage write TIFFs with libtiff through files on
 * disk. writeAvi writes AVIs of raw BGR frames with FFmpeg. GifFrame describes one image block
 * placed on the GIF screen. The TIFF and AVI writers take Plane24 pictures, whose pixels are blue,
 * green, red, and read them by picture row so their output runs top-down.
 */
#pragma once
// Multi-frame fixtures made at test time with giflib, libtiff and FFmpeg.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <tiffio.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <array>
#include <functional>
#include <vector>

#include "codec_test_util.h"

namespace q24::testing {

// One image block placed on the GIF screen: indexes holds width * height colour indexes row by
// row, delayCs is in hundredths of a second, and disposal and transparent take giflib's constants.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indexes;
  int delayCs = 0;
  int disposal = DISPOSAL_UNSPECIFIED;
  int transparent = NO_TRANSPARENT_COLOR;
  bool interlaced = false;
};

// The global colours of every test GIF: red, green, blue, white.
inline constexpr std::array<std::array<int, 3>, 4> GifColours = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}};

inline ByteVector makeGif(int width, int height, const std::vector<GifFrame>& frames) {
  ByteVector out;
  int error = 0;
  // Output goes through the callback, which appends each chunk to out via UserData; giflib's
  // return codes are not checked.
  GifFileType* gif = EGifOpen(&out,
                              [](GifFileType* g, const GifByteType* data, int n) {
                                auto* o = static_cast<ByteVector*>(g->UserData);
                                o->insert(o->end(), data, data + n);
                                return n;
                              },
                              &error);
  GifColorType colours[4];
  for (int i = 0; i < 4; ++i)
    colours[i] = GifColorType{static_cast<GifByteType>(GifColours[i][0]), static_cast<GifByteType>(GifColours[i][1]),
                              static_cast<GifByteType>(GifColours[i][2])};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // true selects GIF89, which graphics control extensions need.
  EGifSetGifVersion(gif, true);
  // Two bits of colour resolution and background index 0, over the four-entry map.
  EGifPutScreenDesc(gif, width, height, 2, 0, map);
  for (const GifFrame& f : frames) {
    // Every frame gets a graphics control block carrying its disposal, delay and transparent
    // index, with the user-input flag off.
    GraphicsControlBlock gcb{f.disposal, false, f.delayCs, f.transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    std::vector<int> rows;
    // Interlaced rows must be written in GIF's four-pass order (every 8th from 0, every 8th from
    // 4, every 4th from 2, every 2nd from 1); a height of 5 gives rows 0, 4, 2, 1, 3.
    if (f.interlaced) {
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < f.height; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2) rows.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) rows.push_back(y);
    }
    for (int y : rows)
      EGifPutLine(gif, const_cast<GifPixelType*>(f.indexes.data()) + static_cast<size_t>(y) * f.width, f.width);
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &error);
  return out;
}

// Pages of 8-bit RGB pictures written to a file.
inline bool writeTiffPages(const QString& path, const std::vector<const Plane24*>& pages) {
  // Returns false only when the file cannot be created; field and write errors are not checked.
  TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!t) return false;
  for (const Plane24* p : pages) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p->width());
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p->height());
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // FILETYPE_PAGE marks each directory as one page of a multi-page document.
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    std::vector<uint8_t> row(static_cast<size_t>(p->width()) * 3);
    for (int y = 0; y < p->height(); ++y) {
      const uint8_t* in = p->pictureRow(y);
      for (int x = 0; x < p->width(); ++x) {
        // Plane24 pixels are blue, green, red, and PHOTOMETRIC_RGB expects red first, so the outer
        // bytes swap.
        row[3 * x] = in[3 * x + 2];
        row[3 * x + 1] = in[3 * x + 1];
        row[3 * x + 2] = in[3 * x];
      }
      TIFFWriteScanline(t, row.data(), y, 0);
    }
    // Ends the current page, so the next loop pass starts a new directory.
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
  return true;
}

inline ByteVector readAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as empty.
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  return ByteVector(b.begin(), b.end());
}

// One TIFF page written by libtiff with the fields `write` sets and the rows
// it writes, as the file's bytes.
inline ByteVector tiffPage(const std::function<void(TIFF*)>& write) {
  // The temporary folder and the file in it are removed on return, after readAll has copied the
  // bytes; TIFFClose must come first so that everything is flushed.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("page.tif"));
  TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!t) return {};
  write(t);
  TIFFClose(t);
  return testing::readAll(path);
}

// An AVI of raw BGR frames at `fps` frames a second; false when this FFmpeg
// cannot write one.
inline bool writeAvi(const QString& path, const std::vector<const Plane24*>& frames, int fps) {
  // frames must not be empty, and every frame must be as large as frames[0], which sets the size.
  const QByteArray name = QFile::encodeName(path);
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "avi", name.constData()) < 0 || !out) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_RAWVIDEO);
  AVStream* stream = codec ? avformat_new_stream(out, nullptr) : nullptr;
  AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
  bool ok = stream && enc;
  if (ok) {
    enc->width = frames[0]->width();
    enc->height = frames[0]->height();
    enc->pix_fmt = AV_PIX_FMT_BGR24;
    // With a time base of 1 / fps, frame i gets pts i.
    enc->time_base = AVRational{1, fps};
    stream->time_base = enc->time_base;
    // The chained conditions stop at the first failing step.
    ok = avcodec_open2(enc, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, enc) >= 0 &&
         avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  }
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  // Moves every packet the encoder has ready to the muxer, rescaling timestamps into the stream's
  // time base, which avformat_write_header may have changed.
  auto drain = [&] {
    while (avcodec_receive_packet(enc, packet) >= 0) {
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      av_interleaved_write_frame(out, packet);
    }
  };
  for (size_t i = 0; ok && i < frames.size(); ++i) {
    frame->format = AV_PIX_FMT_BGR24;
    frame->width = enc->width;
    frame->height = enc->height;
    // A fresh buffer each pass, since av_frame_unref below releases it.
    ok = av_frame_get_buffer(frame, 0) >= 0;
    for (int y = 0; ok && y < enc->height; ++y)
      std::memcpy(frame->data[0] + y * frame->linesize[0], frames[i]->pictureRow(y), static_cast<size_t>(enc->width) * 3);
    frame->pts = static_cast<int64_t>(i);
    ok = ok && avcodec_send_frame(enc, frame) >= 0;
    av_frame_unref(frame);
    if (ok) drain();
  }
  if (ok) {
    // A null frame flushes the encoder before the trailer is written.
    avcodec_send_frame(enc, nullptr);
    drain();
    av_write_trailer(out);
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  // pb stays null when avio_open never ran.
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

}  // namespace q24::testing
