/*
 * Gives FFmpeg's muxer a file to write to, cuts the output into fragments and can rewrite a
 * finished file with its index in front. `openOutput` installs an I/O context whose callbacks
 * reach a descriptor under the simulated disk's rules; `closeOutput` flushes and frees it. In
 * between, `FragmentCutter` tracks how many bytes form whole fragments and truncates the file to
 * that length when a write fails. The first failed write of a path is also kept in a table shared
 * between threads, for `takeWriteFailure`.
 */
#include "platform/media/FragmentedMp4.h"

extern "C" {
#include <libavutil/mem.h>
}

#include "platform/foundation/Durable.h"
#include "platform/foundation/SimulatedDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace media::mp4 {

namespace {

namespace disk = foundation::disk;

// `/a/b.mp4` becomes `/a/.b.mp4.part`. Staying in the same folder lets the later rename replace
// the old file in one step.
std::string temporaryName(const std::string& path) {
    const std::filesystem::path p(path);
    return (p.parent_path() / ("." + p.filename().string() + ".part")).string();
}

foundation::Error failure(const std::string& path, const std::string& what, int code) {
    return foundation::Error{"cannot " + what + " " + path + ": " + ffmpeg::errorText(code)};
}

// Hands what the muxer wrote to the kernel; a failed write anywhere so far is the result.
foundation::Status pushToKernel(AVFormatContext* format) {
    avio_flush(format->pb);
    if (format->pb->error < 0)
        return foundation::Error{"cannot write " + std::string(format->url) + ": " +
                                 ffmpeg::errorText(format->pb->error)};
    return {};
}

constexpr int kOutputBufferSize = 32 * 1024;

// The I/O context's view of an output file.
struct Descriptor {
    // Closed by `closeOutput`; deleting the struct does not close it.
    int fd = -1;
    std::string path; // for the simulated disk's rules (SimulatedDisk.h)
};

// First refused writes by path (takeWriteFailure); written from the encoders' threads.
struct WriteFailures {
    std::mutex mutex;
    std::map<std::string, int> byPath;

    static WriteFailures& shared() {
        // Never deleted, so threads still writing at exit find it alive.
        static auto* failures = new WriteFailures;
        return *failures;
    }
    void note(const std::string& path, int error) {
        std::lock_guard<std::mutex> lock(mutex);
        byPath.emplace(path, error); // the first one stays
    }
    // Reading an entry removes it; 0 means that no failure is recorded for the path.
    int take(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = byPath.find(path);
        if (it == byPath.end()) return 0;
        const int error = it->second;
        byPath.erase(it);
        return error;
    }
};

// FFmpeg 6.1 made the written bytes const.
#if defined(FF_API_AVIO_WRITE_NONCONST) && !FF_API_AVIO_WRITE_NONCONST
using WrittenBytes = const std::uint8_t*;
#else
using WrittenBytes = std::uint8_t*;
#endif

// FFmpeg's write callback: it returns `size` only when everything is written, otherwise a negative
// code. Asked for 10000 bytes with 4096 admitted, it writes 4096 and asks again for 5904. If those
// are refused, the first part is already in the file, which is why `FragmentCutter` has to cut
// back.
int writeBytes(void* opaque, WrittenBytes bytes, int size) {
    const auto* descriptor = static_cast<Descriptor*>(opaque);
    for (int left = size; left > 0;) {
        int refusal = 0;
        const std::size_t allowed =
            disk::admitBytes(descriptor->path, static_cast<std::size_t>(left), &refusal);
        if (allowed == 0) {
            WriteFailures::shared().note(descriptor->path, refusal);
            return AVERROR(refusal);
        }
        const ssize_t n = ::write(descriptor->fd, bytes, allowed);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no `errno`, so it is reported as EIO; trying again could loop
        // for ever.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            WriteFailures::shared().note(descriptor->path, error);
            return AVERROR(error);
        }
        bytes += n;
        left -= static_cast<int>(n);
    }
    return size;
}

std::int64_t seekTo(void* opaque, std::int64_t offset, int whence) {
    const int fd = static_cast<Descriptor*>(opaque)->fd;
    // A question about the size must not move the position.
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag, unknown to `lseek`, and has to be masked out.
    const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

void removeFile(const std::string& path) {
    (void)disk::admit(path, disk::Change::Remove); // its bytes come back
    std::remove(path.c_str());
}

// Closes the demuxer on every way out of the function that holds it.
struct InputFile {
    AVFormatContext* format = nullptr;
    ~InputFile() { avformat_close_input(&format); }
};

// Owns the muxer and, until `keep` is set, the file at `path`. The destructor's order matters:
// `closeOutput` still needs the context, and the file goes after its descriptor is closed.
// Following an explicit `closeOutput`, the second call does nothing because `pb` is null by then.
struct OutputFile {
    AVFormatContext* format = nullptr;
    std::string path;
    bool keep = false;
    ~OutputFile() {
        if (format != nullptr) {
            (void)closeOutput(format);
            avformat_free_context(format);
        }
        if (!keep && !path.empty()) removeFile(path);
    }
};

} // namespace

// Asks the simulated disk before `open`, since O_TRUNC would already have emptied an existing
// file. After success the descriptor, buffer and I/O context hang on `format` until `closeOutput`;
// freeing the format alone does not release them.
foundation::Status openOutput(AVFormatContext* format, const std::string& path) {
    if (const int refusal = disk::admit(path, disk::Change::Create); refusal != 0)
        return failure(path, "create", AVERROR(refusal));
    (void)WriteFailures::shared().take(path); // a new file: nothing refused yet
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failure(path, "create", AVERROR(errno));
    // Comes from `av_malloc` because FFmpeg may free or replace this buffer itself.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kOutputBufferSize));
    auto* descriptor = new Descriptor{fd, path};
    AVIOContext* io = buffer == nullptr ? nullptr
                                        : avio_alloc_context(buffer, kOutputBufferSize, 1,
                                                             descriptor, nullptr, &writeBytes,
                                                             &seekTo);
    if (io == nullptr) {
        av_free(buffer);
        delete descriptor;
        ::close(fd);
        return foundation::Error{"cannot create " + path + ": out of memory"};
    }
    format->pb = io;
    // Tells FFmpeg that `pb` is the caller's to close.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return {};
}

// An error from an earlier write or from the flush wins over one from `close`. Everything is freed
// in either case, and a format without `pb` counts as closed.
foundation::Status closeOutput(AVFormatContext* format) {
    AVIOContext* io = format->pb;
    if (io == nullptr) return {};
    avio_flush(io);
    int error = io->error;
    auto* descriptor = static_cast<Descriptor*>(io->opaque);
    if (::close(descriptor->fd) != 0 && error >= 0) error = AVERROR(errno);
    delete descriptor;
    // Freed through `io->buffer`, as FFmpeg may have replaced the one from `openOutput`; freeing
    // the context does not free it.
    av_freep(&io->buffer);
    avio_context_free(&format->pb);
    if (error < 0) return failure(format->url, "write", error);
    return {};
}

// The flush comes first, as syncing the descriptor cannot reach bytes still in FFmpeg's buffer.
// The output stays open.
foundation::Status syncOutput(AVFormatContext* format) {
    AVIOContext* io = format->pb;
    if (io == nullptr) return {};
    avio_flush(io);
    if (io->error < 0) return failure(format->url, "write", io->error);
    if (!foundation::durable::syncDescriptor(static_cast<Descriptor*>(io->opaque)->fd))
        return failure(format->url, "write", AVERROR(errno));
    return {};
}

int takeWriteFailure(const std::string& path) {
    return WriteFailures::shared().take(path);
}

void removeOutputFile(const std::string& path) {
    removeFile(path);
}

// The caller owns the result and frees it with `av_dict_free`.
AVDictionary* fragmentedOptions() {
    AVDictionary* options = nullptr;
    // An index without samples first; fragments only where FragmentCutter cuts them, each
    // addressing its data from its own start so that it reads without what follows.
    av_dict_set(&options, "movflags", "empty_moov+default_base_moof+frag_custom", 0);
    return options;
}

// Counts what is written so far as whole, which gives `cutBack` its first length.
foundation::Status FragmentCutter::started(AVFormatContext* format) {
    return pushed(format, pushToKernel(format));
}

// After a success the position is the end of the last whole part. After a failure the file goes
// back to the previous such length, and `result` is passed on unchanged.
foundation::Status FragmentCutter::pushed(AVFormatContext* format, foundation::Status result) {
    if (result) wholeBytes_ = avio_tell(format->pb);
    else cutBack(format->url);
    return result;
}

void FragmentCutter::cutBack(const char* path) const {
    // Zero means that nothing whole is recorded yet, and the file is left as it is.
    if (wholeBytes_ > 0) (void)::truncate(path, static_cast<off_t>(wholeBytes_));
}

foundation::Status FragmentCutter::wrote(AVFormatContext* format, const AVStream* stream,
                                         std::int64_t pts) {
    if (pts == AV_NOPTS_VALUE) return {};
    // Ticks to seconds: 180000 in a time base of 1/90000 is 2.0.
    const double at = static_cast<double>(pts) * av_q2d(stream->time_base);
    if (at < cutAt_) return {};
    // Counted from this packet, not from the old limit, so a gap in the times leads to one cut and
    // not a series.
    cutAt_ = at + kFragmentSeconds;
    // A null packet makes the muxer write out the fragment it holds.
    if (const int rc = av_write_frame(format, nullptr); rc < 0)
        return pushed(format, foundation::Error{writeError(format, rc)});
    return pushed(format, pushToKernel(format));
}

std::string writeError(AVFormatContext* format, int code) {
    // The I/O error tells why the write failed, so it goes before the muxer's own code.
    const int ioError = format->pb != nullptr ? format->pb->error : 0;
    return "cannot write " + std::string(format->url) + ": " +
           ffmpeg::errorText(ioError < 0 ? ioError : code);
}

// Copies packets without encoding them again. Until the rename the original is only read, so a
// failure before it leaves the file as it was, and `OutputFile` removes the temporary one.
foundation::Status rewriteWithIndexInFront(const std::string& path, const char* formatName,
                                           AudioExtent audio) {
    InputFile in;
    // The file is ours and an MP4: no probing for what it might be.
    int rc = avformat_open_input(&in.format, path.c_str(), av_find_input_format("mp4"), nullptr);
    if (rc < 0) return failure(path, "read", rc);
    // The fragmented file's index describes every stream; nothing needs probing.
    OutputFile out;
    out.path = temporaryName(path);
    rc = avformat_alloc_output_context2(&out.format, nullptr, formatName, out.path.c_str());
    if (rc < 0 || out.format == nullptr) return failure(path, "rewrite", rc);

    int audioIndex = -1;
    std::int64_t priming = 0, end = 0; // in the audio stream's time base
    for (unsigned i = 0; i < in.format->nb_streams; ++i) {
        const AVStream* from = in.format->streams[i];
        AVStream* to = avformat_new_stream(out.format, nullptr);
        if (to == nullptr) return foundation::Error{"cannot rewrite " + path + ": out of memory"};
        if ((rc = avcodec_parameters_copy(to->codecpar, from->codecpar)) < 0)
            return failure(path, "rewrite", rc);
        // The tag belongs to the source container; 0 lets the muxer choose its own.
        to->codecpar->codec_tag = 0;
        // Only a hint: `avformat_write_header` may pick another time base, so `put` rescales each
        // packet.
        to->time_base = from->time_base;
        to->avg_frame_rate = from->avg_frame_rate;
        const int rate = from->codecpar->sample_rate;
        // Only the first audio stream with a known rate is adjusted. 4800 samples at 48000 Hz are
        // 100 units of a 1/1000 time base.
        if (from->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && rate > 0 && audioIndex < 0) {
            audioIndex = static_cast<int>(i);
            priming = av_rescale_q(audio.primingSamples, AVRational{1, rate}, from->time_base);
            end = av_rescale_q(audio.samples, AVRational{1, rate}, from->time_base);
        }
    }

    if (foundation::Status s = openOutput(out.format, out.path); !s) return s;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "faststart", 0);
    rc = avformat_write_header(out.format, &options);
    // Options the muxer did not use stay in the dictionary, so it is freed on success and failure
    // alike.
    av_dict_free(&options);
    if (rc < 0) return foundation::Error{writeError(out.format, rc)};

    // Each stream's packet is held back until its next one is read: the demuxer gives packets
    // no duration, which the next packet's time states, and only the last audio packet learns
    // here where the sound really ends (a fragment states every frame at full length).
    const unsigned streams = in.format->nb_streams;
    std::vector<ffmpeg::PacketPtr> held(streams);
    std::vector<std::int64_t> lastDuration(streams, 0);
    for (auto& p : held) {
        p.reset(av_packet_alloc());
        if (!p) return foundation::Error{"cannot rewrite " + path + ": out of memory"};
    }
    ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet) return foundation::Error{"cannot rewrite " + path + ": out of memory"};
    // Writes one stream's held packet. `duration` only fills in a missing one, and the value is
    // remembered before rescaling, in the input's time base, which the last packet's calculation
    // uses. The write takes the packet's data and leaves it blank, ready for the next
    // `av_packet_move_ref`.
    auto put = [&](unsigned index, std::int64_t duration) -> foundation::Status {
        AVPacket* p = held[index].get();
        if (p->duration <= 0 && duration > 0) p->duration = duration;
        lastDuration[index] = p->duration;
        av_packet_rescale_ts(p, in.format->streams[index]->time_base,
                             out.format->streams[index]->time_base);
        if (const int r = av_interleaved_write_frame(out.format, p); r < 0)
            return foundation::Error{writeError(out.format, r)};
        return {};
    };
    // A fragment cut short (the disk filled while it was written) ends the reading: everything
    // before it is kept.
    while (av_read_frame(in.format, packet.get()) >= 0) {
        const auto index = static_cast<unsigned>(packet->stream_index);
        if (index >= streams || packet->dts == AV_NOPTS_VALUE) {
            av_packet_unref(packet.get());
            continue;
        }
        // Moves the priming before time zero: with 2112 ticks of it, a packet at 2112 lands at 0.
        if (static_cast<int>(index) == audioIndex) {
            if (packet->pts != AV_NOPTS_VALUE) packet->pts -= priming;
            packet->dts -= priming;
        }
        if (held[index]->data != nullptr)
            if (foundation::Status s = put(index, packet->dts - held[index]->dts); !s) return s;
        av_packet_move_ref(held[index].get(), packet.get());
    }
    for (unsigned index = 0; index < streams; ++index) {
        AVPacket* p = held[index].get();
        if (p->data == nullptr) continue;
        std::int64_t duration = lastDuration[index];
        // With `end` at 48000, a last packet at 47104 and a usual length of 1024, only 896 ticks
        // of sound are left, so 896 is passed on.
        if (static_cast<int>(index) == audioIndex && end > 0 && end > p->dts &&
            (duration <= 0 || end - p->dts < duration))
            duration = end - p->dts;
        if (foundation::Status s = put(index, duration); !s) return s;
    }
    if ((rc = av_write_trailer(out.format)) < 0)
        return foundation::Error{writeError(out.format, rc)};
    // Durable in this order: the new file's bytes, the rename over the old one, the folder.
    if (foundation::Status s = syncOutput(out.format); !s) return s;
    // Comes after the sync, which needs the open descriptor, and before the rename, so that an
    // error from `close` still spares the original.
    if (foundation::Status s = closeOutput(out.format); !s) return s;

    if (const int refusal = disk::admit(path, disk::Change::Rename); refusal != 0)
        return foundation::Error{"cannot replace " + path + ": " + std::strerror(refusal)};
    std::error_code ec;
    std::filesystem::rename(out.path, path, ec);
    if (ec) return foundation::Error{"cannot replace " + path + ": " + ec.message()};
    // Set only once the rename has worked; until then the destructor has a temporary file to
    // remove.
    out.keep = true;
    (void)foundation::durable::syncParent(path);
    return {};
}

} // namespace media::mp4
