// The hub's sounds. No sound files ship with the game, so every named effect
// is a short synthesised clip registered under the effect's own name.
#include <initializer_list>

#include "app/audio/DualVolumeControl.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

using engine::ToneLayer;
using engine::Waveform;

namespace {

ToneLayer Tone(Waveform w, float f0, float f1, float start, float duration, float volume = 0.35f) {
    ToneLayer t;
    t.wave = w;
    t.startFrequency = f0;
    t.endFrequency = f1;
    t.start = start;
    t.duration = duration;
    t.volume = volume;
    // The release takes at most half of the tone, so a very short click still has a body before it
    // fades. A 0.06 second tone gets 0.03, while a 0.3 second tone gets the fixed 0.05. Both
    // branches give 0.05 at a duration of 0.1, so there is no jump between them.
    t.release = duration < 0.1f ? duration * 0.5f : 0.05f;
    return t;
}

// Rising notes, one after another.
std::vector<ToneLayer> Arpeggio(Waveform w, std::initializer_list<float> notes, float step, float volume = 0.3f) {
    std::vector<ToneLayer> layers;
    float at = 0;
    for (float f : notes) {
        // Each note lasts 1.6 steps, so it still sounds for 0.6 of a step after the next one
        // begins and the run has no gaps. With three notes and a step of 0.05, as in
        // CurrencyRewardSound, the notes start at 0, 0.05 and 0.1, each lasts 0.08, and the clip
        // ends at about 0.18 seconds. The notes play in the order given; the rise comes from the
        // caller's list, and an empty list gives no layers.
        layers.push_back(Tone(w, f, f, at, step * 1.6f, volume));
        at += step;
    }
    return layers;
}

// Pairs a clip name with the layers mixed under it. The name is only a view, so it must point at
// text that outlives the table; the string literals used here do.
struct Recipe {
    std::string_view name;
    std::vector<ToneLayer> layers;
};

// The table behind every generated clip of the hub. The names are exact, case-sensitive keys:
// EffectNames() and Create() ask for the same spellings, so renaming an entry here means renaming
// it there too, including odd ones such as "splitSound".
const std::vector<Recipe>& Recipes() {
    using W = Waveform;
    // Built once, on the first call, and then shared, so the returned reference stays valid for
    // later callers and the layers are not put together again.
    static const std::vector<Recipe> recipes = {
        {"CurrencyRewardSound", Arpeggio(W::Square, {988, 1319, 1568}, 0.05f)},
        {"BossDeathSound", {Tone(W::Saw, 220, 40, 0, 0.9f, 0.4f), Tone(W::Noise, 1, 1, 0, 0.6f, 0.25f)}},
        {"LightningStrikeSound", {Tone(W::Noise, 1, 1, 0, 0.35f, 0.45f), Tone(W::Saw, 1800, 200, 0, 0.2f, 0.2f)}},
        {"GambleWinSound", Arpeggio(W::Triangle, {523, 659, 784, 1047}, 0.07f)},
        {"SoulGlobeSound", {Tone(W::Sine, 660, 990, 0, 0.25f, 0.3f), Tone(W::Sine, 1320, 1980, 0.02f, 0.2f, 0.12f)}},
        {"FlipCardSound", {Tone(W::Noise, 1, 1, 0, 0.06f, 0.3f), Tone(W::Triangle, 900, 1400, 0, 0.06f, 0.15f)}},
        {"DrawCardsSound", {Tone(W::Noise, 1, 1, 0, 0.05f, 0.25f), Tone(W::Noise, 1, 1, 0.07f, 0.05f, 0.25f),
                            Tone(W::Noise, 1, 1, 0.14f, 0.05f, 0.25f)}},
        {"UpgradeButtonSound", Arpeggio(W::Square, {784, 1175}, 0.05f, 0.25f)},
        {"LootboxSound", {Tone(W::Triangle, 300, 900, 0, 0.3f, 0.3f), Tone(W::Noise, 1, 1, 0.25f, 0.15f, 0.2f)}},
        {"CurrencyManager", Arpeggio(W::Square, {1319, 1760}, 0.04f, 0.25f)},
        {"LockSound", {Tone(W::Square, 180, 120, 0, 0.12f, 0.3f), Tone(W::Noise, 1, 1, 0, 0.05f, 0.2f)}},
        {"LockSoundFast", {Tone(W::Square, 200, 140, 0, 0.06f, 0.3f)}},
        {"FireTrapActivationSound", {Tone(W::Noise, 1, 1, 0, 0.4f, 0.35f), Tone(W::Saw, 150, 90, 0, 0.4f, 0.2f)}},
        {"ExtractionSound", {Tone(W::Sine, 400, 1600, 0, 0.35f, 0.3f)}},
        {"UpgradeEquipSound", Arpeggio(W::Triangle, {659, 988}, 0.06f)},
        {"BossAttackSound", {Tone(W::Saw, 140, 60, 0, 0.35f, 0.4f), Tone(W::Noise, 1, 1, 0, 0.15f, 0.3f)}},
        {"LegendaryExtractSound", Arpeggio(W::Sine, {784, 988, 1175, 1568}, 0.06f, 0.3f)},
        {"splitSound", {Tone(W::Triangle, 1200, 700, 0, 0.08f, 0.25f)}},
        {"NewRewardSound", Arpeggio(W::Square, {659, 784, 1047}, 0.06f, 0.25f)},
        {"SandglassSound", {Tone(W::Sine, 1500, 1500, 0, 0.3f, 0.2f), Tone(W::Noise, 1, 1, 0, 0.3f, 0.08f)}},
        {"GachaUpgradeSound", Arpeggio(W::Triangle, {523, 784, 1047, 1568}, 0.05f)},
        {"BlackHoleExplosionSound", {Tone(W::Sine, 300, 30, 0, 0.8f, 0.45f), Tone(W::Noise, 1, 1, 0, 0.5f, 0.3f)}},
        {"FrostStrikeSound", {Tone(W::Sine, 2400, 1200, 0, 0.3f, 0.2f), Tone(W::Noise, 1, 1, 0, 0.2f, 0.15f)}},
        {"ResetSound", {Tone(W::Saw, 800, 200, 0, 0.4f, 0.25f)}},
        {"DragonStompSound", {Tone(W::Sine, 90, 40, 0, 0.35f, 0.5f), Tone(W::Noise, 1, 1, 0, 0.12f, 0.3f)}},
        {"DragonAttackSound", {Tone(W::Noise, 1, 1, 0, 0.5f, 0.35f), Tone(W::Saw, 220, 110, 0, 0.5f, 0.25f)}},
        {"DragonDeadSound", {Tone(W::Saw, 300, 50, 0, 1.0f, 0.4f)}},
        {"ShrinkSound", {Tone(W::Square, 900, 300, 0, 0.25f, 0.2f)}},
        {"RerollSound", {Tone(W::Triangle, 500, 1000, 0, 0.12f, 0.25f), Tone(W::Triangle, 500, 1000, 0.12f, 0.12f, 0.25f)}},
        {"FlaskBuffSound", {Tone(W::Sine, 523, 1047, 0, 0.4f, 0.3f), Tone(W::Sine, 659, 1319, 0.05f, 0.35f, 0.15f)}},
        {"DeathEffectSound", {Tone(W::Noise, 1, 1, 0, 0.12f, 0.3f), Tone(W::Square, 300, 120, 0, 0.12f, 0.15f)}},
        {"CardBarrageSound", {Tone(W::Noise, 1, 1, 0, 0.08f, 0.3f), Tone(W::Triangle, 1500, 900, 0, 0.08f, 0.15f)}},
        {"FireTrapHissSound", {Tone(W::Noise, 1, 1, 0, 0.5f, 0.25f)}},
        {"ChainlightningSound", {Tone(W::Noise, 1, 1, 0, 0.15f, 0.35f), Tone(W::Square, 2000, 600, 0, 0.1f, 0.15f)}},
        {"EternalBossAppearanceSound", {Tone(W::Saw, 55, 110, 0, 1.2f, 0.4f), Tone(W::Sine, 110, 220, 0.2f, 1.0f, 0.25f)}},
        {"SkillTreeUpgradeSound", Arpeggio(W::Sine, {587, 880, 1175}, 0.06f, 0.3f)},
        {"SpinWheelBounceSound", {Tone(W::Square, 1400, 1100, 0, 0.03f, 0.25f)}},
        {"UpgradeCardSound", {Tone(W::Triangle, 880, 1320, 0, 0.12f, 0.3f)}},
        // Clips of the dedicated sources, and the music.
        {"UpgradeTick", {Tone(W::Square, 2000, 2000, 0, 0.025f, 0.2f)}},
        {"MeteorSound", {Tone(W::Noise, 1, 1, 0, 0.7f, 0.4f), Tone(W::Sine, 200, 50, 0, 0.7f, 0.35f)}},
        {"InventorySelectionSound", {Tone(W::Triangle, 1100, 1100, 0, 0.05f, 0.25f)}},
        {"OptionClickSound", {Tone(W::Square, 700, 700, 0, 0.04f, 0.2f)}},
        {"ButtonClickSound", {Tone(W::Square, 1000, 800, 0, 0.04f, 0.22f)}},
        {"ToggleSound", {Tone(W::Square, 600, 900, 0, 0.05f, 0.2f)}},
        {"EquipSound", Arpeggio(W::Triangle, {440, 660}, 0.05f, 0.25f)},
        {"GoblinDeathSound", {Tone(W::Square, 900, 200, 0, 0.3f, 0.3f), Tone(W::Noise, 1, 1, 0.2f, 0.2f, 0.2f)}},
        {"CardLegendarySound", Arpeggio(W::Sine, {1047, 1319, 1568, 2093}, 0.08f, 0.3f)},
        {"ShotSound", {Tone(W::Noise, 1, 1, 0, 0.05f, 0.3f), Tone(W::Triangle, 700, 300, 0, 0.05f, 0.2f)}},
        {"BossMusic", {Tone(W::Saw, 110, 110, 0, 0.5f, 0.15f), Tone(W::Saw, 131, 131, 0.5f, 0.5f, 0.15f),
                       Tone(W::Saw, 98, 98, 1.0f, 0.5f, 0.15f), Tone(W::Saw, 117, 117, 1.5f, 0.5f, 0.15f),
                       Tone(W::Noise, 1, 1, 0, 0.05f, 0.2f), Tone(W::Noise, 1, 1, 1.0f, 0.05f, 0.2f)}},
        {"lootboxRollingSound",
         {Tone(W::Triangle, 600, 600, 0, 0.06f, 0.2f), Tone(W::Triangle, 750, 750, 0.1f, 0.06f, 0.2f),
          Tone(W::Triangle, 900, 900, 0.2f, 0.06f, 0.2f), Tone(W::Triangle, 750, 750, 0.3f, 0.06f, 0.2f)}},
    };
    return recipes;
}

}  // namespace

// Each name here serves twice in Create(): as the name of the child object that holds the source,
// by which the effect is found, and as the key of its clip. A new effect therefore needs an entry
// here and a recipe of the same name.
const std::vector<std::string_view>& DualVolumeControl::EffectNames() {
    // Looked up by name, first to last: the death sound plays on every kill, so it comes
    // right after the first source (whose playback settings a made-up source copies).
    static const std::vector<std::string_view> names = {
        "CurrencyRewardSound", "DeathEffectSound", "BossDeathSound", "LightningStrikeSound", "GambleWinSound",
        "SoulGlobeSound", "FlipCardSound", "DrawCardsSound", "UpgradeButtonSound", "LootboxSound", "CurrencyManager", "LockSound",
        "LockSoundFast", "FireTrapActivationSound", "ExtractionSound", "UpgradeEquipSound", "BossAttackSound",
        "LegendaryExtractSound", "splitSound", "NewRewardSound", "SandglassSound", "GachaUpgradeSound",
        "BlackHoleExplosionSound", "FrostStrikeSound", "ResetSound", "DragonStompSound", "DragonAttackSound",
        "DragonDeadSound", "ShrinkSound", "RerollSound", "FlaskBuffSound", "CardBarrageSound",
        "FireTrapHissSound", "ChainlightningSound", "EternalBossAppearanceSound", "SkillTreeUpgradeSound",
        "SpinWheelBounceSound", "UpgradeCardSound"};
    return names;
}

// Can be called repeatedly: a name that already has a clip is skipped, so a second call adds
// nothing and a clip registered earlier under the same name is kept instead of the generated one.
void DualVolumeControl::RegisterGeneratedClips() {
    for (const Recipe& r : Recipes())
        if (!engine::AudioClips::Has(r.name)) engine::AudioClips::RegisterGenerated(std::string(r.name), r.layers);
}

namespace {
// Makes a child object with one source on it. The object's name and the clip's name are separate
// arguments because they can differ, as with "MainMusic", which plays the clip "music".
engine::AudioSource* AddSource(engine::GameObject* parent, std::string_view name, std::string_view clip) {
    auto* go = engine::GameObject::Create(std::string(name), &parent->transform());
    auto* source = go->AddComponent<engine::AudioSource>();
    // Keeps the source silent when the hub is switched on; otherwise all the effects would sound
    // at once. Music that should start by itself turns this back on afterwards.
    source->playOnAwake = false;
    source->clip = engine::AudioClips::Get(clip);
    return source;
}
}  // namespace

DualVolumeControl* DualVolumeControl::Create() {
    // Must come first, because the sources and clip fields below fetch their clips by name while
    // they are being set up.
    RegisterGeneratedClips();
    auto* go = engine::GameObject::Create("DualVolumeControl");
    go->SetActive(false);  // wire everything before it wakes
    auto* hub = go->AddComponent<DualVolumeControl>();
    // Sources are stored in the order of EffectNames(), which is also the order in which a lookup
    // by name goes through them.
    for (std::string_view name : EffectNames()) hub->effectAudioSources.emplace_back(AddSource(go, name, name));

    auto* music = AddSource(go, "MainMusic", "music");
    music->channel = engine::AudioChannel::Music;
    music->loop = true;
    // Overrides the default set by AddSource, so the main music begins when the hub is activated
    // at the end. The boss source keeps the default and waits until it is started.
    music->playOnAwake = true;
    music->volume = 0.5f;
    hub->audioSource2 = music;
    auto* boss = AddSource(go, "BossMusic", "BossMusic");
    boss->channel = engine::AudioChannel::Music;
    boss->loop = true;
    hub->bossMusicSource = boss;

    // Fills a source and clip pair on the hub through references to its fields. The clip is kept
    // in the hub's own field rather than set on the source, so one source can serve several clips.
    auto dedicated = [&](engine::Ref<engine::AudioSource>& source, std::shared_ptr<engine::AudioClip>& clip,
                         std::string_view name) {
        source = AddSource(go, name, {});
        clip = engine::AudioClips::Get(name);
    };
    dedicated(hub->upgradeTickSource, hub->upgradeTickClip, "UpgradeTick");
    dedicated(hub->meteorAudioSource, hub->meteorSoundClip, "MeteorSound");
    dedicated(hub->inventorySelectionSource, hub->inventorySelectionClip, "InventorySelectionSound");
    dedicated(hub->optionSoundSource, hub->optionSoundClip, "OptionClickSound");
    dedicated(hub->audioSource, hub->buttonClickClip, "ButtonClickSound");
    // Only a clip is fetched here, as toggles share the general source set up with the button
    // click just above.
    hub->toggleSound = engine::AudioClips::Get("ToggleSound");
    dedicated(hub->equipSoundSource, hub->equipSoundClip, "EquipSound");
    dedicated(hub->goblinAudioSource, hub->goblinDeathClip, "GoblinDeathSound");
    dedicated(hub->legendaryaudioSource, hub->legendarySoundClip, "CardLegendarySound");
    hub->shotSoundClip = engine::AudioClips::Get("ShotSound");
    // The rolling loop's clip comes from the packaged resource when it is first played.
    hub->lootboxRollingSource = AddSource(go, "LootboxRollingSound", {});
    go->SetActive(true);
    // Activation wakes the hub, and only the first hub becomes Instance. If another already holds
    // that place, the caller gets null rather than a pointer to the surplus hub, so the result
    // must be checked before use.
    return Instance == hub ? hub : nullptr;
}
