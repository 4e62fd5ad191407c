#pragma once
// What the sound hub's scene part sets up: the designer numbers, the options panel's
// controls and every source and clip the hub plays through. DualVolumeControl inherits
// it, so these keep their names on the hub.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class Image;
class Slider;
}  // namespace engine

struct DualVolumeControlParts {
    bool autoFindSoundBoxByName = true;
    std::string soundBoxChildName = "SoundBox";
    engine::Color mutedCrossColor{1, 0, 0, 1};
    engine::Vector2 mutedCrossLineSize{90, 8};
    float mutedCrossAngle = 45;
    float fadeOutDuration = 3;
    float fadeInDuration = 1;
    bool useRarityPitchForCardUpgrade = true;
    bool layerUpgradeTickOnCardUpgrade = true;
    float cardUpgradeBasePitch = 1;
    float cardUpgradePitchPerRarity = 0.08f;
    float cardUpgradePitchPerRepeat = 0.03f;
    float cardUpgradeRepeatDelay = 0.015f;
    int cardUpgradeRepeatsPerRarityStep = 1;
    float cardUpgradeMinPitch = 0.85f;
    float cardUpgradeMaxPitch = 1.9f;
    int layeredPitchedVoiceCount = 4;

    // The options panel's sliders and tappable mute icons (an icon defaults to the
    // slider's child named soundBoxChildName); each icon shows a red cross while muted.
    engine::Ref<engine::Slider> shotVolumeSlider;
    engine::Ref<engine::Slider> volumeSlider2;
    engine::Ref<engine::Image> shotSoundBoxImage;
    engine::Ref<engine::Image> musicSoundBoxImage;
    engine::Ref<engine::Button> saveButton;

    // Named effect sources: each source's object name is the effect's name.
    std::vector<engine::Ref<engine::AudioSource>> effectAudioSources;
    engine::Ref<engine::AudioSource> audioSource2;  // main music
    engine::Ref<engine::AudioSource> bossMusicSource;
    engine::Ref<engine::AudioSource> upgradeTickSource;
    engine::Ref<engine::AudioSource> lootboxRollingSource;
    engine::Ref<engine::AudioSource> meteorAudioSource;
    engine::Ref<engine::AudioSource> inventorySelectionSource;
    engine::Ref<engine::AudioSource> optionSoundSource;
    engine::Ref<engine::AudioSource> audioSource;  // general: clicks and toggles
    engine::Ref<engine::AudioSource> equipSoundSource;
    engine::Ref<engine::AudioSource> goblinAudioSource;
    engine::Ref<engine::AudioSource> legendaryaudioSource;
    std::shared_ptr<engine::AudioClip> upgradeTickClip, lootboxRollingClip, meteorSoundClip, inventorySelectionClip,
        optionSoundClip, buttonClickClip, toggleSound, equipSoundClip, goblinDeathClip, legendarySoundClip,
        shotSoundClip;
};
