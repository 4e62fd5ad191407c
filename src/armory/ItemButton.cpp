/*
 * Paints a bow or cape tile, handles its selection, and animates its staged reveal when drawn.
 * Initialize stores the item and its numbers, paints the parts, and last records the resting
 * colours and position. The reveal steps blend away from those base values, and FinishReveal and
 * ResetRevealPresentation bring the tile back to them, so Initialize has to run before a reveal.
 * Tweens are found again by their target: sequences that tint an image target the image, those
 * that scale or move target the game object. The traits type T supplies what differs between bows
 * and capes.
 */
#include "armory/ItemButton.h"

#include <algorithm>
#include <array>

#include "app/audio/DualVolumeControl.h"
#include "app/ui/TweenSafe.h"
#include "armory/ArmorManager.h"
#include "armory/ArmoryManager.h"
#include "armory/BowManager.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "fmt/format.h"

namespace {

// Tolerates an unassigned reference, so a tile layout may leave out parts.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// For components: switches the whole object that carries the graphic, not just the component.
template <class G>
void Show(const engine::Ref<G>& graphic, bool on) {
    if (graphic) graphic->gameObject()->SetActive(on);
}


// --- the draw reveal's helpers ---

using engine::Color;

Color Rgb(int r, int g, int b) { return Color::FromBytes(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255); }

// c toward white by t, alpha kept.
Color TowardWhite(Color c, float t) {
    // Each channel covers the share t of its distance to 1: 0.2 with t = 0.5 becomes 0.6. Clamping
    // t keeps callers that add to a flash amount, as FinishReveal does, from shooting past white.
    t = std::clamp(t, 0.0f, 1.0f);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
// RGB of a toward b by t, alpha of a.
Color RgbToward(Color a, Color b, float t) {
    // Lerp would blend the alpha as well, so a's alpha is put back; a translucent glow keeps its
    // translucency while changing hue.
    Color m = Color::Lerp(a, b, std::clamp(t, 0.0f, 1.0f));
    m.a = a.a;
    return m;
}

// Two kills because an image's tint sequences target the image while its scale sequences target
// its game object; stopping one leaves the other running.
void StopGraphic(engine::Image* image) {
    if (!image) return;
    TweenSafe::Kill(static_cast<const engine::Object*>(image));
    TweenSafe::Kill(image->gameObject());
}

}  // namespace

// Copies the references, palette and cached base colours. Progress, level, selection, the resting
// position, the shake side and the click subscription are left out, so a clone starts with their
// defaults and needs its own Initialize. A new field has to be added here by hand, and in OnCloned
// too if it points at a part of the tile.
template <class T>
ItemButton<T>::ItemButton(const ItemButton& other)
    : engine::Cloneable<ItemButton<T>>(other),
      CardRevealTuning(other),
      item(other.item),
      button(other.button),
      manager(other.manager),
      iconImage(other.iconImage),
      selectionBackground(other.selectionBackground),
      progressFillImage(other.progressFillImage),
      rarityColorImage(other.rarityColorImage),
      glowImage(other.glowImage),
      equippedIndicator(other.equippedIndicator),
      progressSlider(other.progressSlider),
      progressText(other.progressText),
      levelText(other.levelText),
      newIndicatorText(other.newIndicatorText),
      pingFx(other.pingFx),
      upgradeFx(other.upgradeFx),
      newIndicatorObject(other.newIndicatorObject),
      armoryManager(other.armoryManager),
      spawnEffect(other.spawnEffect),
      group(other.group),
      normalColor(other.normalColor),
      selectedColor(other.selectedColor),
      lockedColor(other.lockedColor),
      lockedSelectedColor(other.lockedSelectedColor),
      defaultProgressColor(other.defaultProgressColor),
      equippedColor(other.equippedColor),
      unlockedIconColor(other.unlockedIconColor),
      lockedIconColor(other.lockedIconColor),
      normalLevelColor(other.normalLevelColor),
      selectedLevelColor(other.selectedLevelColor),
      minRarityForGlow(other.minRarityForGlow),
      baseIconColor(other.baseIconColor),
      baseGlowColor(other.baseGlowColor),
      baseRarityColor(other.baseRarityColor),
      rootRect(other.rootRect) {}

template <class T>
void ItemButton<T>::OnCloned(const engine::CloneMap& map) {
    // After the copy these references still point at the source tile's parts; the map swaps in the
    // clone's counterparts. manager and armoryManager are not remapped and stay as copied.
    button = map.Map(button);
    iconImage = map.Map(iconImage);
    selectionBackground = map.Map(selectionBackground);
    progressFillImage = map.Map(progressFillImage);
    rarityColorImage = map.Map(rarityColorImage);
    glowImage = map.Map(glowImage);
    equippedIndicator = map.Map(equippedIndicator);
    progressSlider = map.Map(progressSlider);
    progressText = map.Map(progressText);
    levelText = map.Map(levelText);
    newIndicatorText = map.Map(newIndicatorText);
    pingFx = map.Map(pingFx);
    upgradeFx = map.Map(upgradeFx);
    newIndicatorObject = map.Map(newIndicatorObject);
    spawnEffect = map.Map(spawnEffect);
    group = map.Map(group);
    rootRect = map.Map(rootRect);
    // The clone may be laid out elsewhere, so the resting position must be read anew, which Awake
    // and Initialize do.
    hasBaseAnchoredPosition = false;
}

template <class T>
void ItemButton<T>::Awake() {
    if (!button) button = this->gameObject()->template GetComponent<engine::Button>();
    CacheRestingPosition();
    // Subscribed once for the tile's whole life rather than per enable; OnDestroy ends it.
    if (button) clickSub_ = button->onClick.Subscribe([this] { OnButtonClick(); });
}

template <class T>
void ItemButton<T>::OnDestroy() {
    // The handler captures this, so it must not outlive the tile.
    clickSub_.Reset();
}

template <class T>
bool ItemButton<T>::IsPingVisible() const {
    return pingFx && pingFx->activeInHierarchy();
}

template <class T>
bool ItemButton<T>::ShowsGlow() const {
    // The unlocked test stands first because the right side dereferences item. Comparing as
    // integers relies on the rarity enum being ordered from low to high.
    return IsUnlocked() && static_cast<int>(item->rarity) >= static_cast<int>(minRarityForGlow);
}

template <class T>
void ItemButton<T>::Initialize(std::shared_ptr<const Item> newItem, int initialProgress, int newLevel,
                               int newMaxProgress, bool isNewlyAcquired) {
    // The numbers are stored before the parts are painted, since the unlocked state decides which
    // parts show and which icon colour is used.
    item = std::move(newItem);
    progress = initialProgress;
    level = newLevel;
    maxProgress = newMaxProgress;
    // A reused tile must not keep the marks of its previous item; the caller selects or equips
    // again afterwards.
    isSelected = isEquipped = false;
    // Without an item the tile is hidden and the method ends here, so the cached base colours stay
    // those of the item before.
    if (!item) {
        SetAllUIActive(false);
        if (progressText) progressText->SetText("Error");
        return;
    }
    SetAllUIActive(true);
    if (iconImage) {
        iconImage->spriteName = item->icon;
        iconImage->color = IsUnlocked() ? unlockedIconColor : lockedIconColor;
    }
    if (rarityColorImage) rarityColorImage->color = item->rarityColor;
    if (spawnEffect) spawnEffect->main.startColor = engine::MinMaxColor(item->rarityColor);
    UpdateProgressUI(progress, level, maxProgress);
    // A count of 1 hides the badge, so a fresh tile shows it only when the item is new.
    SetNewOrCount(1, isNewlyAcquired);
    if (glowImage) {
        engine::Color c = item->rarityColor;
        // A rarity colour with zero alpha would make the glow invisible, so it is taken as opaque.
        if (c.a <= 0) c.a = 1;
        glowImage->color = c;
        Show(glowImage, ShowsGlow());
    }
    UpdateVisualState();
    // Caching comes last because it reads the colours back from the images; done earlier, it would
    // record the previous item's look. The position is likewise read as it stands, so the tile
    // should be at rest and not in the middle of a shake when Initialize is called.
    CacheBaseVisualState();
    CacheRestingPosition();
}

template <class T>
void ItemButton<T>::SetAllUIActive(bool active) {
    Show(iconImage, active);
    Show(levelText, active);
    Show(rarityColorImage, active);
    Show(selectionBackground, active);
    // Progress, glow and the equipped mark need an unlocked item on top of active; the icon, level
    // and background also show for locked ones.
    Show(progressSlider, active && IsUnlocked());
    Show(progressText, active && IsUnlocked());
    Show(glowImage, active && ShowsGlow());
    Show(equippedIndicator, active && isEquipped && IsUnlocked());
    // The badge, ping and upgrade effect are switched off here but not on again: their own setters
    // decide that.
    if (!active) {
        Show(newIndicatorObject, false);
        Show(pingFx, false);
        Show(upgradeFx, false);
    }
}

template <class T>
void ItemButton<T>::UpdateProgressUI(int newProgress, int newLevel, int newMaxProgress) {
    // Goes by the level passed in, not the stored one. The method paints its arguments without
    // storing them, so progress, level and maxProgress keep their values.
    const bool unlocked = item && newLevel > 0;
    if (progressSlider) {
        Show(progressSlider, unlocked);
        // The slider's range never drops below 1, even for a maximum of 0. The value is clamped
        // but the text is not: 7 of 5 fills the bar at 5 and reads "7/5". Setting the value
        // without notifying keeps this repaint from looking like a user's change.
        progressSlider->maxValue = static_cast<float>(std::max(1, newMaxProgress));
        progressSlider->SetValueWithoutNotify(static_cast<float>(std::clamp(newProgress, 0, std::max(0, newMaxProgress))));
    }
    if (progressText) {
        Show(progressText, unlocked);
        progressText->SetText(fmt::format("{}/{}", newProgress, newMaxProgress));
    }
    if (levelText) levelText->SetText(fmt::format("Lvl {}", newLevel));
    if (progressFillImage && item) {
        // A full bar takes the item's rarity colour: 4/5 is painted in the default colour, 5/5 and
        // 7/5 in the rarity's. 0/0 counts as full too.
        const engine::Color want = newProgress < newMaxProgress ? defaultProgressColor : item->rarityColor;
        const engine::Color& have = progressFillImage->color;
        // Squared distance over the four channels. Below 1e-10, a distance of 0.00001, the colour
        // counts as unchanged and isn't written again.
        const float d = (want.r - have.r) * (want.r - have.r) + (want.g - have.g) * (want.g - have.g) +
                        (want.b - have.b) * (want.b - have.b) + (want.a - have.a) * (want.a - have.a);
        if (d >= 1e-10f) progressFillImage->color = want;
    }
}

template <class T>
void ItemButton<T>::SetNewOrCount(int count, bool isNew) {
    if (!newIndicatorObject) return;
    // New wins over the count: 3 and new shows "NEW", 3 alone shows "x3", and 1 or less hides the
    // badge.
    if (isNew) {
        newIndicatorObject->SetActive(true);
        if (newIndicatorText) newIndicatorText->SetText("NEW");
    } else if (count < 2) {
        newIndicatorObject->SetActive(false);
    } else {
        newIndicatorObject->SetActive(true);
        if (newIndicatorText) newIndicatorText->SetText(fmt::format("x{}", count));
    }
}

template <class T>
void ItemButton<T>::SetPingActive(bool on) {
    // A request to show the ping on a locked item turns it off instead.
    Show(pingFx, on && IsUnlocked());
}

template <class T>
void ItemButton<T>::SetUpgradeFxActive(bool on) {
    Show(upgradeFx, on && IsUnlocked());
}

template <class T>
void ItemButton<T>::SetSelected(bool on) {
    isSelected = on;
    UpdateVisualState();
}

template <class T>
void ItemButton<T>::SetEquipped(bool on) {
    isEquipped = on;
    // isEquipped is remembered even for a locked item, but the mark appears only on an unlocked
    // one.
    Show(equippedIndicator, on && IsUnlocked());
    UpdateVisualState();
}

template <class T>
void ItemButton<T>::UpdateVisualState() {
    if (selectionBackground) {
        // Selected beats equipped, so an equipped tile shows equippedColor only while another tile
        // is selected. Locked tiles have no equipped colour.
        if (IsUnlocked())
            selectionBackground->color = isSelected ? selectedColor : isEquipped ? equippedColor : normalColor;
        else
            selectionBackground->color = isSelected ? lockedSelectedColor : lockedColor;
    }
    if (levelText) levelText->color = isSelected ? selectedLevelColor : normalLevelColor;
}

template <class T>
void ItemButton<T>::SelectAndPreview(bool playSelectionSound) {
    if (manager) manager->OnButtonClicked(this);
    if (armoryManager && item) T::ShowOnCard(*armoryManager, item, progress);
    // The badge may be showing "NEW" or a count, so the record is asked which it is. The inventory
    // is saved only when the new flag was really set, which spares a save on later clicks; the
    // badge is hidden in both cases.
    if (newIndicatorObject && newIndicatorObject->activeSelf()) {
        if (manager) {
            if (auto* record = manager->FindRecord(item.get()); record && record->isNewlyAcquired) {
                record->isNewlyAcquired = false;
                manager->SaveInventory();
            }
        }
        newIndicatorObject->SetActive(false);
    }
    if (playSelectionSound)
        if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayInventorySelectionSound();
}

// A double tap selects silently and equips an owned item; the button's click handles a single tap.
template <class T>
void ItemButton<T>::OnPointerClick(engine::PointerEventData& e) {
    if (e.clickCount < 2) return;
    SelectAndPreview(false);
    // No item is passed along, so equipping depends on the selection made just above; the order
    // can't be swapped.
    if (IsUnlocked() && armoryManager) T::TryEquipSelected(*armoryManager);
}

// --- the draw reveal: a rarity shown hidden or openly, the anticipation bounce, the step
// accent and shake, the final reveal and the reset; every step first stops the tweens it
// replaces, so a later step always wins (stopped tweens stay where they stand).
bool BowTraits::StepColor(Rarity step, Rarity, Color& out) {
    // Indexed by the rarity's enum value, so entries must stay in enum order and a rarity inserted
    // in the middle needs its colour at the same place. Bows ignore the item's own rarity, which
    // is why the second parameter has no name.
    static const std::array<Color, 12> table = {Rgb(204, 204, 204), Rgb(153, 255, 153), Rgb(153, 204, 255),
                                                Rgb(217, 153, 255), Rgb(255, 128, 0),   Rgb(255, 0, 0),
                                                Rgb(0, 160, 160),   Rgb(255, 215, 0),   Rgb(228, 0, 128),
                                                Rgb(160, 224, 255), Rgb(255, 242, 153), Rgb(255, 255, 255)};
    const int i = static_cast<int>(step);
    // Beyond the table, out is left untouched and false tells ResolveStepColor to use the base
    // rarity colour.
    if (i < 0 || i >= static_cast<int>(table.size())) return false;
    out = table[static_cast<size_t>(i)];
    return true;
}

// Capes: their own table; the cape's own rarity and the rarities without an entry take the
// tile's base rarity colour (the cape's own colour).
bool ArmorTraits::StepColor(Rarity step, Rarity own, Color& out) {
    // Tested before the table: a Mythic cape passing through Legendary gets the table's orange,
    // but on reaching Mythic it shows its own colour and not the table's red.
    if (step == own) return false;
    switch (step) {
        case Rarity::Common: out = Rgb(156, 160, 167); return true;
        case Rarity::Uncommon: out = Rgb(91, 194, 108); return true;
        case Rarity::Rare: out = Rgb(84, 153, 255); return true;
        case Rarity::Epic: out = Rgb(181, 98, 255); return true;
        case Rarity::Legendary: out = Rgb(255, 162, 64); return true;
        case Rarity::Mythic: out = Rgb(255, 82, 82); return true;
        case Rarity::Unique: out = Rgb(255, 94, 190); return true;
        case Rarity::UltraRare: out = Rgb(120, 246, 245); return true;
        case Rarity::Ultimate: out = Rgb(255, 244, 122); return true;
        default: return false;
    }
}

template <class T>
Color ItemButton<T>::ResolveStepColor(Rarity r) const {
    Color c;
    // Without an item the step counts as the item's own rarity, so a cape tile falls back to its
    // base colour while a bow tile still uses the table.
    if (!T::StepColor(r, item ? item->rarity : r, c)) return baseRarityColor;
    return c;
}

template <class T>
void ItemButton<T>::CacheBaseVisualState() {
    // These are the colours the reveal blends from and returns to, so call this only while the
    // images show their resting look, never during a reveal.
    if (iconImage) baseIconColor = iconImage->color;
    if (glowImage) baseGlowColor = glowImage->color;
    if (rarityColorImage) baseRarityColor = rarityColorImage->color;
}

template <class T>
void ItemButton<T>::CacheRestingPosition() {
    if (!rootRect) rootRect = engine::RectTransform::Of(this->gameObject());
    // Without a rect the flag isn't set, and the reveal methods fall back on the position they
    // find, or don't move the tile.
    if (!rootRect) return;
    baseAnchoredPosition = rootRect->anchoredPosition;
    hasBaseAnchoredPosition = true;
}

template <class T>
void ItemButton<T>::ResetRevealTweens() {
    StopGraphic(iconImage.get());
    StopGraphic(glowImage.get());
    // Stops just the bar's tint; the reveal doesn't scale or move this part.
    if (rarityColorImage) TweenSafe::Kill(static_cast<const engine::Object*>(rarityColorImage.get()));
    if (!rootRect) rootRect = engine::RectTransform::Of(this->gameObject());
    if (T::RevealResetKeepsShakeSide) {  // capes also stop their own shake, bounce and lift
        TweenSafe::Kill(this->gameObject());
        TweenSafe::Kill(rootRect);
    }
}

template <class T>
void ItemButton<T>::ResetRevealPresentation() {
    // Tweens are stopped before anything is written, since one still running would overwrite the
    // restored values on its next step.
    ResetRevealTweens();
    if (iconImage) iconImage->color = baseIconColor;
    if (rarityColorImage) rarityColorImage->color = baseRarityColor;
    if (glowImage) {
        // Activity is decided afresh, because the reveal steps may have switched the glow on or
        // off.
        glowImage->gameObject()->SetActive(ShouldShowGlow());
        glowImage->color = baseGlowColor;
        glowImage->transform().SetLocalScale({1, 1, 1});
    }
    // Needed for bows, whose ResetRevealTweens leaves the tile's own shake, bounce and lift
    // running. Stopped motion stays where it stands, so rotation, scale and position are put back
    // next.
    TweenSafe::Kill(this->gameObject());
    TweenSafe::Kill(rootRect);
    this->transform().SetLocalRotationZ(0);
    this->transform().SetLocalScale({1, 1, 1});
    if (rootRect) {
        // Without a recorded position a cape goes to the origin, while a bow stays where it is.
        if (hasBaseAnchoredPosition) rootRect->anchoredPosition = baseAnchoredPosition;
        else if (T::RevealResetKeepsShakeSide) rootRect->anchoredPosition = {0, 0};
    }
    if (T::RevealResetKeepsShakeSide) {
        if (iconImage) {
            TweenSafe::Kill(iconImage->gameObject());
            iconImage->transform().SetLocalScale({1, 1, 1});
            iconImage->transform().SetLocalRotationZ(0);
        }
    } else {
        // Bows begin the next reveal's shakes on the positive side again; capes carry on
        // alternating from the last one.
        shakeStartsPositive = true;
    }
}

template <class T>
void ItemButton<T>::ApplyRarityStepVisual(Rarity r, bool hidden) {
    // Colours are set at once here, so a leftover tint from the previous step must be gone first.
    // For bows this doesn't interrupt a shake of the whole tile.
    ResetRevealTweens();
    const Color c = ResolveStepColor(r);
    // Hidden, the icon is a flat silhouette. Openly shown, it leans towards the step colour by
    // revealIconBrightenAmount and keeps its own alpha.
    if (iconImage) iconImage->color = hidden ? revealSilhouetteColor : RgbToward(baseIconColor, c, revealIconBrightenAmount);
    if (rarityColorImage) {
        Color shown = c;
        // The hidden bar is faded but never below 0.05: a colour of alpha 1 with a
        // revealRarityAlpha of 0 still gets 0.05, so a trace of the rarity colour remains.
        if (hidden) shown.a = std::max(0.05f, c.a * revealRarityAlpha);
        rarityColorImage->color = shown;
    }
    if (glowImage) {
        const bool on = ShouldShowGlow();
        glowImage->gameObject()->SetActive(on);
        if (on) {
            // The alpha is the larger of the glow's own and revealGlowAlpha, so a faint resting
            // glow is lifted for the reveal and a strong one isn't weakened.
            glowImage->color = RgbToward(baseGlowColor, c, stepGlowBlend).WithAlpha(std::max(baseGlowColor.a, revealGlowAlpha));
            const float s = hidden ? 0.94f : revealGlowScale;
            glowImage->transform().SetLocalScale({s, s, 1});
        }
    }
}

template <class T>
void ItemButton<T>::BeginHiddenReveal() {
    // Without an item it falls back to Legendary, the rarity a count-up starts from.
    ApplyRarityStepVisual(item ? item->rarity : Rarity::Legendary, true);
}

template <class T>
void ItemButton<T>::PlayRevealAnticipation(float d) {
    // Written as !(d > 0) so that NaN is turned away along with zero and negative durations.
    if (!(d > 0) || !rootRect) return;
    // Prefers the recorded position, because an interrupted movement may have left the tile off
    // its place and the bounce should end at the true one.
    const engine::Vector2 p = hasBaseAnchoredPosition ? baseAnchoredPosition : rootRect->anchoredPosition;
    TweenSafe::Kill(this->gameObject());
    TweenSafe::Kill(rootRect);
    this->transform().SetLocalRotationZ(0);
    // Squash and lift take 36 % of the time, the settling the rest but at least 0.04: 0.2 splits
    // into 0.072 and 0.128, while 0.05 gives 0.018 and 0.04 and so runs slightly over.
    const float d1 = 0.36f * d, d2 = std::max(0.04f, d - d1);
    // Joined tweens run beside the one appended before them: squash with lift, then settling with
    // the return to p. The scale ends at 1.025, a little enlarged, until something like
    // ResetRevealPresentation sets 1 again. The target lets a later step find and stop the
    // sequence.
    engine::Sequence::Create()
        .Append(engine::Tweens::Scale(this->transform(), engine::Vector3{anticipationSquashScale, anticipationStretchScale, 1}, d1)
                    .SetEase(engine::Ease::InQuad))
        .Join(engine::Tweens::AnchorPos(*rootRect, {p.x, p.y + anticipationLift}, d1).SetEase(engine::Ease::InQuad))
        .Append(engine::Tweens::Scale(this->transform(), 1.025f, d2).SetEase(engine::Ease::OutBack))
        .Join(engine::Tweens::AnchorPos(*rootRect, p, d2).SetEase(engine::Ease::OutCubic))
        .SetTarget(this->gameObject());
    if (glowImage && glowImage->gameObject()->activeSelf()) {
        engine::Image& glow = *glowImage;
        TweenSafe::Kill(glow.gameObject());
        glow.transform().SetLocalScale({0.92f, 0.92f, 1});
        engine::Sequence::Create()
            .Append(engine::Tweens::Scale(glow.transform(), revealGlowScale + 0.4f * stepGlowScaleBoost, d1).SetEase(engine::Ease::OutQuad))
            .Append(engine::Tweens::Scale(glow.transform(), 0.98f, d2).SetEase(engine::Ease::InQuad))
            .SetTarget(glow.gameObject());
        const float rest = std::max(baseGlowColor.a, revealGlowAlpha);
        // Starts at 80 % of the reveal alpha and fades up to it over the whole duration, while the
        // scale swells and sinks.
        glow.color = baseGlowColor.WithAlpha(std::min(1.0f, 0.8f * rest));
        engine::Tweens::Fade(glow, rest, d).SetEase(engine::Ease::OutQuad);
    }
}

template <class T>
void ItemButton<T>::PlayStepAccent(Rarity r, bool strong) {
    // The accent borrows the shake's duration so that both end together when started together. It
    // leaves the tile's own object alone, so it doesn't cut off a shake.
    const float D = strong ? strongStepShakeDuration : normalStepShakeDuration;
    const float boost = strong ? strongStepGlowScaleBoost : stepGlowScaleBoost;
    const float flash = strong ? finalFlashToWhite : stepFlashToWhite;
    const Color c = ResolveStepColor(r);
    const Color w = TowardWhite(c, flash);
    if (rarityColorImage) {
        engine::Image& image = *rarityColorImage;
        TweenSafe::Kill(static_cast<const engine::Object*>(&image));
        // Flashes towards white for 32 % of the time, then settles on the colour
        // ApplyRarityStepVisual gives an openly shown step. The icon and glow below follow the
        // same pattern, so the accent adds a flash without changing the result.
        engine::Sequence::Create()
            .Append(engine::Tweens::Tint(image, w, 0.32f * D).SetEase(engine::Ease::OutQuad))
            .Append(engine::Tweens::Tint(image, c, 0.68f * D).SetEase(engine::Ease::OutQuad))
            .SetTarget(&image);
    }
    if (iconImage) {
        engine::Image& icon = *iconImage;
        TweenSafe::Kill(static_cast<const engine::Object*>(&icon));
        engine::Sequence::Create()
            .Append(engine::Tweens::Tint(icon, TowardWhite(baseIconColor, strong ? 0.72f : 0.48f), 0.28f * D)
                        .SetEase(engine::Ease::OutQuad))
            .Append(engine::Tweens::Tint(icon, Color::Lerp(baseIconColor, c, std::clamp(revealIconBrightenAmount, 0.0f, 1.0f)), 0.72f * D)
                        .SetEase(engine::Ease::OutQuad))
            .SetTarget(&icon);
    }
    // An inactive glow is skipped. ApplyRarityStepVisual decides that activity, so it should come
    // before the accent.
    if (glowImage && glowImage->gameObject()->activeSelf()) {
        engine::Image& glow = *glowImage;
        TweenSafe::Kill(glow.gameObject());
        engine::Sequence::Create()
            .Append(engine::Tweens::Scale(glow.transform(), revealGlowScale + boost, 0.35f * D).SetEase(engine::Ease::OutQuad))
            .Append(engine::Tweens::Scale(glow.transform(), revealGlowScale, 0.65f * D).SetEase(engine::Ease::InOutQuad))
            .SetTarget(glow.gameObject());
        const float a = std::max(baseGlowColor.a, revealGlowAlpha);
        // The scale tweens were stopped through the game object above; the tint has to be stopped
        // through the image before the flash colour is written.
        TweenSafe::Kill(static_cast<const engine::Object*>(&glow));
        glow.color = w.WithAlpha(a);
        engine::Tweens::Tint(glow, RgbToward(baseGlowColor, c, stepGlowBlend).WithAlpha(a), D).SetEase(engine::Ease::OutQuad);
    }
}

template <class T>
float ItemButton<T>::PlayStepShake(bool strong) {
    if (!rootRect) rootRect = engine::RectTransform::Of(this->gameObject());
    // Zero tells a caller waiting out the shake that there is nothing to wait for.
    if (!rootRect) return 0;
    const float D = strong ? strongStepShakeDuration : normalStepShakeDuration;
    const float K = strong ? strongStepShakeScale : normalStepShakeScale;
    const float X = strong ? strongStepShakeOffset : normalStepShakeOffset;
    const float A = strong ? strongStepShakeAngle : normalStepShakeAngle;
    TweenSafe::Kill(this->gameObject());
    TweenSafe::Kill(rootRect);
    this->transform().SetLocalRotationZ(0);
    // This is the position at the call, not the recorded one, so the tile ends where it stood when
    // the shake began.
    const engine::Vector2 p = rootRect->anchoredPosition;
    // Successive shakes start on opposite sides, so repeated steps don't look identical.
    const float s = shakeStartsPositive ? 1.0f : -1.0f;
    shakeStartsPositive = !shakeStartsPositive;
    const float a = 0.45f * A;
    engine::Transform& t = this->transform();
    engine::RectTransform& rect = *rootRect;
    // Swings to one side, to the other, back by 45 % and home. With X = 10, A = 10 and a positive
    // start, the offsets are 10, -10, 4.5, 0 and the angles 4.5, -4.5, about 2, 0. The parts take
    // 24, 30, 24 and the remaining 22 % of D, with a floor of 0.01 on the last. The scale punch is
    // inserted at 0 and spans the whole shake.
    engine::Sequence::Create()
        .Append(engine::Tweens::AnchorPos(rect, {p.x + X * s, p.y}, 0.24f * D).SetEase(engine::Ease::OutSine))
        .Join(engine::Tweens::RotateZ(t, a * s, 0.24f * D).SetEase(engine::Ease::OutQuad))
        .Append(engine::Tweens::AnchorPos(rect, {p.x - X * s, p.y}, 0.30f * D).SetEase(engine::Ease::InOutSine))
        .Join(engine::Tweens::RotateZ(t, -a * s, 0.30f * D).SetEase(engine::Ease::InOutQuad))
        .Append(engine::Tweens::AnchorPos(rect, {p.x + 0.45f * X * s, p.y}, 0.24f * D).SetEase(engine::Ease::InOutSine))
        .Join(engine::Tweens::RotateZ(t, 0.45f * a * s, 0.24f * D).SetEase(engine::Ease::InOutQuad))
        .Append(engine::Tweens::AnchorPos(rect, p, std::max(0.01f, D - 0.78f * D)).SetEase(engine::Ease::OutSine))
        .Join(engine::Tweens::RotateZ(t, 0, std::max(0.01f, D - 0.78f * D)).SetEase(engine::Ease::OutQuad))
        .Insert(0, engine::Tweens::PunchScale(t, {K, K, K}, D, 10, 0.85f).SetEase(engine::Ease::OutQuad))
        .SetTarget(this->gameObject());
    // Returned so the count-up routine can wait for the shake before the next step.
    return D;
}

template <class T>
void ItemButton<T>::FinishReveal(float R, float iconPunch) {
    // The last accent may still be pulling the icon and bar towards a step colour, which would
    // fight the return to the item's own colours below.
    ResetRevealTweens();
    // At least 0.05, so the fractions of R below never become zero or negative. The rise takes 22
    // % and the settling 78 %: 0.5 gives 0.11 and 0.39.
    R = std::max(0.05f, R);
    const float r1 = 0.22f * R, r2 = 0.78f * R;
    if (!rootRect) rootRect = engine::RectTransform::Of(this->gameObject());
    if (rootRect) {
        // Ending on the recorded position removes any offset left over from shakes that were cut
        // short.
        const engine::Vector2 p = hasBaseAnchoredPosition ? baseAnchoredPosition : rootRect->anchoredPosition;
        TweenSafe::Kill(this->gameObject());
        TweenSafe::Kill(rootRect);
        engine::Sequence::Create()
            .Append(engine::Tweens::AnchorPos(*rootRect, {p.x, p.y + finalLift}, r1).SetEase(engine::Ease::OutQuad))
            .Append(engine::Tweens::AnchorPos(*rootRect, p, r2).SetEase(engine::Ease::OutBack))
            .Insert(0, engine::Tweens::PunchScale(this->transform(),
                                                  {finalRootPunchScale, finalRootPunchScale, finalRootPunchScale}, R, 8,
                                                  0.8f)
                           .SetEase(engine::Ease::OutQuad))
            .SetTarget(this->gameObject());
    }
    if (iconImage) {
        engine::Image& icon = *iconImage;
        // Unlike a step accent, this ends on the plain base colour with no rarity tint, which is
        // the icon's normal look.
        engine::Sequence::Create()
            .Append(engine::Tweens::Tint(icon, TowardWhite(baseIconColor, finalFlashToWhite + 0.2f), r1).SetEase(engine::Ease::OutQuad))
            .Append(engine::Tweens::Tint(icon, baseIconColor, r2).SetEase(engine::Ease::OutQuad))
            .SetTarget(&icon);
        engine::Transform& it = icon.transform();
        // The icon swells by 90 % of iconPunch and returns to 1: a punch of 0.2 peaks at 1.18.
        engine::Sequence::Create()
            .Append(engine::Tweens::Scale(it, 1 + 0.9f * iconPunch, r1).SetEase(engine::Ease::OutQuad))
            .Append(engine::Tweens::Scale(it, 1.0f, r2).SetEase(engine::Ease::OutBack))
            .SetTarget(icon.gameObject());
        engine::Tweens::PunchRotation(it, {0, 0, 8}, 0.38f * R, 8, 0.85f).SetEase(engine::Ease::OutQuad);
    }
    if (rarityColorImage) {
        // The bar jumps straight to its flash and spends all of R fading back, so it has no rising
        // phase as the icon does.
        rarityColorImage->color = TowardWhite(baseRarityColor, finalFlashToWhite);
        engine::Tweens::Tint(*rarityColorImage, baseRarityColor, R).SetEase(engine::Ease::OutQuad);
    }
    if (glowImage) {
        engine::Image& glow = *glowImage;
        const bool on = ShouldShowGlow();
        glow.gameObject()->SetActive(on);
        if (on) {
            glow.color = TowardWhite(baseGlowColor, finalFlashToWhite).WithAlpha(std::max(baseGlowColor.a, revealGlowAlpha));
            // Starts at the overshoot size, moves to an intermediate one in the first quarter of R
            // and reaches 1 in the rest. With the tint below, the glow ends at the scale and
            // colour that ResetRevealPresentation sets.
            glow.transform().SetLocalScale({finalGlowOvershootScale, finalGlowOvershootScale, 1});
            engine::Sequence::Create()
                .Append(engine::Tweens::Scale(glow.transform(), revealGlowScale + 0.5f * stepGlowScaleBoost, 0.25f * R)
                            .SetEase(engine::Ease::OutQuad))
                .Append(engine::Tweens::Scale(glow.transform(), 1.0f, 0.75f * R).SetEase(engine::Ease::OutBack))
                .SetTarget(glow.gameObject());
            engine::Tweens::Tint(glow, baseGlowColor, R).SetEase(engine::Ease::OutQuad);
        }
    }
}

template <class T>
void ItemButton<T>::PulseHiddenReveal(float m, float d) {
    if (!(d > 0)) return;
    if (glowImage && glowImage->gameObject()->activeSelf()) {
        engine::Image& glow = *glowImage;
        glow.transform().SetLocalScale({0.94f, 0.94f, 1});
        // m is the peak scale, reached after half of d; the other half returns to 1.
        engine::Sequence::Create()
            .Append(engine::Tweens::Scale(glow.transform(), m, d / 2).SetEase(engine::Ease::OutQuad))
            .Append(engine::Tweens::Scale(glow.transform(), 1.0f, d / 2).SetEase(engine::Ease::InQuad))
            .SetTarget(glow.gameObject());
        glow.color = baseGlowColor.WithAlpha(std::max(baseGlowColor.a, revealGlowAlpha));
        engine::Tweens::Fade(glow, baseGlowColor.a, d).SetEase(engine::Ease::OutQuad);
    }
    // Two yoyo loops of d / 2 make one trip there and back: with d = 0.4 the silhouette brightens
    // for 0.2, darkens for 0.2 and ends in the colour it started from.
    if (iconImage)
        engine::Tweens::Tint(*iconImage, Color::Lerp(revealSilhouetteColor, baseIconColor, std::clamp(revealIconBrightenAmount, 0.0f, 1.0f)), d / 2)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(2, engine::LoopType::Yoyo);
}

// The member bodies live in this .cpp, so each traits type needs its instantiation here; using the
// tile with another one would fail to link.
template class ItemButton<BowTraits>;
template class ItemButton<ArmorTraits>;
