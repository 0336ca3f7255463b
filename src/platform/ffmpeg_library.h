// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <optional>

namespace quillora {

// The functions of FFmpeg's libraries that decode a sound file, from the libraries loaded at run
// time: they are large and only the recordings libsndfile cannot read (AAC above all) need them,
// so the program does not map them at start.
struct FfmpegLibrary {
    decltype(&::avformat_open_input) openInput;
    decltype(&::avformat_find_stream_info) findStreamInfo;
    decltype(&::av_find_best_stream) findBestStream;
    decltype(&::av_read_frame) readFrame;
    decltype(&::avformat_close_input) closeInput;

    decltype(&::avcodec_alloc_context3) allocCodecContext;
    decltype(&::avcodec_parameters_to_context) parametersToContext;
    decltype(&::avcodec_open2) openCodec;
    decltype(&::avcodec_send_packet) sendPacket;
    decltype(&::avcodec_receive_frame) receiveFrame;
    decltype(&::avcodec_free_context) freeCodecContext;
    decltype(&::av_packet_alloc) allocPacket;
    decltype(&::av_packet_unref) unrefPacket;
    decltype(&::av_packet_free) freePacket;

    decltype(&::av_frame_alloc) allocFrame;
    decltype(&::av_frame_free) freeFrame;

    decltype(&::swr_alloc_set_opts2) allocResampler;
    decltype(&::swr_init) initResampler;
    decltype(&::swr_convert) convert;
    decltype(&::swr_free) freeResampler;

    // Loads the libraries of the FFmpeg the program was built against and finds every function;
    // nothing when one is missing. Loaded once, then kept.
    static const std::optional<FfmpegLibrary>& instance();
};

} // namespace quillora
