#pragma once
// A tile of one bow or armour record: icon, rarity colour, level, progress, the "NEW"
// badge, the equipped marker, a glow from Legendary up, the upgrade marker and the ping
// on the best owned item that beats the equipped one. It serves the armory's list and
// the draw panel alike. A tap selects and previews it in the armory; a double tap also
// equips an owned item.
#include <memory>

#include "app/ui/CardReveal.h"
#include "armory/ItemTraits.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventHandlers.h"

namespace engine {
class PanelGroup;
class Button;
class GameObject;
class Image;
class Label;
class ParticleSystem;
class RectTransform;
class Slider;
}  // namespace engine

// Its draw reveal takes the collection cards' designer numbers (`CardRevealTuning`).
template <class Traits>
class ItemButton : public engine::Cloneable<ItemButton<Traits>>, public engine::IPointerClickHandler, public CardRevealTuning {
public:
    using Item = typename Traits::Item;
    using Rarity = typename Traits::Rarity;
    using Manager = typename Traits::Manager;

    std::shared_ptr<const Item> item;
    engine::Ref<engine::Button> button;
    engine::Ref<Manager> manager;
    engine::Ref<engine::Image> iconImage, selectionBackground, progressFillImage, rarityColorImage, glowImage,
        equippedIndicator;
    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Label> progressText, levelText, newIndicatorText;
    engine::Ref<engine::GameObject> pingFx, upgradeFx, newIndicatorObject;
    engine::Ref<ArmoryManager> armoryManager;
    engine::Ref<engine::ParticleSystem> spawnEffect;
    engine::Ref<engine::PanelGroup> group;  // the draw panel fades and dims tiles through it

    engine::Color normalColor = engine::Color::FromBytes(23, 33, 29, 204);
    engine::Color selectedColor = engine::Color::FromBytes(46, 166, 118, 204);
    engine::Color lockedColor = engine::Color::FromBytes(40, 40, 40, 204);
    engine::Color lockedSelectedColor = engine::Color::FromBytes(80, 80, 80, 204);
    engine::Color defaultProgressColor = engine::Color::FromBytes(80, 80, 80, 255);
    engine::Color equippedColor = engine::Color::FromBytes(100, 100, 20, 204);
    engine::Color unlockedIconColor = engine::Color::White();
    engine::Color lockedIconColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color normalLevelColor = engine::Color::White();
    engine::Color selectedLevelColor = engine::Color::White();
    Rarity minRarityForGlow = Rarity::Legendary;

    int progress = 0, level = 0, maxProgress = 0;
    bool isSelected = false, isEquipped = false;

    bool IsUnlocked() const { return item && level > 0; }
    bool IsSelected() const { return isSelected; }
    const Item* BoundItem() const { return item.get(); }
    bool IsPingVisible() const;

    void Initialize(std::shared_ptr<const Item> newItem, int initialProgress, int newLevel, int newMaxProgress,
                    bool isNewlyAcquired);
    void SetAllUIActive(bool active);
    void UpdateProgressUI(int newProgress, int newLevel, int newMaxProgress);
    void SetNewOrCount(int count, bool isNew);
    void SetPingActive(bool on);
    void SetUpgradeFxActive(bool on);
    void SetSelected(bool on);
    void SetEquipped(bool on);
    void UpdateVisualState();
    void OnButtonClick() { SelectAndPreview(true); }
    void SelectAndPreview(bool playSelectionSound);
    void OnPointerClick(engine::PointerEventData& e) override;

    // --- the draw reveal's steps (every step stops the tweens it replaces) ---
    // Resting colours and place, cached after every Initialize.
    engine::Color baseIconColor = engine::Color::White(), baseGlowColor = engine::Color::White(),
                  baseRarityColor = engine::Color::White();
    engine::Ref<engine::RectTransform> rootRect;
    engine::Vector2 baseAnchoredPosition{};
    bool hasBaseAnchoredPosition = false;
    bool shakeStartsPositive = true;

    engine::Color ResolveStepColor(Rarity r) const;
    bool ShouldShowGlow() const { return ShowsGlow(); }
    void CacheBaseVisualState();
    void ResetRevealTweens();
    void ResetRevealPresentation();
    void ApplyRarityStepVisual(Rarity stepRarity, bool hiddenSilhouette);
    void BeginHiddenReveal();
    void PlayRevealAnticipation(float duration);
    void PlayStepAccent(Rarity stepRarity, bool strong);
    float PlayStepShake(bool strong);
    void FinishReveal(float revealDuration, float iconPunchScale);
    void PulseHiddenReveal(float scaleMultiplier, float pulseDuration);

    void OnCloned(const engine::CloneMap& map) override;
    void Awake() override;
    void OnDestroy() override;

    ItemButton() = default;
    ItemButton(const ItemButton& other);

private:
    bool ShowsGlow() const;
    void CacheRestingPosition();
    engine::Subscription clickSub_;
};

using BowButton = ItemButton<BowTraits>;
using ArmorButton = ItemButton<ArmorTraits>;
