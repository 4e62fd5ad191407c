/*
 * Binds a card and its armory to a grid cell and paints everything else from those two fields.
 * Setup does the full paint, while the refresh methods repaint one part each and can be called
 * again later. The armory answers the questions about loadouts, deleted time and glow; the cell
 * draws the answers. A press arms a named delayed call, and the flag that call sets keeps the
 * release of a long hold from counting as a tap. Cells are reused, so the pool hooks and OnDisable
 * clear timers and marks, and OnCloned points a copy at its own children.
 */
#include "cards/InventoryCardUI.h"

#include "app/data/TextTrim.h"
#include "app/format/NumberFormatter.h"
#include "app/pools/PooledId.h"
#include "app/save/SaveSlotManager.h"
#include "cards/CardColorConfig.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "spells/SpellManager.h"

using engine::Color;

namespace {

// An unset reference is skipped, so a cell without one of these marks still works.
void Shown(const engine::Ref<engine::GameObject>& g, bool shown) {
    if (g) g->SetActive(shown);
}

// Separate keys let the long press and the time refresh be cancelled on their own; CancelInvoke
// without a key drops both.
constexpr const char* kLongPress = "InventoryCardUI.LongPress";
constexpr const char* kDeletedRefresh = "InventoryCardUI.DeletedTime";

using MyGame::text::IsBlank;

}  // namespace

// The order matters: the icon's default colour must be stored before ApplyLoadoutUsageLabel, which
// repaints the icon from it. A null card ends the call once the new-card marks are hidden, leaving
// icon, texts and overlays as they were.
void InventoryCardUI::Setup(const std::shared_ptr<Item>& card, SoulArmoryManagerBody* owner) {
    itemData = card;
    manager = owner;
    ResetNewCardVisuals();
    if (!card) return;
    if (engine::ParticleSystem* motes = rarityParticleSystem.get()) {
        motes->main.startColor = CardColorConfig::RarityPrimaryColor(card->rarity);
        // Clearing removes motes emitted for the cell's previous card, so two rarities' colours
        // don't mix after reuse.
        motes->Stop(true, engine::StopBehavior::StopEmittingAndClear);
        motes->Play(true);
    }
    RefreshSoulPowerText();
    if (cardTypeIconImage) {
        // Stays empty unless this is a spell unlock card with a spell name and the spell manager
        // exists; an empty name falls through to the generic icons below.
        std::string spellIcon;
        if (card->cardType == CardType::Spell && card->isSpellUnlockCard && !card->spellUnlockName.empty())
            if (SpellManager* spells = SpellManager::Instance) spellIcon = spells->GetSpellIconByName(card->spellUnlockName);
        Color tint = CardColorConfig::RarityFrontColor(card->rarity);
        // A spell's own picture is drawn in white to keep its colours; the generic icons take the
        // rarity tint instead.
        if (!spellIcon.empty()) {
            cardTypeIconImage->spriteName = spellIcon;
            tint = Color::White();
        } else if (card->IsArtifact()) {
            cardTypeIconImage->spriteName = artifactSprite.empty() ? spellSprite : artifactSprite;
        } else if (card->cardType == CardType::Bow) {
            cardTypeIconImage->spriteName = bowSprite;
        } else if (card->cardType == CardType::Armor) {
            cardTypeIconImage->spriteName = armorSprite;
        } else if (card->cardType == CardType::Spell) {
            cardTypeIconImage->spriteName = spellSprite;
        }
        cardTypeIconImage->color = tint;
        // Stored because ApplyLoadoutUsageLabel writes the icon colour again a moment later;
        // without this, a white spell picture would get an earlier card's tint or the rarity
        // colour.
        SetDefaultIconColor(tint);
    }
    if (titleText) titleText->SetText(std::string(RarityName(card->rarity)));
    ApplyLoadoutUsageLabel();
    SetPermanentLockIconVisible(card->isLocked);
    // Leaves the permanent lock icon alone, so the state set on the line above survives.
    HideAllOverlays();
    RefreshNewCardGlow();
}

// Builds the text in two optional parts: the stack or soul power, then the deleted card's time
// left on its own line. An artifact with stackCount 0 reads "x1". On the Eternal slot other cards
// have no first part, so the time left stands alone, or the label is hidden if that is blank too.
void InventoryCardUI::RefreshSoulPowerText() {
    if (!soulPowerText || !itemData) return;
    // The label's own colour is captured before the first write; taken later, it could be the
    // upgraded colour left by another card.
    if (!hasDefaultSoulPowerTextColor_) {
        defaultSoulPowerTextColor_ = soulPowerText->color;
        hasDefaultSoulPowerTextColor_ = true;
    }
    std::string text;
    Color color = defaultSoulPowerTextColor_;
    if (itemData->IsArtifact()) {
        text = "x" + std::to_string(std::max(itemData->stackCount, 1));
    } else if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) {
        if (itemData->wasUpgraded()) color = upgradedSoulPowerColor;
        text = std::string(SOUL_POWER_SPRITE) + " " + NumberFormatter::FormatCurrency(itemData->soulPower);
    }
    const std::string deleted = manager ? manager->GetDeletedCardRemainingTimeLabel(itemData) : std::string();
    if (!IsBlank(deleted)) text = text.empty() ? deleted : text + "\n" + deleted;
    soulPowerText->color = color;
    soulPowerText->SetText(text);
    soulPowerText->gameObject()->SetActive(!text.empty());
    // Closes the loop: the timer calls this method, which arms the next timer. The early return
    // above ends the loop when the label or card is gone.
    ScheduleDeletedTimeRefresh();
}

// While the history shows, the time left is written again every half minute.
void InventoryCardUI::ScheduleDeletedTimeRefresh() {
    // Cancelling first keeps one pending refresh however often the text is rewritten.
    CancelInvoke(kDeletedRefresh);
    // An inactive cell gets no timer, so after it is shown again RefreshSoulPowerText has to run
    // to restart the countdown.
    if (manager && manager->IsShowingDeletedCards() && gameObject()->activeInHierarchy())
        Invoke(kDeletedRefresh, DELETED_TIME_REFRESH_INTERVAL, [this] { RefreshSoulPowerText(); }, true);
}

// Built the first time a card turns out to be used in a loadout, then kept with the cell and
// toggled by ShowBadge, so cells that never need a badge don't pay for one.
void InventoryCardUI::EnsureLoadoutUsageBadge() {
    if (loadoutUsageText) return;
    using engine::UiFactory;
    auto* bg = UiFactory::CreateImage("LoadoutUsageBadge", &transform(), currentLoadoutBadgeBackgroundColor);
    bg->spriteName = "SoulCardBadge";
    // Badge and label stay out of pointer hit tests, leaving presses to the cell.
    bg->raycastTarget = false;
    auto* r = engine::RectTransform::Of(bg->gameObject());
    // Anchor and pivot both sit at the top centre, so the badge hangs 4.5 units below the cell's
    // top edge.
    r->anchorMin = r->anchorMax = r->pivot = {0.5f, 1};
    r->anchoredPosition = {0, -4.5f};
    r->sizeDelta = {72, 14};
    auto* label = UiFactory::CreateLabel("Label", &bg->transform(), "", 9.5f);
    engine::RectTransform::Of(label->gameObject())->StretchToParent({2, 0}, {-2, 0});
    label->raycastTarget = false;
    label->alignment = engine::TextAnchor::MiddleCenter;
    // Long labels shrink from 9.5 down to 5 before the ellipsis cuts them.
    label->autoSize = true;
    label->fontSizeMin = 5;
    label->fontSizeMax = 9.5f;
    label->bold = true;
    label->overflow = engine::TextOverflow::Ellipsis;
    loadoutUsageBadgeBackground = bg;
    loadoutUsageText = label;
}

// The label is a child of the background and vanishes with it; it is switched directly just when
// there is no background.
void InventoryCardUI::ShowBadge(bool shown) {
    if (loadoutUsageBadgeBackground)
        loadoutUsageBadgeBackground->gameObject()->SetActive(shown);
    else if (loadoutUsageText)
        loadoutUsageText->gameObject()->SetActive(shown);
}

// Sorts the card into one of three states: used by the current loadout, used by another one, or
// unused. Without a card or armory, or when the armory turns usage display off, both flags are
// false and the cell is painted as unused.
void InventoryCardUI::ApplyLoadoutUsageLabel() {
    const bool shows = manager && manager->ShouldShowInventoryLoadoutUsage() && itemData;
    const bool usedAny = shows && manager->IsItemEquippedInAnyLoadout(itemData);
    const bool inCurrent = shows && manager->IsItemEquippedInCurrentLoadout(itemData);
    if (usedAny) {
        EnsureLoadoutUsageBadge();
        loadoutUsageText->SetText(manager ? manager->GetInventoryLoadoutUsageBadgeLabel(itemData) : "EQUIPPED");
        loadoutUsageText->color = inCurrent ? currentLoadoutBadgeTextColor : otherLoadoutBadgeTextColor;
        if (loadoutUsageBadgeBackground)
            loadoutUsageBadgeBackground->color =
                inCurrent ? currentLoadoutBadgeBackgroundColor : otherLoadoutBadgeBackgroundColor;
        ShowBadge(true);
    } else {
        ShowBadge(false);
    }
    const Color front = itemData ? CardColorConfig::RarityFrontColor(itemData->rarity) : Color::White();
    // The current loadout wins over others: a card in both gets the equipped colour, one used
    // elsewhere gets the muted colour, and an unused one shows its rarity. The frame itself stays
    // visible in each case.
    if (equippedFrameImage) {
        equippedFrameImage->gameObject()->SetActive(true);
        equippedFrameImage->color = inCurrent ? equippedFrameEquippedColor
                                    : usedAny ? usedInOtherLoadoutFrameColor
                                              : front;
    }
    if (cardBackgroundImage) {
        // Captured once before the first write, like the soul power colour. The background gets
        // this same colour in all three states, so usage shows in the frame and badge.
        if (!hasDefaultCardBackgroundColor_) {
            defaultCardBackgroundColor_ = cardBackgroundImage->color;
            hasDefaultCardBackgroundColor_ = true;
        }
        cardBackgroundImage->color = defaultCardBackgroundColor_;
    }
    if (cardTypeIconImage) cardTypeIconImage->color = hasDefaultIconColor_ ? defaultIconColor : front;
}

void InventoryCardUI::ResetNewCardVisuals() {
    Shown(shineEffectRect, false);
    if (isNewText) isNewText->gameObject()->SetActive(false);
}

// Hiding first means the early return leaves a card that is no longer new without marks. The
// armory may withhold the glow while the "N" still shows; with no armory the glow plays.
void InventoryCardUI::RefreshNewCardGlow() {
    ResetNewCardVisuals();
    if (!itemData || !itemData->isNewlyAcquired) return;
    Shown(shineEffectRect, !manager || manager->ShouldPlayNewCardGlow(itemData));
    if (isNewText) isNewText->gameObject()->SetActive(true);
}

void InventoryCardUI::SetSingleSelected(bool selected) {
    singleSelected_ = selected;
    Shown(checkmarkImage, selected);
}

void InventoryCardUI::SetMultiSelected(bool selected) { Shown(circleSelectedIndicator, selected); }
void InventoryCardUI::ShowMultiSelectCircle(bool show) {
    Shown(circleImage, show);
    // The indicator is a child of the circle in the template, so its own active flag must be
    // cleared too, or it would reappear with the circle next time.
    if (!show) Shown(circleSelectedIndicator, false);
}
void InventoryCardUI::ShowLockSelectCircle(bool show) {
    Shown(lockSelectCircle, show);
    // This indicator is a sibling of its circle, not a child, so it would stay on screen alone if
    // it were not hidden here.
    if (!show) Shown(lockSelectIndicator, false);
}
void InventoryCardUI::SetLockSelectIndicator(bool locked) { Shown(lockSelectIndicator, locked); }
// Shows the card's own isLocked state, apart from the indicator used while choosing locks.
void InventoryCardUI::SetPermanentLockIconVisible(bool locked) { Shown(lockedIcon, locked); }
void InventoryCardUI::HideLockSelectOverlays() {
    Shown(lockSelectCircle, false);
    Shown(lockSelectIndicator, false);
}
// Covers the selection marks; the permanent lock icon and the new-card marks have to be reset
// separately.
void InventoryCardUI::HideAllOverlays() {
    singleSelected_ = false;
    Shown(checkmarkImage, false);
    ShowMultiSelectCircle(false);
    HideLockSelectOverlays();
}

// ---- input ----

void InventoryCardUI::OnPointerDown(engine::PointerEventData&) {
    isPointerDown = true;
    // Cleared on each press, or the last long hold would swallow this press's click.
    isLongPressTriggered = false;
    timePressStarted = engine::Time::time();
    CancelInvoke(kLongPress);
    Invoke(kLongPress, LONG_PRESS_DURATION, [this] { OnLongPress(); });
}

void InventoryCardUI::OnLongPress() {
    if (!isPointerDown || isLongPressTriggered || !manager || !itemData) return;
    // Set even when multi-select is refused, so holding a locked card for 0.6 seconds does
    // nothing: no multi-select starts, and the click on release is ignored.
    isLongPressTriggered = true;
    if (!manager->IsLockSelectMode() && !itemData->isLocked) manager->StartMultiSelect(this);
}

// The long-press flag is left set on purpose, since OnPointerClick still has to read it.
void InventoryCardUI::OnPointerUp(engine::PointerEventData&) {
    isPointerDown = false;
    CancelInvoke(kLongPress);
}

void InventoryCardUI::OnPointerClick(engine::PointerEventData&) {
    if (manager && !isLongPressTriggered) manager->HandleCardClick(this);
}

// The cell is blank after this until Setup gives it a card and an armory; its texts and icon keep
// their old content meanwhile.
void InventoryCardUI::OnSpawnedFromPool() {
    isPointerDown = false;
    isLongPressTriggered = false;
    timePressStarted = 0;
    CancelInvoke();
    itemData = nullptr;
    manager = nullptr;
    ResetNewCardVisuals();
    HideAllOverlays();
    ShowBadge(false);
    // Needed on its own because HideAllOverlays doesn't touch the lock icon.
    Shown(lockedIcon, false);
}

void InventoryCardUI::OnDespawnedToPool() {
    ResetNewCardVisuals();
    HideAllOverlays();
    ShowBadge(false);
}

// A cell can be disabled in the middle of a press, so the press state and both timers are dropped
// here. The new-card marks go too and come back through RefreshNewCardGlow.
void InventoryCardUI::OnDisable() {
    isPointerDown = false;
    isLongPressTriggered = false;
    CancelInvoke();
    ResetNewCardVisuals();
}

// Copied references still point at the source's children, so each is swapped for its counterpart
// in the copy; otherwise the copy would paint the source. A new reference field has to be added
// here as well.
void InventoryCardUI::OnCloned(const engine::CloneMap& map) {
    cardTypeIconImage = map.Map(cardTypeIconImage);
    rarityParticleSystem = map.Map(rarityParticleSystem);
    soulPowerText = map.Map(soulPowerText);
    titleText = map.Map(titleText);
    isNewText = map.Map(isNewText);
    loadoutUsageText = map.Map(loadoutUsageText);
    loadoutUsageBadgeBackground = map.Map(loadoutUsageBadgeBackground);
    equippedFrameImage = map.Map(equippedFrameImage);
    cardBackgroundImage = map.Map(cardBackgroundImage);
    shineEffectRect = map.Map(shineEffectRect);
    checkmarkImage = map.Map(checkmarkImage);
    circleImage = map.Map(circleImage);
    circleSelectedIndicator = map.Map(circleSelectedIndicator);
    lockSelectCircle = map.Map(lockSelectCircle);
    lockSelectIndicator = map.Map(lockSelectIndicator);
    lockedIcon = map.Map(lockedIcon);
    // A copy starts without a card, so it can't act on the source's card before its own Setup.
    itemData.reset();
    manager = nullptr;
    isPointerDown = isLongPressTriggered = false;
}

engine::GameObject* InventoryCardUI::CreateTemplate(const std::string& name) {
    using engine::UiFactory;
    engine::GameObject* root = engine::GameObject::CreateTemplate(name);
    root->AddComponent<engine::RectTransform>()->sizeDelta = {150, 200};
    // Made as the grid needs them, then kept for the next refresh.
    auto* pooled = root->AddComponent<PooledId>();
    pooled->tag = PoolTag;
    pooled->noPrewarm = true;
    // The children turn raycastTarget off and this image keeps its default, so presses land on the
    // root, where the handlers sit.
    auto* bg = root->AddComponent<engine::Image>();
    bg->spriteName = "SoulCardFront";
    bg->color = Color::FromBytes(96, 92, 108);
    // Positions are offsets from a single anchor point: the title at {0.5, 1} with {0, -34} sits
    // 34 units below the top centre.
    auto place = [](engine::GameObject* g, engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size) {
        auto* r = engine::RectTransform::Of(g);
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
    };
    // The rarity effect: a few soft motes drifting up around the icon, in cell units.
    auto* motesObject = UiFactory::CreateNode("RarityParticles", &root->transform());
    place(motesObject->gameObject(), {0.5f, 0.5f}, {0, 0}, {120, 150});
    auto* motes = motesObject->gameObject()->AddComponent<engine::ParticleSystem>();
    motes->main.loop = true;
    motes->main.duration = 2;
    motes->main.startLifetime = engine::MinMaxFloat::Range(1.2f, 1.9f);
    motes->main.startSpeed = engine::MinMaxFloat::Range(14, 30);
    motes->main.startSize = engine::MinMaxFloat::Range(7, 14);
    // Not normally reached: 5 motes a second living at most 1.9 seconds is about 10 at once.
    motes->main.maxParticles = 16;
    motes->main.useUnscaledTime = true;  // the screen's look, not the fight's pace
    motes->emission.rateOverTime = 5;
    motes->shape.type = engine::ParticleShape::Box;
    motes->shape.box = {110, 110};
    motes->shape.position = {0, -10, 0};
    motes->colorOverLifetime.enabled = true;
    // White colour keys leave the tint to startColor from Setup. Alpha climbs to 0.9 at 30% of
    // life and falls back to 0, so a mote living 1.2 seconds is brightest at 0.36.
    motes->colorOverLifetime.color = engine::Gradient(
        {{Color::White(), 0}, {Color::White(), 1}}, {{0, 0}, {0.9f, 0.3f}, {0, 1}});
    auto* icon = UiFactory::CreateImage("TypeIcon", &root->transform());
    place(icon->gameObject(), {0.5f, 0.5f}, {0, 18}, {64, 64});
    icon->raycastTarget = false;
    auto label = [&](const char* n, engine::Vector2 anchor, engine::Vector2 pos, float size, engine::TextAnchor a) {
        auto* l = UiFactory::CreateLabel(n, &root->transform(), "", size);
        place(l->gameObject(), anchor, pos, {140, size + 8});
        l->alignment = a;
        l->raycastTarget = false;
        return l;
    };
    auto* title = label("Rarity", {0.5f, 1}, {0, -34}, 18, engine::TextAnchor::MiddleCenter);
    // Two lines in the history view: the soul power and the time left.
    auto* soul = label("SoulPower", {0.5f, 0}, {0, 34}, 20, engine::TextAnchor::MiddleCenter);
    // The helper would make this box 28 high for size 20, too low for two lines.
    soul->rectTransform()->sizeDelta = {140, 52};
    auto* fresh = label("New", {1, 1}, {-16, -14}, 20, engine::TextAnchor::MiddleCenter);
    fresh->rectTransform()->sizeDelta = {24, 24};
    fresh->SetText(NEW_CARD_LABEL);
    fresh->bold = true;
    fresh->color = Color(1, 0.86f, 0.3f, 1);
    fresh->gameObject()->SetActive(false);
    // Makes a hidden mark. A width of 0 means "cover the parent", in which case anchor and
    // position are ignored.
    auto overlay = [&](const char* n, const char* sprite, Color c, engine::Vector2 anchor, engine::Vector2 pos,
                       engine::Vector2 size, engine::Transform* parent) {
        auto* img = UiFactory::CreateImage(n, parent, c);
        img->spriteName = sprite;
        img->raycastTarget = false;
        if (size.x <= 0) {
            // Reaches 4 units past each edge, so on the 150 by 200 cell the mark measures 158 by
            // 208.
            engine::RectTransform::Of(img->gameObject())->StretchToParent({-4, -4}, {4, 4});
        } else {
            place(img->gameObject(), anchor, pos, size);
        }
        img->gameObject()->SetActive(false);
        return img;
    };
    engine::Transform* at = &root->transform();
    auto* frame = overlay("EquippedFrame", "SoulCardFrame", Color::White(), {}, {}, {0, 0}, at);
    engine::RectTransform::Of(frame->gameObject())->StretchToParent();
    // The one overlay visible from the start, since ApplyLoadoutUsageLabel recolours the frame
    // rather than hiding it.
    frame->gameObject()->SetActive(true);
    auto* shine = overlay("Shine", "SoulCardGlow", Color(1, 0.86f, 0.3f, 0.55f), {0.5f, 0.5f}, {0, 18}, {150, 150}, at);
    auto* check = overlay("Checkmark", "SoulCardFrame", Color(1, 0.95f, 0.6f, 1), {}, {}, {0, 0}, at);
    auto* circle = overlay("MultiSelect", "SoulCardLockCircle", Color::White(), {1, 0}, {-20, 20}, {28, 28}, at);
    auto* circleOn = overlay("Selected", "SoulCardGlow", Color(1, 0.9f, 0.4f, 1), {0.5f, 0.5f}, {0, 0}, {18, 18},
                             &circle->transform());
    auto* lockCircle = overlay("LockSelect", "SoulCardLockCircle", Color::White(), {1, 0}, {-20, 20}, {28, 28}, at);
    auto* lockIndicator = overlay("LockPending", "SoulCardLock", Color(1, 0.85f, 0.3f, 1), {1, 0}, {-20, 20}, {16, 16}, at);
    auto* lockIcon = overlay("Lock", "SoulCardLock", Color(0.95f, 0.95f, 0.95f, 1), {0, 1}, {16, -16}, {18, 18}, at);

    // The fields set here must match those mapped in OnCloned. The loadout badge is left unset,
    // which is what makes EnsureLoadoutUsageBadge build it on demand.
    auto* cell = root->AddComponent<InventoryCardUI>();
    cell->cardBackgroundImage = bg;
    cell->rarityParticleSystem = motes;
    cell->cardTypeIconImage = icon;
    cell->titleText = title;
    cell->soulPowerText = soul;
    cell->isNewText = fresh;
    cell->equippedFrameImage = frame;
    cell->shineEffectRect = shine->gameObject();
    cell->checkmarkImage = check->gameObject();
    cell->circleImage = circle->gameObject();
    cell->circleSelectedIndicator = circleOn->gameObject();
    cell->lockSelectCircle = lockCircle->gameObject();
    cell->lockSelectIndicator = lockIndicator->gameObject();
    cell->lockedIcon = lockIcon->gameObject();
    return root;
}
