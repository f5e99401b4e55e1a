/*
 * Logs each playback against times the caller supplies and passes starts and successful stops to
 * the derived sink. The log only grows, so a playback can still be looked up after it ends.
 */
#include "platform/audio/engine/OutputSink.h"

#include <algorithm>

namespace audio {

PlaybackId OutputSink::start(const PcmBuffer& pcm, std::string what, double startTime) {
    const PlaybackId id = log_.empty() ? 1 : log_.back().id + 1;
    log_.push_back(PlaybackRecord{id, std::move(what), startTime, pcm.seconds(), std::nullopt});
    onStart(id, pcm);
    return id;
}

bool OutputSink::stop(PlaybackId id, double time) {
    // Ids grow with the log's index, so the record sits at id - 1.
    if (id == 0 || id > log_.size()) return false;
    PlaybackRecord& record = log_[id - 1];
    const double at = std::max(time, record.startTime);
    // A 2 s clip started at 10 can be stopped at 11.9 but not at 12, its end.
    if (record.stoppedAt || at >= record.startTime + record.duration) return false;
    record.stoppedAt = at;
    onStop(id);
    return true;
}

std::vector<PlaybackRecord> OutputSink::playingAt(double time) const {
    std::vector<PlaybackRecord> playing;
    std::copy_if(log_.begin(), log_.end(), std::back_inserter(playing),
                 [time](const PlaybackRecord& r) { return r.playingAt(time); });
    return playing;
}

const PlaybackRecord* OutputSink::find(PlaybackId id) const {
    // The pointer is valid only until the next start(), which may reallocate the log.
    return id == 0 || id > log_.size() ? nullptr : &log_[id - 1];
}

} // namespace audio
