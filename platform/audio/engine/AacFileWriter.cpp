#include "platform/audio/engine/AacFileWriter.h"

#include "platform/audio/engine/FfmpegSupport.h"
#include "platform/audio/engine/FragmentedMp4.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <filesystem>
#include <vector>

namespace audio {

namespace {

// Input is converted in slices of this many samples so the scratch planes stay small however
// much a caller passes to one write().
constexpr std::size_t kSliceSamples = 8192;

Error failure(const std::string& path, const std::string& what, int code) {
    return Error{"cannot " + what + " " + path + ": " + ffmpeg::errorText(code)};
}

} // namespace

struct AacFileWriter::State {
    std::string path;
    int bitrate = 0;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    ffmpeg::CodecContextPtr encoder;
    ffmpeg::SwrPtr resampler;
    ffmpeg::FifoPtr fifo;
    ffmpeg::FramePtr frame;
    ffmpeg::PacketPtr packet;
    mp4::FragmentCutter fragments;
    std::vector<std::vector<float>> planes; // resampler output, one vector per channel
    std::int64_t nextPts = 0;
    std::uint64_t samplesIn = 0;
    bool finished = false;

    ~State() {
        if (format != nullptr) {
            (void)mp4::closeOutput(format);
            avformat_free_context(format);
        }
    }

    // Sends one frame (or nullptr to drain) and muxes every packet the encoder has ready.
    Status encode(AVFrame* input) {
        int rc = avcodec_send_frame(encoder.get(), input);
        if (rc < 0) return failure(path, "encode audio for", rc);
        for (;;) {
            rc = avcodec_receive_packet(encoder.get(), packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return failure(path, "encode audio for", rc);
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const std::int64_t pts = packet->pts;
            rc = av_interleaved_write_frame(format, packet.get());
            if (rc < 0) return Error{mp4::writeError(format, rc)};
            if (Status s = fragments.wrote(format, stream, pts); !s) return s;
        }
    }

    // Encodes whole frames from the queue; with `partial`, the remainder as a short last frame.
    Status drainFifo(bool partial) {
        const int frameSize = encoder->frame_size;
        for (;;) {
            const int queued = av_audio_fifo_size(fifo.get());
            if (queued == 0 || (queued < frameSize && !partial)) return {};
            const int count = std::min(queued, frameSize);
            int rc = av_frame_make_writable(frame.get());
            if (rc < 0) return failure(path, "encode audio for", rc);
            frame->nb_samples = count;
            if (av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->data), count) !=
                count)
                return Error{"cannot encode audio for " + path + ": sample queue underrun"};
            frame->pts = nextPts;
            nextPts += count;
            if (Status s = encode(frame.get()); !s) return s;
        }
    }

    // Runs the resampler over `count` input samples (nullptr flushes it) into the queue.
    Status convert(const float* input, int count) {
        const int room = swr_get_out_samples(resampler.get(), count);
        if (room < 0) return failure(path, "convert audio for", room);
        std::vector<std::uint8_t*> outputs;
        for (auto& plane : planes) {
            if (plane.size() < static_cast<std::size_t>(room)) plane.resize(room);
            outputs.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
        }
        const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(input);
        const int produced =
            swr_convert(resampler.get(), outputs.data(), room, input ? &in : nullptr, count);
        if (produced < 0) return failure(path, "convert audio for", produced);
        if (produced == 0) return {};
        if (av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(outputs.data()), produced) !=
            produced)
            return Error{"cannot encode audio for " + path + ": out of memory"};
        return {};
    }
};

int AacFileWriter::bitrateForQuality(int quality) {
    return kQualityBitrates[std::clamp(quality, 0, kQualityCount - 1)];
}

Expected<AacFileWriter> AacFileWriter::create(const std::string& path,
                                              const AacSettings& settings) {
    const int rate = settings.sampleRate == 0 ? kSampleRate : settings.sampleRate;
    const int channels = settings.channels == 0 ? 1 : settings.channels;
    if (channels != 1 && channels != 2)
        return Error{"cannot record " + path + ": " + std::to_string(channels) +
                     " channels requested, only mono or stereo are supported"};

    ffmpeg::quietLogging();
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (codec == nullptr) return Error{"cannot record " + path + ": no AAC encoder available"};
    bool rateSupported = false;
    for (const int* r = codec->supported_samplerates; r != nullptr && *r != 0; ++r)
        rateSupported = rateSupported || *r == rate;
    if (!rateSupported)
        return Error{"cannot record " + path + ": AAC does not support a sample rate of " +
                     std::to_string(rate) + " Hz"};

    auto state = std::make_unique<State>();
    state->path = path;
    state->bitrate = bitrateForQuality(settings.quality);

    int rc = avformat_alloc_output_context2(&state->format, nullptr, "ipod", path.c_str());
    if (rc < 0 || state->format == nullptr) return failure(path, "set up", rc);
    state->stream = avformat_new_stream(state->format, nullptr);
    if (state->stream == nullptr) return Error{"cannot set up " + path + ": out of memory"};

    state->encoder.reset(avcodec_alloc_context3(codec));
    if (!state->encoder) return Error{"cannot set up " + path + ": out of memory"};
    AVCodecContext* enc = state->encoder.get();
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = rate;
    av_channel_layout_default(&enc->ch_layout, channels);
    enc->bit_rate = state->bitrate;
    enc->profile = FF_PROFILE_AAC_LOW;
    enc->time_base = AVRational{1, rate};
    if (state->format->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The "fast" coder searches less for the best quantisation than the default two-loop coder;
    // recordings are speech and room sound at modest rates, and the recorder encodes on the
    // main thread as samples arrive, inside the 0.02 s animation tick.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "aac_coder", "fast", 0);
    rc = avcodec_open2(enc, codec, &options);
    av_dict_free(&options);
    if (rc < 0) return failure(path, "open the AAC encoder for", rc);
    rc = avcodec_parameters_from_context(state->stream->codecpar, enc);
    if (rc < 0) return failure(path, "set up", rc);
    state->stream->time_base = enc->time_base;

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* swr = nullptr;
    rc = swr_alloc_set_opts2(&swr, &enc->ch_layout, AV_SAMPLE_FMT_FLTP, rate, &mono,
                             AV_SAMPLE_FMT_FLT, kSampleRate, 0, nullptr);
    state->resampler.reset(swr);
    if (rc < 0) return failure(path, "set up conversion for", rc);
    // Stereo gets the mono signal at full level in both channels (SwrContext would otherwise
    // spread it at -3 dB each, as for a centre speaker).
    const double monoToEach[2] = {1.0, 1.0};
    if (channels == 2 && (rc = swr_set_matrix(swr, monoToEach, 1)) < 0)
        return failure(path, "set up conversion for", rc);
    if ((rc = swr_init(swr)) < 0) return failure(path, "set up conversion for", rc);
    state->planes.resize(channels);

    state->fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, enc->frame_size * 2));
    state->frame.reset(av_frame_alloc());
    state->packet.reset(av_packet_alloc());
    if (!state->fifo || !state->frame || !state->packet)
        return Error{"cannot set up " + path + ": out of memory"};
    state->frame->format = AV_SAMPLE_FMT_FLTP;
    state->frame->sample_rate = rate;
    state->frame->nb_samples = enc->frame_size;
    rc = av_channel_layout_copy(&state->frame->ch_layout, &enc->ch_layout);
    if (rc < 0 || (rc = av_frame_get_buffer(state->frame.get(), 0)) < 0)
        return failure(path, "set up", rc);

    // Opening for writing truncates an existing file, which is how a new recording replaces an
    // old one at the same path.
    if (Status s = mp4::openOutput(state->format, path); !s) return Error{s.error()};
    AVDictionary* muxing = mp4::fragmentedOptions();
    rc = avformat_write_header(state->format, &muxing);
    av_dict_free(&muxing);
    if (rc >= 0 && !state->fragments.started(state->format)) rc = AVERROR(EIO);
    if (rc < 0) {
        (void)mp4::closeOutput(state->format);
        std::error_code ignored; // the header error is the one worth reporting
        std::filesystem::remove(path, ignored);
        return failure(path, "write", rc);
    }
    return AacFileWriter(std::move(state));
}

AacFileWriter::AacFileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
AacFileWriter::AacFileWriter(AacFileWriter&&) noexcept = default;

AacFileWriter& AacFileWriter::operator=(AacFileWriter&& other) noexcept {
    if (this != &other) {
        // The file this writer was producing is completed before it lets go of it.
        if (state_) (void)finish();
        state_ = std::move(other.state_);
    }
    return *this;
}

AacFileWriter::~AacFileWriter() {
    // A destructor has nobody to report to; callers who care about the outcome call finish().
    if (state_) (void)finish();
}

Status AacFileWriter::write(const float* samples, std::size_t n) {
    if (!state_) return Error{"write to an audio writer that was moved from"};
    if (state_->finished) return Error{"write to " + state_->path + " after it was finished"};
    for (std::size_t done = 0; done < n; done += kSliceSamples) {
        const int count = static_cast<int>(std::min(kSliceSamples, n - done));
        if (Status s = state_->convert(samples + done, count); !s) return s;
        if (Status s = state_->drainFifo(false); !s) return s;
    }
    state_->samplesIn += n;
    return {};
}

Status AacFileWriter::finish() {
    if (!state_) return Error{"finish an audio writer that was moved from"};
    State& s = *state_;
    if (s.finished) return {};
    s.finished = true;
    Status result = s.convert(nullptr, 0);
    if (result) result = s.drainFifo(true);
    if (result) result = s.encode(nullptr);
    if (result) {
        const int rc = av_write_trailer(s.format);
        if (rc < 0) result = failure(s.path, "complete", rc);
    }
    Status closed = mp4::closeOutput(s.format);
    if (result && !closed) result = closed;
    // Even after a failed write (a full disk) the fragments written so far play; the rewrite
    // is tried all the same and, when it cannot be made, leaves them as they are.
    const mp4::AudioExtent extent{
        s.encoder->initial_padding,
        av_rescale(static_cast<std::int64_t>(s.samplesIn), s.encoder->sample_rate, kSampleRate)};
    Status rewritten = mp4::rewriteWithIndexInFront(s.path, "ipod", extent);
    if (result && !rewritten)
        result = Error{rewritten.error() + " (the recording stays in its fragmented form)"};
    // The codec state is no longer needed; keep only what the accessors report.
    s.encoder.reset();
    s.resampler.reset();
    s.fifo.reset();
    s.frame.reset();
    s.packet.reset();
    s.planes.clear();
    return result;
}

bool AacFileWriter::finished() const {
    return !state_ || state_->finished;
}

const std::string& AacFileWriter::path() const {
    static const std::string none;
    return state_ ? state_->path : none;
}

int AacFileWriter::bitrate() const {
    return state_ ? state_->bitrate : 0;
}

std::uint64_t AacFileWriter::samplesWritten() const {
    return state_ ? state_->samplesIn : 0;
}

} // namespace audio
