#pragma once
// One pet card: an owned pet in the pet list (a tap reports it to the list), or a summon
// result (a pet or a stack of bonding or awakening stones) that plays the rarity reveal.
// The reveal runs on the shared CardReveal beside the card: steps take the pet rarity
// colours, the frame is always opaque, the glow follows the step's rarity.
#include <functional>
#include <string>
#include <vector>

#include "app/ui/CardReveal.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "pets/PetRecords.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class PanelGroup;
class ParticleSystem;
class RectTransform;
class Slider;
class Transform;
}  // namespace engine

class PetListItemView : public engine::Behaviour<PetListItemView>, public CardRevealHost {
public:
    engine::Ref<engine::Label> nameLabel, rarityLabel, levelLabel, progressLabel, bondingStoneAmountLabel;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Button> selectButton;
    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Image> selectionBackground;
    engine::Color normalColor = engine::Color::FromBytes(66, 68, 84, 70);
    engine::Color selectedColor = engine::Color::FromBytes(179, 181, 217, 180);
    engine::Ref<engine::Image> rarityColorImage, glowImage;
    PetRarity minRarityForGlow = PetRarity::Legendary;
    engine::Ref<engine::ParticleSystem> spawnEffect;
    // The reveal with its tunables and the card's resting look.
    engine::Ref<CardReveal> reveal;
    engine::Ref<engine::GameObject> newIndicatorObject;
    engine::Ref<engine::RectTransform> starContainer;
    engine::Ref<engine::GameObject> starPrefab;
    int maxStarVisuals = 6;
    int threeStarThreshold = 3;
    engine::Color threeStarColor{0.95f, 0.80f, 0.35f, 1};
    int fiveStarThreshold = 5;
    engine::Color fiveStarColor{0.40f, 0.75f, 0.65f, 1};
    engine::Ref<engine::GameObject> fusionAvailableIndicator, fusionSelectedIndicator, fusionDisabledOverlay;
    // Our template's extra: the whole card fades in the result list.
    engine::Ref<engine::PanelGroup> group;

    // --- run-time state ---
    PetInstanceRef petInstance;
    PetRef pet;
    std::function<void(const PetInstanceRef&)> onSelected;
    bool isSelected = false;
    std::vector<engine::Ref<engine::Image>> starImages;
    engine::Color cachedNormalStarColor = engine::Color::White();
    bool hasCachedNormalStarColor = false;
    bool fusionModeActive = false, fusionSelectable = true, fusionSelected = false;
    PetRarity currentRarity = PetRarity::Common;
    bool isCurrencyReward = false;
    std::string currencyRewardLabel;
    int currencyRewardDisplayAmount = 0;
    bool currencyRewardRevealPending = false;
    engine::Tween currencyRewardAmountTween;

    // Rarity colours (alpha 1; white for a value outside the table).
    static engine::Color RarityColor(PetRarity rarity);
    // 1..t over clamp(0.2 + 0.12 log10(t + 1), 0.2, 0.48) seconds.
    static float CountUpSeconds(int target);

    const PetInstanceRef& Instance() const { return petInstance; }
    const PetRef& Pet() const { return pet; }
    bool IsSelected() const { return isSelected; }
    engine::ParticleSystem* SpawnEffect() const;

    void Configure(const PetInstanceRef& instance, std::function<void(const PetInstanceRef&)> onSelect, bool showAsNew);
    void ConfigureBondingStones(const std::string& stoneIcon, int amount, PetRarity rarity);
    void ConfigureAwakeningStones(const std::string& iconSprite, int amount, PetRarity rarity);
    void ConfigureCurrencyReward(const std::string& label, const std::string& iconSprite, int amount, PetRarity rarity,
                                 bool roundToFive, bool hideAmountUntilReveal);
    void SetSelected(bool selected);
    void SetFusionState(bool isFusionMode, bool isEligible, bool isMarked);
    void PlaySpawnEffect();
    void RevealCurrencyRewardAmountInstant();
    engine::Routine PlayCurrencyRewardAmountReveal(bool instant);
    void UpdateStarVisuals(int count);
    void OnTapped();

    // The resting look and the reveal (CardReveal does the work).
    void CacheBaseVisualState();
    void ResetRevealPresentation();
    void ResetRevealTweens();
    void ApplyRarityStepVisual(PetRarity stepRarity, bool hiddenSilhouette);
    void BeginHiddenReveal(PetRarity rarity);
    void PlayRevealAnticipation(float duration);
    void PlayStepAccent(PetRarity stepRarity, bool strong);
    // Seconds the shake lasts; 0 without a rectangle.
    float PlayStepShake(bool strong);
    void FinishReveal(float revealDuration, float iconPunchScale);

    // CardRevealHost
    engine::Color RevealStepColor(int rarity) const override;
    bool RevealGlowAt(int rarity) const override;
    int RevealRestingRarity() const override { return static_cast<int>(currentRarity); }
    void OnRevealTweensStopped() override;

    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    CardReveal* Reveal();
    void StopCountUp();
    void ApplyFusionState();
    void PrepareSpawnEffect(engine::Color c);
    void SetRewardName(bool hidden);
    void SetCurrencyRewardAmount(int amount);
    void HideProgress();
    engine::Subscription tapSub_;
    int shownAmount_ = -1;
    bool tapWired_ = false;
};
