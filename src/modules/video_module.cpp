// The video module: FFmpeg's functions for the AVI reader.

#include "platform/modules/video_api.h"

namespace {

// The function table for the video reader, led by the module version. Aggregate initialization
// fills SaneApi-style fields by position, so entries must follow VideoApi's field order exactly.
const q24::VideoApi Api = {
    q24::VideoModuleVersion, av_log_set_level,     avformat_open_input,   avformat_find_stream_info,
    avformat_close_input,    av_find_best_stream,  av_read_frame,         avcodec_alloc_context3,
    avcodec_parameters_to_context, avcodec_open2,  avcodec_free_context,  avcodec_send_packet,
    avcodec_receive_frame,   av_packet_alloc,      av_packet_free,        av_packet_unref,
    av_frame_alloc,          av_frame_free,        av_frame_unref,        av_image_alloc,
    av_freep,                av_rescale_q,         sws_getCachedContext,  sws_scale,
    sws_freeContext,
};

}  // namespace

// Exported unmangled with default visibility; the returned pointer addresses the static table
// above and stays valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const void* q24_module_api() { return &Api; }
