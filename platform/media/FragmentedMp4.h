// MPEG-4 files that survive the death of the program writing them.
//
// An ordinary MP4 keeps its index (the moov box) at the end, written only when the file is
// completed: a process killed while recording, or a disk that fills, leaves bytes that nothing
// plays. While recording, the writers (AacFileWriter, the simulator's VideoEncoder) therefore
// produce a fragmented MP4: an index without samples at the front, then every half second a
// fragment (moof + mdat) that describes itself, handed to the kernel at once. Whatever the
// process has cut up to its last fragment stays playable, however it ends.
//
// At a normal end the fragmented file is rewritten packet for packet (nothing is re-encoded) as
// an ordinary MP4 with its index in front and the duration in its header, under a temporary name
// beside it (".NAME.part"), synced to the disk, renamed over it, and the folder synced. If that
// rewrite cannot be made (a full disk), the fragmented file stays as it is: it plays, and nothing
// of it is lost. Every write asks the simulated disk first (foundation/SimulatedDisk.h).
#pragma once

#include "platform/foundation/Expected.h"
#include "platform/media/FfmpegSupport.h"

#include <cstdint>
#include <string>

namespace media::mp4 {

// Opens `path` for a muxer's output (created or truncated, with the process's file-creation
// mask), behind an I/O context with a 32 KiB buffer: a fragment goes to the kernel every half
// second, so a bigger buffer (FFmpeg's file protocol takes 256 KiB) would only be memory that
// every recording allocates anew. Sets format->pb; closeOutput undoes it.
foundation::Status openOutput(AVFormatContext* format, const std::string& path);
// Writes out what the buffer holds and closes the file; the first failure of any write or of
// the close. Does nothing when no output is open.
foundation::Status closeOutput(AVFormatContext* format);

// The errno of the first write to `path` that the disk refused since openOutput opened it (ENOSPC
// for a full disk), or 0; asking forgets it. A writer's first failure ends what reaches its file,
// so this tells a recording cut short from one whose ending alone could not be made.
int takeWriteFailure(const std::string& path);

// Writes out what the buffer holds and syncs the file's bytes to the disk (fsync).
foundation::Status syncOutput(AVFormatContext* format);
// Removes a file this module made (a recording that could not start), giving its bytes back to
// the simulated disk.
void removeOutputFile(const std::string& path);

// The longest stretch of media a fragment holds before the next one is cut.
inline constexpr double kFragmentSeconds = 0.5;

// The muxer options of a fragmented recording, for avformat_write_header. The caller frees them.
AVDictionary* fragmentedOptions();

// Cuts a fragment of what the muxer holds whenever it spans kFragmentSeconds, and pushes the
// bytes to the kernel. One per file; the caller serialises calls with its other muxer calls.
class FragmentCutter {
public:
    // After avformat_write_header: the empty index goes to the kernel.
    foundation::Status started(AVFormatContext* format);
    // After a packet of `stream` was handed to the muxer, with its time in the stream's base.
    // When a fragment cannot be written whole (the disk is full), the file is cut back to the
    // end of the last whole one: a fragment cut off part-way makes the file unreadable from its
    // start, and the fragments before it would be lost with it.
    foundation::Status wrote(AVFormatContext* format, const AVStream* stream, std::int64_t pts);
    // After a failed ending (the last fragment goes out with the trailer and the close): cuts
    // the file at `path` back to its last whole fragment, as wrote() does.
    void cutBack(const char* path) const;

private:
    foundation::Status pushed(AVFormatContext* format, foundation::Status result);

    double cutAt_ = kFragmentSeconds;
    std::int64_t wholeBytes_ = 0; // the file's length up to the end of its last whole fragment
};

// The one-line reason a muxer's output failed, from its I/O context's error, else `code`.
std::string writeError(AVFormatContext* format, int code);

// What a fragment's index cannot state about an audio track, and an ordinary file's index does:
// where the sound really starts and ends within the encoder's whole frames.
struct AudioExtent {
    int primingSamples = 0;   // the encoder's start-up delay before the first real sample
    std::int64_t samples = 0; // real samples, at the track's rate; 0 when not known
};

// Rewrites the completed fragmented file at `path` as an ordinary file of the muxer
// `formatName` ("ipod", "mp4") with the index in front, replacing it atomically. Its audio
// track (the file's only one) starts and ends where `audio` says, as an ordinary AAC file's
// edit list and last sample do. On failure the fragmented file is left as it was and the
// temporary file is removed.
foundation::Status rewriteWithIndexInFront(const std::string& path, const char* formatName,
                                           AudioExtent audio);

} // namespace media::mp4
