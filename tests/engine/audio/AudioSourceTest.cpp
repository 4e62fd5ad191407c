/*
 * Drives audio sources through simulated frames and reads the outcome from a recording backend,
 * which logs starts, stops, pauses, resumes and volume changes instead of making sound. Sources
 * turn their own settings, their channel and the listener into voice parameters, and the tests
 * compare those with worked-out values. Playback advances with the frame times passed in, so clip
 * ends and fades fall on predictable frames. Counts in the log are cumulative within a test, so
 * each expected number includes the earlier events.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;
using Kind = RecordingAudioBackend::Kind;

namespace {

class AudioSourceTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rec = Audio::Record();
        ASSERT_NE(rec, nullptr) << "tests run on the recording backend";
        tone = AudioClip::Synthesize("beep", {{Waveform::Sine, 440, 440, 0, 0.5f, 0.5f}});
    }

    // The object is inactive while the component is added and set up, so the clip and playOnAwake
    // are in place when activation enables the source. Added to an active object, it would be
    // enabled before either was set.
    AudioSource* Make(const char* name = "speaker", bool playOnAwake = false) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = tone;
        s->playOnAwake = playOnAwake;
        go->SetActive(true);
        return s;
    }

    RecordingAudioBackend* rec = nullptr;
    std::shared_ptr<AudioClip> tone;
};

TEST_F(AudioSourceTest, PlayRecordsTheClipAndEndsWithIt) {
    AudioSource* s = Make();
    s->volume = 0.5f;
    s->pitch = 2.0f;
    s->panStereo = -0.25f;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(rec->Count(Kind::Play, "beep"), 1);
    const auto* play = rec->Last(Kind::Play);
    EXPECT_FLOAT_EQ(play->params.gain, 0.5f);
    EXPECT_FLOAT_EQ(play->params.pitch, 2.0f);
    EXPECT_FLOAT_EQ(play->params.pan, -0.25f);
    EXPECT_FALSE(play->params.loop);
    // Ten frames of 0.02 s at pitch 2 cover 0.4 s of the 0.5 s clip; three more would reach 0.52
    // s, past its end.
    Frames(10, 0.02f);
    EXPECT_NEAR(s->time(), 0.4f, 1e-3f) << "pitch 2 plays twice as fast";
    Frames(3, 0.02f);
    EXPECT_FALSE(s->isPlaying());
    // Nobody called Stop: a clip that runs out is logged as a stop too.
    EXPECT_EQ(rec->Count(Kind::Stop), 1);
    EXPECT_EQ(rec->LiveVoices(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeLoopingAndRestart) {
    AudioSource* s = Make("music", true);
    EXPECT_EQ(rec->Count(Kind::Play), 1) << "plays when enabled";
    // The first voice began without looping; the flag is checked on the voice started by the next
    // activation.
    s->loop = true;
    s->gameObject()->SetActive(false);
    EXPECT_EQ(rec->Count(Kind::Stop), 1);
    s->gameObject()->SetActive(true);
    EXPECT_EQ(rec->Count(Kind::Play), 2);
    EXPECT_TRUE(rec->Last(Kind::Play)->params.loop);
    Frames(100, 0.02f);
    EXPECT_TRUE(s->isPlaying()) << "a loop keeps going";
    // Two seconds have passed on a 0.5 s clip, so the position must have wrapped.
    EXPECT_LT(s->time(), 0.5f);
    s->Play();
    // The first stop came from deactivating the object, the second from Play replacing the running
    // voice.
    EXPECT_EQ(rec->Count(Kind::Stop), 2) << "Play restarts the main clip";
    EXPECT_EQ(rec->LiveVoices(), 1);
}

TEST_F(AudioSourceTest, OneShotsScaleTheVolumeOverlapAndCountAsPlaying) {
    AudioSource* s = Make();
    s->volume = 0.8f;
    s->PlayOneShot(tone, 0.5f);
    s->PlayOneShot(tone, 0.25f);
    // A null clip is ignored and adds no entry to the log.
    s->PlayOneShot(nullptr);
    EXPECT_EQ(rec->Count(Kind::Play), 2);
    // The scale multiplies the source volume: 0.8 * 0.5 = 0.4 here and 0.8 * 0.25 = 0.2 below.
    EXPECT_FLOAT_EQ(rec->entries()[0].params.gain, 0.4f);
    EXPECT_FLOAT_EQ(rec->entries()[1].params.gain, 0.2f);
    EXPECT_TRUE(s->isPlaying());
    s->Play();
    EXPECT_EQ(rec->LiveVoices(), 3) << "Play leaves one-shots alone";
    // Unlike Play, Stop ends the one-shots along with the main clip.
    s->Stop();
    EXPECT_EQ(rec->LiveVoices(), 0);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PauseAndTheListenerPauseRecordAndHoldPlayback) {
    AudioSource* music = Make("music");
    AudioSource* ui = Make("ui");
    ui->ignoreListenerPause = true;
    music->Play();
    ui->Play();
    Frames(5, 0.02f);
    music->Pause();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(rec->Count(Kind::Pause), 1);
    float held = music->time();
    Frames(5, 0.02f);
    EXPECT_EQ(music->time(), held);
    music->UnPause();
    EXPECT_EQ(rec->Count(Kind::Resume), 1);

    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    // One pause came from music->Pause() and one from the listener pausing music.
    EXPECT_EQ(rec->Count(Kind::Pause), 2) << "the ui source ignores the listener pause";
    float uiBefore = ui->time();
    held = music->time();
    Frames(5, 0.02f);
    EXPECT_EQ(music->time(), held);
    EXPECT_GT(ui->time(), uiBefore);
    AudioSource* late = Make("late");
    late->PlayOneShot(tone);
    EXPECT_TRUE(rec->Last(Kind::Play)->params.paused) << "started during the pause, waits";
    AudioListener::SetPause(false);
    // One resume came from UnPause; the listener adds two, for music and for the late one-shot
    // that was started paused.
    EXPECT_EQ(rec->Count(Kind::Resume), 3);
}

TEST_F(AudioSourceTest, VolumeIsSourceTimesChannelTimesListenerAndMuteSilences) {
    AudioSource* fx = Make("fx");
    AudioSource* music = Make("music");
    music->channel = AudioChannel::Music;
    AudioSource* alarm = Make("alarm");
    alarm->ignoreListenerVolume = true;
    fx->volume = 0.5f;
    fx->Play();
    music->Play();
    alarm->Play();
    AudioChannels::SetVolume(AudioChannel::Effects, 0.5f);
    AudioListener::SetVolume(0.5f);
    // The new volumes are read from the voices after a frame has run.
    Frame(0.01f);
    // Voices are numbered in the order they were played: fx is 1, music 2, alarm 3. For fx the
    // product is 0.5 * 0.5 * 0.5 = 0.125; music has its own channel at full volume, so just the
    // listener halves it.
    EXPECT_FLOAT_EQ(rec->Params(1)->gain, 0.125f);
    EXPECT_FLOAT_EQ(rec->Params(2)->gain, 0.5f);
    EXPECT_FLOAT_EQ(rec->Params(3)->gain, 0.5f) << "channel only";
    EXPECT_GE(rec->Count(Kind::Volume), 3);
    fx->mute = true;
    Frame(0.01f);
    EXPECT_EQ(rec->Params(1)->gain, 0.0f);
    EXPECT_TRUE(fx->isPlaying()) << "muted sources keep playing";
    // Out-of-range volumes are clamped, so 7 becomes 1.
    AudioListener::SetVolume(7);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioSourceTest, ChannelFadesMoveOnRealTimeAndReportTheirEnd) {
    AudioSource* music = Make("music");
    music->channel = AudioChannel::Music;
    music->Play();
    bool done = false;
    AudioChannels::FadeTo(AudioChannel::Music, 0.0f, 0.2f, [&] { done = true; });
    // With game time frozen, the fade can progress on unscaled time alone: 5 * 0.02 s is half of
    // its 0.2 s.
    Time::SetTimeScale(0);
    Frames(5, 0.02f);
    EXPECT_NEAR(AudioChannels::Volume(AudioChannel::Music), 0.5f, 1e-4f);
    EXPECT_NEAR(rec->Params(1)->gain, 0.5f, 1e-4f);
    EXPECT_TRUE(AudioChannels::IsFading(AudioChannel::Music));
    EXPECT_EQ(AudioChannels::Volume(AudioChannel::Effects), 1.0f);
    Frames(5, 0.02f);
    EXPECT_TRUE(done);
    EXPECT_EQ(AudioChannels::Volume(AudioChannel::Music), 0.0f);
    EXPECT_FALSE(AudioChannels::IsFading(AudioChannel::Music));
    AudioChannels::FadeTo(AudioChannel::Music, 1.0f, 1.0f);
    AudioChannels::SetVolume(AudioChannel::Music, 0.3f);
    // One second is the whole length of the fade to 1, so a fade still alive would have
    // overwritten the 0.3.
    Frames(10, 0.1f);
    EXPECT_FLOAT_EQ(AudioChannels::Volume(AudioChannel::Music), 0.3f) << "setting ends the fade";
}

TEST_F(AudioSourceTest, DisablingOrDestroyingTheSourceStopsItsSounds) {
    LogCapture logs;
    AudioSource* a = Make("a");
    AudioSource* b = Make("b");
    a->Play();
    a->PlayOneShot(tone);
    b->Play();
    // Disabling ends both the main clip and the one-shot, leaving just b's voice.
    a->SetEnabled(false);
    EXPECT_EQ(rec->LiveVoices(), 1);
    a->Play();
    EXPECT_EQ(rec->LiveVoices(), 1) << "a disabled source cannot play";
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "disabled"));
    Destroy(b->gameObject());
    Frame();
    EXPECT_EQ(rec->LiveVoices(), 0);
}

TEST_F(AudioSourceTest, VoiceLimitDropsTheLeastImportantSound) {
    AudioSource* low = Make("low");
    low->priority = 200;
    AudioSource* high = Make("high");
    high->priority = 10;
    // Fills every voice with priority 200. A larger number means less important, so the source at
    // 10 can take one of these, while the one at 256 finds nothing to displace.
    for (int i = 0; i < Audio::kMaxVoices; ++i) low->PlayOneShot(tone);
    EXPECT_EQ(Audio::PlayingVoices(), Audio::kMaxVoices);
    high->PlayOneShot(tone);
    EXPECT_EQ(Audio::PlayingVoices(), Audio::kMaxVoices);
    EXPECT_TRUE(high->isPlaying()) << "took a low-priority voice";
    AudioSource* lowest = Make("lowest");
    lowest->priority = 256;
    lowest->PlayOneShot(tone);
    EXPECT_FALSE(lowest->isPlaying()) << "nothing less important to replace";
}

TEST_F(AudioSourceTest, SynthesisedClipsHaveTheirLengthAndSound) {
    auto clip = AudioClips::Get("coin");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.27f, 0.01f);
    float peak = 0;
    // Samples swing both ways around zero, so the peak is taken from absolute values.
    for (float v : clip->samples()) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 1.0f);
    for (const char* n : {"click", "hit", "crit", "whoosh", "explosion", "levelup", "error", "music"})
        EXPECT_GT(AudioClips::Get(n)->length(), 0.0f) << n;
    EXPECT_EQ(AudioClips::Get("nope"), nullptr);
    AudioClips::RegisterGenerated("zap", {{Waveform::Saw, 880, 220, 0.1f, 0.2f, 0.4f}});
    // Length is the layer's start plus its duration: 0.1 + 0.2 = 0.3 s.
    EXPECT_NEAR(AudioClips::Get("zap")->length(), 0.3f, 1e-3f);
    // Five samples over two channels make two whole frames, and 2 frames at a rate of 10 last 0.2
    // s.
    auto stereo = AudioClip::Create("pair", {0.1f, -0.1f, 0.2f, -0.2f, 0.3f}, 10, 2);
    EXPECT_EQ(stereo->frames(), 2) << "an odd sample is dropped";
    EXPECT_FLOAT_EQ(stereo->length(), 0.2f);
}

}  // namespace
