/*
 * Declares one table of FFmpeg function pointers and the list it is made from. The list is a macro
 * that applies its argument X to pairs of library and function name, and it is expanded twice:
 * here into the members of the table, and in ffmpeg() into the values that fill them. Callers
 * write ffmpeg().name(...) and so reach FFmpeg through pointers resolved at run time, while the
 * included headers still give the types, constants and signatures. A function has to be in the
 * list before it can be called this way.
 */
#pragma once
// FFmpeg's functions as the photo library and the export session call them,
// taken from the libraries on first use (see SharedLibrary.h). Private to
// this layer.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

namespace platform::media {

// Each function with the library that holds it.
#define NIMB_FFMPEG_FUNCTIONS(X)                                                                                       \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_frame_move_ref)                                                                                       \
    X(avutil, av_frame_unref)                                                                                          \
    X(avutil, av_rescale_q)                                                                                            \
    X(avutil, av_strerror)                                                                                             \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_parameters_copy)                                                                                \
    X(avcodec, avcodec_parameters_to_context)                                                                          \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avformat, av_find_best_stream)                                                                                   \
    X(avformat, av_interleaved_write_frame)                                                                            \
    X(avformat, av_read_frame)                                                                                         \
    X(avformat, av_seek_frame)                                                                                         \
    X(avformat, av_write_trailer)                                                                                      \
    X(avformat, avformat_alloc_output_context2)                                                                        \
    X(avformat, avformat_close_input)                                                                                  \
    X(avformat, avformat_find_stream_info)                                                                             \
    X(avformat, avformat_free_context)                                                                                 \
    X(avformat, avformat_new_stream)                                                                                   \
    X(avformat, avformat_open_input)                                                                                   \
    X(avformat, avformat_write_header)                                                                                 \
    X(avformat, avio_closep)                                                                                           \
    X(avformat, avio_open)                                                                                             \
    X(swscale, sws_freeContext)                                                                                        \
    X(swscale, sws_getContext)                                                                                         \
    X(swscale, sws_scale)

// Each member has the name of an FFmpeg function and the type of a pointer to it, so a call
// through the table is checked against the signature in FFmpeg's own header. ffmpeg() fills the
// struct by position, without naming members; both expansions follow the same list, so the order
// stays in step when a line is added, moved or taken out. A member written by hand outside the
// list would shift the values or miss its own.
struct FfmpegFunctions {
// The entry X(avutil, av_rescale_q) becomes a member av_rescale_q of type
// decltype(&::av_rescale_q). The leading :: names FFmpeg's global function rather than the member
// being declared. The library argument is ignored here; in ffmpeg() it must be the name of one of
// the library objects there.
#define NIMB_FFMPEG_MEMBER(library, name) decltype(&::name) name;
    NIMB_FFMPEG_FUNCTIONS(NIMB_FFMPEG_MEMBER)
#undef NIMB_FFMPEG_MEMBER
};

// Loaded on the first call; thread-safe.
const FfmpegFunctions& ffmpeg();

} // namespace platform::media
