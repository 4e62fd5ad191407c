#include "engine/audio/SdlAudioBackend.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "engine/audio/AudioClip.h"

using namespace engine;

namespace {

// SDL's dummy output: a real mixing thread, no sound device.
class SdlAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "no SDL audio: " << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
};

// A few seconds of tune, as the boot's music is: long enough to take a while to make.
std::shared_ptr<AudioClip> Tune(const char* name) {
    std::vector<ToneLayer> layers;
    for (int i = 0; i < 8; ++i) layers.push_back({Waveform::Square, 440.0f + 50 * i, 440.0f, 0.4f * i, 0.5f, 0.2f});
    return AudioClip::Synthesize(name, layers, 22050);
}

TEST_F(SdlAudioBackendTest, AGeneratedClipIsMadeAsideAndPlaysOnceMade) {
    auto backend = SdlAudioBackend::Open();
    if (!backend) GTEST_SKIP() << "no dummy audio device";
    auto clip = Tune("music");
    const std::vector<float> reference = Tune("reference")->samples();
    backend->Start(1, clip, VoiceParams{.loop = true}, 0);
    backend->Start(2, clip, VoiceParams{}, 0.5f);  // the same clip again: one maker
    for (int spins = 0; !clip->synthesised() && spins < 2'000'000; ++spins) std::this_thread::yield();
    ASSERT_TRUE(clip->synthesised()) << "the clip was never made";
    EXPECT_EQ(clip->samples(), reference);
}

TEST_F(SdlAudioBackendTest, ClosingWhileAClipIsBeingMadeWaitsForIt) {
    auto clip = Tune("music");
    {
        auto backend = SdlAudioBackend::Open();
        if (!backend) GTEST_SKIP() << "no dummy audio device";
        backend->Start(1, clip, VoiceParams{}, 0);
    }
    EXPECT_TRUE(clip->synthesised());
}

}  // namespace
