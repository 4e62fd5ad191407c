#pragma once
// The game's sound hub: the effects and music volumes (saved as the global keys
// "ShotVolume" and "Volume2"), every named sound effect the game plays, the
// main/boss music cross-fade, the loot-box rolling loop, the rising card-upgrade
// notes and two rings of voices for quick pitched notes that may overlap.
// One hub lives across scene loads; callers go through Instance and do
// nothing without it. A play call without its source or clip does nothing.
// Its designer numbers, controls, sources and clips: app/audio/DualVolumeControlParts.h.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/audio/DualVolumeControlParts.h"
#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
class Image;
class Slider;
}  // namespace engine

class DualVolumeControl : public SingletonBehaviour<DualVolumeControl>, public DualVolumeControlParts {
public:
    static constexpr MyGame::SaveKey<float> ShotVolumeKey{"ShotVolume", 1.0f, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<float> MusicVolumeKey{"Volume2", 1.0f, MyGame::SaveScope::Global};
    // The packaged rolling loop; a generated clip answers for it by its last part.
    static constexpr std::string_view LootboxRollingResource = "Sounds/lootboxRollingSound";

    // The effects volume, shared by all code.
    static inline float shotVolume = 1.0f;
    // The run tells the hub whether an eternal run is on (boss music then never
    // fades); filled by the "RunHooks" scene part (src/run/RunHooksScenePart.cpp).
    static inline bool (*isEternalRun)() = nullptr;

    // --- named effects -------------------------------------------------------------
    void PlayCurrencyRewardSound();
    void PlayBossDeathSound();
    void PlayLightningSound();
    void PlayGambleWinSound();
    void PlaySoulGlobeSound();
    void PlayFlipCardSound();
    void DrawCardsSound();
    void UpgradeButtonSound();
    void PlayLootboxSound();
    void PlayCurrencyManager();
    void PlayLockSound();
    void PlayLockSoundFast();
    void PlayFireTrapActivationSound();
    void PlayExtractionSound();
    void PlayUpgradeEquipSound();
    void PlayBossAttackSound();
    void PlayLegendaryExtractSound();
    void PlaySplitSound();
    void PlayReward(std::string_view goName);
    void PlayNewRewardSound();
    void PlaySandGlassSound();
    void PlayUpgradeRewardSound();
    void PlayBlackHoleExplosionSound();
    void PlayFroststrikeSound();
    void PlayResetSound();
    void PlayDragonStompSound();
    void PlayDragonAttackSound();
    void PlayDragonDeadSound();
    void PlayShrinkSound();
    void PlayRerollSound();
    void PlayFlaskBuffSound();
    void PlayDeathEffectSound();
    void PlayCardBarrageSound();
    void PlayFireTrapHissSound();
    void PlayChainlightningSound();
    void PlayEternalBossAppearanceSound();
    void PlaySkillTreeUpgradeSound();
    void PlaySpinWheelBounceSound(float volumeScale, float pitch);
    void PlaySpinWheelBounceSound();
    void PlayUpgradeCardSound(float volumeScale);
    void PlayUpgradeCardSound();

    // --- dedicated sources ---------------------------------------------------------
    void PlayUpgradeTick();
    void PlayMeteorSound();
    void PlayInventorySelectionSound();
    void PlayOptionClickSound();
    void PlayButtonClickSound();
    void PlayToggleSound();
    void PlayequipClickSound();
    void PlayGoblinDeathSound();
    void PlayCardLegendarySound();
    void PlayShotSound();

    // --- sequences, rings, loops, music --------------------------------------------
    // rarity: the soul card's rarity, Common 0 .. Legendary 4.
    void PlayUpgradeCardSoundByRarity(int rarity);
    void PlayInterruptibleLegendaryRevealSound(std::shared_ptr<engine::AudioClip> clip, float pitch);
    void PlayInterruptibleLegendaryRevealSound(float pitch);
    void PlayInterruptibleLegendaryRevealSound();
    void PlayPitchedInventorySound(std::shared_ptr<engine::AudioClip> clip, float pitch);
    void PlayPitchedInventorySound(float pitch);
    void StopInterruptibleLegendaryRevealSound();
    bool PlayLootboxRollingSound(float volumeScale);
    void StopLootboxRollingSound();
    void StartBossMusic();
    void StopBossMusic();

    // --- volumes -------------------------------------------------------------------
    void SaveSettings();
    engine::AudioSource* FindEffectSourceByName(std::string_view name) const;
    // Sets a volume as its slider would (moving the slider, without a second save).
    void SetShotVolume(float value);
    void SetMusicVolume(float value);
    float MusicVolume() const { return musicVolume_; }
    // Wires the icons and the save button (taps handled once per icon) and
    // shows the crosses; runs at start and again whenever they are replaced.
    void WireControls();
    void ToggleShotMuteFromIcon();
    void ToggleMusicMuteFromIcon();
    bool IsShotMuted() const;
    bool IsMusicMuted() const;

    engine::AudioSource* ActiveLootboxRollingSource() const { return activeLootboxRollingSource.get(); }
    // The ring's voices (tests, diagnostics).
    const std::vector<engine::Ref<engine::AudioSource>>& LegendaryRevealVoices() const {
        return legendaryRevealLayerSources;
    }

    // Every named effect the hub knows, for building its sources.
    static const std::vector<std::string_view>& EffectNames();
    // Registers a short generated clip under each effect name (and the other hub clips).
    static void RegisterGeneratedClips();
    // The hub object with a source per named effect, the dedicated sources and
    // both music sources, all on generated clips. The first one becomes Instance.
    static DualVolumeControl* Create();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void Play(std::string_view name);
    void OneShot(std::string_view name, float volumeScale = 1.0f);
    void PitchedOneShot(std::string_view name, float pitchMin, float pitchMax, float volumeMin = 1.0f,
                        float volumeMax = 1.0f);
    float CurrentShotVolume() const;
    float CurrentMusicVolume() const;
    void LoadSettings();
    void ApplyShotVolume();
    void ApplyMusicVolume();
    void ApplyGlobalMute();
    void RefreshLootboxRollingVolumes();
    void PlayTickLayer(float pitch);
    engine::AudioSource* ResolveLootboxRollingSource();
    std::shared_ptr<engine::AudioClip> ResolveLootboxRollingClip(engine::AudioSource* source);
    engine::AudioSource* TakeVoice(std::vector<engine::Ref<engine::AudioSource>>& ring, size_t& cursor,
                                   engine::AudioSource* tmpl, std::string_view prefix);
    bool EternalRunActive() const;
    void WireIcon(engine::Image* icon, bool shot);
    engine::Image* IconFor(const engine::Ref<engine::Image>& configured, const engine::Ref<engine::Slider>& slider) const;
    void RefreshMuteCrosses();

    engine::Routine UpgradeSequence(int notes, float basePitch);
    engine::Routine FadeOut(engine::Ref<engine::AudioSource> source, float duration);
    engine::Routine FadeIn(engine::Ref<engine::AudioSource> source, float target, float duration);

    float musicVolume_ = 1.0f;
    engine::RoutineHandle upgradeSequence_;
    std::vector<engine::Ref<engine::AudioSource>> legendaryRevealLayerSources;
    std::vector<engine::Ref<engine::AudioSource>> inventoryPitchedLayerSources;
    size_t legendaryCursor_ = 0;
    size_t inventoryCursor_ = 0;
    engine::Ref<engine::AudioSource> activeLootboxRollingSource;
    float activeLootboxRollingVolumeScale = 1.0f;
    engine::Ref<engine::AudioSource> resolvedLootboxSource_;
    engine::Ref<engine::GameObject> shotCross_, musicCross_;
    engine::SubscriptionSet controlSubs_;
    std::shared_ptr<engine::AudioClip> resolvedLootboxClip_;
};
