/*
 * Encodes pictures as H.264 and mono float samples as AAC into one fragmented MP4, which is
 * rewritten with its index in front at the end. create() opens both encoders, then the file, then
 * writes the header. Pictures and samples may then arrive on two threads, one for each kind; both
 * paths end in State::encode(), which locks only the writing of the file. finish() drains both
 * encoders without regard to those threads, so they must have stopped writing by then. An encoder
 * destroyed before it finished removes the file it made.
 */
#include "device/sim/VideoEncoder.h"

#include "platform/audio/engine/Pcm.h"
#include "platform/media/FfmpegSupport.h"
#include "platform/media/FragmentedMp4.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>

namespace sim {

using foundation::Error;
using foundation::Status;
namespace ff = media::ffmpeg;

// The picture path and the sound path each have their own codec context, packet and counters, so
// these need no lock; what they share, the format context and the fragment cutter, is used under
// `muxing` while encoding.
struct VideoEncoder::State {
    std::string path;
    int width = 0, height = 0; // encoded size (even)
    AVFormatContext* format = nullptr;
    bool fileMade = false; // this encoder created the file at `path`
    bool finished = false;

    AVStream* videoStream = nullptr;
    ff::CodecContextPtr video;
    // Counts in units of 1/fps and doubles as the next timestamp: at 50 fps, frame 100 is shown at
    // 2 s.
    std::int64_t nextFrame = 0;

    AVStream* audioStream = nullptr;
    ff::CodecContextPtr audio;
    ff::FifoPtr fifo;
    ff::FramePtr audioFrame;
    // Samples passed to the encoder, while samplesIn counts those accepted. With 1024-sample
    // frames and 1500 samples in, nextSample is 1024 and 476 wait in the queue.
    std::int64_t nextSample = 0;
    std::uint64_t samplesIn = 0;

    ff::PacketPtr videoPacket, audioPacket; // one each: the two encoders run on two threads
    std::mutex muxing;                      // the file is written by both
    media::mp4::FragmentCutter fragments;   // under `muxing`

    // Also cleans up after a create() that failed halfway. The file is closed before it is
    // removed, and fileMade spares a file already at `path` when the failure came before this
    // encoder opened it.
    ~State() {
        if (format != nullptr) {
            (void)media::mp4::closeOutput(format);
            avformat_free_context(format);
        }
        if (!finished && fileMade) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }

    Error failure(const std::string& what, int code) const {
        return Error{"video " + path + ": cannot " + what + ": " + ff::errorText(code)};
    }

    // Sends a frame (or nullptr to drain) and muxes every packet the encoder has ready.
    Status encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        AVPacket* packet = codec == video.get() ? videoPacket.get() : audioPacket.get();
        int rc = avcodec_send_frame(codec, frame);
        // An encoder that has been drained answers a second drain with end-of-file. Accepting that
        // lets finish() be called again after a later step failed.
        if (rc < 0 && !(frame == nullptr && rc == AVERROR_EOF)) return failure("encode", rc);
        for (;;) {
            rc = avcodec_receive_packet(codec, packet);
            // Both are normal ends: the encoder wants more input before it gives another packet,
            // or it is fully drained. One frame in may therefore yield no packet, or several.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return failure("encode", rc);
            // The muxer may replace the stream's time base when the header is written. If 1/50
            // became 1/12800, frame 100 would go from timestamp 100 to 25600.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Read before the write, which takes over the packet's data and leaves the packet
            // blank. That is also why the loop can reuse it without releasing it.
            const std::int64_t pts = packet->pts;
            // Taken after the packet is encoded and released at each turn of the loop, so the
            // other thread can encode meanwhile.
            std::lock_guard<std::mutex> lock(muxing);
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) return Error{"video " + media::mp4::writeError(format, rc)};
            if (Status s = fragments.wrote(format, stream, pts); !s)
                return Error{"video " + s.error()};
        }
    }

    // Encodes whole AAC frames from the queue; with `partial`, the rest as a short last frame.
    Status drainAudio(bool partial) {
        const int frameSize = audio->frame_size;
        for (;;) {
            const int queued = av_audio_fifo_size(fifo.get());
            // With 2500 samples queued and frames of 1024, two frames go out and 452 samples stay.
            // With `partial` they follow as a short frame, which the encoder takes only as its
            // last, so only finish() asks for it.
            if (queued == 0 || (queued < frameSize && !partial)) return {};
            const int count = std::min(queued, frameSize);
            // The encoder may still hold a reference to the previous frame's samples; this gives
            // the frame a buffer of its own before it is overwritten.
            int rc = av_frame_make_writable(audioFrame.get());
            if (rc < 0) return failure("encode audio", rc);
            audioFrame->nb_samples = count;
            av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(audioFrame->data), count);
            audioFrame->pts = nextSample;
            nextSample += count;
            if (Status s = encode(audio.get(), audioStream, audioFrame.get()); !s) return s;
        }
    }

    Status openVideo(int fps) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (codec == nullptr) return Error{"video " + path + ": no libx264 encoder in FFmpeg"};
        videoStream = avformat_new_stream(format, nullptr);
        video.reset(avcodec_alloc_context3(codec));
        if (videoStream == nullptr || !video) return Error{"video " + path + ": out of memory"};
        AVCodecContext* c = video.get();
        c->width = width;
        c->height = height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = AVRational{1, fps};
        c->framerate = AVRational{fps, 1};
        // At most two seconds between key frames: 100 frames at 50 fps.
        c->gop_size = fps * 2;
        // MP4 keeps the codec's parameter sets in its header, so the encoder has to hand them over
        // once instead of repeating them in the stream.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(c->priv_data, "preset", VideoSettings::kPreset, 0);
        av_opt_set_int(c->priv_data, "crf", VideoSettings::kCrf, 0);
        c->thread_count = VideoSettings::encoderThreads();
        int rc = avcodec_open2(c, codec, nullptr);
        if (rc < 0) return failure("open the H.264 encoder", rc);
        // Copied only after the encoder is open, as opening it produces the header data that the
        // stream needs.
        rc = avcodec_parameters_from_context(videoStream->codecpar, c);
        if (rc < 0) return failure("set up the video stream", rc);
        videoStream->time_base = c->time_base;
        videoStream->avg_frame_rate = c->framerate;
        return {};
    }

    Status openAudio() {
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        if (codec == nullptr) return Error{"video " + path + ": no AAC encoder in FFmpeg"};
        audioStream = avformat_new_stream(format, nullptr);
        audio.reset(avcodec_alloc_context3(codec));
        if (audioStream == nullptr || !audio) return Error{"video " + path + ": out of memory"};
        AVCodecContext* c = audio.get();
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = audio::kSampleRate;
        av_channel_layout_default(&c->ch_layout, 1);
        c->bit_rate = VideoSettings::kAudioBitrate;
        c->time_base = AVRational{1, audio::kSampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The "fast" coder, as the recorders use: the default two-loop search costs several times
        // as much for a sound track nobody will tell apart.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "aac_coder", VideoSettings::kAacCoder, 0);
        int rc = avcodec_open2(c, codec, &options);
        // Opening leaves the entries it did not use in the dictionary, which still has to be
        // freed, on failure too.
        av_dict_free(&options);
        if (rc < 0) return failure("open the AAC encoder", rc);
        rc = avcodec_parameters_from_context(audioStream->codecpar, c);
        if (rc < 0) return failure("set up the audio stream", rc);
        audioStream->time_base = c->time_base;

        // Four frames is only the starting size; the queue grows when a larger block is written.
        // frame_size is known only once the encoder is open.
        fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, c->frame_size * 4));
        audioFrame.reset(av_frame_alloc());
        if (!fifo || !audioFrame) return Error{"video " + path + ": out of memory"};
        audioFrame->format = AV_SAMPLE_FMT_FLTP;
        audioFrame->sample_rate = c->sample_rate;
        // Format, sample count and channel layout must be set before av_frame_get_buffer, which
        // sizes the buffer from them.
        audioFrame->nb_samples = c->frame_size;
        rc = av_channel_layout_copy(&audioFrame->ch_layout, &c->ch_layout);
        if (rc < 0 || (rc = av_frame_get_buffer(audioFrame.get(), 0)) < 0)
            return failure("set up the audio frames", rc);
        return {};
    }
};

int VideoSettings::encoderThreads() {
    // hardware_concurrency() may return 0 when the count is unknown, which becomes 1 thread; 16
    // cores become 8.
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

foundation::Expected<std::unique_ptr<VideoEncoder>>
VideoEncoder::create(const std::string& path, int width, int height, int fps) {
    if (fps <= 0 || fps > 240)
        return Error{"video " + path + ": the frame rate must be between 1 and 240"};
    if (width < 2 || height < 2)
        return Error{"video " + path + ": the screen is too small to encode"};
    ff::quietLogging();
    auto state = std::make_unique<State>();
    state->path = path;
    // 4:2:0 chroma has half the size in both directions, so odd sizes lose one pixel: 1179 becomes
    // 1178. The check above keeps the result at 2 or more.
    state->width = width & ~1;
    state->height = height & ~1;
    int rc =
        avformat_alloc_output_context2(&state->format, nullptr, "mp4", path.c_str());
    if (rc < 0 || state->format == nullptr) return state->failure("set up", rc);
    state->videoPacket.reset(av_packet_alloc());
    state->audioPacket.reset(av_packet_alloc());
    if (!state->videoPacket || !state->audioPacket)
        return Error{"video " + path + ": out of memory"};
    // Both streams must exist before the header is written. Opening them before the file also
    // means that a missing encoder leaves any file at `path` untouched.
    if (Status s = state->openVideo(fps); !s) return Error{s.error()};
    if (Status s = state->openAudio(); !s) return Error{s.error()};

    if (Status s = media::mp4::openOutput(state->format, path); !s)
        return Error{"video " + path + ": " + s.error()};
    state->fileMade = true;
    AVDictionary* muxing = media::mp4::fragmentedOptions();
    rc = avformat_write_header(state->format, &muxing);
    av_dict_free(&muxing);
    if (rc < 0) return state->failure("write", rc);
    if (Status s = state->fragments.started(state->format); !s) return Error{"video " + s.error()};
    return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(state)));
}

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoEncoder::~VideoEncoder() = default;

Status VideoEncoder::writeFrame(const AVFrame* picture) {
    State& s = *state_;
    if (s.finished) return Error{"video " + s.path + ": already finished"};
    // A reference of the encoder's own, stamped with the frame's time; the picture's buffer is
    // let go of once the encoder has taken it in.
    ff::FramePtr frame(av_frame_clone(picture));
    if (!frame) return Error{"video " + s.path + ": out of memory"};
    // The time comes from the number of calls alone, so a picture that stays on screen has to be
    // written again for each frame it lasts.
    frame->pts = s.nextFrame++;
    return s.encode(s.video.get(), s.videoStream, frame.get());
}

Status VideoEncoder::writeAudio(const float* samples, std::size_t count) {
    State& s = *state_;
    if (s.finished) return Error{"video " + s.path + ": already finished"};
    // One plane, as the sound is mono. The cast only satisfies FFmpeg's signature: the samples are
    // read and copied into the queue.
    void* planes[1] = {const_cast<float*>(samples)};
    if (av_audio_fifo_write(s.fifo.get(), planes, static_cast<int>(count)) !=
        static_cast<int>(count))
        return Error{"video " + s.path + ": out of memory"};
    s.samplesIn += count;
    return s.drainAudio(false);
}

Status VideoEncoder::finish() {
    State& s = *state_;
    if (s.finished) return {};
    // The queue's remainder must go in before the null frame, after which an encoder accepts no
    // more input. The trailer comes after both drains, so that it covers every packet.
    if (Status st = s.drainAudio(true); !st) return st;
    if (Status st = s.encode(s.audio.get(), s.audioStream, nullptr); !st) return st;
    if (Status st = s.encode(s.video.get(), s.videoStream, nullptr); !st) return st;
    int rc = av_write_trailer(s.format);
    if (rc < 0) return s.failure("write", rc);
    Status closed = media::mp4::closeOutput(s.format);
    if (!closed) return Error{"video " + closed.error()};
    // From here the file plays whatever happens: a rewrite that cannot be made leaves it
    // fragmented, and it is not removed.
    s.finished = true;
    // The AAC encoder puts padding before the sound and fills up its last frame; the padding and
    // the true sample count tell where the real sound begins and ends.
    const media::mp4::AudioExtent extent{s.audio->initial_padding,
                                         static_cast<std::int64_t>(s.samplesIn)};
    // A failure here is still reported as an error, although the file is kept.
    if (Status st = media::mp4::rewriteWithIndexInFront(s.path, "mp4", extent); !st)
        return Error{"video " + st.error() + " (the video stays in its fragmented form)"};
    return {};
}

// Frames handed in, some of which the encoder may still be holding back.
std::int64_t VideoEncoder::frames() const {
    return state_->nextFrame;
}
// Includes samples still waiting in the queue for a whole frame.
std::uint64_t VideoEncoder::audioSamples() const {
    return state_->samplesIn;
}
const std::string& VideoEncoder::path() const {
    return state_->path;
}
// The encoded width, which is one less than create() was given if that was odd.
int VideoEncoder::width() const {
    return state_->width;
}
int VideoEncoder::height() const {
    return state_->height;
}

} // namespace sim
