// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ffmpeg_library.h"

#include <QLibrary>
#include <type_traits>

namespace quillora {

namespace {
std::optional<FfmpegLibrary> load() {
    // The major versions of the headers: another major version has other structures.
    QLibrary format(QStringLiteral("avformat"), LIBAVFORMAT_VERSION_MAJOR);
    QLibrary codec(QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR);
    QLibrary utilities(QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR);
    QLibrary resampler(QStringLiteral("swresample"), LIBSWRESAMPLE_VERSION_MAJOR);
    // Each library is asked for by the major version of the headers it was built against. The loop
    // stops at the first library that fails to load. The QLibrary objects going out of scope do
    // not unload what they loaded, so the resolved addresses stay usable after load returns.
    for (QLibrary* library : {&format, &codec, &utilities, &resampler})
        if (!library->load())
            return std::nullopt;
    bool complete = true;
    // Casts each resolved address to the exact pointer type of the field it fills, taken from the
    // field's own declaration. A null lookup turns complete false for good, yet the remaining
    // lookups still run.
    const auto find = [&](QLibrary& library, auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        complete = complete && function != nullptr;
    };
    // Value-initialised, so a field that is never found stays null rather than indeterminate.
    FfmpegLibrary ffmpeg{};
    find(format, ffmpeg.openInput, "avformat_open_input");
    find(format, ffmpeg.findStreamInfo, "avformat_find_stream_info");
    find(format, ffmpeg.findBestStream, "av_find_best_stream");
    find(format, ffmpeg.readFrame, "av_read_frame");
    find(format, ffmpeg.closeInput, "avformat_close_input");
    find(codec, ffmpeg.allocCodecContext, "avcodec_alloc_context3");
    find(codec, ffmpeg.parametersToContext, "avcodec_parameters_to_context");
    find(codec, ffmpeg.openCodec, "avcodec_open2");
    find(codec, ffmpeg.sendPacket, "avcodec_send_packet");
    find(codec, ffmpeg.receiveFrame, "avcodec_receive_frame");
    find(codec, ffmpeg.freeCodecContext, "avcodec_free_context");
    find(codec, ffmpeg.allocPacket, "av_packet_alloc");
    find(codec, ffmpeg.unrefPacket, "av_packet_unref");
    find(codec, ffmpeg.freePacket, "av_packet_free");
    find(utilities, ffmpeg.allocFrame, "av_frame_alloc");
    find(utilities, ffmpeg.freeFrame, "av_frame_free");
    find(resampler, ffmpeg.allocResampler, "swr_alloc_set_opts2");
    find(resampler, ffmpeg.initResampler, "swr_init");
    find(resampler, ffmpeg.convert, "swr_convert");
    find(resampler, ffmpeg.freeResampler, "swr_free");
    // One missing symbol discards the whole struct, so a caller never gets one with a null
    // function in it.
    if (!complete)
        return std::nullopt;
    return ffmpeg;
}
} // namespace

const std::optional<FfmpegLibrary>& FfmpegLibrary::instance() {
    // Magic statics: the finder's threads may ask at the same time.
    static const std::optional<FfmpegLibrary> library = load();
    return library;
}

} // namespace quillora
