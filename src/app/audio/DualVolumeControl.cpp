/*
 * Holds an effects volume and a music volume, saves them, and plays sounds through scene sources
 * and small rings of voices. LoadSettings brings stored values into the sliders; the Apply methods
 * read the sliders back and push the result to the sources, the listener and the mute crosses, so
 * a slider must be set before its Apply runs. Effects are found by the name of their game object
 * or go through a dedicated source, and a missing source or clip means silence, not an error.
 * Coroutines space out the card-upgrade notes and crossfade the two music sources.
 */
#include "app/audio/DualVolumeControl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/render/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::Ref;

namespace {
// A volume from the store is 0 .. 1; anything else (an edited or damaged store) is
// clamped, and a value that is no number at all reads as full volume.
float SavedVolume(const MyGame::SaveKey<float>& key) {
    const float v = key.Get();
    // 1.7 reads as 1 and -0.2 as 0; NaN and infinity take key.fallback. NaN is unequal to any
    // number, so it reaches the warning below as well.
    const float clamped = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : key.fallback;
    if (clamped != v)
        engine::Log::Warning("[save] " + std::string(key.name) + " " + std::to_string(v) +
                             " out of range [0, 1]; read as " + std::to_string(clamped));
    return clamped;
}

// Both volumes are shared by the two save slots.
const MyGame::SaveTable<> saves("DualVolumeControl",
                                {DualVolumeControl::ShotVolumeKey, DualVolumeControl::MusicVolumeKey});

// shotVolume belongs to the class, not to an object, so it outlives an instance. The hook puts it
// back to full volume, and LoadSettings replaces that only when a value was stored.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "DualVolumeControl.Reset", [] {
    DualVolumeControl::shotVolume = 1.0f;
});

constexpr float kMuteEpsilon = 0.0001f;

// Copies what a voice should share with its template.
void CopyPlayback(const AudioSource& from, AudioSource& to) {
    to.volume = from.volume;
    to.panStereo = from.panStereo;
    to.mute = from.mute;
    to.priority = from.priority;
    to.ignoreListenerPause = from.ignoreListenerPause;
    to.ignoreListenerVolume = from.ignoreListenerVolume;
    to.channel = from.channel;
}

void OneShotAtPitch(AudioSource& source, const std::shared_ptr<AudioClip>& clip, float pitch) {
    float previous = source.pitch;
    source.pitch = pitch;
    source.PlayOneShot(clip);
    source.pitch = previous;
}
}  // namespace

// --- lifecycle -----------------------------------------------------------------------

void DualVolumeControl::OnCloned(const engine::CloneMap& map) {
    for (auto& s : effectAudioSources) s = map.Map(s);
    for (Ref<AudioSource>* r : {&audioSource2, &bossMusicSource, &upgradeTickSource, &lootboxRollingSource,
                                &meteorAudioSource, &inventorySelectionSource, &optionSoundSource, &audioSource,
                                &equipSoundSource, &goblinAudioSource, &legendaryaudioSource})
        *r = map.Map(*r);
    // The copied rings point at the original's voices. Once emptied, their size no longer matches
    // the voice count, so TakeVoice builds the clone its own instead of playing through, or
    // destroying, voices of another object.
    legendaryRevealLayerSources.clear();
    inventoryPitchedLayerSources.clear();
}

void DualVolumeControl::Awake() {
    if (!ClaimInstance()) return;
    engine::DontDestroyOnLoad(gameObject());
    LoadSettings();
}

void DualVolumeControl::Start() { WireControls(); }

void DualVolumeControl::OnDestroy() {
    ReleaseInstance();
}

void DualVolumeControl::OnApplicationPause(bool paused) {
    // A paused app may be ended without a quit call, so the settings are written on the way in;
    // resuming writes nothing.
    if (paused) SaveSettings();
}

void DualVolumeControl::OnApplicationQuit() { SaveSettings(); }

// --- volumes -------------------------------------------------------------------------

void DualVolumeControl::LoadSettings() {
    if (ShotVolumeKey.Has()) shotVolume = SavedVolume(ShotVolumeKey);
    if (MusicVolumeKey.Has()) {
        musicVolume_ = SavedVolume(MusicVolumeKey);
    } else {
        // First run: the music keeps the volume the scene gave its source.
        musicVolume_ = audioSource2 ? audioSource2->volume : 1.0f;
    }
    // The sliders are set before the Apply calls, which read them back; the other way round, a
    // slider's old position would overwrite the loaded volume. Setting without notify keeps a
    // change handler from saving halfway through.
    if (engine::Slider* s = shotVolumeSlider.get()) s->SetValueWithoutNotify(shotVolume);
    if (engine::Slider* m = volumeSlider2.get()) m->SetValueWithoutNotify(musicVolume_);
    ApplyShotVolume();
    ApplyMusicVolume();
}

// With a slider present, ApplyShotVolume takes the volume back from it, so what counts and is
// saved is the value the slider holds after this call, not the argument itself.
void DualVolumeControl::SetShotVolume(float value) {
    shotVolume = value;
    if (engine::Slider* s = shotVolumeSlider.get()) s->SetValueWithoutNotify(value);
    ApplyShotVolume();
    SaveSettings();
}

void DualVolumeControl::SetMusicVolume(float value) {
    musicVolume_ = value;
    if (engine::Slider* m = volumeSlider2.get()) m->SetValueWithoutNotify(value);
    ApplyMusicVolume();
    SaveSettings();
}

bool DualVolumeControl::IsShotMuted() const {
    if (const engine::Slider* s = shotVolumeSlider.get()) return s->value() <= s->minValue + kMuteEpsilon;
    return shotVolume <= kMuteEpsilon;
}

bool DualVolumeControl::IsMusicMuted() const {
    if (const engine::Slider* m = volumeSlider2.get()) return m->value() <= m->minValue + kMuteEpsilon;
    return musicVolume_ <= kMuteEpsilon;
}

void DualVolumeControl::ApplyShotVolume() {
    if (const engine::Slider* s = shotVolumeSlider.get()) shotVolume = s->value();
    for (auto& ref : effectAudioSources)
        if (AudioSource* s = ref.get()) s->volume = shotVolume;
    if (AudioSource* tick = upgradeTickSource.get()) tick->volume = shotVolume;
    // Has to follow the loop over the effect sources: the rolling source may be among them, and
    // this puts its scaled volume back over the plain one just written.
    RefreshLootboxRollingVolumes();
    ApplyGlobalMute();
    RefreshMuteCrosses();
}

void DualVolumeControl::ApplyMusicVolume() {
    if (const engine::Slider* m = volumeSlider2.get()) musicVolume_ = m->value();
    if (AudioSource* m = audioSource2.get()) m->volume = musicVolume_;
    if (AudioSource* b = bossMusicSource.get()) b->volume = musicVolume_;
    ApplyGlobalMute();
    RefreshMuteCrosses();
}

// The sliders are the truth while they exist. Without one the music falls
// back to the kept setting, not the source's volume, which fades with the
// boss music and would save a faded value.
float DualVolumeControl::CurrentShotVolume() const {
    const engine::Slider* s = shotVolumeSlider.get();
    return s ? s->value() : shotVolume;
}

float DualVolumeControl::CurrentMusicVolume() const {
    const engine::Slider* m = volumeSlider2.get();
    return m ? m->value() : musicVolume_;
}

void DualVolumeControl::ApplyGlobalMute() {
    // The listener goes silent only when both volumes are near 0: effects at 0 with music at 0.4
    // keep it at 1, since the music must still be heard.
    const bool silent = CurrentShotVolume() <= kMuteEpsilon && CurrentMusicVolume() <= kMuteEpsilon;
    engine::AudioListener::SetVolume(silent ? 0.0f : 1.0f);
}

void DualVolumeControl::SaveSettings() {
    ShotVolumeKey.Set(CurrentShotVolume());
    MusicVolumeKey.Set(CurrentMusicVolume());
    MyGame::PPAdapter::Save();
}

namespace {
engine::GameObject* FindOrCreateChild(engine::GameObject* parent, std::string_view name) {
    // Reusing a child of that name lets WireControls run again without stacking a second cross on
    // the icon.
    if (engine::Transform* t = parent->transform().Find(name)) return t->gameObject();
    auto* go = engine::GameObject::Create(std::string(name), &parent->transform());
    go->AddComponent<engine::RectTransform>();
    return go;
}
}  // namespace

// An assigned image wins; otherwise the icon is searched by name below the slider. No slider, a
// switched-off search, a blank name or no match gives null, which WireIcon takes as nothing to
// wire.
engine::Image* DualVolumeControl::IconFor(const Ref<engine::Image>& configured, const Ref<engine::Slider>& slider) const {
    if (engine::Image* icon = configured.get()) return icon;
    const engine::Slider* s = slider.get();
    const bool blank = MyGame::text::IsBlank(soundBoxChildName);
    if (!s || !autoFindSoundBoxByName || blank) return nullptr;
    engine::Transform* child = s->transform().FindDeep(soundBoxChildName);
    return child ? child->gameObject()->GetComponent<engine::Image>() : nullptr;
}

void DualVolumeControl::WireIcon(engine::Image* icon, bool shot) {
    if (!icon) return;
    engine::GameObject* go = icon->gameObject();
    auto* button = go->GetComponent<engine::Button>();
    if (!button) button = go->AddComponent<engine::Button>();
    button->SetTargetGraphic(icon);
    // The handler captures this, so its subscription is kept in controlSubs_, where the next
    // WireControls call drops it.
    controlSubs_ += button->onClick.Subscribe([this, shot] { shot ? ToggleShotMuteFromIcon() : ToggleMusicMuteFromIcon(); });

    engine::GameObject* cross = FindOrCreateChild(go, "MuteCrossOverlay");
    if (auto* r = engine::RectTransform::Of(cross)) {
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->pivot = {0.5f, 0.5f};
        r->StretchToParent();
    }
    int sign = 1;
    for (const char* name : {"LineA", "LineB"}) {
        engine::GameObject* bar = FindOrCreateChild(cross, name);
        if (auto* r = engine::RectTransform::Of(bar)) {
            r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
            r->anchoredPosition = {0, 0};
            r->sizeDelta = mutedCrossLineSize;
        }
        // The sign flips between the two bars: with an angle of 45, LineA turns to 45 and LineB to
        // -45, which makes the X.
        bar->transform().SetLocalRotationZ(static_cast<float>(sign) * mutedCrossAngle);
        sign = -sign;
        auto* image = bar->GetComponent<engine::Image>();
        if (!image) image = bar->AddComponent<engine::Image>();
        image->color = mutedCrossColor;
        image->raycastTarget = false;
    }
    (shot ? shotCross_ : musicCross_) = cross;
}

void DualVolumeControl::WireControls() {
    // Dropping the old subscriptions first keeps a repeated call from running each handler twice
    // per change.
    controlSubs_.Clear();
    if (engine::Slider* s = shotVolumeSlider.get()) {
        s->SetValueWithoutNotify(shotVolume);
        // The passed value is ignored because ApplyShotVolume reads the slider itself. Subscribing
        // after the silent set above means wiring does not cause a save.
        controlSubs_ += s->onValueChanged.Subscribe([this](float) {
            ApplyShotVolume();
            SaveSettings();
        });
    }
    if (engine::Slider* m = volumeSlider2.get()) {
        m->SetValueWithoutNotify(musicVolume_);
        controlSubs_ += m->onValueChanged.Subscribe([this](float) {
            ApplyMusicVolume();
            SaveSettings();
        });
    }
    WireIcon(IconFor(shotSoundBoxImage, shotVolumeSlider), true);
    WireIcon(IconFor(musicSoundBoxImage, volumeSlider2), false);
    if (engine::Button* save = saveButton.get()) controlSubs_ += save->onClick.Subscribe([this] { SaveSettings(); });
    // The refresh during LoadSettings ran before the crosses were attached, so their first visible
    // state is set here.
    RefreshMuteCrosses();
}

void DualVolumeControl::RefreshMuteCrosses() {
    if (engine::GameObject* c = shotCross_.get()) c->SetActive(IsShotMuted());
    if (engine::GameObject* c = musicCross_.get()) c->SetActive(IsMusicMuted());
}

namespace {
// Jumps to the other end; the slider's own change handling applies and saves.
bool ToggleSlider(engine::Slider* s) {
    if (!s) return false;
    // On a 0 to 1 slider, 0.35 goes to 0 and 0 goes to 1. The level before muting is not
    // remembered, so unmuting lands on the maximum.
    s->SetValue(std::fabs(s->value() - s->minValue) <= kMuteEpsilon ? s->maxValue : s->minValue);
    return true;
}
}  // namespace

void DualVolumeControl::ToggleShotMuteFromIcon() {
    // Without a slider there is no change handler, so SetShotVolume does the applying and saving,
    // switching between 0 and 1.
    if (!ToggleSlider(shotVolumeSlider.get())) SetShotVolume(IsShotMuted() ? 1.0f : 0.0f);
}

void DualVolumeControl::ToggleMusicMuteFromIcon() {
    if (!ToggleSlider(volumeSlider2.get())) SetMusicVolume(IsMusicMuted() ? 1.0f : 0.0f);
}

// --- named effects ---------------------------------------------------------------------

AudioSource* DualVolumeControl::FindEffectSourceByName(std::string_view name) const {
    // Names must match exactly, case included, and the first match wins if two objects share a
    // name. Entries whose source is gone are passed over.
    for (const auto& ref : effectAudioSources) {
        AudioSource* s = ref.get();
        if (s && s->gameObject() && s->gameObject()->name() == name) return s;
    }
    return nullptr;
}

void DualVolumeControl::Play(std::string_view name) {
    AudioSource* s = FindEffectSourceByName(name);
    if (s && s->clip) s->Play();
}

void DualVolumeControl::OneShot(std::string_view name, float volumeScale) {
    AudioSource* s = FindEffectSourceByName(name);
    if (s && s->clip) s->PlayOneShot(s->clip, volumeScale);
}

void DualVolumeControl::PitchedOneShot(std::string_view name, float pitchMin, float pitchMax, float volumeMin,
                                       float volumeMax) {
    AudioSource* s = FindEffectSourceByName(name);
    if (!s || !s->clip) return;
    // Pitch first, then the volume: a missing sound draws nothing from the shared stream.
    s->pitch = engine::Random::Range(pitchMin, pitchMax);
    // Equal bounds skip the draw, so a sound with a fixed volume takes one number from the random
    // stream and one with a range, such as the fire trap hiss at 0.8 to 1.0, takes two.
    const float volumeScale = volumeMin == volumeMax ? volumeMin : engine::Random::Range(volumeMin, volumeMax);
    s->PlayOneShot(s->clip, volumeScale);
}

// The names below have to equal the name of a game object in effectAudioSources; after a rename in
// the scene the sound goes silent without a warning.
void DualVolumeControl::PlayCurrencyRewardSound() { Play("CurrencyRewardSound"); }
void DualVolumeControl::PlayBossDeathSound() { Play("BossDeathSound"); }
void DualVolumeControl::PlayLightningSound() { Play("LightningStrikeSound"); }
void DualVolumeControl::PlayGambleWinSound() { Play("GambleWinSound"); }
void DualVolumeControl::PlaySoulGlobeSound() { Play("SoulGlobeSound"); }
void DualVolumeControl::PlayFlipCardSound() { Play("FlipCardSound"); }
void DualVolumeControl::DrawCardsSound() { Play("DrawCardsSound"); }
void DualVolumeControl::UpgradeButtonSound() { Play("UpgradeButtonSound"); }
void DualVolumeControl::PlayLootboxSound() { Play("LootboxSound"); }
void DualVolumeControl::PlayCurrencyManager() { Play("CurrencyManager"); }
void DualVolumeControl::PlayLockSound() { Play("LockSound"); }
void DualVolumeControl::PlayLockSoundFast() { Play("LockSoundFast"); }
void DualVolumeControl::PlayFireTrapActivationSound() { Play("FireTrapActivationSound"); }
void DualVolumeControl::PlayExtractionSound() { Play("ExtractionSound"); }
void DualVolumeControl::PlayUpgradeEquipSound() { Play("UpgradeEquipSound"); }
void DualVolumeControl::PlayBossAttackSound() { Play("BossAttackSound"); }
void DualVolumeControl::PlayLegendaryExtractSound() { Play("LegendaryExtractSound"); }

void DualVolumeControl::PlaySplitSound() {
    AudioSource* s = FindEffectSourceByName("splitSound");
    if (!s || !s->clip) return;
    s->pitch = engine::Random::Range(0.9f, 1.1f);
    s->Play();
}

void DualVolumeControl::PlayReward(std::string_view goName) { OneShot(goName); }
void DualVolumeControl::PlayNewRewardSound() { OneShot("NewRewardSound"); }
void DualVolumeControl::PlaySandGlassSound() { OneShot("SandglassSound"); }
void DualVolumeControl::PlayUpgradeRewardSound() { OneShot("GachaUpgradeSound"); }
void DualVolumeControl::PlayBlackHoleExplosionSound() { OneShot("BlackHoleExplosionSound"); }
void DualVolumeControl::PlayFroststrikeSound() { OneShot("FrostStrikeSound"); }
void DualVolumeControl::PlayResetSound() { OneShot("ResetSound"); }
void DualVolumeControl::PlayDragonStompSound() { OneShot("DragonStompSound"); }
void DualVolumeControl::PlayDragonAttackSound() { OneShot("DragonAttackSound"); }
void DualVolumeControl::PlayDragonDeadSound() { OneShot("DragonDeadSound"); }
void DualVolumeControl::PlayShrinkSound() { OneShot("ShrinkSound"); }
void DualVolumeControl::PlayRerollSound() { OneShot("RerollSound"); }
void DualVolumeControl::PlayFlaskBuffSound() { OneShot("FlaskBuffSound"); }
void DualVolumeControl::PlayDeathEffectSound() { PitchedOneShot("DeathEffectSound", 0.8f, 1.2f); }
void DualVolumeControl::PlayCardBarrageSound() { PitchedOneShot("CardBarrageSound", 0.8f, 1.2f); }

void DualVolumeControl::PlayFireTrapHissSound() {
    PitchedOneShot("FireTrapHissSound", 0.95f, 1.05f, 0.8f, 1.0f);
}

void DualVolumeControl::PlayChainlightningSound() {
    PitchedOneShot("ChainlightningSound", 1.12f, 1.42f, 0.8f, 1.0f);
}

void DualVolumeControl::PlayEternalBossAppearanceSound() {
    // The lookup is case-sensitive, so the lower-case spelling is tried second. If that is missing
    // too, PitchedOneShot finds nothing and returns.
    const char* name = FindEffectSourceByName("EternalBossAppearanceSound") ? "EternalBossAppearanceSound"
                                                                            : "eternalbossappearancesound";
    PitchedOneShot(name, 0.98f, 1.02f);
}

void DualVolumeControl::PlaySkillTreeUpgradeSound() { PitchedOneShot("SkillTreeUpgradeSound", 0.98f, 1.02f); }

void DualVolumeControl::PlaySpinWheelBounceSound(float volumeScale, float pitch) {
    AudioSource* s = FindEffectSourceByName("SpinWheelBounceSound");
    if (!s) s = FindEffectSourceByName("spinwheelbouncesound");
    if (!s || !s->clip) return;
    s->pitch = std::clamp(pitch, 0.5f, 2.0f);
    s->PlayOneShot(s->clip, std::clamp(volumeScale, 0.0f, 2.0f));
}

void DualVolumeControl::PlaySpinWheelBounceSound() { PlaySpinWheelBounceSound(1.0f, engine::Random::Range(0.97f, 1.03f)); }

void DualVolumeControl::PlayUpgradeCardSound(float volumeScale) {
    OneShot("UpgradeCardSound", std::clamp(volumeScale, 0.0f, 1.0f));
}

void DualVolumeControl::PlayUpgradeCardSound() { PlayUpgradeCardSound(1.0f); }

// --- dedicated sources ---------------------------------------------------------------------

namespace {
void Once(const Ref<AudioSource>& source, const std::shared_ptr<AudioClip>& clip) {
    // Plays the given clip without assigning it to the source, which lets the button click and the
    // toggle sound share audioSource.
    if (AudioSource* s = source.get(); s && clip) s->PlayOneShot(clip);
}
}  // namespace

void DualVolumeControl::PlayUpgradeTick() { Once(upgradeTickSource, upgradeTickClip); }
void DualVolumeControl::PlayMeteorSound() { Once(meteorAudioSource, meteorSoundClip); }
void DualVolumeControl::PlayInventorySelectionSound() { Once(inventorySelectionSource, inventorySelectionClip); }
void DualVolumeControl::PlayOptionClickSound() { Once(optionSoundSource, optionSoundClip); }
void DualVolumeControl::PlayButtonClickSound() { Once(audioSource, buttonClickClip); }
void DualVolumeControl::PlayToggleSound() { Once(audioSource, toggleSound); }
void DualVolumeControl::PlayequipClickSound() { Once(equipSoundSource, equipSoundClip); }
void DualVolumeControl::PlayGoblinDeathSound() { Once(goblinAudioSource, goblinDeathClip); }
void DualVolumeControl::PlayCardLegendarySound() { Once(legendaryaudioSource, legendarySoundClip); }

void DualVolumeControl::PlayShotSound() {
    AudioSource* s = audioSource2.get();
    if (!s || !shotSoundClip) return;
    s->clip = shotSoundClip;
    s->Play();
}

// --- card-upgrade notes --------------------------------------------------------------------

void DualVolumeControl::PlayTickLayer(float pitch) {
    if (!layerUpgradeTickOnCardUpgrade) return;
    AudioSource* tick = upgradeTickSource.get();
    if (!tick || !upgradeTickClip) return;
    OneShotAtPitch(*tick, upgradeTickClip, std::clamp(pitch, 0.5f, 2.0f));
}

void DualVolumeControl::PlayUpgradeCardSoundByRarity(int rarity) {
    if (!useRarityPitchForCardUpgrade) {
        PlayUpgradeCardSound(1.0f);
        PlayTickLayer(cardUpgradeBasePitch);
        return;
    }
    // Rarity outside 0 to 4 is pulled in, and a step has at least one note. With 2 repeats per
    // step, rarity 3 gives 2 * (3 + 1) = 8 notes, while rarity 9 counts as 4 and gives 10.
    const int r = std::clamp(rarity, 0, 4);
    const int k = std::max(1, cardUpgradeRepeatsPerRarityStep);
    const int notes = std::max(1, k * (r + 1));
    // Ends a run still in progress, so two upgrades in quick succession do not mix their notes.
    StopRoutine(upgradeSequence_);
    upgradeSequence_ = StartRoutine(UpgradeSequence(notes, cardUpgradeBasePitch + cardUpgradePitchPerRarity * r));
}

engine::Routine DualVolumeControl::UpgradeSequence(int notes, float basePitch) {
    for (int i = 0; i < notes; ++i) {
        // Looked up again for each note, since the source may have gone during the wait; the run
        // then simply ends.
        AudioSource* s = FindEffectSourceByName("UpgradeCardSound");
        if (!s || !s->clip) co_return;
        float pitch = std::clamp(basePitch + cardUpgradePitchPerRepeat * static_cast<float>(i), cardUpgradeMinPitch,
                                 cardUpgradeMaxPitch);
        OneShotAtPitch(*s, s->clip, pitch);
        PlayTickLayer(pitch);
        // No wait follows the last note, and a delay of 0 plays the notes in one go. Real time
        // keeps the pace when game time is slowed or paused.
        if (i < notes - 1 && cardUpgradeRepeatDelay > 0) co_await engine::WaitForSecondsRealtime(cardUpgradeRepeatDelay);
    }
}

// --- voice rings -----------------------------------------------------------------------------

AudioSource* DualVolumeControl::TakeVoice(std::vector<Ref<AudioSource>>& ring, size_t& cursor, AudioSource* tmpl,
                                          std::string_view prefix) {
    // Hands out voices in turn so that overlapping sounds can have different pitches, which a
    // single source could not hold. The result is null just when the template is, and the callers
    // depend on that: they use the voice unchecked.
    if (!tmpl) return nullptr;
    const size_t n = static_cast<size_t>(std::max(layeredPitchedVoiceCount, 2));
    // A changed voice count, or the first use, replaces the whole ring; the old voice objects are
    // destroyed first so they do not pile up under this transform.
    if (ring.size() != n) {
        for (auto& old : ring)
            if (AudioSource* s = old.get()) engine::Destroy(s->gameObject());
        ring.clear();
        for (size_t i = 0; i < n; ++i) {
            auto* go = engine::GameObject::Create(std::string(prefix) + "_" + std::to_string(i), &transform());
            auto* voice = go->AddComponent<AudioSource>();
            voice->playOnAwake = false;
            voice->loop = false;
            ring.emplace_back(voice);
        }
        cursor = 0;
    }
    if (cursor >= ring.size()) cursor = 0;
    AudioSource* voice = ring[cursor].get();
    // With n = 3 the voices go 0, 1, 2, 0: the fourth sound reuses the first voice.
    cursor = (cursor + 1) % n;
    // A voice destroyed from outside leaves an empty entry; the template stands in for it.
    if (!voice) return tmpl;
    // Copied again on every use, so a volume or mute change made since the voice was built takes
    // effect.
    CopyPlayback(*tmpl, *voice);
    voice->loop = false;
    voice->clip = nullptr;
    return voice;
}

void DualVolumeControl::PlayInterruptibleLegendaryRevealSound(std::shared_ptr<AudioClip> clip, float pitch) {
    AudioSource* tmpl = legendaryaudioSource.get();
    if (!tmpl) return;
    if (!clip) clip = legendarySoundClip;
    if (!clip) return;
    AudioSource* voice = TakeVoice(legendaryRevealLayerSources, legendaryCursor_, tmpl, "LegendaryRevealVoice");
    voice->pitch = std::clamp(pitch, 0.6f, 2.0f);
    voice->PlayOneShot(clip);
}

void DualVolumeControl::PlayInterruptibleLegendaryRevealSound(float pitch) {
    PlayInterruptibleLegendaryRevealSound(legendarySoundClip, pitch);
}

void DualVolumeControl::PlayInterruptibleLegendaryRevealSound() { PlayInterruptibleLegendaryRevealSound(1.0f); }

void DualVolumeControl::PlayPitchedInventorySound(std::shared_ptr<AudioClip> clip, float pitch) {
    if (!clip) clip = inventorySelectionClip;
    AudioSource* tmpl = inventorySelectionSource.get();
    if (!tmpl || !clip) return;
    AudioSource* voice = TakeVoice(inventoryPitchedLayerSources, inventoryCursor_, tmpl, "InventoryPitchedVoice");
    voice->pitch = std::clamp(pitch, 0.5f, 2.0f);
    voice->PlayOneShot(clip);
}

void DualVolumeControl::PlayPitchedInventorySound(float pitch) { PlayPitchedInventorySound(inventorySelectionClip, pitch); }

void DualVolumeControl::StopInterruptibleLegendaryRevealSound() {
    AudioSource* legendary = legendaryaudioSource.get();
    if (!legendary) return;
    if (legendary->isPlaying()) legendary->Stop();
    // The inventory voices are stopped along with the reveal ones, and their pitch returns to 1.
    for (auto* ring : {&legendaryRevealLayerSources, &inventoryPitchedLayerSources})
        for (auto& ref : *ring)
            if (AudioSource* v = ref.get()) {
                if (v->isPlaying()) v->Stop();
                v->pitch = 1.0f;
            }
    // The template can carry a changed pitch too, when TakeVoice handed it out in place of a lost
    // voice.
    legendary->pitch = 1.0f;
}

// --- loot-box rolling loop -------------------------------------------------------------------

AudioSource* DualVolumeControl::ResolveLootboxRollingSource() {
    // Tried in order: the source found before, the assigned one, three names in the effect list,
    // and last a new child. If the cached source is destroyed, the search runs again.
    if (AudioSource* s = resolvedLootboxSource_.get()) return s;
    AudioSource* s = lootboxRollingSource.get();
    for (const char* name : {"LootboxRollingSound", "lootboxRollingSound", "lootboxRollingSound.mp3"})
        if (!s) s = FindEffectSourceByName(name);
    if (!s) {
        auto* go = engine::GameObject::Create("LootboxRollingSound", &transform());
        s = go->AddComponent<AudioSource>();
        // The new source is not added to effectAudioSources, so it borrows the first entry's
        // volume and channel here and later follows shotVolume as the active source.
        if (!effectAudioSources.empty())
            if (AudioSource* first = effectAudioSources.front().get()) CopyPlayback(*first, *s);
        s->playOnAwake = false;
        s->loop = false;
    }
    resolvedLootboxSource_ = s;
    return s;
}

std::shared_ptr<AudioClip> DualVolumeControl::ResolveLootboxRollingClip(AudioSource* source) {
    if (resolvedLootboxClip_) return resolvedLootboxClip_;
    std::shared_ptr<AudioClip> clip = lootboxRollingClip;
    if (!clip && source) clip = source->clip;
    if (!clip) clip = engine::Resources::LoadClip(LootboxRollingResource);
    // A failed load caches null, so the next call searches again instead of staying silent for
    // good.
    resolvedLootboxClip_ = clip;
    return clip;
}

bool DualVolumeControl::PlayLootboxRollingSound(float volumeScale) {
    AudioSource* s = ResolveLootboxRollingSource();
    std::shared_ptr<AudioClip> clip = ResolveLootboxRollingClip(s);
    // Returning before the active source is touched leaves a loop that is already playing alone,
    // and false tells the caller nothing started.
    if (!s || !clip) return false;
    activeLootboxRollingSource = s;
    activeLootboxRollingVolumeScale = std::max(0.0f, volumeScale);
    s->clip = clip;
    s->loop = true;
    s->pitch = 1.0f;
    // With shotVolume 0.8 and a scale of 1.5 the product 1.2 is held at 1. The scale itself is
    // kept without an upper limit, so moving the volume to 0.5 later gives 0.75.
    s->volume = std::clamp(shotVolume * activeLootboxRollingVolumeScale, 0.0f, 1.0f);
    s->Play();
    return true;
}

void DualVolumeControl::RefreshLootboxRollingVolumes() {
    AudioSource* active = activeLootboxRollingSource.get();
    if (active) active->volume = std::clamp(shotVolume * activeLootboxRollingVolumeScale, 0.0f, 1.0f);
    // The assigned source takes the plain volume only while it is not the one playing, or its
    // scale would be lost.
    if (AudioSource* configured = lootboxRollingSource.get(); configured && configured != active)
        configured->volume = shotVolume;
}

void DualVolumeControl::StopLootboxRollingSound() {
    AudioSource* s = activeLootboxRollingSource.get();
    if (!s) return;
    if (s->isPlaying()) s->Stop();
    // The resolved source is kept for next time, but looping is turned off and the active
    // reference dropped, so volume changes stop applying the scale and a second stop does nothing.
    s->loop = false;
    activeLootboxRollingSource.reset();
}

// --- boss music --------------------------------------------------------------------------------

bool DualVolumeControl::EternalRunActive() const { return isEternalRun && isEternalRun(); }

void DualVolumeControl::StartBossMusic() {
    AudioSource* boss = bossMusicSource.get();
    // In an eternal run StopBossMusic does nothing, so the boss track may still be playing from
    // the last boss; going on would restart it from silence.
    if (EternalRunActive() && boss && boss->isPlaying()) return;
    StartRoutine(FadeOut(audioSource2, fadeOutDuration));
    StartRoutine(FadeIn(bossMusicSource, CurrentMusicVolume(), fadeInDuration));
}

void DualVolumeControl::StopBossMusic() {
    if (EternalRunActive()) return;
    StartRoutine(FadeOut(bossMusicSource, fadeOutDuration));
    StartRoutine(FadeIn(audioSource2, CurrentMusicVolume(), fadeInDuration));
}

// The reference is held by value and checked after each frame, as the source can be destroyed
// during the wait. From 0.8 over 2 s, the volume is 0.6 after 0.5 s.
engine::Routine DualVolumeControl::FadeOut(Ref<AudioSource> source, float duration) {
    if (!source) co_return;
    const float start = source->volume;
    float t = 0;
    while (t < duration) {
        co_await engine::NextFrame{};
        if (!source) co_return;
        t += engine::Time::deltaTime();
        source->volume = start * (1.0f - std::min(1.0f, t / duration));
    }
    // Also reached at once when the duration is 0 or less, with no division by it. The volume
    // stays 0 after the stop, and FadeIn raises it when the track returns.
    source->volume = 0;
    source->Stop();
}

engine::Routine DualVolumeControl::FadeIn(Ref<AudioSource> source, float target, float duration) {
    if (!source) co_return;
    // Silenced before Play, so the track does not open with a burst at its old volume.
    source->volume = 0;
    source->Play();
    float t = 0;
    while (t < duration) {
        co_await engine::NextFrame{};
        if (!source) co_return;
        t += engine::Time::deltaTime();
        source->volume = target * std::min(1.0f, t / duration);
    }
    // Sets the exact target, and is the whole fade when the duration is 0; the min above keeps a
    // long last frame from overshooting.
    source->volume = target;
}
