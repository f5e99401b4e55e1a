// The machines the suite runs on have no sound card, so only the failure paths of the live
// devices are tested here, plus the output sink on SDL's dummy driver, which SDL provides
// everywhere and which runs the real mixing callback without hardware.
#include "platform/audio/engine/CaptureSource.h"
#include "platform/audio/engine/SdlSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace audio {
namespace {

// Sets an environment variable for one scope; SDL reads its driver choice when audio starts.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CaptureSource, NamedDeviceThatDoesNotExistFails) {
    auto capture = CaptureSource::open("no such microphone");
    ASSERT_FALSE(capture);
    EXPECT_NE(capture.error().find("microphone"), std::string::npos) << capture.error();
}

TEST(CaptureSource, NoAudioDriverFailsWithAClearError) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    auto capture = CaptureSource::open();
    ASSERT_FALSE(capture);
    EXPECT_NE(capture.error().find("microphone"), std::string::npos) << capture.error();
}

TEST(SdlSink, NoAudioDriverFailsWithAClearError) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    auto sink = SdlSink::open();
    ASSERT_FALSE(sink);
    EXPECT_NE(sink.error().find("speaker"), std::string::npos) << sink.error();
}

TEST(SdlSink, PlaysAndStopsOnTheDummyDriver) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto sink = SdlSink::open();
    ASSERT_TRUE(sink) << sink.error();
    OutputSink& out = **sink;
    const PlaybackId a = out.start(PcmBuffer{std::vector<float>(kSampleRate * 10, 0.1f)}, "a", 0);
    const PlaybackId b = out.start(PcmBuffer{std::vector<float>(kSampleRate * 10, 0.1f)}, "b", 1);
    EXPECT_EQ((*sink)->activeVoices(), 2u);
    EXPECT_TRUE(out.stop(a, 2.0));
    EXPECT_EQ((*sink)->activeVoices(), 1u);
    EXPECT_EQ(out.playingAt(2.5).size(), 1u);
    EXPECT_EQ(out.playingAt(2.5)[0].id, b);
}

} // namespace
} // namespace audio
