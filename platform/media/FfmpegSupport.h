// Small helpers shared by the encoder and the decoder: FFmpeg error text and owners that free
// FFmpeg objects with the matching free function.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <string>

namespace media::ffmpeg {

// The text FFmpeg gives for an AVERROR code, e.g. "No such file or directory".
std::string errorText(int code);

// The engine reports every failure as a value carrying FFmpeg's error text, so FFmpeg's own
// console log would only repeat it (or chatter, like the AAC encoder's statistics on close).
// Called before any codec work: lowers FFmpeg's log level to fatal errors, unless the program
// has already chosen a level of its own (anything but FFmpeg's default).
void quietLogging();

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;

} // namespace media::ffmpeg
