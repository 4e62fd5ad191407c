/*
 * Drives the audio hub through its public calls and checks three outputs: the volumes and pitches
 * on its sources, the voice entries kept by a recording backend, and the keys in the default
 * preference store. The fixture drops the store, runs the startup phase and turns recording on
 * before a test creates its hub, because saved volumes are read during creation. Fades and note
 * sequences advance only as the test steps frames, so an expected level follows from frame count
 * times frame length. Tests that count voices clear the recording first, so that entries made
 * earlier do not count.
 */
#include "app/audio/DualVolumeControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "run/EnemySpawner.h"
#include "run/RunHooks.h"
#include "support/EngineFixture.h"
#include "src/run/SpawnerProbe.h"

using engine::AudioSource;
using engine::RecordingAudioBackend;
using Kind = engine::RecordingAudioBackend::Kind;

namespace {

// Store, recorder and hub statics are process-wide, so the fixture resets the store at both ends
// of a test and leaves creating the hub to the test, which may want to write saved values first.
class DualVolumeControlTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        // Recording has to be on before a test body runs: Rec() dereferences the recorder without
        // a null check.
        engine::Audio::Record();
    }
    void TearDown() override {
        engine::PrefStore::SetDefault(nullptr);
        vtest::EngineTest::TearDown();
    }
    static RecordingAudioBackend& Rec() { return *engine::Audio::Recording(); }
    static engine::PrefStore& Store() { return engine::PrefStore::Default(); }
    // Pitches of the voices started for a clip, in order.
    static std::vector<float> PitchesOf(const std::string& clip) {
        std::vector<float> out;
        // The pitch comes from the recorded Play entry, not from the source, so a source whose
        // pitch is put back afterwards still reports what its notes were started with.
        for (const auto& e : Rec().entries())
            if (e.kind == Kind::Play && e.clip == clip) out.push_back(e.params.pitch);
        return out;
    }
};

TEST_F(DualVolumeControlTest, FirstRunUsesFullEffectsAndTheSceneMusicVolume) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    ASSERT_NE(hub, nullptr);
    EXPECT_FLOAT_EQ(DualVolumeControl::shotVolume, 1.0f);
    // With no saved key the music level is the one the scene gives its source, 0.5, while effects
    // start at 1. The boss source takes the same music level although it is not playing yet.
    EXPECT_FLOAT_EQ(hub->MusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(hub->bossMusicSource->volume, 0.5f);
    // Falling back to a default must not write it: the key stays absent until something saves.
    EXPECT_FALSE(Store().HasKey(DualVolumeControl::ShotVolumeKey));
    EXPECT_TRUE(hub->gameObject()->scene()->IsPersistent());
}

TEST_F(DualVolumeControlTest, SavedVolumesAreAppliedAndEveryChangeIsSaved) {
    // The keys are spelled out here instead of using the hub's constants, so changing a stored
    // name, which would lose players' settings, fails this test.
    Store().SetFloat("ShotVolume", 0.25f);
    Store().SetFloat("Volume2", 0.75f);
    DualVolumeControl* hub = DualVolumeControl::Create();
    EXPECT_FLOAT_EQ(DualVolumeControl::shotVolume, 0.25f);
    // The effects volume is kept in a static and also copied onto the effect sources, so both
    // places are checked.
    EXPECT_FLOAT_EQ(hub->FindEffectSourceByName("BossDeathSound")->volume, 0.25f);
    EXPECT_FLOAT_EQ(hub->upgradeTickSource->volume, 0.25f);
    EXPECT_FLOAT_EQ(hub->meteorAudioSource->volume, 1.0f);  // dedicated sources keep their own
    EXPECT_FLOAT_EQ(hub->audioSource2->volume, 0.75f);

    hub->SetShotVolume(0.6f);
    hub->SetMusicVolume(0.3f);
    // The fallback -1 lies outside the valid range, so a missing key cannot pass for a saved
    // volume.
    EXPECT_FLOAT_EQ(Store().GetFloat("ShotVolume", -1), 0.6f);
    EXPECT_FLOAT_EQ(Store().GetFloat("Volume2", -1), 0.3f);
    // A setter has to flush the store as well as set the key; a change still pending would fail
    // here.
    EXPECT_FALSE(Store().HasPendingChanges());
    EXPECT_FLOAT_EQ(hub->bossMusicSource->volume, 0.3f);
}

TEST_F(DualVolumeControlTest, SavedVolumesOutsideZeroToOneAreClampedWhenRead) {
    struct Case {
        float saved, shot;
        bool warned;
    };
    // A NaN or an infinity is no readable volume: the store gives the key's default, and says so.
    const Case cases[] = {
        {7.5f, 1.0f, true}, {-2.0f, 0.0f, true}, {INFINITY, 1.0f, true}, {std::nanf(""), 1.0f, true}, {0.4f, 0.4f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // Shot volume is static and outlives a hub, so store and statics are both reset before the
        // case writes its values.
        engine::PrefStore::SetDefault(nullptr);
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        Store().SetFloat("ShotVolume", c.saved);
        Store().SetFloat("Volume2", c.saved);
        // Capturing starts after the writes and before the hub exists, so a warning found here
        // comes from reading the saved value.
        engine::LogCapture logs;
        DualVolumeControl* hub = DualVolumeControl::Create();
        EXPECT_FLOAT_EQ(DualVolumeControl::shotVolume, c.shot);
        // An unreadable music value ends at 1, not at the scene's 0.5; that level applies only
        // when the key is absent. For 7.5 the clamp gives 1 as well, and for -2 it gives 0.
        EXPECT_FLOAT_EQ(hub->MusicVolume(), c.shot);
        EXPECT_FLOAT_EQ(hub->audioSource2->volume, c.shot);
        EXPECT_EQ(logs.Contains(engine::LogLevel::Warning, "[save] ShotVolume"), c.warned);
        // The hub must be gone at once: while one is alive, Create returns null and the next case
        // would have nothing to check.
        engine::DestroyImmediate(hub->gameObject());
    }
}

TEST_F(DualVolumeControlTest, ListenerGoesSilentOnlyWhenBothVolumesAreOff) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    hub->SetShotVolume(0);
    // One silent channel leaves the listener at full volume, since the other channel still has to
    // be heard.
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
    hub->SetMusicVolume(0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
    // The listener is a switch, not a level: a music volume of 0.001 already brings it back to 1.
    hub->SetMusicVolume(0.001f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
}

TEST_F(DualVolumeControlTest, MuteIconTogglesBetweenTheEndsAndSaves) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    hub->ToggleShotMuteFromIcon();
    EXPECT_TRUE(hub->IsShotMuted());
    EXPECT_FLOAT_EQ(Store().GetFloat("ShotVolume", -1), 0.0f);
    // Unmuting goes to full volume rather than to a remembered level. The slider test below shows
    // the difference, going 0.4, 0, 1.
    hub->ToggleShotMuteFromIcon();
    EXPECT_FLOAT_EQ(DualVolumeControl::shotVolume, 1.0f);
    // Music starts at 0.5 here, so a tap on a channel that is neither off nor full mutes it.
    hub->ToggleMusicMuteFromIcon();
    EXPECT_FLOAT_EQ(Store().GetFloat("Volume2", -1), 0.0f);
}

TEST_F(DualVolumeControlTest, EveryNamedEffectHasASourceAndAnAudibleClip) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    for (std::string_view name : DualVolumeControl::EffectNames()) {
        AudioSource* s = hub->FindEffectSourceByName(name);
        // These two checks stop the test on failure because the lines after them dereference the
        // source and its clip.
        ASSERT_NE(s, nullptr) << name;
        ASSERT_TRUE(s->clip) << name;
        EXPECT_GT(s->clip->length(), 0.0f) << name;
    }
    EXPECT_EQ(hub->FindEffectSourceByName("bossdeathsound"), nullptr);  // names are case-sensitive
    Rec().Clear();
    hub->PlayBossDeathSound();
    hub->PlayNewRewardSound();
    hub->PlayReward("SandglassSound");
    hub->PlayButtonClickSound();
    // An unknown name has to be ignored without starting a voice: five calls are made, and the
    // total below is four.
    hub->PlayReward("NoSuchSound");
    EXPECT_EQ(Rec().Count(Kind::Play, "BossDeathSound"), 1);
    EXPECT_EQ(Rec().Count(Kind::Play, "NewRewardSound"), 1);
    EXPECT_EQ(Rec().Count(Kind::Play, "SandglassSound"), 1);
    EXPECT_EQ(Rec().Count(Kind::Play, "ButtonClickSound"), 1);
    EXPECT_EQ(Rec().Count(Kind::Play), 4);
}

TEST_F(DualVolumeControlTest, RandomPitchesStayInTheirRanges) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    for (int i = 0; i < 50; ++i) {
        hub->PlayChainlightningSound();
        hub->PlaySplitSound();
        // The requested range 5 to 9 lies wholly above the limit, so the pitch comes out as
        // exactly 2 whatever is drawn.
        hub->PlaySpinWheelBounceSound(5.0f, 9.0f);
    }
    for (float p : PitchesOf("ChainlightningSound")) EXPECT_TRUE(p >= 1.12f && p <= 1.42f) << p;
    for (float p : PitchesOf("splitSound")) EXPECT_TRUE(p >= 0.9f && p <= 1.1f) << p;
    for (float p : PitchesOf("SpinWheelBounceSound")) EXPECT_FLOAT_EQ(p, 2.0f);
}

TEST_F(DualVolumeControlTest, RandomPitchIsDrawnBeforeTheVolumeAndNothingIsDrawnForAMissingSound) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    auto scripted = std::make_shared<engine::ScriptedRandom>();
    // The scripted numbers act as positions within a range: 0 gives the lowest pitch, 0.95, and 1
    // gives the highest gain, 1.0. Drawing in the other order would give a gain of 0.8 and fail
    // both checks.
    scripted->Values({0.0f, 1.0f});
    engine::Random::SetSource(scripted);
    Rec().Clear();
    hub->PlayFireTrapHissSound();
    const auto* play = Rec().Last(Kind::Play);
    ASSERT_NE(play, nullptr);
    EXPECT_NEAR(play->params.pitch, 0.95f, 1e-5f);  // first draw
    EXPECT_NEAR(play->params.gain, 1.0f, 1e-5f);    // second draw: the top of 0.8..1

    scripted->Values({0.5f, 0.5f});
    // Without sources neither call may touch the random source, so both scripted values must still
    // be waiting afterwards. A draw made before the lookup would shift later random results.
    hub->effectAudioSources.clear();
    hub->PlayChainlightningSound();
    hub->PlayDeathEffectSound();
    EXPECT_EQ(scripted->PendingValues(), 2u);
    // The random source is global; dropping the script keeps later tests from drawing on it.
    engine::Random::SetSource(nullptr);
}

TEST_F(DualVolumeControlTest, SavingDuringABossFadeKeepsTheMusicSetting) {
    Store().SetFloat("Volume2", 0.8f);
    DualVolumeControl* hub = DualVolumeControl::Create();
    // One frame lets the main music start, so that there is something to fade out.
    Frame();
    hub->StartBossMusic();
    // 50 frames of 0.02 s make 1 s of the 3 s fade-out, so the main source is below 0.8 but has
    // not stopped.
    Frames(50, 0.02f);  // main music is fading out
    ASSERT_LT(hub->audioSource2->volume, 0.8f);
    // Saving must use the chosen setting, not the source's present volume, or quitting during a
    // fade would store the half-faded level.
    hub->SaveSettings();
    EXPECT_FLOAT_EQ(Store().GetFloat("Volume2", -1), 0.8f);
    // Another 4 s takes both fades past their end, and the boss track settles at the saved 0.8.
    Frames(200, 0.02f);
    EXPECT_FLOAT_EQ(hub->bossMusicSource->volume, 0.8f);
}

TEST_F(DualVolumeControlTest, LootboxLoopFollowsTheEffectsVolumeClamped) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    hub->SetShotVolume(0.5f);
    ASSERT_TRUE(hub->PlayLootboxRollingSound(3));
    AudioSource* loop = hub->ActiveLootboxRollingSource();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->loop);
    // The loop plays at three times the effects volume, capped at 1: 0.5 would give 1.5 and
    // becomes 1, while 0.2 further down gives 0.6.
    EXPECT_FLOAT_EQ(loop->volume, 1.0f);
    hub->SetShotVolume(0.2f);
    EXPECT_FLOAT_EQ(loop->volume, 0.6f);
    // A volume change has to reach the loop that is already running without stopping it.
    EXPECT_TRUE(loop->isPlaying());
    hub->StopLootboxRollingSound();
    EXPECT_FALSE(loop->isPlaying());
    // The loop flag is cleared along with the playback, so a later sound on this source would not
    // repeat forever.
    EXPECT_FALSE(loop->loop);
    EXPECT_EQ(hub->ActiveLootboxRollingSource(), nullptr);
}

TEST_F(DualVolumeControlTest, CardUpgradeNotesRiseByRarity) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    Rec().Clear();
    hub->PlayUpgradeCardSoundByRarity(4);
    Frames(10, 0.02f);
    std::vector<float> legendary = PitchesOf("UpgradeCardSound");
    // The numbers in this test fit one rule: rarity r starts at 1 + 0.08 r, rises 0.03 per note
    // and plays (r + 1) times the repeat setting. Rarity 4 gives five notes from 1.32 to 1.44.
    ASSERT_EQ(legendary.size(), 5u);
    const float expected[] = {1.32f, 1.35f, 1.38f, 1.41f, 1.44f};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(legendary[i], expected[i], 1e-5f) << i;
    // A tick accompanies each card note, so there are five of those too.
    EXPECT_EQ(PitchesOf("UpgradeTick").size(), 5u);

    Rec().Clear();
    hub->cardUpgradeRepeatsPerRarityStep = 2;
    hub->PlayUpgradeCardSoundByRarity(3);  // Epic
    Frames(2, 0.02f);
    hub->PlayUpgradeCardSoundByRarity(3);  // restarts the running sequence
    Frames(20, 0.02f);
    std::vector<float> epic = PitchesOf("UpgradeCardSound");
    // Guards the iterator arithmetic below, which steps back eight entries from the end.
    ASSERT_GE(epic.size(), 8u);
    // Four steps with two repeats make eight notes. The last eight must be the complete second
    // run, 1.24 up to 1.45, with no leftover note of the first run mixed in.
    std::vector<float> last(epic.end() - 8, epic.end());
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(last[i], 1.24f + 0.03f * static_cast<float>(i), 1e-5f) << i;
    EXPECT_LT(epic.size(), 16u);  // the first run was cut short

    Rec().Clear();
    hub->cardUpgradeRepeatsPerRarityStep = 1;
    hub->PlayUpgradeCardSoundByRarity(-3);  // clamps to Common: one note at the base pitch
    Frames(3, 0.02f);
    EXPECT_EQ(PitchesOf("UpgradeCardSound"), std::vector<float>{1.0f});
    // The sequence changes the source's own pitch, so it has to leave it at 1 for whatever plays
    // there next.
    EXPECT_FLOAT_EQ(hub->FindEffectSourceByName("UpgradeCardSound")->pitch, 1.0f);
}

TEST_F(DualVolumeControlTest, RevealRingReusesItsFirstVoiceAfterFourAndStopCutsAll) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    // Five notes at 1.0 to 1.4 go round four voices: voice 0 gets 1.0 and later 1.4, and voice 1
    // keeps 1.1.
    for (int i = 0; i < 5; ++i) hub->PlayInterruptibleLegendaryRevealSound(1.0f + 0.1f * static_cast<float>(i));
    ASSERT_EQ(hub->LegendaryRevealVoices().size(), 4u);
    const auto& ring = hub->LegendaryRevealVoices();
    EXPECT_EQ(ring[0]->gameObject()->name(), "LegendaryRevealVoice_0");
    EXPECT_EQ(ring[3]->gameObject()->name(), "LegendaryRevealVoice_3");
    EXPECT_NEAR(ring[0]->pitch, 1.4f, 1e-5f);  // the fifth note took voice 0 again
    EXPECT_NEAR(ring[1]->pitch, 1.1f, 1e-5f);
    // The next voice in turn is number 1. A null first argument still plays a note, and the pitch
    // of 9 is limited to 2.
    hub->PlayInterruptibleLegendaryRevealSound(nullptr, 9.0f);
    EXPECT_NEAR(ring[1]->pitch, 2.0f, 1e-5f);
    hub->StopInterruptibleLegendaryRevealSound();
    for (const auto& v : ring) {
        EXPECT_FALSE(v->isPlaying());
        EXPECT_FLOAT_EQ(v->pitch, 1.0f);
    }

    // Voices whose note already ended get their pitch back too.
    hub->PlayInterruptibleLegendaryRevealSound(1.7f);
    // Which voice takes the first note after a stop is left open, so the test looks for the one
    // that is playing.
    auto it = std::find_if(ring.begin(), ring.end(), [](const auto& v) { return v->isPlaying(); });
    ASSERT_NE(it, ring.end());
    AudioSource* voice = it->get();
    EXPECT_NEAR(voice->pitch, 1.7f, 1e-5f);
    // The limit of 600 frames keeps a voice that never ends from hanging the test; the assertion
    // after it reports that case.
    for (int i = 0; i < 600 && voice->isPlaying(); ++i) Frame();
    ASSERT_FALSE(voice->isPlaying());
    hub->StopInterruptibleLegendaryRevealSound();
    EXPECT_FLOAT_EQ(voice->pitch, 1.0f);
}

TEST_F(DualVolumeControlTest, BossMusicCrossFadesExceptDuringAnEternalRun) {
    run::FillLowerFloorHooks();  // the run's answer, as its scene part wires it
    DualVolumeControl* hub = DualVolumeControl::Create();
    AudioSource* main = hub->audioSource2.get();
    AudioSource* boss = hub->bossMusicSource.get();
    Frame();
    ASSERT_TRUE(main->isPlaying());
    hub->StartBossMusic();
    EXPECT_TRUE(boss->isPlaying());
    Frames(25, 0.02f);  // 0.5 s of 1 s fade-in
    // The target is the music volume of 0.5, so half of the fade-in gives 0.25. One frame moves it
    // by 0.01, which the tolerance covers.
    EXPECT_NEAR(boss->volume, 0.25f, 0.02f);
    Frames(150, 0.02f);  // past the 3 s fade-out
    // With the first 25 frames this makes 3.5 s. The main source must then be stopped, not merely
    // silent.
    EXPECT_FALSE(main->isPlaying());
    EXPECT_FLOAT_EQ(boss->volume, 0.5f);

    EnemySpawner* run = spawnerprobe::AddRun(engine::GameObject::Create("Run"));
    spawnerprobe::SetPrestigeBoost(run, true);
    hub->StartBossMusic();  // already playing in the eternal run: nothing
    hub->StopBossMusic();   // never fades in the eternal run
    // 4 s is longer than either fade, so one started by mistake would have finished and shown
    // itself here.
    Frames(200, 0.02f);
    EXPECT_TRUE(boss->isPlaying());
    EXPECT_FALSE(main->isPlaying());

    spawnerprobe::SetPrestigeBoost(run, false);
    // The same call works once the boost is off, so the run's state is asked at the time of the
    // call, not remembered.
    hub->StopBossMusic();
    Frames(200, 0.02f);
    EXPECT_FALSE(boss->isPlaying());
    EXPECT_TRUE(main->isPlaying());
    EXPECT_FLOAT_EQ(main->volume, 0.5f);
}

TEST_F(DualVolumeControlTest, SecondHubDestroysItselfAndPauseSaves) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    EXPECT_EQ(DualVolumeControl::Create(), nullptr);
    // The frame gives the rejected duplicate time to be destroyed; doing so must not clear the
    // instance that belongs to the first hub.
    Frame();
    EXPECT_EQ(DualVolumeControl::Instance, hub);
    EXPECT_FALSE(Store().HasKey("ShotVolume"));
    // Only entering a pause saves. Coming back from one leaves the store untouched.
    hub->OnApplicationPause(false);
    EXPECT_FALSE(Store().HasKey("ShotVolume"));
    hub->OnApplicationPause(true);
    // A pause writes both keys even though neither volume was changed.
    EXPECT_TRUE(Store().HasKey("ShotVolume"));
    EXPECT_TRUE(Store().HasKey("Volume2"));
}

}  // namespace

namespace {

TEST_F(DualVolumeControlTest, TappingAMuteIconShowsTheRedCrossAndSaves) {
    DualVolumeControl* hub = DualVolumeControl::Create();
    auto* iconObject = engine::GameObject::Create("SoundBox");
    iconObject->AddComponent<engine::RectTransform>();
    hub->shotSoundBoxImage = iconObject->AddComponent<engine::Image>();
    // The icon object has only an image; wiring adds the button and the hidden cross child. A
    // second listener from the repeated call would mute and unmute within one tap, and the muted
    // check below would fail.
    hub->WireControls();
    hub->WireControls();  // wiring twice still toggles once per tap
    auto* button = iconObject->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    engine::Transform* cross = iconObject->transform().Find("MuteCrossOverlay");
    ASSERT_NE(cross, nullptr);
    // The cross exists from wiring on and is only shown or hidden; it starts hidden because the
    // effects volume is 1.
    EXPECT_FALSE(cross->gameObject()->activeSelf());
    ASSERT_NE(cross->Find("LineA"), nullptr);
    auto* line = cross->Find("LineB")->gameObject()->GetComponent<engine::Image>();
    EXPECT_EQ(line->color, engine::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(cross->Find("LineB")->localRotationZ(), -45.0f);

    button->onClick.Raise();
    EXPECT_TRUE(hub->IsShotMuted());
    EXPECT_TRUE(cross->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(engine::PrefStore::Default().GetFloat("ShotVolume", -1), 0.0f);
    button->onClick.Raise();
    EXPECT_FALSE(hub->IsShotMuted());
    EXPECT_FALSE(cross->gameObject()->activeSelf());
}

}  // namespace

namespace {

TEST_F(DualVolumeControlTest, SlidersDriveTheVolumesAndTheirSoundBoxChildIsTheIcon) {
    Store().SetFloat("ShotVolume", 0.4f);
    DualVolumeControl* hub = DualVolumeControl::Create();
    // The icon fields on the hub stay unset here. Wiring must find the icon as the slider's child
    // named "SoundBox", so that name is part of the contract with the scene.
    auto makeSlider = [](const char* name) {
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<engine::RectTransform>();
        auto* slider = go->AddComponent<engine::Slider>();
        auto* box = engine::GameObject::Create("SoundBox", &go->transform());
        box->AddComponent<engine::RectTransform>();
        box->AddComponent<engine::Image>();
        return slider;
    };
    engine::Slider* shot = makeSlider("Effects");
    engine::Slider* music = makeSlider("Music");
    hub->shotVolumeSlider = shot;
    hub->volumeSlider2 = music;
    hub->WireControls();
    // Wiring copies the current volumes into the sliders: 0.4 from the store and 0.5 from the
    // scene.
    EXPECT_FLOAT_EQ(shot->value(), 0.4f);
    EXPECT_FLOAT_EQ(music->value(), 0.5f);

    // Setting the slider goes through its change callback, which has to reach both the source and
    // the store.
    music->SetValue(0.8f);
    EXPECT_FLOAT_EQ(hub->audioSource2->volume, 0.8f);
    EXPECT_FLOAT_EQ(Store().GetFloat("Volume2", -1), 0.8f);

    auto* icon = shot->transform().Find("SoundBox")->gameObject();
    icon->GetComponent<engine::Button>()->onClick.Raise();
    // A tap on the icon moves the slider as well, so the handle and the volume never disagree.
    EXPECT_FLOAT_EQ(shot->value(), 0.0f);
    EXPECT_FLOAT_EQ(DualVolumeControl::shotVolume, 0.0f);
    EXPECT_FLOAT_EQ(Store().GetFloat("ShotVolume", -1), 0.0f);
    EXPECT_TRUE(icon->transform().Find("MuteCrossOverlay")->gameObject()->activeSelf());
    icon->GetComponent<engine::Button>()->onClick.Raise();
    // The second tap goes to 1, not back to the 0.4 the slider had before muting.
    EXPECT_FLOAT_EQ(shot->value(), 1.0f);
    EXPECT_FALSE(icon->transform().Find("MuteCrossOverlay")->gameObject()->activeSelf());
}

}  // namespace
