/*
 * Drives a recorder and its repeating timer: starting records and schedules the tick, stopping
 * ends both.
 */
#include "meter/LevelRecorder.h"

namespace ondaline {

bool LevelRecorder::isRecording() const {
    return rt::send(recorder, &AVAudioRecorder::isRecording);
}

void LevelRecorder::stopIfRecording() {
    if (!isRecording()) return;
    rt::send(tick, &NSTimer::invalidate);
    recorder->stop();
}

void LevelRecorder::startTicking(id target, const char* tickSelector) {
    rt::send(recorder, &AVAudioRecorder::prepareToRecord);
    // Without metering enabled, updateMeters would have no levels to deliver.
    rt::send(recorder, &AVAudioRecorder::setMeteringEnabled, true);
    rt::send(recorder, &AVAudioRecorder::record);
    // The run loop keeps a scheduled repeating timer alive, so dropping the reference alone would
    // leave the old tick firing.
    rt::send(tick, &NSTimer::invalidate);
    tick = NSTimer::scheduledTimerWithTimeInterval(kTickInterval, target, rt::sel(tickSelector),
                                                   nullptr, true);
}

float LevelRecorder::averagePower() const {
    return rt::send(recorder, &AVAudioRecorder::averagePowerForChannel, 0u);
}

} // namespace ondaline
