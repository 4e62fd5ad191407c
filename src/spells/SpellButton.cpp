/*
 * Shows one spell as a tappable card with icon, progress, level, badge, glow and selection, and
 * plays the stepwise reveal of its rarity. Initialize takes the spell with its numbers and puts
 * the card in its resting state; RefreshDisplay and UpdateProgress then bring a card that already
 * has its spell up to date. A tap runs through OnButtonClick, which asks the spell manager about
 * slot picking and focus and fills the armory panel. The animation itself belongs to a CardReveal
 * component that Reveal() finds or adds with this button as its host, while the code here keeps
 * the name and rarity labels in step.
 */
#include "spells/SpellButton.h"

#include <algorithm>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellManagerBody.h"

namespace {

float DistanceSquared(engine::Color a, engine::Color b) {
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
    return r * r + g * g + bl * bl + al * al;
}

void PlaySelectionSound() {
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayInventorySelectionSound();
}

}  // namespace

// The fixed colour of each rarity, used for the rarity label and for steps other than the spell's
// own. White is reached only by a value outside the enum.
engine::Color SpellButton::StepColor(SpellRarity r) {
    switch (r) {
        case SpellRarity::Common: return engine::Color::FromBytes(156, 160, 167);
        case SpellRarity::Rare: return engine::Color::FromBytes(84, 153, 255);
        case SpellRarity::Epic: return engine::Color::FromBytes(181, 98, 255);
        case SpellRarity::Legendary: return engine::Color::FromBytes(255, 162, 64);
        case SpellRarity::Mythic: return engine::Color::FromBytes(255, 82, 82);
    }
    return engine::Color::White();
}

// --- life ----------------------------------------------------------------------------------

void SpellButton::Awake() {
    if (!button) button = gameObject()->GetComponent<engine::Button>();
    // wired_ keeps a second Awake from subscribing twice, which would run OnButtonClick twice for
    // one tap.
    if (auto* b = button.get(); b && !wired_) {
        clickSub_ = b->onClick.Subscribe([this] { OnButtonClick(); });
        wired_ = true;
    }
    if (CardReveal* r = Reveal()) r->CaptureAnchoredPosition();
    CacheBaseTransformScales();
}

// The click handler captures a raw this, so the subscription must not outlive the button.
void SpellButton::OnDestroy() { clickSub_.Reset(); }

// The references still point at the source card's objects and are mapped to the copy's own. The
// spell is dropped, so a copy stays blank until Initialize gives it one.
void SpellButton::OnCloned(const engine::CloneMap& map) {
    spawnEffect = map.Map(spawnEffect);
    button = map.Map(button);
    iconImage = map.Map(iconImage);
    progressSlider = map.Map(progressSlider);
    progressText = map.Map(progressText);
    levelText = map.Map(levelText);
    selectionBackground = map.Map(selectionBackground);
    progressFillImage = map.Map(progressFillImage);
    newIndicatorObject = map.Map(newIndicatorObject);
    pingFx = map.Map(pingFx);
    upgradeFx = map.Map(upgradeFx);
    rarityColorImage = map.Map(rarityColorImage);
    glowImage = map.Map(glowImage);
    reveal = map.Map(reveal);
    group = map.Map(group);
    nameLabel = map.Map(nameLabel);
    rarityLabel = map.Map(rarityLabel);
    selectedFrame = map.Map(selectedFrame);
    spell.reset();
    spellInstance.reset();
    // Lets the copy's Awake subscribe to its own button; left true, the copy would ignore taps.
    wired_ = false;
    // The host must be this copy, not the card it was cloned from.
    if (CardReveal* r = reveal.get()) r->host = this;
}

// Finds or adds the component on demand, so callers use the result without a check. The host and
// flags are set again on each call, but an image is filled in only where the reveal has none,
// which keeps one assigned elsewhere.
CardReveal* SpellButton::Reveal() {
    CardReveal* r = reveal.get();
    if (!r) {
        r = gameObject()->GetComponent<CardReveal>();
        if (!r) r = gameObject()->AddComponent<CardReveal>();
        reveal = r;
    }
    r->host = this;
    r->frameAlphaFromColor = true;
    r->punchScalesWithBase = false;
    if (!r->iconImage) r->iconImage = iconImage;
    if (!r->rarityColorImage) r->rarityColorImage = rarityColorImage;
    if (!r->glowImage) r->glowImage = glowImage;
    return r;
}

// --- configuration -------------------------------------------------------------------------

void SpellButton::Initialize(const SpellRef& newSpell, int progress, int level, int maxProgress, bool isNewlyAcquired) {
    // Stored before anything is drawn, because the helpers below read these members and not the
    // parameters.
    spell = newSpell;
    spellProgress = progress;
    spellLevel = level;
    spellMaxProgress = maxProgress;
    // Without a spell the card shows an error text and stops here, so the badge, glow and
    // selection keep their former state.
    if (!spell) {
        if (auto* i = iconImage.get()) i->SetEnabled(false);
        if (auto* l = progressText.get()) l->SetText("Error");
        if (auto* l = levelText.get()) l->SetText("");
        return;
    }
    CardReveal* r = Reveal();
    r->CaptureAnchoredPosition();
    CacheBaseTransformScales();
    if (auto* i = iconImage.get(); i && !spell->icon.empty()) {
        i->spriteName = spell->icon;
        i->SetEnabled(true);
        i->color = IsUnlocked() ? unlockedIconColor : lockedIconColor;
    }
    if (auto* l = nameLabel.get()) l->SetText(spell->spellName);
    UpdateProgressUI(progress, level, maxProgress);
    if (engine::GameObject* b = newIndicatorObject.get()) b->SetActive(isNewlyAcquired);
    // A count of 1 hides the badge, so after this call it is visible only for a new spell.
    SetNewOrCount(1, isNewlyAcquired);
    if (auto* f = rarityColorImage.get()) f->color = spell->rarityColor;
    if (auto* g = glowImage.get()) {
        if (RarityValue(spell->rarity) < RarityValue(minRarityForGlow)) {
            g->SetEnabled(false);
        } else {
            g->SetEnabled(IsUnlocked());
            // The glow's colour is left alone while the spell is locked, since the image is
            // switched off then.
            if (IsUnlocked()) g->color = spell->rarityColor;
        }
    }
    if (auto* fx = spawnEffect.get()) {
        fx->main.startColor = spell->rarityColor;
        // Stopping alone would leave particles already emitted on screen, so they are cleared too.
        if (fx->isPlaying()) {
            fx->Stop();
            fx->Clear();
        }
    }
    // Must come after the icon, frame and glow have their colours, so that the resting look stored
    // is this spell's and not the previous one's.
    CacheBaseVisualState();
    ResetRevealPresentation();
    // Selection, ping and upgrade effect are switched off on each call, so a caller that wants one
    // of them must set it again afterwards.
    SetSelected(false);
    SetPingActive(false);
    SetUpgradeFxActive(false);
}

void SpellButton::UpdateProgressUI(int progress, int level, int maxProg) {
    if (auto* i = iconImage.get()) i->color = IsUnlocked() ? unlockedIconColor : lockedIconColor;
    if (auto* s = progressSlider.get()) {
        // A maximum of at least 1 keeps the slider's range from being empty. The bar is clamped
        // but the text is not: 12 of 10 fills the bar and reads "12/10".
        s->maxValue = static_cast<float>(std::max(1, maxProg));
        s->SetValueWithoutNotify(static_cast<float>(std::clamp(progress, 0, std::max(0, maxProg))));
    }
    if (auto* l = progressText.get()) l->SetText(std::to_string(progress) + "/" + std::to_string(maxProg));
    if (auto* l = levelText.get()) l->SetText("Lvl " + std::to_string(level));
    UpdateProgressBarColor(progress, maxProg);
}

void SpellButton::UpdateProgressBarColor(int progress, int maxProg) {
    engine::Image* fill = progressFillImage.get();
    if (!fill) return;
    // A full bar takes the spell's rarity colour. This includes a maximum of 0, where no progress
    // is missing.
    const engine::Color want = progress < maxProg || !spell ? defaultProgressColor : spell->rarityColor;
    // Skips the write when the colours are practically equal; the limit matches a difference of
    // 0.00001 in one channel.
    if (DistanceSquared(fill->color, want) >= 1e-10f) fill->color = want;
}

// Keeps the stored maximum and leaves the glow and effects alone. When the maximum changes too,
// RefreshDisplay is the one to call.
void SpellButton::UpdateProgress(int progress, int level) {
    spellProgress = progress;
    spellLevel = level;
    UpdateProgressUI(progress, level, spellMaxProgress);
}

void SpellButton::RefreshDisplay(const SpellInstanceRef& instance) {
    // Only a copy of the spell already shown is accepted, so a card that was never initialized
    // ignores the call.
    if (!instance || !instance->spell || !spell || instance->spell != spell) return;
    spellInstance = instance;
    Initialize(instance->spell, instance->progress, instance->level, instance->maxProgress, instance->isNewlyAcquired);
    // Has to follow Initialize, which switches the effect off. It shows for an owned copy whose
    // progress has reached the maximum.
    SetUpgradeFxActive(instance->progress >= instance->maxProgress && instance->level > 0);
}

// NEW wins over the count. Otherwise 0 or 1 hides the badge and 3 shows "x3".
void SpellButton::SetNewOrCount(int count, bool isNew) {
    engine::GameObject* badge = newIndicatorObject.get();
    if (!badge) return;
    auto* label = badge->GetComponentInChildren<engine::Label>(true);
    if (isNew) {
        badge->SetActive(true);
        if (label) label->SetText("NEW");
        return;
    }
    if (count < 2) {
        badge->SetActive(false);
        return;
    }
    badge->SetActive(true);
    if (label) label->SetText("x" + std::to_string(count));
}

void SpellButton::SetSelected(bool selected) {
    isSelected = selected;
    if (auto* bg = selectionBackground.get()) {
        if (IsUnlocked()) bg->color = selected ? selectedColor : normalColor;
        else bg->color = selected ? lockedSelectedColor : lockedColor;
    }
    if (engine::GameObject* f = selectedFrame.get()) f->SetActive(selected);
}

void SpellButton::SetPingActive(bool active) {
    if (engine::GameObject* p = pingFx.get()) p->SetActive(active);
}

void SpellButton::SetUpgradeFxActive(bool active) {
    if (engine::GameObject* fx = upgradeFx.get()) fx->SetActive(active);
}

void SpellButton::SetSpellManagerReference(SpellManagerBody* manager) { spellManager = manager; }

// --- taps ----------------------------------------------------------------------------------

void SpellButton::OnButtonClick() {
    SpellManagerBody* manager = spellManager.get();
    // Comes before the branches, so each kind of tap clears the badge, a count included. The
    // inventory is saved only when a copy is attached whose flag was reset.
    if (engine::GameObject* badge = newIndicatorObject.get(); badge && badge->activeSelf()) {
        badge->SetActive(false);
        if (spellInstance) {
            spellInstance->isNewlyAcquired = false;
            if (manager) manager->SaveSpellInventory();
        }
    }
    if (isDrawCard) {
        PlaySelectionSound();
        if (manager) manager->HandlePanelClose();
        return;
    }
    if (manager && spell && manager->IsSelectingSpellForSlot()) {
        // While a slot is being picked, tapping a spell that is already equipped ends the picking
        // and focuses its slot instead of equipping it again.
        const int slot = manager->GetEquippedSlotIndex(spell.get());
        if (slot >= 0) {
            manager->CancelSpellSelectionForSlot();
            manager->SetFocusedArmorySlotIndex(slot);
            manager->SetSelectedSpell(spell);
            if (SpellArmoryManager* panel = spellArmoryManager.get()) panel->UpdateSpellArmoryPanel(spell, 0, spellLevel);
            PlaySelectionSound();
            return;
        }
        // A spell at level 0 is not tried. If it is not owned or equipping fails, the tap goes on
        // below and shows the spell's details.
        if (spellLevel > 0 && manager->TryEquipSpellToSelectedSlot(spell.get())) {
            PlaySelectionSound();
            return;
        }
    }
    if (SpellArmoryManager* panel = spellArmoryManager.get(); panel && spell) {
        if (manager) {
            const int slot = manager->GetEquippedSlotIndex(spell.get());
            // A spell in no slot must clear the focus, or the slot of the spell viewed before
            // would stay focused.
            if (slot >= 0) manager->SetFocusedArmorySlotIndex(slot);
            else manager->ClearFocusedArmorySlotIndex();
        }
        panel->UpdateSpellArmoryPanel(spell, 0, spellLevel);
    }
    if (manager) manager->OnSpellButtonClicked(this);
    PlaySelectionSound();
}

// --- the resting look and the reveal --------------------------------------------------------

void SpellButton::CacheBaseTransformScales() {
    if (CardReveal* r = Reveal()) r->CacheBaseTransformScales();
}

void SpellButton::CacheBaseVisualState() {
    if (CardReveal* r = Reveal()) r->CacheBaseVisualState();
}

// Keep this rule equal to the glow branch in Initialize, or the glow would differ between the
// resting card and the reveal.
bool SpellButton::ShouldShowGlow() const {
    return glowImage && spell && IsUnlocked() && RarityValue(spell->rarity) >= RarityValue(minRarityForGlow);
}

// The spell's own rarity uses the colour stored on the spell, so the last step matches the resting
// frame; other steps use the fixed table. A value outside Common to Mythic falls back to the
// reveal's base colour, or white without a reveal.
engine::Color SpellButton::ResolveStepColor(SpellRarity rarity) const {
    if (spell && rarity == spell->rarity) return spell->rarityColor;
    const int v = RarityValue(rarity);
    if (v >= RarityValue(SpellRarity::Common) && v <= RarityValue(SpellRarity::Mythic)) return StepColor(rarity);
    return reveal ? reveal->baseRarityColor : engine::Color::White();
}

engine::Color SpellButton::RevealStepColor(int rarity) const { return ResolveStepColor(static_cast<SpellRarity>(rarity)); }
// The step is ignored: whether the glow shows depends on the spell's own rarity, not on the one
// being displayed.
bool SpellButton::RevealGlowAt(int) const { return ShouldShowGlow(); }
int SpellButton::RevealRestingRarity() const { return spell ? RarityValue(spell->rarity) : 0; }

void SpellButton::ShowStepLabels(SpellRarity rarity, bool hidden) {
    shownRarity = rarity;
    hiddenSilhouette = hidden;
    if (auto* l = rarityLabel.get()) {
        l->SetText(hidden ? "?" : std::string(SpellRarityName(rarity)));
        // The colour is set even while hidden, so the "?" already carries the step's rarity
        // colour.
        l->color = StepColor(rarity);
    }
    if (auto* l = nameLabel.get()) l->SetEnabled(!hidden);
}

void SpellButton::ResetRevealTweens() {
    if (CardReveal* r = Reveal()) r->ResetRevealTweens();
}

void SpellButton::ResetRevealPresentation() {
    if (CardReveal* r = Reveal()) r->ResetRevealPresentation();
    ShowStepLabels(spell ? spell->rarity : SpellRarity::Common, false);
}

void SpellButton::ApplyRarityStepVisual(SpellRarity stepRarity, bool hidden) {
    Reveal()->ApplyRarityStepVisual(RarityValue(stepRarity), hidden);
    ShowStepLabels(stepRarity, hidden);
}

// Without a spell the hidden card takes the Legendary look, whereas resetting or finishing without
// one falls back to Common.
void SpellButton::BeginHiddenReveal() { ApplyRarityStepVisual(spell ? spell->rarity : SpellRarity::Legendary, true); }

void SpellButton::PulseHiddenReveal(float scaleMultiplier, float pulseDuration) {
    Reveal()->PulseHiddenReveal(scaleMultiplier, pulseDuration);
}

void SpellButton::PlayRevealAnticipation(float duration) { Reveal()->PlayRevealAnticipation(duration); }

void SpellButton::PlayStepAccent(SpellRarity stepRarity, bool strong) {
    // Only strong accents are counted, while PlayStepShake counts each shake.
    if (strong) ++strongAccents;
    Reveal()->PlayStepAccent(RarityValue(stepRarity), strong);
}

float SpellButton::PlayStepShake(bool strong) {
    ++shakesPlayed;
    return Reveal()->PlayStepShake(strong);
}

void SpellButton::FinishReveal(float revealDuration, float iconPunchScale) {
    Reveal()->FinishReveal(revealDuration, iconPunchScale);
    // The labels return to the spell's real rarity at once, without waiting for revealDuration to
    // pass.
    ShowStepLabels(spell ? spell->rarity : SpellRarity::Common, false);
}
