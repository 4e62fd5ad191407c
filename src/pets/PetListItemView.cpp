/*
 * Fills one card with either a pet copy or an amount of stones, and drives its selection, fusion
 * and reveal looks. Cards are reused, so Configure and ConfigureCurrencyReward each clear what the
 * other kind left behind, stop a running count, and then cache and reset the resting look. The
 * animation itself belongs to a CardReveal component, which holds the card as its host and asks it
 * for colours and glow. A reward with a hidden amount shows "x?" until one of the two amount
 * reveals runs. Whether the button can be pressed is worked out in ApplyFusionState from the tap
 * callback and the fusion flags.
 */
#include "pets/PetListItemView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "pets/PetStarRow.h"
#include "pets/PetCatalog.h"

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

// A card layout may leave out any of its labels, so a missing one is passed over.
void SetLabel(engine::Label* l, const std::string& text) {
    if (l) l->SetText(text);
}

}  // namespace

engine::Color PetListItemView::RarityColor(PetRarity r) {
    switch (r) {
        case PetRarity::Common: return engine::Color::FromBytes(130, 130, 130);
        case PetRarity::Uncommon: return engine::Color::FromBytes(80, 170, 90);
        case PetRarity::Rare: return engine::Color::FromBytes(70, 120, 200);
        case PetRarity::Epic: return engine::Color::FromBytes(160, 75, 200);
        case PetRarity::Legendary: return engine::Color::FromBytes(230, 160, 40);
        case PetRarity::Mythic: return engine::Color::FromBytes(255, 70, 70);
    }
    // Reached only by a number outside the enum, which the cast in RevealStepColor can let
    // through.
    return engine::Color::White();
}

float PetListItemView::CountUpSeconds(int target) {
    // Grows with the digits of the target, so large amounts do not drag: 9 takes 0.32 s, 99 takes
    // 0.44 s, and from 215 on the cap of 0.48 s holds.
    return std::clamp(0.2f + 0.12f * std::log10(static_cast<float>(target) + 1.0f), 0.2f, 0.48f);
}

// --- life ----------------------------------------------------------------------------------

void PetListItemView::Awake() {
    if (!spawnEffect) spawnEffect = gameObject()->GetComponentInChildren<engine::ParticleSystem>(true);
    // Stars placed in the container are collected only while the list is empty, so a second pass
    // does not add them twice.
    if (engine::RectTransform* stars = starContainer.get(); stars && starImages.empty())
        for (int i = 0; i < stars->transform().childCount(); ++i)
            if (auto* img = stars->transform().GetChild(i)->gameObject()->GetComponent<engine::Image>()) {
                if (starImages.empty()) {
                    // The first star found supplies the normal colour that UpdateStarVisuals
                    // passes to the star row.
                    cachedNormalStarColor = img->color;
                    hasCachedNormalStarColor = true;
                }
                starImages.emplace_back(img);
            }
    ApplyFusionState();
    if (CardReveal* r = Reveal()) r->CaptureAnchoredPosition();
    // The flag allows one subscription only; a second would run OnTapped twice for each tap.
    if (auto* b = selectButton.get(); b && !tapWired_) {
        tapSub_ = b->onClick.Subscribe([this] { OnTapped(); });
        tapWired_ = true;
    }
}

void PetListItemView::OnDestroy() {
    // The count and the tap subscription both call back into this card, so both end before it
    // goes.
    StopCountUp();
    tapSub_.Reset();
}

void PetListItemView::OnCloned(const engine::CloneMap& map) {
    // Each reference is exchanged for the clone's own part; one left out would keep pointing into
    // the source card.
    nameLabel = map.Map(nameLabel);
    rarityLabel = map.Map(rarityLabel);
    levelLabel = map.Map(levelLabel);
    progressLabel = map.Map(progressLabel);
    bondingStoneAmountLabel = map.Map(bondingStoneAmountLabel);
    icon = map.Map(icon);
    selectButton = map.Map(selectButton);
    progressSlider = map.Map(progressSlider);
    selectionBackground = map.Map(selectionBackground);
    rarityColorImage = map.Map(rarityColorImage);
    glowImage = map.Map(glowImage);
    spawnEffect = map.Map(spawnEffect);
    reveal = map.Map(reveal);
    newIndicatorObject = map.Map(newIndicatorObject);
    starContainer = map.Map(starContainer);
    fusionAvailableIndicator = map.Map(fusionAvailableIndicator);
    fusionSelectedIndicator = map.Map(fusionSelectedIndicator);
    fusionDisabledOverlay = map.Map(fusionDisabledOverlay);
    group = map.Map(group);
    // The list still names the source's stars. Left empty, it is filled from the clone's own
    // container in Awake.
    starImages.clear();
    petInstance.reset();
    pet.reset();
    onSelected = nullptr;
    // Dropped without a Kill, unlike in StopCountUp, since any count behind the handle was started
    // by the source card.
    currencyRewardAmountTween = engine::Tween();
    tapSub_ = engine::Subscription();
    // Lets Awake wire the clone's own button.
    tapWired_ = false;
    if (CardReveal* r = reveal.get()) r->host = this;
}

// Finds the reveal component or adds one, then writes its settings again on every call, so changes
// made to them elsewhere do not last. The images are filled in only where none is set. Callers
// below use the result without a null check.
CardReveal* PetListItemView::Reveal() {
    CardReveal* r = reveal.get();
    if (!r) {
        r = gameObject()->GetComponent<CardReveal>();
        if (!r) r = gameObject()->AddComponent<CardReveal>();
        reveal = r;
    }
    r->host = this;
    r->frameAlphaFromColor = false;
    r->punchScalesWithBase = true;
    r->tuning.iconBaseScaleMultiplier = 1;
    if (!r->iconImage) r->iconImage = icon;
    if (!r->rarityColorImage) r->rarityColorImage = rarityColorImage;
    if (!r->glowImage) r->glowImage = glowImage;
    return r;
}

engine::ParticleSystem* PetListItemView::SpawnEffect() const { return spawnEffect.get(); }

// --- configuration -------------------------------------------------------------------------

void PetListItemView::HideProgress() {
    // Touches the stone amount label only; the progress slider is switched by the callers.
    if (auto* l = bondingStoneAmountLabel.get()) {
        l->SetText("");
        l->gameObject()->SetActive(false);
    }
}

// Accepts no instance: the card then has an empty name, reads "Locked", and hides its icon, frame
// colour and progress bar.
void PetListItemView::Configure(const PetInstanceRef& instance, std::function<void(const PetInstanceRef&)> onSelect,
                                bool showAsNew) {
    petInstance = instance;
    pet = instance ? instance->pet : nullptr;
    onSelected = std::move(onSelect);
    // Must come before the name is set, or a count still running from a former reward would write
    // its amount over it.
    StopCountUp();
    isCurrencyReward = false;
    currencyRewardLabel.clear();
    currencyRewardDisplayAmount = 0;
    currencyRewardRevealPending = false;

    SetLabel(nameLabel.get(), pet ? pet->petName : std::string());
    SetLabel(rarityLabel.get(), pet ? std::string(PetCatalog::RarityName(pet->rarity)) : std::string());
    // Level 0 counts as locked, with neither progress text nor bar.
    const bool leveled = instance && instance->level > 0;
    const int maxP = instance ? std::max(1, instance->maxProgress) : 1;
    SetLabel(levelLabel.get(), leveled ? "Lvl " + std::to_string(instance->level) : std::string("Locked"));
    SetLabel(progressLabel.get(),
             leveled ? std::to_string(instance->progress) + "/" + std::to_string(maxP) : std::string());
    HideProgress();
    if (auto* s = progressSlider.get()) {
        s->gameObject()->SetActive(leveled);
        if (leveled) {
            s->maxValue = static_cast<float>(maxP);
            // Sets the bar without raising its change event. The value is clamped, so 12 of 10
            // fills the bar to 10 while the label still reads 12/10.
            s->SetValueWithoutNotify(static_cast<float>(std::clamp(instance->progress, 0, maxP)));
        }
    }
    if (auto* i = icon.get()) {
        const bool has = pet && !pet->icon.empty();
        i->SetEnabled(has);
        i->spriteName = has ? pet->icon : std::string();
    }
    currentRarity = pet ? pet->rarity : PetRarity::Common;
    const engine::Color c = RarityColor(currentRarity);
    if (auto* f = rarityColorImage.get()) {
        f->SetEnabled(static_cast<bool>(pet));
        f->color = c;
    }
    if (auto* g = glowImage.get()) {
        // Relies on PetRarity being declared in rising order.
        const bool on = currentRarity >= minRarityForGlow;
        g->SetEnabled(on);
        if (on) g->color = c;
    }
    PrepareSpawnEffect(c);
    // The base look is cached once the icon and colours are in and before the reveal is reset, an
    // order ConfigureCurrencyReward keeps too.
    CacheBaseVisualState();
    ResetRevealPresentation();
    // showAsNew lights the badge without changing the copy's own flag.
    if (engine::GameObject* badge = newIndicatorObject.get())
        badge->SetActive(showAsNew || (instance && instance->isNewlyAcquired));
    UpdateStarVisuals(instance ? std::max(0, instance->starLevel) : 0);
    // Paints the background again for the selection the card already had; a reward card drops the
    // selection instead.
    SetSelected(isSelected);
    ApplyFusionState();
}

void PetListItemView::ConfigureBondingStones(const std::string& stoneIcon, int amount, PetRarity rarity) {
    // Rounded to fives and shown at once.
    ConfigureCurrencyReward("Bonding Stones", stoneIcon, amount, rarity, true, false);
}

void PetListItemView::ConfigureAwakeningStones(const std::string& iconSprite, int amount, PetRarity rarity) {
    // Kept exact, and hidden until the reveal.
    ConfigureCurrencyReward("Awakening Stones", iconSprite, amount, rarity, false, true);
}

void PetListItemView::ConfigureCurrencyReward(const std::string& label, const std::string& iconSprite, int amount,
                                              PetRarity rarity, bool roundToFive, bool hideAmountUntilReveal) {
    // Without a pet OnTapped returns at once, so a reward card ignores taps.
    petInstance.reset();
    pet.reset();
    onSelected = nullptr;
    StopCountUp();
    int a = std::max(1, amount);
    // Goes to the nearest multiple of five, but at least 5: 12 gives 2.4, so 10; 13 gives 2.6, so
    // 15; 2 would give 0 and is raised to 5.
    if (roundToFive) a = std::max(5, 5 * RoundHalfEven(static_cast<float>(a) / 5.0f));
    currentRarity = rarity;
    const engine::Color c = RarityColor(rarity);
    isCurrencyReward = true;
    currencyRewardLabel = MyGame::text::IsBlank(label) ? std::string("Reward") : label;
    // Holds the real amount while the label shows "x?"; both amount reveals read it from here.
    currencyRewardDisplayAmount = a;
    currencyRewardRevealPending = hideAmountUntilReveal;
    if (hideAmountUntilReveal) SetRewardName(true);
    else SetCurrencyRewardAmount(a);

    SetLabel(rarityLabel.get(), "");
    SetLabel(levelLabel.get(), "");
    SetLabel(progressLabel.get(), "");
    HideProgress();
    if (auto* s = progressSlider.get()) s->gameObject()->SetActive(false);
    if (auto* i = icon.get()) {
        i->SetEnabled(!iconSprite.empty());
        i->spriteName = iconSprite;
    }
    if (auto* f = rarityColorImage.get()) {
        f->SetEnabled(true);
        f->color = c;
    }
    if (auto* g = glowImage.get()) {
        const bool on = rarity >= minRarityForGlow;
        g->SetEnabled(on);
        if (on) g->color = c;
    }
    PrepareSpawnEffect(c);
    UpdateStarVisuals(0);
    CacheBaseVisualState();
    ResetRevealPresentation();
    if (engine::GameObject* badge = newIndicatorObject.get()) badge->SetActive(false);
    if (auto* b = selectButton.get()) b->interactable = false;
    SetSelected(false);
    // With no onSelected the button stays off whatever the fusion flags say.
    ApplyFusionState();
}

void PetListItemView::SetRewardName(bool hidden) {
    // Only the hidden form writes anything; false leaves the name as it is.
    if (hidden) SetLabel(nameLabel.get(), currencyRewardLabel + "\nx?");
}

void PetListItemView::SetCurrencyRewardAmount(int amount) {
    const int n = std::max(1, amount);
    // Remembered so the running count can skip steps that would show the same number.
    shownAmount_ = n;
    SetLabel(nameLabel.get(), currencyRewardLabel + "\nx" + std::to_string(n));
}

void PetListItemView::PrepareSpawnEffect(engine::Color c) {
    engine::ParticleSystem* fx = spawnEffect.get();
    if (!fx) return;
    fx->main.startColor = c;
    // The start colour applies to new particles only, so those already out in the old colour are
    // removed.
    if (fx->isPlaying()) {
        fx->Stop(true);
        fx->Clear(true);
    }
}

void PetListItemView::PlaySpawnEffect() {
    engine::ParticleSystem* fx = spawnEffect.get();
    if (!fx) return;
    // Stopped and cleared first, so the effect starts afresh even when it is still playing.
    fx->Stop(true);
    fx->Clear(true);
    fx->Play(true);
}

// --- stone amounts -------------------------------------------------------------------------

void PetListItemView::StopCountUp() {
    if (currencyRewardAmountTween.IsActive()) currencyRewardAmountTween.Kill();
    // The empty handle reads as inactive, which also ends the wait in
    // PlayCurrencyRewardAmountReveal.
    currencyRewardAmountTween = engine::Tween();
}

void PetListItemView::RevealCurrencyRewardAmountInstant() {
    if (!isCurrencyReward) return;
    // Clearing the flag keeps a later PlayCurrencyRewardAmountReveal from counting the same amount
    // again.
    currencyRewardRevealPending = false;
    StopCountUp();
    SetCurrencyRewardAmount(currencyRewardDisplayAmount);
}

engine::Routine PetListItemView::PlayCurrencyRewardAmountReveal(bool instant) {
    if (!isCurrencyReward || !currencyRewardRevealPending) co_return;
    // Cleared before the first wait, so a second call during the count returns at once.
    currencyRewardRevealPending = false;
    StopCountUp();
    const int t = std::max(1, currencyRewardDisplayAmount);
    // Nothing to animate without a label or when the total is 1.
    if (instant || !nameLabel || t == 1) {
        SetCurrencyRewardAmount(t);
        co_return;
    }
    SetCurrencyRewardAmount(1);
    // The card may go while the count runs (the tween dies with it).
    const engine::Ref<PetListItemView> self = this;
    // Lives in the coroutine's frame across the waits, where both tween callbacks reach it by
    // reference.
    float value = 1;
    currencyRewardAmountTween =
        engine::Tween::To([&value] { return value; },
                          [this, &value, t](float v) {
                              value = v;
                              // Many frames round to the same number, so the text is rebuilt only
                              // when the number changes: 6.8 and 7.3 both show 7.
                              const int shown = std::clamp(RoundHalfEven(v), 1, t);
                              if (shown != shownAmount_) SetCurrencyRewardAmount(shown);
                          },
                          static_cast<float>(t), CountUpSeconds(t))
            .SetEase(engine::Ease::OutCubic)
            .SetTarget(this);
    while (self && currencyRewardAmountTween.IsActive()) co_await engine::NextFrame{};
    // Checked before any member is touched, since the card may have been destroyed during the
    // wait.
    if (!self) co_return;
    currencyRewardAmountTween = engine::Tween();
    // Writes the full total itself instead of relying on the last tween step.
    SetCurrencyRewardAmount(t);
}

// --- stars, selection, fusion, taps --------------------------------------------------------

void PetListItemView::UpdateStarVisuals(int count) {
    // The values are positional and must follow the order PetStarRowStyle takes them in.
    const PetStarRowStyle style{maxStarVisuals, threeStarThreshold, threeStarColor, fiveStarThreshold, fiveStarColor};
    PetStarRow::Update(starContainer.get(), starPrefab.get(), style, starImages, cachedNormalStarColor,
                       hasCachedNormalStarColor, count);
}

void PetListItemView::SetSelected(bool selected) {
    isSelected = selected;
    if (auto* bg = selectionBackground.get()) bg->color = selected ? selectedColor : normalColor;
}

void PetListItemView::SetFusionState(bool isFusionMode, bool isEligible, bool isMarked) {
    fusionModeActive = isFusionMode;
    fusionSelectable = isEligible;
    // A mark counts only in fusion mode, so leaving the mode drops it.
    fusionSelected = isFusionMode && isMarked;
    ApplyFusionState();
}

void PetListItemView::ApplyFusionState() {
    // Needs a tap callback first. Fusion mode then also asks for eligibility, which is ignored
    // outside it. Anything that changes onSelected or the flags must call this again.
    if (auto* b = selectButton.get()) b->interactable = onSelected && (!fusionModeActive || fusionSelectable);
    if (engine::GameObject* o = fusionAvailableIndicator.get()) o->SetActive(fusionModeActive);
    if (engine::GameObject* o = fusionSelectedIndicator.get()) o->SetActive(fusionModeActive && fusionSelected);
    if (engine::GameObject* o = fusionDisabledOverlay.get()) o->SetActive(fusionModeActive && !fusionSelectable);
}

void PetListItemView::OnTapped() {
    if (!pet) return;
    // The badge and the copy's flag are cleared before the callback, so whoever handles the tap
    // already sees the copy as no longer new.
    if (engine::GameObject* badge = newIndicatorObject.get(); badge && badge->activeSelf()) {
        badge->SetActive(false);
        if (petInstance) petInstance->isNewlyAcquired = false;
    }
    if (onSelected) onSelected(petInstance);
}

// --- the resting look and the reveal --------------------------------------------------------

engine::Color PetListItemView::RevealStepColor(int rarity) const { return RarityColor(static_cast<PetRarity>(rarity)); }

bool PetListItemView::RevealGlowAt(int rarity) const { return rarity >= static_cast<int>(minRarityForGlow); }

// Ties the amount count to the reveal, so stopping the card's tweens stops the count as well.
void PetListItemView::OnRevealTweensStopped() { StopCountUp(); }

void PetListItemView::CacheBaseVisualState() {
    // The scales are taken once: a pooled card may come back mid-animation.
    CardReveal* r = Reveal();
    r->CaptureAnchoredPosition();
    r->CacheBaseVisualState();
}

void PetListItemView::ResetRevealTweens() { Reveal()->ResetRevealTweens(); }
void PetListItemView::ResetRevealPresentation() { Reveal()->ResetRevealPresentation(); }

void PetListItemView::ApplyRarityStepVisual(PetRarity step, bool hidden) {
    Reveal()->ApplyRarityStepVisual(static_cast<int>(step), hidden);
}

void PetListItemView::BeginHiddenReveal(PetRarity rarity) {
    // Puts "x?" back for an amount not yet revealed; once the pending flag is cleared, the number
    // stays visible.
    if (isCurrencyReward && currencyRewardRevealPending) SetRewardName(true);
    ApplyRarityStepVisual(rarity, true);
}

void PetListItemView::PlayRevealAnticipation(float duration) { Reveal()->PlayRevealAnticipation(duration); }
// CardReveal works with plain numbers, so the rarity is cast here and turned back into a colour by
// RevealStepColor.
void PetListItemView::PlayStepAccent(PetRarity step, bool strong) { Reveal()->PlayStepAccent(static_cast<int>(step), strong); }
float PetListItemView::PlayStepShake(bool strong) { return Reveal()->PlayStepShake(strong); }
void PetListItemView::FinishReveal(float revealDuration, float iconPunchScale) {
    // Writes no amount here: a hidden reward still needs PlayCurrencyRewardAmountReveal or
    // RevealCurrencyRewardAmountInstant.
    Reveal()->FinishReveal(revealDuration, iconPunchScale);
}
