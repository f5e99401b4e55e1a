#include "platform/audio/engine/AacFileWriter.h"

#include "platform/foundation/Durable.h"
#include "platform/media/FfmpegSupport.h"
#include "platform/media/FragmentedMp4.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

namespace audio {

namespace {

// Input is converted in slices of this many samples so the scratch planes stay small however
// much a caller passes to one write().
constexpr std::size_t kSliceSamples = 8192;

foundation::Error failure(const std::string& path, const std::string& what, int code) {
    return foundation::Error{"cannot " + what + " " + path + ": " + media::ffmpeg::errorText(code)};
}

} // namespace

// An open AAC encoder with its converter and frame queue, kept from one recording to the next.
//
// Opening the encoder costs about a megabyte of tables and state, and the lock screen makes a
// recorder at every display-on, so an encoder is not drained and closed when a file ends.
// FFmpeg's AAC encoder cannot be reset after draining; instead the end of a recording is pushed
// through it with filler frames: the partial last frame is completed and whole frames follow
// until the packet covering the last real sample is out. The encoder goes on from there into
// the next recording. What the filler decodes to is in no file: the last packet of a file
// decodes completely without its successor and is cut at the real end, and the next file's
// first packet (the one that primes the decoder, as with a fresh encoder, and that its edit
// list skips) was encoded knowing that file's first frames, so its overlap with them
// reconstructs them as a fresh encoder's priming packet does.
struct AacEncoder {
    int rate = 0, channels = 0, bitrate = 0;
    bool leastEffort = false; // the lowest quality: no optional coding tools (see open)
    media::ffmpeg::CodecContextPtr codec;
    media::ffmpeg::SwrPtr resampler; // only for another rate than the engine's
    media::ffmpeg::FifoPtr fifo;
    media::ffmpeg::FramePtr frame;
    media::ffmpeg::PacketPtr packet;
    std::vector<std::vector<float>> planes; // resampler output, one vector per channel
    std::vector<float> captured;            // the input on the 16-bit grid (see quantize)
    std::int64_t nextPts = 0;               // the next frame's place in the encoder's input
    bool usable = true;                     // false after a codec failure: not kept

    static foundation::Expected<std::unique_ptr<AacEncoder>> open(int rate, int channels,
                                                                  int bitrate, bool leastEffort);
};

namespace {

// Encoders waiting for a recording with their settings; two recordings at once are the most
// the phone makes.
struct EncoderPool {
    static constexpr std::size_t kMaxIdle = 2;
    std::mutex mutex;
    std::vector<std::unique_ptr<AacEncoder>> idle;

    // Never destroyed: a recorder the program still holds at exit gives its encoder back after
    // every static object is gone.
    static EncoderPool& shared() {
        static auto* pool = new EncoderPool;
        return *pool;
    }

    foundation::Expected<std::unique_ptr<AacEncoder>> take(int rate, int channels, int bitrate,
                                                           bool leastEffort) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = idle.begin(); it != idle.end(); ++it) {
                if ((*it)->rate == rate && (*it)->channels == channels &&
                    (*it)->bitrate == bitrate && (*it)->leastEffort == leastEffort) {
                    std::unique_ptr<AacEncoder> encoder = std::move(*it);
                    idle.erase(it);
                    return encoder;
                }
            }
        }
        return AacEncoder::open(rate, channels, bitrate, leastEffort);
    }

    void give(std::unique_ptr<AacEncoder> encoder) {
        if (!encoder || !encoder->usable) return;
        std::lock_guard<std::mutex> lock(mutex);
        if (idle.size() >= kMaxIdle) idle.erase(idle.begin()); // the longest unused goes
        idle.push_back(std::move(encoder));
    }
};

} // namespace

foundation::Expected<std::unique_ptr<AacEncoder>> AacEncoder::open(int rate, int channels,
                                                                   int bitrate, bool leastEffort) {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (codec == nullptr) return foundation::Error{"no AAC encoder available"};
    auto e = std::make_unique<AacEncoder>();
    e->rate = rate;
    e->channels = channels;
    e->bitrate = bitrate;
    e->leastEffort = leastEffort;
    e->codec.reset(avcodec_alloc_context3(codec));
    if (!e->codec) return foundation::Error{"out of memory"};
    AVCodecContext* enc = e->codec.get();
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = rate;
    av_channel_layout_default(&enc->ch_layout, channels);
    enc->bit_rate = bitrate;
    enc->profile = FF_PROFILE_AAC_LOW;
    enc->time_base = AVRational{1, rate};
    // The MPEG-4 muxer keeps the codec set-up in the file's header.
    enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    for (const auto& [name, value] : AacFileWriter::encoderOptions(leastEffort ? 0 : 1))
        av_dict_set(&options, name.c_str(), value.c_str(), 0);
    int rc = avcodec_open2(enc, codec, &options);
    av_dict_free(&options);
    if (rc < 0)
        return foundation::Error{"cannot open the AAC encoder: " + media::ffmpeg::errorText(rc)};

    // At the engine's own rate the mono input is already the encoder's planar layout (each
    // channel the same plane); only another rate needs a resampler.
    if (rate != kSampleRate) {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* swr = nullptr;
        rc = swr_alloc_set_opts2(&swr, &enc->ch_layout, AV_SAMPLE_FMT_FLTP, rate, &mono,
                                 AV_SAMPLE_FMT_FLT, kSampleRate, 0, nullptr);
        e->resampler.reset(swr);
        if (rc < 0)
            return foundation::Error{"cannot set up conversion: " + media::ffmpeg::errorText(rc)};
        // Stereo gets the mono signal at full level in both channels (SwrContext would
        // otherwise spread it at -3 dB each, as for a centre speaker).
        const double monoToEach[2] = {1.0, 1.0};
        if (channels == 2 && (rc = swr_set_matrix(swr, monoToEach, 1)) < 0)
            return foundation::Error{"cannot set up conversion: " + media::ffmpeg::errorText(rc)};
        if ((rc = swr_init(swr)) < 0)
            return foundation::Error{"cannot set up conversion: " + media::ffmpeg::errorText(rc)};
        e->planes.resize(static_cast<std::size_t>(channels));
    }

    e->fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, enc->frame_size * 2));
    e->frame.reset(av_frame_alloc());
    e->packet.reset(av_packet_alloc());
    if (!e->fifo || !e->frame || !e->packet) return foundation::Error{"out of memory"};
    e->frame->format = AV_SAMPLE_FMT_FLTP;
    e->frame->sample_rate = rate;
    e->frame->nb_samples = enc->frame_size;
    rc = av_channel_layout_copy(&e->frame->ch_layout, &enc->ch_layout);
    if (rc < 0 || (rc = av_frame_get_buffer(e->frame.get(), 0)) < 0)
        return foundation::Error{"cannot set up the encoder's frames: " +
                                 media::ffmpeg::errorText(rc)};
    // The filler of a file that ends before its first whole frame comes from here.
    av_samples_set_silence(e->frame->extended_data, 0, enc->frame_size, channels,
                           AV_SAMPLE_FMT_FLTP);
    return e;
}

struct AacFileWriter::State {
    std::string path;
    int bitrate = 0;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    std::unique_ptr<AacEncoder> encoder;
    media::mp4::FragmentCutter fragments;
    std::int64_t fileStart = 0; // the encoder's input position where this file begins
    std::uint64_t samplesIn = 0;
    bool finished = false;

    ~State() {
        if (format != nullptr) {
            (void)media::mp4::closeOutput(format);
            avformat_free_context(format);
        }
    }

    foundation::Status codecFailure(const std::string& what, int code) {
        encoder->usable = false;
        return failure(path, what, code);
    }

    // Muxes a packet of this file: the priming packet before its start and everything up to
    // `end` (in the encoder's input); packets of the filler between files are dropped.
    foundation::Status mux(AVPacket* packet, std::int64_t end) {
        if (packet->pts < fileStart - encoder->codec->frame_size || packet->pts >= end) {
            av_packet_unref(packet);
            return {};
        }
        packet->pts -= fileStart;
        packet->dts -= fileStart;
        av_packet_rescale_ts(packet, encoder->codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const std::int64_t pts = packet->pts;
        const int rc = av_interleaved_write_frame(format, packet);
        if (rc < 0) return foundation::Error{media::mp4::writeError(format, rc)};
        return fragments.wrote(format, stream, pts);
    }

    // Sends one frame and muxes every packet of this file the encoder has ready; the pts of
    // the last packet seen, or `lastSeen` when there was none.
    foundation::Status encode(AVFrame* input, std::int64_t end, std::int64_t* lastSeen = nullptr) {
        AVCodecContext* codec = encoder->codec.get();
        int rc = avcodec_send_frame(codec, input);
        if (rc < 0) return codecFailure("encode audio for", rc);
        AVPacket* packet = encoder->packet.get();
        for (;;) {
            rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN)) return {};
            if (rc < 0) return codecFailure("encode audio for", rc);
            if (lastSeen != nullptr) *lastSeen = packet->pts;
            if (foundation::Status s = mux(packet, end); !s) return s;
        }
    }

    foundation::Status sendFrame(int count, std::int64_t end, std::int64_t* lastSeen = nullptr) {
        AVFrame* frame = encoder->frame.get();
        int rc = av_frame_make_writable(frame);
        if (rc < 0) return codecFailure("encode audio for", rc);
        frame->nb_samples = count;
        if (av_audio_fifo_read(encoder->fifo.get(), reinterpret_cast<void**>(frame->data), count) !=
            count)
            return foundation::Error{"cannot encode audio for " + path + ": sample queue underrun"};
        frame->pts = encoder->nextPts;
        encoder->nextPts += count;
        return encode(frame, end, lastSeen);
    }

    // Encodes the whole frames waiting in the queue.
    foundation::Status drainFifo() {
        const int frameSize = encoder->codec->frame_size;
        while (av_audio_fifo_size(encoder->fifo.get()) >= frameSize)
            if (foundation::Status s = sendFrame(frameSize, INT64_MAX); !s) return s;
        return {};
    }

    // Pushes the end of the file through the encoder with filler frames (see AacEncoder).
    foundation::Status flushEnd() {
        const int frameSize = encoder->codec->frame_size;
        AVAudioFifo* fifo = encoder->fifo.get();
        const int queued = av_audio_fifo_size(fifo);
        if (queued == 0 && encoder->nextPts == fileStart) return {}; // nothing was recorded
        // The file ends at the next frame boundary: the last real sample's frame is completed
        // with filler, and filler frames go in until the packet covering that frame is out.
        const std::int64_t end = encoder->nextPts + (queued > 0 ? frameSize : 0);
        if (foundation::Status s = filler(queued > 0 ? frameSize - queued : 0); !s) return s;
        std::int64_t lastSeen = INT64_MIN;
        for (int sent = 0; lastSeen < end - frameSize; ++sent) {
            if (sent == 8) {
                encoder->usable = false;
                return foundation::Error{"cannot encode audio for " + path +
                                         ": the encoder holds back frames"};
            }
            if (av_audio_fifo_size(fifo) < frameSize)
                if (foundation::Status s = filler(frameSize); !s) return s;
            if (foundation::Status s = sendFrame(frameSize, end, &lastSeen); !s) return s;
        }
        return {};
    }

    // Queues `count` samples that belong to no file. They repeat the last frame sent rather
    // than being silence: the encoder's rate control carries on as over steady sound instead of
    // saving up bits over silence and spending them (and time) on the next file.
    foundation::Status filler(int count) {
        if (count <= 0) return {};
        AVFrame* last = encoder->frame.get();
        std::vector<void*> planes(static_cast<std::size_t>(encoder->channels));
        for (std::size_t c = 0; c < planes.size(); ++c)
            planes[c] = last->data[c];
        const int frameSize = encoder->codec->frame_size;
        for (int left = count; left > 0;) {
            const int n = std::min(left, frameSize);
            if (av_audio_fifo_write(encoder->fifo.get(), planes.data(), n) != n)
                return foundation::Error{"cannot encode audio for " + path + ": out of memory"};
            left -= n;
        }
        return {};
    }

    // The samples as a 16-bit capture delivers them, the form in which a phone's microphone
    // and a 16-bit file reach an encoder: each rounded to the nearest of 65536 steps. (Exact
    // floats of a synthetic tone have no noise floor at all, and on those the fast coder works
    // about twice as hard per frame for the same bitrate, ffmpeg's own tool no less.)
    const float* quantize(const float* input, int count) {
        std::vector<float>& out = encoder->captured;
        if (out.size() < static_cast<std::size_t>(count)) out.resize(static_cast<std::size_t>(count));
        // Adding and taking away 1.5 * 2^23 rounds a float of magnitude below 2^22 to the
        // nearest integer (ties to even, as lrint does) in two vectorisable additions.
        constexpr float kRound = 12582912.0f;
        for (int i = 0; i < count; ++i) {
            const float scaled = std::min(std::max(input[i] * 32768.0f, -32768.0f), 32767.0f);
            out[static_cast<std::size_t>(i)] = ((scaled + kRound) - kRound) * (1.0f / 32768.0f);
        }
        return out.data();
    }

    // Queues `count` input samples, through the resampler when the file has another rate
    // (nullptr flushes it).
    foundation::Status convert(const float* input, int count) {
        if (input != nullptr) input = quantize(input, count);
        SwrContext* swr = encoder->resampler.get();
        if (swr == nullptr) {
            if (input == nullptr || count == 0) return {};
            void* same[2] = {const_cast<float*>(input), const_cast<float*>(input)}; // mono, stereo
            if (av_audio_fifo_write(encoder->fifo.get(), same, count) != count)
                return foundation::Error{"cannot encode audio for " + path + ": out of memory"};
            return {};
        }
        const int room = swr_get_out_samples(swr, count);
        if (room < 0) return codecFailure("convert audio for", room);
        std::vector<std::uint8_t*> outputs;
        for (auto& plane : encoder->planes) {
            if (plane.size() < static_cast<std::size_t>(room)) plane.resize(room);
            outputs.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
        }
        const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(input);
        const int produced = swr_convert(swr, outputs.data(), room, input ? &in : nullptr, count);
        if (produced < 0) return codecFailure("convert audio for", produced);
        if (produced == 0) return {};
        if (av_audio_fifo_write(encoder->fifo.get(), reinterpret_cast<void**>(outputs.data()),
                                produced) != produced)
            return foundation::Error{"cannot encode audio for " + path + ": out of memory"};
        return {};
    }
};

int AacFileWriter::bitrateForQuality(int quality) {
    return kQualityBitrates[std::clamp(quality, 0, kQualityCount - 1)];
}

std::vector<std::pair<std::string, std::string>> AacFileWriter::encoderOptions(int quality) {
    // The "fast" coder searches less for the best quantisation than the default two-loop coder;
    // recordings are speech and room sound at modest rates.
    std::vector<std::pair<std::string, std::string>> options = {{"aac_coder", "fast"}};
    if (quality <= 0) {
        // The lowest quality is the encoder's least effort at its bitrate: no temporal noise
        // shaping (sharper transients) and no noise substitution (noisy bands coded as noise),
        // which together cost about a tenth of the encoding. The file is AAC-LC all the same.
        options.emplace_back("aac_tns", "0");
        options.emplace_back("aac_pns", "0");
    }
    return options;
}

foundation::Expected<AacFileWriter> AacFileWriter::create(const std::string& path,
                                                          const AacSettings& settings) {
    const int rate = settings.sampleRate == 0 ? kSampleRate : settings.sampleRate;
    const int channels = settings.channels == 0 ? 1 : settings.channels;
    if (channels != 1 && channels != 2)
        return foundation::Error{"cannot record " + path + ": " + std::to_string(channels) +
                                 " channels requested, only mono or stereo are supported"};

    media::ffmpeg::quietLogging();
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (codec == nullptr)
        return foundation::Error{"cannot record " + path + ": no AAC encoder available"};
    bool rateSupported = false;
    for (const int* r = codec->supported_samplerates; r != nullptr && *r != 0; ++r)
        rateSupported = rateSupported || *r == rate;
    if (!rateSupported)
        return foundation::Error{"cannot record " + path +
                                 ": AAC does not support a sample rate of " + std::to_string(rate) +
                                 " Hz"};

    auto state = std::make_unique<State>();
    state->path = path;
    state->bitrate = bitrateForQuality(settings.quality);

    int rc = avformat_alloc_output_context2(&state->format, nullptr, "ipod", path.c_str());
    if (rc < 0 || state->format == nullptr) return failure(path, "set up", rc);
    state->stream = avformat_new_stream(state->format, nullptr);
    if (state->stream == nullptr)
        return foundation::Error{"cannot set up " + path + ": out of memory"};

    auto encoder = EncoderPool::shared().take(rate, channels, state->bitrate,
                                              settings.quality <= 0);
    if (!encoder) return foundation::Error{"cannot record " + path + ": " + encoder.error()};
    state->encoder = std::move(encoder).value();
    state->fileStart = state->encoder->nextPts;
    AVCodecContext* enc = state->encoder->codec.get();
    rc = avcodec_parameters_from_context(state->stream->codecpar, enc);
    if (rc < 0) return failure(path, "set up", rc);
    state->stream->time_base = enc->time_base;

    // Opening for writing truncates an existing file, which is how a new recording replaces an
    // old one at the same path.
    if (foundation::Status s = media::mp4::openOutput(state->format, path); !s) {
        EncoderPool::shared().give(std::move(state->encoder)); // untouched: another file takes it
        return foundation::Error{s.error()};
    }
    AVDictionary* muxing = media::mp4::fragmentedOptions();
    rc = avformat_write_header(state->format, &muxing);
    av_dict_free(&muxing);
    if (rc >= 0 && !state->fragments.started(state->format)) rc = AVERROR(EIO);
    if (rc < 0) {
        (void)media::mp4::closeOutput(state->format);
        media::mp4::removeOutputFile(path); // the header error is the one worth reporting
        (void)media::mp4::takeWriteFailure(path);
        EncoderPool::shared().give(std::move(state->encoder));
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

foundation::Status AacFileWriter::write(const float* samples, std::size_t n) {
    if (!state_) return foundation::Error{"write to an audio writer that was moved from"};
    if (state_->finished)
        return foundation::Error{"write to " + state_->path + " after it was finished"};
    for (std::size_t done = 0; done < n; done += kSliceSamples) {
        const int count = static_cast<int>(std::min(kSliceSamples, n - done));
        if (foundation::Status s = state_->convert(samples + done, count); !s) return s;
        if (foundation::Status s = state_->drainFifo(); !s) return s;
    }
    state_->samplesIn += n;
    return {};
}

foundation::Status AacFileWriter::finish() {
    if (!state_) return foundation::Error{"finish an audio writer that was moved from"};
    State& s = *state_;
    if (s.finished) return {};
    s.finished = true;
    AacEncoder& encoder = *s.encoder;
    // Only a converter that changes the rate holds samples back; it starts afresh afterwards.
    foundation::Status result;
    if (encoder.rate != kSampleRate) {
        result = s.convert(nullptr, 0);
        if (const int rc = swr_init(encoder.resampler.get()); result && rc < 0)
            result = s.codecFailure("convert audio for", rc);
    }
    if (result) result = s.drainFifo();
    if (result) result = s.flushEnd();
    if (result) {
        const int rc = av_write_trailer(s.format);
        if (rc < 0) result = failure(s.path, "complete", rc);
    }
    foundation::Status closed = media::mp4::closeOutput(s.format);
    if (result && !closed) result = closed;
    // A last fragment that the disk took only part of is cut off, as one mid-recording is.
    if (!result) s.fragments.cutBack(s.path.c_str());
    // Even after a failed write (a full disk) the fragments written so far play; the rewrite
    // is tried all the same and, when it cannot be made, leaves them as they are.
    const media::mp4::AudioExtent extent{
        encoder.codec->initial_padding,
        av_rescale(static_cast<std::int64_t>(s.samplesIn), encoder.rate, kSampleRate)};
    foundation::Status rewritten = media::mp4::rewriteWithIndexInFront(s.path, "ipod", extent);
    if (!rewritten) {
        // The fragmented file is the recording now: its bytes go to the disk as the rewrite's
        // would have (the rewrite syncs its own file before renaming it over this one).
        (void)foundation::durable::syncFile(s.path);
        if (result)
            result = foundation::Error{rewritten.error() +
                                       " (the recording stays in its fragmented form)"};
    }
    // A frame left in the queue by a failure would belong to no file.
    if (av_audio_fifo_size(encoder.fifo.get()) != 0) encoder.usable = false;
    EncoderPool::shared().give(std::move(s.encoder));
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
