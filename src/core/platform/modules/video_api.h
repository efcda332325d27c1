/*
 * Names the video module's file and version for loadModule, and lays out the table of FFmpeg and
 * libswscale functions the module returns. Each field is declared as decltype of the library
 * function's address, so it has exactly that function's pointer type and can be called like the
 * function.
 */
#pragma once
// The FFmpeg functions the AVI reader calls, as the video module hands them
// over (platform/modules/module_loader.h).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdint>

namespace q24 {

// Looked up inside moduleFolder(), never through the system's library search.
inline constexpr const char* VideoModuleFile = "libq24_video.so";
inline constexpr uint32_t VideoModuleVersion = 1;

struct VideoApi {
  // Stays first: loadModule compares the table's leading uint32_t with the version it is asked
  // for.
  uint32_t version;
  // The field order is the table's layout, so adding, removing or reordering fields changes the
  // layout and goes with a new VideoModuleVersion.
  decltype(&av_log_set_level) log_set_level;
  decltype(&avformat_open_input) open_input;
  decltype(&avformat_find_stream_info) find_stream_info;
  decltype(&avformat_close_input) close_input;
  decltype(&av_find_best_stream) find_best_stream;
  decltype(&av_read_frame) read_frame;
  decltype(&avcodec_alloc_context3) alloc_context3;
  decltype(&avcodec_parameters_to_context) parameters_to_context;
  decltype(&avcodec_open2) open2;
  decltype(&avcodec_free_context) free_context;
  decltype(&avcodec_send_packet) send_packet;
  decltype(&avcodec_receive_frame) receive_frame;
  decltype(&av_packet_alloc) packet_alloc;
  decltype(&av_packet_free) packet_free;
  decltype(&av_packet_unref) packet_unref;
  decltype(&av_frame_alloc) frame_alloc;
  decltype(&av_frame_free) frame_free;
  decltype(&av_frame_unref) frame_unref;
  decltype(&av_image_alloc) image_alloc;
  decltype(&av_freep) freep;
  decltype(&av_rescale_q) rescale_q;
  decltype(&sws_getCachedContext) getCachedContext;
  decltype(&sws_scale) scale;
  decltype(&sws_freeContext) freeContext;
};

}  // namespace q24
