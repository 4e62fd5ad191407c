#pragma once
// One spell card: in the inventory grid, on the draw panel where it plays the rarity reveal,
// and in the away-earnings list with a count badge. A tap in the grid opens the detail
// panel and selects the spell (a second tap closes it), or fills the slot that waits for a
// spell; a tap on a draw card skips or closes the draw panel.
//
// The reveal runs on the shared CardReveal beside the card: a step takes the spell's own
// colour at its own rarity, else the step table; the frame keeps the colour's alpha; the
// glow shows only for an owned spell of at least minRarityForGlow.
#include "app/ui/CardReveal.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"
#include "spells/Spell.h"
#include "spells/SpellInstance.h"

namespace engine {
class Button;
class Image;
class Label;
class PanelGroup;
class ParticleSystem;
class GameObject;
class Slider;
}  // namespace engine
class SpellArmoryManager;
class SpellManagerBody;

class SpellButton : public engine::Behaviour<SpellButton>, public CardRevealHost {
public:
    SpellRef spell;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Label> progressText, levelText;
    engine::Ref<engine::Image> selectionBackground;
    engine::Color normalColor = engine::Color::FromBytes(66, 68, 84, 70);
    engine::Color selectedColor = engine::Color::FromBytes(179, 181, 217, 180);
    engine::Color lockedColor = engine::Color::FromBytes(66, 66, 66, 70);
    engine::Color lockedSelectedColor = engine::Color::FromBytes(130, 130, 130, 180);
    engine::Color defaultProgressColor = engine::Color::FromBytes(80, 80, 80, 255);
    engine::Ref<engine::Image> progressFillImage;
    engine::Color unlockedIconColor = engine::Color::White();
    engine::Color lockedIconColor{0.5f, 0.5f, 0.5f, 1};
    engine::Ref<engine::GameObject> newIndicatorObject;
    engine::Ref<SpellArmoryManager> spellArmoryManager;
    engine::Ref<SpellManagerBody> spellManager;
    int spellProgress = 0, spellLevel = 0, spellMaxProgress = 0;
    bool isSelected = false;
    engine::Ref<engine::GameObject> pingFx, upgradeFx;
    SpellInstanceRef spellInstance;
    engine::Ref<engine::Image> rarityColorImage, glowImage;
    engine::Ref<engine::ParticleSystem> spawnEffect;
    SpellRarity minRarityForGlow = SpellRarity::Legendary;
    // The reveal with its tunables and the card's resting look.
    engine::Ref<CardReveal> reveal;

    // Our template's extras: the whole card fades in the draw panel; name and rarity lines.
    engine::Ref<engine::PanelGroup> group;
    engine::Ref<engine::Label> nameLabel, rarityLabel;
    engine::Ref<engine::GameObject> selectedFrame;
    // A draw-panel card: a tap skips or closes the panel.
    bool isDrawCard = false;

    // The reveal's state, read back by the draw panel.
    SpellRarity shownRarity = SpellRarity::Common;
    bool hiddenSilhouette = false;
    int shakesPlayed = 0;
    int strongAccents = 0;

    // The step colours of the reveal (alpha 1).
    static engine::Color StepColor(SpellRarity r);

    const SpellRef& BoundSpell() const { return spell; }
    bool IsSelected() const { return isSelected; }

    void Initialize(const SpellRef& newSpell, int progress, int level, int maxProgress, bool isNewlyAcquired);
    void SetNewOrCount(int count, bool isNew);
    void UpdateProgressUI(int progress, int level, int maxProg);
    void UpdateProgressBarColor(int progress, int maxProg);
    void UpdateProgress(int progress, int level);
    // Only for a copy of this card's own spell.
    void RefreshDisplay(const SpellInstanceRef& instance);
    bool IsUnlocked() const { return spell && spellLevel > 0; }
    void SetSelected(bool selected);
    void SetPingActive(bool active);
    void SetUpgradeFxActive(bool active);
    void SetSpellManagerReference(SpellManagerBody* manager);
    void OnButtonClick();

    void CacheBaseTransformScales();
    void CacheBaseVisualState();
    void ResetRevealPresentation();
    bool ShouldShowGlow() const;

    // The reveal (CardReveal does the work).
    engine::Color ResolveStepColor(SpellRarity rarity) const;
    void ApplyRarityStepVisual(SpellRarity stepRarity, bool hidden);
    void BeginHiddenReveal();
    void PulseHiddenReveal(float scaleMultiplier, float pulseDuration);
    void PlayRevealAnticipation(float duration);
    void PlayStepAccent(SpellRarity stepRarity, bool strong);
    // Seconds the shake lasts; 0 without a rectangle.
    float PlayStepShake(bool strong);
    void FinishReveal(float revealDuration, float iconPunchScale);
    void ResetRevealTweens();

    // CardRevealHost
    engine::Color RevealStepColor(int rarity) const override;
    bool RevealGlowAt(int rarity) const override;
    int RevealRestingRarity() const override;

    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    CardReveal* Reveal();
    void ShowStepLabels(SpellRarity rarity, bool hidden);
    engine::Subscription clickSub_;
    bool wired_ = false;
};
