#include "AudioClassesSupport.h"

#include "platform/audio/engine/LevelScriptSource.h"

#include <cmath>
#include <deque>

namespace audio::test {
namespace {

class MicrophoneTest : public AudioClassesTest {
protected:
    ~MicrophoneTest() override { mic().removeListener(token_); }

    // Everything a listener hears.
    std::vector<float> heard;
    Microphone::ListenerToken listen() {
        token_ = mic().addListener(
            [this](const float* s, std::size_t n) { heard.insert(heard.end(), s, s + n); });
        return token_;
    }

private:
    Microphone::ListenerToken token_ = 0;
};

TEST_F(MicrophoneTest, SlicesOfAnyLengthAddUpToTheClockWithoutDrift) {
    Microphone m;
    std::uint64_t count = 0;
    m.addListener([&](const float*, std::size_t n) { count += n; });
    m.advanceTo(kStart); // anchors the timeline
    // 17.3 ms is 762.93 samples: rounding every slice would gain 0.07 samples a slice.
    const int slices = 200'000;
    for (int i = 1; i <= slices; ++i)
        m.advanceTo(kStart + i * 0.0173);
    EXPECT_EQ(count, secondsToSamples(slices * 0.0173));
    EXPECT_EQ(m.samplesPulled(), count);
    // A clock that goes back re-anchors instead of pulling a negative span.
    m.advanceTo(kStart);
    m.advanceTo(kStart + 1.0);
    EXPECT_EQ(count, secondsToSamples(slices * 0.0173) + 44100);
}

// Time nobody listens to makes no samples: a year skipped costs what a moment does, and the
// source is where the year left it when someone listens again.
TEST_F(MicrophoneTest, MakesSamplesOnlyForTheSpansSomeoneListensTo) {
    mic().setSource(std::make_unique<LevelScriptSource>(std::vector<LevelStep>{
                        {365.0 * 86400, -40.0}, {10.0, -6.0}}),
                    "script");
    mic().advanceToNow();
    const std::uint64_t made = mic().samplesMade();
    runFor(365.0 * 86400 - 1.0);
    mic().advanceToNow();
    EXPECT_EQ(mic().samplesMade(), made) << "nobody listened";
    EXPECT_EQ(mic().samplesPulled(), secondsToSamples(365.0 * 86400 - 1.0));
    listen();
    runFor(2.0);
    mic().advanceToNow();
    EXPECT_EQ(mic().samplesMade(), made + 2 * 44100u);
    ASSERT_EQ(heard.size(), 2 * 44100u);
    // The first second is the year's last, at -40 dB; then the script's second step.
    EXPECT_NEAR(std::fabs(heard[44099]), 0.01f, 1e-6);
    EXPECT_NEAR(std::fabs(heard[44100]), 0.5012f, 1e-4);
}

TEST_F(MicrophoneTest, ANewSourceStartsAtTheCurrentTime) {
    listen();
    mic().advanceToNow();
    runFor(1.0);
    mic().setSource(std::make_unique<LevelScriptSource>(std::vector<LevelStep>{{10.0, -20.0}}),
                    "script");
    EXPECT_EQ(mic().sourceDescription(), "script");
    runFor(0.1);
    mic().advanceToNow();
    ASSERT_EQ(heard.size(), 44100u + 4410u);
    EXPECT_EQ(heard[44099], 0.0f);
    // The script's first sample comes right after the change.
    EXPECT_NEAR(std::fabs(heard[44100]), 0.1f, 1e-6);
    EXPECT_NEAR(std::fabs(heard.back()), 0.1f, 1e-6);
}

TEST_F(MicrophoneTest, EveryRunLoopTurnAdvancesIt) {
    listen();
    mic().advanceToNow();
    Ticker tick(0.25, [] {});
    runFor(1.0);
    EXPECT_EQ(heard.size(), 44100u) << "the turn at 1.0 s ended with an advance";
}

// A capture device: delivers what "arrived", whatever the clock says.
class FakeCapture final : public InputSource {
public:
    std::deque<float> arrived;
    std::size_t read(float* out, std::size_t n) override {
        std::size_t i = 0;
        for (; i < n && !arrived.empty(); ++i) {
            out[i] = arrived.front();
            arrived.pop_front();
        }
        return i;
    }
    bool live() const override { return true; }
};

TEST_F(MicrophoneTest, ALiveSourceHandsOverWhatArrived) {
    listen();
    auto capture = std::make_unique<FakeCapture>();
    FakeCapture* fake = capture.get();
    mic().setSource(std::move(capture), "capture");
    EXPECT_TRUE(mic().live());
    fake->arrived.assign(10'000, 0.5f);
    mic().advanceToNow(); // no clock time has passed
    EXPECT_EQ(heard.size(), 10'000u);
    runFor(5.0);
    mic().advanceToNow(); // nothing new arrived
    EXPECT_EQ(heard.size(), 10'000u);
}

TEST_F(MicrophoneTest, ARemovedListenerHearsNothingMore) {
    const auto token = listen();
    int otherCalls = 0;
    // A listener that removes the first one while a block is being handed out.
    const auto remover = mic().addListener([&](const float*, std::size_t) {
        ++otherCalls;
        mic().removeListener(token);
    });
    mic().advanceToNow();
    runFor(0.05);
    mic().advanceToNow();
    const std::size_t before = heard.size();
    EXPECT_GT(before, 0u);
    runFor(0.05);
    mic().advanceToNow();
    EXPECT_EQ(heard.size(), before);
    EXPECT_GT(otherCalls, 1);
    mic().removeListener(remover);
    EXPECT_EQ(mic().listenerCount(), 0u);
}

} // namespace
} // namespace audio::test
