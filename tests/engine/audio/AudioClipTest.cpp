/*
 * Checks that a clip built from tone layers reports its length up front, computes its samples on
 * first read and keeps that one result, even when two threads read together. Clips fetched from
 * the registry by name stay just as lazy.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace engine;

namespace {

// The noise starts at 0.05 s and lasts 0.1 s, so it ends last and sets the clip length: 0.15 s.
const std::vector<ToneLayer> kTwoNotes = {{Waveform::Square, 988, 988, 0.0f, 0.06f, 0.3f},
                                          {Waveform::Noise, 1, 1, 0.05f, 0.1f, 0.2f}};

TEST(AudioClip, SynthesisedClipKnowsItsLengthBeforeItsSamplesAreMade) {
    auto clip = AudioClip::Synthesize("two", kTwoNotes, 22050);
    EXPECT_FALSE(clip->synthesised()) << "nothing is made until a device reads it";
    EXPECT_EQ(clip->frames(), 3308);  // ceil(0.15 s * 22050)
    EXPECT_NEAR(clip->length(), 0.15f, 1e-4f);
    const auto& samples = clip->samples();
    EXPECT_TRUE(clip->synthesised());
    ASSERT_EQ(static_cast<int>(samples.size()), clip->frames());
    const float peak = *std::max_element(samples.begin(), samples.end());
    EXPECT_GT(peak, 0.25f) << "the square at its volume";
    EXPECT_LE(peak, 1.0f);
    EXPECT_EQ(&clip->samples(), &samples) << "made once";
}

TEST(AudioClip, SamplesAreTheSameWhoeverReadsThemFirst) {
    // auto copies the samples, so they outlive the temporary clip.
    auto reference = AudioClip::Synthesize("ref", kTwoNotes)->samples();
    auto clip = AudioClip::Synthesize("raced", kTwoNotes);
    std::vector<float> seen[2];
    std::thread other([&] { seen[1] = clip->samples(); });
    seen[0] = clip->samples();
    other.join();
    EXPECT_EQ(seen[0], reference);
    EXPECT_EQ(seen[1], reference);
}

TEST(AudioClip, GetDoesNotSynthesiseARegisteredRecipe) {
    // The registry outlives a single test, so it is reset before and after.
    AudioClips::Reset();
    AudioClips::RegisterGenerated("beep", kTwoNotes);
    auto clip = AudioClips::Get("beep");
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->synthesised());
    EXPECT_EQ(clip, AudioClips::Get("beep"));
    AudioClips::Reset();
}

}  // namespace
