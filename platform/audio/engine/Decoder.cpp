#include "platform/audio/engine/Decoder.h"

#include "platform/media/FfmpegSupport.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace audio {

namespace {

constexpr int kIoBufferSize = 32 * 1024;

// The most decoded audio past a container's stated end that is taken for codec padding: two AAC
// frames, more than any common codec pads.
constexpr std::size_t kMaxPaddingSamples = 2048;

// Reserved beyond a stream's stated length: the padding above and the converter's estimate of
// one frame's output, which can run ahead of what it produces.
constexpr std::size_t kReserveSlackSamples = 2 * kMaxPaddingSamples + 4096;

// The caller's bytes seen as a seekable file.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::int64_t position = 0;

    static int read(void* opaque, std::uint8_t* out, int size) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const std::int64_t left = static_cast<std::int64_t>(self->bytes.size()) - self->position;
        if (left <= 0) return AVERROR_EOF;
        const int count = static_cast<int>(std::min<std::int64_t>(left, size));
        std::memcpy(out, self->bytes.data() + self->position, count);
        self->position += count;
        return count;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<MemoryReader*>(opaque);
        const auto size = static_cast<std::int64_t>(self->bytes.size());
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->position;
            break;
        case SEEK_END:
            offset += size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (offset < 0 || offset > size) return AVERROR(EINVAL);
        self->position = offset;
        return offset;
    }
};

// Owns the demuxer and its I/O context; the order of release matters (demuxer first).
struct Demuxer {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;

    ~Demuxer() {
        avformat_close_input(&format);
        if (io != nullptr) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

// Opened decoders kept for the next file whose audio is set up the same way: a memo list plays
// files of one kind again and again, and each opening costs half a megabyte of codec state.
// A kept decoder is flushed, which returns it to the state of a fresh one.
class DecoderPool {
public:
    static DecoderPool& shared() {
        static auto* pool = new DecoderPool; // never destroyed: decodes may run at exit
        return *pool;
    }

    media::ffmpeg::CodecContextPtr take(const AVCodecParameters* stream) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (same(it->setUp.get(), stream)) {
                media::ffmpeg::CodecContextPtr decoder = std::move(it->decoder);
                idle_.erase(it);
                return decoder;
            }
        }
        return nullptr;
    }

    void give(media::ffmpeg::CodecContextPtr decoder, const AVCodecParameters* stream) {
        Kept kept{std::move(decoder), ParametersPtr(avcodec_parameters_alloc())};
        if (!kept.setUp || avcodec_parameters_copy(kept.setUp.get(), stream) < 0) return;
        avcodec_flush_buffers(kept.decoder.get());
        std::lock_guard<std::mutex> lock(mutex_);
        if (idle_.size() >= kMaxIdle) idle_.erase(idle_.begin()); // the longest unused goes
        idle_.push_back(std::move(kept));
    }

private:
    static constexpr std::size_t kMaxIdle = 2;
    struct ParametersFree {
        void operator()(AVCodecParameters* p) const { avcodec_parameters_free(&p); }
    };
    using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersFree>;
    struct Kept {
        media::ffmpeg::CodecContextPtr decoder;
        ParametersPtr setUp; // the stream it was opened for
    };

    static bool same(const AVCodecParameters* a, const AVCodecParameters* b) {
        return a->codec_id == b->codec_id && a->format == b->format &&
               a->sample_rate == b->sample_rate &&
               a->bits_per_coded_sample == b->bits_per_coded_sample &&
               a->block_align == b->block_align &&
               av_channel_layout_compare(&a->ch_layout, &b->ch_layout) == 0 &&
               a->extradata_size == b->extradata_size &&
               (a->extradata_size == 0 ||
                std::memcmp(a->extradata, b->extradata,
                            static_cast<std::size_t>(a->extradata_size)) == 0);
    }

    std::mutex mutex_;
    std::vector<Kept> idle_;
};

foundation::Error failure(const std::string& what, int code) {
    return foundation::Error{what + ": " + media::ffmpeg::errorText(code)};
}

// Appends whatever the resampler produces for `frame` (nullptr drains it) to `out`.
foundation::Status appendConverted(SwrContext* swr, const AVFrame* frame, std::vector<float>& out) {
    const int inCount = frame ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(swr, inCount);
    if (room < 0) return failure("cannot convert the audio", room);
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(room));
    std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.data() + start);
    const int produced = swr_convert(
        swr, &dst, room, frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
        inCount);
    if (produced < 0) {
        out.resize(start);
        return failure("cannot convert the audio", produced);
    }
    out.resize(start + static_cast<std::size_t>(produced));
    return {};
}

} // namespace

foundation::Expected<DecodedAudio> decodeAudio(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return foundation::Error{"no audio data (the data is empty)"};
    media::ffmpeg::quietLogging();

    MemoryReader reader{bytes};
    Demuxer demuxer;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr) return foundation::Error{"out of memory"};
    demuxer.io = avio_alloc_context(buffer, kIoBufferSize, 0, &reader, &MemoryReader::read, nullptr,
                                    &MemoryReader::seek);
    if (demuxer.io == nullptr) {
        av_free(buffer);
        return foundation::Error{"out of memory"};
    }
    demuxer.format = avformat_alloc_context();
    if (demuxer.format == nullptr) return foundation::Error{"out of memory"};
    demuxer.format->pb = demuxer.io;
    demuxer.format->flags |= AVFMT_FLAG_CUSTOM_IO;

    // On failure avformat_open_input frees the context, so the owner must not free it again.
    int rc = avformat_open_input(&demuxer.format, nullptr, nullptr, nullptr);
    if (rc < 0) return failure("not a readable audio file", rc);

    // Probing the streams opens a decoder of its own and decodes the first packets; a header
    // that already states the codec, rate and channels (an .m4a's, a WAV's) needs none of it,
    // and the one decoder below is the only one opened.
    const AVCodec* codec = nullptr;
    int streamIndex = av_find_best_stream(demuxer.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    const auto stated = [&] {
        if (streamIndex < 0 || codec == nullptr) return false;
        const AVCodecParameters* p = demuxer.format->streams[streamIndex]->codecpar;
        return p->sample_rate > 0 && p->ch_layout.nb_channels > 0;
    };
    if (!stated()) {
        rc = avformat_find_stream_info(demuxer.format, nullptr);
        if (rc < 0) return failure("cannot read the stream layout", rc);
        codec = nullptr;
        streamIndex = av_find_best_stream(demuxer.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    }
    if (streamIndex == AVERROR_STREAM_NOT_FOUND)
        return foundation::Error{"the file has no audio stream"};
    if (streamIndex < 0 || codec == nullptr)
        return foundation::Error{"no decoder for the audio in this file"};
    const AVStream* stream = demuxer.format->streams[streamIndex];

    media::ffmpeg::CodecContextPtr decoder = DecoderPool::shared().take(stream->codecpar);
    if (!decoder) {
        decoder.reset(avcodec_alloc_context3(codec));
        if (!decoder) return foundation::Error{"out of memory"};
        rc = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
        if (rc < 0) return failure("cannot set up the decoder", rc);
        decoder->pkt_timebase = stream->time_base;
        rc = avcodec_open2(decoder.get(), codec, nullptr);
        if (rc < 0) return failure(std::string("cannot open the ") + codec->name + " decoder", rc);
    }

    media::ffmpeg::FramePtr frame(av_frame_alloc());
    media::ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!frame || !packet) return foundation::Error{"out of memory"};

    DecodedAudio result;
    result.formatName = demuxer.format->iformat->name;
    result.codecName = codec->name;
    std::vector<float>& samples = result.pcm.samples;
    // A hint only: headers can lie, so the reservation is capped and the vector grows past it.
    // Room for the codec's padding and the converter's look-ahead on top keeps the last frames
    // from doubling the buffer.
    if (stream->duration > 0) {
        const double expected = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        samples.reserve(static_cast<std::size_t>(std::min(expected, 600.0) * kSampleRate) +
                        kReserveSlackSamples);
    }

    // The converter is set up from the first decoded frame, whose layout and rate are the real
    // ones (container headers can be missing or wrong).
    media::ffmpeg::SwrPtr resampler;
    AVChannelLayout inputLayout{};
    int inputRate = 0;
    int inputFormat = -1;
    std::size_t frames = 0;
    std::string lastError;

    auto takeFrames = [&]() -> foundation::Status {
        for (;;) {
            int r = avcodec_receive_frame(decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
            if (r < 0) {
                // A damaged packet loses its audio but not the rest of the file.
                lastError = media::ffmpeg::errorText(r);
                return {};
            }
            const bool changed = !resampler || frame->sample_rate != inputRate ||
                                 frame->format != inputFormat ||
                                 av_channel_layout_compare(&frame->ch_layout, &inputLayout) != 0;
            if (changed) {
                if (resampler) {
                    if (foundation::Status s = appendConverted(resampler.get(), nullptr, samples);
                        !s)
                        return s;
                }
                AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
                SwrContext* swr = nullptr;
                r = swr_alloc_set_opts2(
                    &swr, &mono, AV_SAMPLE_FMT_FLT, kSampleRate, &frame->ch_layout,
                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
                resampler.reset(swr);
                if (r < 0) return failure("cannot convert the audio", r);
                // Downmix weights are scaled to sum to at most 1, so a stereo file with the same
                // signal in both channels decodes at that signal's level and nothing clips.
                r = av_opt_set_double(swr, "rematrix_maxval", 1.0, 0);
                if (r < 0 || (r = swr_init(swr)) < 0) return failure("cannot convert the audio", r);
                av_channel_layout_uninit(&inputLayout);
                av_channel_layout_copy(&inputLayout, &frame->ch_layout);
                inputRate = frame->sample_rate;
                inputFormat = frame->format;
            }
            foundation::Status s = appendConverted(resampler.get(), frame.get(), samples);
            av_frame_unref(frame.get());
            if (!s) return s;
            ++frames;
        }
    };

    foundation::Status status;
    while (status) {
        rc = av_read_frame(demuxer.format, packet.get());
        if (rc < 0) break; // end of data, or data cut short: keep what decoded
        if (packet->stream_index == streamIndex) {
            const int sent = avcodec_send_packet(decoder.get(), packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) lastError = media::ffmpeg::errorText(sent);
            status = takeFrames();
        }
        av_packet_unref(packet.get());
    }
    if (status && avcodec_send_packet(decoder.get(), nullptr) >= 0) status = takeFrames();
    if (status && resampler) status = appendConverted(resampler.get(), nullptr, samples);
    av_channel_layout_uninit(&inputLayout);
    if (!status) return foundation::Error{status.error()};
    if (lastError.empty()) DecoderPool::shared().give(std::move(decoder), stream->codecpar);

    if (frames == 0 || samples.empty()) {
        std::string message = "no audio could be decoded";
        if (!lastError.empty()) message += ": " + lastError;
        return foundation::Error{message};
    }
    // Codecs work in whole frames, so the decoded audio can run past the real end by up to a
    // frame of padding. Containers that state the exact length (an .m4a's edit list) say where
    // the audio ends; a stated length far shorter than what decoded is an estimate, not a trim.
    if (stream->duration > 0) {
        const double declared = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        const std::size_t end = secondsToSamples(declared);
        if (end > 0 && end < samples.size() && samples.size() - end <= kMaxPaddingSamples)
            samples.resize(end);
    }
    // Giving back a little spare room would cost a copy of the whole clip.
    if (samples.capacity() - samples.size() > kReserveSlackSamples) samples.shrink_to_fit();
    result.seconds = result.pcm.seconds();
    return result;
}

foundation::Expected<DecodedAudio> decodeAudioFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return foundation::Error{"cannot open " + path + ": " + std::strerror(errno)};
    const std::streamoff size = file.tellg();
    if (size < 0) return foundation::Error{"cannot read " + path};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return foundation::Error{"cannot read " + path};
    foundation::Expected<DecodedAudio> decoded = decodeAudio(bytes);
    if (!decoded) return foundation::Error{"cannot decode " + path + ": " + decoded.error()};
    return decoded;
}

} // namespace audio
