// The gold chest's slot reel: built over the chest in the main canvas, it spins through the
// chest's eligible rewards with slowing steps, lands on the reward already chosen, shows its
// multiplier badge, bounces and fades away. Only then does the chest pay.
#include <algorithm>
#include <cmath>

#include "app/audio/DualVolumeControl.h"
#include "rewards/LootBox.h"
#include "rewards/LootBoxSlotReelFollower.h"
#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

using Type = LootBox::LootBoxRewardType;
using engine::Vector2;
using engine::Vector3;

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The badge box grows with its font but keeps a floor: size 24 gives 54, raised to 56, and size 32
// gives 72.
float BadgeWidth(float fontSize) { return std::max(56.0f, fontSize * 2.25f); }

}  // namespace

// --- timing and symbols ----------------------------------------------------------------------

float LootBox::GetSlotStepDuration(int step, int steps) const {
    // Squaring t keeps the early steps near the fast duration and puts most of the slowing at the
    // end. With 5 steps, step 2 has t = 0.5 and goes only a quarter of the way from fast to slow.
    // A single step counts as the last one, so it takes the slow duration and needs no division by
    // zero.
    const float t = steps > 1 ? static_cast<float>(step) / static_cast<float>(steps - 1) : 1.0f;
    float d = slotFastStepDuration + (slotSlowStepDuration - slotFastStepDuration) * std::min(1.0f, t * t);
    // The gold stretch touches the landing step alone, and a multiplier below 1 is raised to 1, so
    // it can't shorten that step.
    if (step == steps - 1 && chestTier == LootBoxTier::Gold) d *= std::max(1.0f, goldSlotFinalDurationMultiplier);
    return d;
}

// Picks the badge for a symbol passing by, for show only: the result's own multiplier reaches
// BuildSlotSpinSequence as a parameter and is not rolled here. A return of 1 means no badge.
int LootBox::RollSlotDisplayMultiplier(const SlotRewardEntry& reward) const {
    if (chestTier != LootBoxTier::Gold || !reward.appliesChestMultiplier) return 1;
    if (engine::Random::value() > Clamp01(goldReelMultiplierIconChance)) return 1;
    const int roll = RollGoldRewardMultiplier();
    // Artifact cards pass by without a badge whatever was rolled, and a roll below 2 is brought to
    // 1 so that 0 or a negative can't reach a label.
    return reward.rewardType == Type::ArtifactCard || roll < 2 ? 1 : roll;
}

// Each non-null row has the same chance here, whatever its odds in the real draw. The row is
// returned by value, so the caller may keep it after the list is gone.
LootBox::SlotRewardEntry LootBox::GetRandomReelReward(const std::vector<const SlotRewardEntry*>& reelRewards) const {
    std::vector<const SlotRewardEntry*> rows;
    for (const SlotRewardEntry* r : reelRewards)
        if (r) rows.push_back(r);
    // An empty list, or one of nulls only, still has to give the reel something to show.
    if (rows.empty()) return FallbackSoulPowerRow();
    return *rows[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(rows.size())))];
}

LootBox::SlotSpinItem LootBox::GetRandomReelItem(const std::vector<const SlotRewardEntry*>& reelRewards) const {
    SlotSpinItem item{GetRandomReelReward(reelRewards), 1};
    item.multiplier = std::max(1, RollSlotDisplayMultiplier(item.reward));
    return item;
}

// Compares by reward type, not by pointer, so excluding one row also excludes other rows of the
// same type, even if they differ in other fields.
LootBox::SlotRewardEntry LootBox::GetRandomReelRewardExcluding(
    const std::vector<const SlotRewardEntry*>& reelRewards,
    const std::vector<const SlotRewardEntry*>& excludedRewards) const {
    std::vector<const SlotRewardEntry*> candidates;
    for (const SlotRewardEntry* r : reelRewards) {
        if (!r) continue;
        const bool excluded = std::any_of(excludedRewards.begin(), excludedRewards.end(),
                                          [r](const SlotRewardEntry* e) { return e && e->rewardType == r->rewardType; });
        if (!excluded) candidates.push_back(r);
    }
    // A reel of one kind repeats it.
    if (candidates.empty()) return GetRandomReelReward(reelRewards);
    return *candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
}

// Lays out what each step brings into the centre, ending with the reward already chosen. With 4
// steps, entry 0 is free, entry 1 avoids the type of 0, entry 2 avoids the types of 1 and of the
// result, and entry 3 is the result.
std::vector<LootBox::SlotSpinItem> LootBox::BuildSlotSpinSequence(const SlotRewardEntry& finalReward,
                                                                  const std::vector<const SlotRewardEntry*>& reelRewards,
                                                                  int steps, int finalMultiplier) const {
    const int n = std::max(1, steps);
    std::vector<SlotSpinItem> sequence(static_cast<size_t>(n));  // sized once: the exclusions point into it
    std::vector<const SlotRewardEntry*> excluded;
    for (int k = 0; k + 1 < n; ++k) {
        excluded.clear();
        if (k > 0) excluded.push_back(&sequence[static_cast<size_t>(k - 1)].reward);
        // The entry just before the result must not look like it, or the landing would seem to
        // repeat a symbol. With only two types on the reel both can end up excluded, and then the
        // pick falls back to the whole list.
        if (k == n - 2) excluded.push_back(&finalReward);
        SlotSpinItem& item = sequence[static_cast<size_t>(k)];
        item.reward = GetRandomReelRewardExcluding(reelRewards, excluded);
        item.multiplier = std::max(1, RollSlotDisplayMultiplier(item.reward));
    }
    // The result skips the random badge roll and shows the multiplier it was given; anything below
    // 2 becomes 1, which shows no badge.
    sequence.back() = {finalReward, finalMultiplier < 2 ? 1 : finalMultiplier};
    return sequence;
}

// --- building --------------------------------------------------------------------------------

engine::RectTransform* LootBox::ResolveSlotFxLayer() {
    // Finds the layer by name and makes it on first use, so later reels share it. A null return
    // makes CreateSlotReelView fail, and the spin is then skipped.
    engine::GameObject* canvas = mainCanvas.get();
    if (!canvas) return nullptr;
    engine::Transform* host = &canvas->transform();
    // Prefers the safe area as host, when the canvas has one, and otherwise uses the canvas
    // itself.
    if (engine::Transform* safe = host->Find("SafeArea")) host = safe;
    engine::GameObject* layer = nullptr;
    if (engine::Transform* found = host->Find("LootBoxSlotLayer")) {
        layer = found->gameObject();
    } else {
        engine::RectTransform* rect = engine::UiFactory::CreateNode("LootBoxSlotLayer", host);
        rect->StretchToParent();
        layer = rect->gameObject();
    }
    // Behind the rest of the interface: the reel belongs to the field.
    layer->transform().SetAsFirstSibling();
    return engine::RectTransform::Of(layer);
}

Vector2 LootBox::GetSlotReelSize() const {
    const float icon = slotIconSize;
    float width = std::max(slotReelSize.x, icon + 8);
    // Three rows are visible; the other two of the strip lie outside this height and are cut off
    // by the viewport mask.
    const float height = slotRowHeight * 3;
    if (ShowsSlotBadges()) {
        const float w = BadgeWidth(goldMultiplierBadgeFontSize);
        // The badge sits left of the icon, and x is its centre. With icon 60, font 24 and no
        // offset: the gap is 8.4, the badge width 56, so x = -(30 + 8.4 + 28) = -66.4. This has to
        // match the formula in CreateSlotRow, or badges may be clipped.
        const float x = goldMultiplierBadgeOffset.x - (icon / 2 + std::max(4.0f, icon * 0.14f) + w / 2);
        // The reel is centred on the chest, so the wider side decides both. In the same example
        // the left edge is at -94.4 and the right one at 30, so the reach is 94.4 and the width at
        // least 196.8.
        const float reach = std::max(std::fabs(std::min(x - w / 2, -icon / 2)), std::fabs(std::max(icon / 2, x + w / 2)));
        width = std::max(width, 2 * reach + 8);
    }
    return {width, height};
}

// Goes from world to screen to the parent's local space. Without a canvas, parent or camera, or if
// the conversion fails, it gives the parent's origin, which a caller can't tell from a real
// result.
Vector2 LootBox::WorldToCanvasPosition(Vector3 worldPos, engine::RectTransform* targetParent) const {
    engine::Camera* camera = engine::Camera::main();
    if (!mainCanvas || !targetParent || !camera) return {0, 0};
    const Vector3 screen = camera->WorldToScreenPoint(worldPos);
    Vector2 local;
    if (!targetParent->ScreenPointToLocalPoint({screen.x, screen.y}, local)) return {0, 0};
    return local;
}

// Builds the tree root, background, viewport, reel and rows, and fills the view with references to
// the parts. It fails only when there is no layer, before anything is created, so a false return
// leaves nothing to destroy.
bool LootBox::CreateSlotReelView(SlotReelView& view) {
    engine::RectTransform* layer = ResolveSlotFxLayer();
    if (!layer) return false;
    const Vector2 size = GetSlotReelSize();
    engine::RectTransform* root = engine::UiFactory::CreateNode("LootBoxSlotReel", &layer->transform());
    root->sizeDelta = size;
    root->anchoredPosition = WorldToCanvasPosition(transform().position() + slotWorldOffset, layer);
    view.rootObject = root->gameObject();
    view.root = root;
    auto* group = root->gameObject()->AddComponent<engine::PanelGroup>();
    // The reel is only a display and must not take touches meant for what lies under it.
    group->blocksRaycasts = false;
    view.group = group;
    auto* follower = root->gameObject()->AddComponent<LootBoxSlotReelFollower>();
    follower->Initialize(mainCanvas->GetComponent<engine::Canvas>(), layer, gameObject(), slotWorldOffset);
    view.follower = follower;
    // Created before the viewport so that, as the earlier sibling, it lies behind the symbols.
    if (showSlotBackground) CreateSlotBackground(view);
    engine::RectTransform* viewport = engine::UiFactory::CreateNode("Viewport", &root->transform());
    viewport->StretchToParent();
    viewport->gameObject()->AddComponent<engine::RectMask>();
    engine::RectTransform* reel = engine::UiFactory::CreateNode("Reel", &viewport->transform());
    // The strip is as tall as all its rows and is what moves during a step; the viewport around it
    // stays still and masks it.
    reel->sizeDelta = {size.x, slotRowHeight * SlotReelRowCount};
    view.reel = reel;
    for (int row = 0; row < SlotReelRowCount; ++row) CreateSlotRow(view, row);
    return true;
}

void LootBox::CreateSlotBackground(SlotReelView& view) {
    const Vector2 size = GetSlotReelSize();
    engine::Image* background = engine::UiFactory::CreateImage("Background", &view.root->transform());
    engine::RectTransform* rect = background->rectTransform();
    // Anchored to the bottom and top edges with no extra height, so it follows the root's height
    // while its width is a share of the reel's, held between 10% and 100%.
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {0.5f, 1};
    rect->sizeDelta = {size.x * std::clamp(slotBackgroundWidthScale, 0.1f, 1.0f), 0};
    background->raycastTarget = false;
    background->color = slotBackgroundColor.WithAlpha(0);
    view.background = background;
}

void LootBox::CreateSlotRow(SlotReelView& view, int rowIndex) {
    const Vector2 size = GetSlotReelSize();
    engine::RectTransform* row = engine::UiFactory::CreateNode("RewardRow", &view.reel->transform());
    row->sizeDelta = {size.x, slotRowHeight};
    // Row 0 is at the top. With the centre at index 2 and rows 50 high, the rows sit at 100, 50,
    // 0, -50 and -100.
    row->anchoredPosition = {0, slotRowHeight * static_cast<float>(SlotCenterRowIndex - rowIndex)};
    engine::Image* icon = engine::UiFactory::CreateImage("Icon", &row->transform());
    icon->rectTransform()->sizeDelta = {slotIconSize, slotIconSize};
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    icon->color = engine::Color::White().WithAlpha(0);
    // Stays off until SetSlotRowItem finds a sprite for it; the fades skip icons that are off.
    icon->SetEnabled(false);
    view.icons[static_cast<size_t>(rowIndex)] = icon;
    // Without badges the row's label reference stays null, which is why each user of
    // multiplierLabels checks it first.
    if (!ShowsSlotBadges()) return;
    const float w = BadgeWidth(goldMultiplierBadgeFontSize);
    const float x = goldMultiplierBadgeOffset.x - (slotIconSize / 2 + std::max(4.0f, slotIconSize * 0.14f) + w / 2);
    engine::Label* badge = engine::UiFactory::CreateLabel("Multiplier", &row->transform(), "", goldMultiplierBadgeFontSize);
    engine::RectTransform* rect = badge->rectTransform();
    rect->anchoredPosition = {x, goldMultiplierBadgeOffset.y};
    rect->sizeDelta = {w, std::max(32.0f, goldMultiplierBadgeFontSize + 10)};
    badge->raycastTarget = false;
    // Right-aligned, so that a short text such as x2 stays next to the icon instead of drifting to
    // the far end of its box.
    badge->alignment = engine::TextAnchor::MiddleRight;
    badge->autoSize = true;
    badge->fontSizeMin = std::max(8.0f, 0.6f * goldMultiplierBadgeFontSize);
    badge->fontSizeMax = goldMultiplierBadgeFontSize;
    badge->bold = true;
    badge->wordWrap = false;
    badge->color = goldMultiplierBadgeColor.WithAlpha(0);
    view.multiplierLabels[static_cast<size_t>(rowIndex)] = badge;
}

// --- rows ------------------------------------------------------------------------------------

float LootBox::GetSlotRowAlpha(int rowIndex) const {
    // Alpha belongs to the place and not to the symbol: full in the centre, dimmer beside it, and
    // the offscreen value in the two outermost rows.
    if (rowIndex == SlotCenterRowIndex) return 1;
    if (rowIndex == SlotCenterRowIndex - 1 || rowIndex == SlotCenterRowIndex + 1) return slotOuterSymbolAlpha;
    return slotOffscreenSymbolAlpha;
}

std::string LootBox::FormatMultiplierLabel(int multiplier) { return "x" + std::to_string(std::max(1, multiplier)); }

void LootBox::SuppressAdjacentSlotMultipliers(std::array<SlotSpinItem, SlotReelRowCount>& rows) const {
    if (!ShowsSlotBadges()) return;
    // The result's badge stands alone; elsewhere no two badges touch.
    if (rows[SlotCenterRowIndex].multiplier > 1) {
        // The centre has to win before the pass below, which would otherwise keep the badge above
        // it and drop the centre's own.
        rows[SlotCenterRowIndex - 1].multiplier = 1;
        rows[SlotCenterRowIndex + 1].multiplier = 1;
    }
    // Goes from top to bottom and compares with the row above as already changed: 2, 3, 1, 4, 5
    // becomes 2, 1, 1, 4, 1. Only the rows being shown change, so a symbol that lost its badge
    // here can show it again in a later place.
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].multiplier > 1 && rows[i - 1].multiplier > 1) rows[i].multiplier = 1;
}

// Puts one symbol into one row at that row's resting alpha. It overwrites whatever the last step's
// fades left there.
void LootBox::SetSlotRowItem(SlotReelView& view, int rowIndex, const SlotSpinItem& item) {
    const size_t i = static_cast<size_t>(rowIndex);
    view.shown[i] = item;
    const float alpha = GetSlotRowAlpha(rowIndex);
    bool hasIcon = false;
    if (engine::Image* icon = view.icons[i].get()) {
        // A fade still running from the step before would go on changing the colour set below.
        engine::Tween::Kill(icon);
        icon->spriteName = ResolveRewardIcon(item.reward);
        hasIcon = !icon->spriteName.empty();
        icon->SetEnabled(hasIcon);
        icon->color = engine::Color::White().WithAlpha(alpha);
    }
    engine::Label* badge = view.multiplierLabels[i].get();
    if (!badge) return;
    engine::Tween::Kill(badge);
    // A badge needs an icon to stand beside, so a reward without a sprite shows neither.
    if (item.multiplier > 1 && hasIcon && ShowsSlotBadges()) {
        badge->SetText(FormatMultiplierLabel(item.multiplier));
        const bool jackpot = static_cast<float>(item.multiplier) >= goldRewardJackpotMultiplier;
        badge->color = (jackpot ? goldJackpotMultiplierBadgeColor : goldMultiplierBadgeColor).WithAlpha(Clamp01(alpha));
    } else {
        // Empty text is the mark for "no badge" that the alpha and fade methods test, so it must
        // be cleared along with the alpha.
        badge->SetText(std::string());
        badge->color = badge->color.WithAlpha(0);
    }
}

// Fills the whole strip from top to bottom. Badge suppression has to see all five rows together,
// so it runs on a local copy before any row is drawn.
void LootBox::ApplySlotRowRewards(SlotReelView& view, const SlotSpinItem& topBuffer, const SlotSpinItem& topVisible,
                                  const SlotSpinItem& centerVisible, const SlotSpinItem& bottomVisible,
                                  const SlotSpinItem& bottomBuffer) {
    std::array<SlotSpinItem, SlotReelRowCount> rows{topBuffer, topVisible, centerVisible, bottomVisible, bottomBuffer};
    SuppressAdjacentSlotMultipliers(rows);
    for (int r = 0; r < SlotReelRowCount; ++r) SetSlotRowItem(view, r, rows[static_cast<size_t>(r)]);
    SetSlotRowAlphas(view);
}

// Brings the background and rows back to their resting alphas at full view strength, undoing any
// partial fade.
void LootBox::SetSlotRowAlphas(SlotReelView& view) {
    if (engine::Image* bg = view.background.get()) bg->color = slotBackgroundColor.WithAlpha(Clamp01(slotBackgroundColor.a));
    for (int r = 0; r < SlotReelRowCount; ++r) {
        const float alpha = GetSlotRowAlpha(r);
        if (engine::Image* icon = view.icons[static_cast<size_t>(r)].get())
            icon->color = engine::Color::White().WithAlpha(alpha);
        engine::Label* badge = view.multiplierLabels[static_cast<size_t>(r)].get();
        if (badge && !badge->text().empty()) badge->color = badge->color.WithAlpha(Clamp01(alpha));
    }
}

// Scales each part's resting alpha by s, so 0 hides the whole reel and 1 gives its normal look,
// with the outer rows still dimmer than the centre.
void LootBox::SetSlotViewAlpha(SlotReelView& view, float s) {
    if (engine::Image* bg = view.background.get()) bg->color = bg->color.WithAlpha(Clamp01(slotBackgroundColor.a * s));
    for (int r = 0; r < SlotReelRowCount; ++r) {
        const float alpha = GetSlotRowAlpha(r);
        if (engine::Image* icon = view.icons[static_cast<size_t>(r)].get()) icon->color = icon->color.WithAlpha(alpha * s);
        engine::Label* badge = view.multiplierLabels[static_cast<size_t>(r)].get();
        if (badge && !badge->text().empty()) badge->color = badge->color.WithAlpha(alpha * Clamp01(s));
    }
}

// The gradual form of SetSlotViewAlpha: each part fades over d seconds to its resting alpha times
// s, all at the same time. Icons that are off and badges without text are left out.
void LootBox::JoinSlotViewFade(engine::Sequence& sequence, SlotReelView& view, float s, float d) {
    if (engine::Image* bg = view.background.get())
        sequence.Join(engine::Tweens::Fade(*bg, Clamp01(slotBackgroundColor.a * s), d).SetEase(engine::Ease::OutQuad));
    for (int r = 0; r < SlotReelRowCount; ++r) {
        const float alpha = GetSlotRowAlpha(r);
        engine::Image* icon = view.icons[static_cast<size_t>(r)].get();
        if (icon && icon->enabled())
            sequence.Join(engine::Tweens::Fade(*icon, alpha * s, d).SetEase(engine::Ease::OutQuad));
        engine::Label* badge = view.multiplierLabels[static_cast<size_t>(r)].get();
        if (badge && !badge->text().empty())
            sequence.Join(engine::Tweens::Fade(*badge, alpha * Clamp01(s), d).SetEase(engine::Ease::OutQuad));
    }
}

// Fades a row's icon and badge together, so the badge does not lag behind its symbol.
void LootBox::AnimateSlotRowAlpha(engine::Sequence& sequence, SlotReelView& view, int rowIndex, float targetAlpha,
                                  float duration) {
    engine::Image* icon = view.icons[static_cast<size_t>(rowIndex)].get();
    if (icon && icon->enabled())
        sequence.Join(engine::Tweens::Fade(*icon, targetAlpha, duration).SetEase(engine::Ease::Linear));
    engine::Label* badge = view.multiplierLabels[static_cast<size_t>(rowIndex)].get();
    if (badge && !badge->text().empty())
        sequence.Join(engine::Tweens::Fade(*badge, targetAlpha, duration).SetEase(engine::Ease::Linear));
}

// Each row fades to the alpha of the place it is moving into.
void LootBox::JoinSlotFinalAlphas(engine::Sequence& sequence, SlotReelView& view, float duration) {
    // Rolling up, row 3 moves into the centre and row 2 leaves it, while row 0 only moves further
    // out of sight and needs no fade. Rolling down mirrors this, with row 1 arriving and row 4
    // left out.
    if (slotRollsUp) {
        AnimateSlotRowAlpha(sequence, view, 1, slotOffscreenSymbolAlpha, duration);
        AnimateSlotRowAlpha(sequence, view, 2, slotOuterSymbolAlpha, duration);
        AnimateSlotRowAlpha(sequence, view, 3, 1, duration);
        AnimateSlotRowAlpha(sequence, view, 4, slotOuterSymbolAlpha, duration);
    } else {
        AnimateSlotRowAlpha(sequence, view, 0, slotOuterSymbolAlpha, duration);
        AnimateSlotRowAlpha(sequence, view, 1, 1, duration);
        AnimateSlotRowAlpha(sequence, view, 2, slotOuterSymbolAlpha, duration);
        AnimateSlotRowAlpha(sequence, view, 3, slotOffscreenSymbolAlpha, duration);
    }
}

// --- sound -----------------------------------------------------------------------------------

void LootBox::PlayRollingSound() {
    // The shared hub comes first; the chest's own looping source is used only when there is no hub
    // or it reports that it did not play.
    if (DualVolumeControl* hub = DualVolumeControl::Instance; hub && hub->PlayLootboxRollingSound(rollingSoundVolumeScale))
        return;
    if (!lootboxRollingSound) lootboxRollingSound = engine::Resources::LoadClip(RollingSoundResourcePath);
    if (!lootboxRollingSound) return;
    // The source is added once and reused, so repeated spins don't pile up components on the
    // chest.
    if (!rollingAudioSource) {
        auto* source = gameObject()->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->loop = true;
        rollingAudioSource = source;
    }
    engine::AudioSource* source = rollingAudioSource.get();
    source->clip = lootboxRollingSound;
    source->loop = true;
    source->pitch = 1;
    source->volume = Clamp01(DualVolumeControl::shotVolume * rollingSoundVolumeScale);
    source->Play();
}

void LootBox::StopRollingSound() {
    // Nothing records which of the two sources played, so both are told to stop.
    if (DualVolumeControl* hub = DualVolumeControl::Instance) hub->StopLootboxRollingSound();
    if (engine::AudioSource* source = rollingAudioSource.get(); source && source->isPlaying()) source->Stop();
}

void LootBox::DespawnStolenLootBox(SlotReelView& view) {
    StopRollingSound();
    if (engine::GameObject* root = view.rootObject.get()) engine::Destroy(root);
    // Colliders and renderers go off first, so that the chest neither reacts nor shows, whenever
    // the destruction itself takes effect.
    for (engine::Collider2D* c : gameObject()->GetComponentsInChildren<engine::Collider2D>(true)) c->SetEnabled(false);
    for (engine::Renderer2D* r : gameObject()->GetComponentsInChildren<engine::Renderer2D>(true)) r->SetEnabled(false);
    engine::Destroy(gameObject());
}

// --- the spin --------------------------------------------------------------------------------

engine::Routine LootBox::PlaySlotAnimation(SlotRewardEntry finalReward, std::vector<const SlotRewardEntry*> eligibleRewards,
                                           int rewardMultiplier, EvilLootboxStealState* evilSteal) {
    lastSlotStepDurations.clear();
    if (!enableSlotAnimation || !mainCanvas) {
        // Skipping the animation must not skip the theft, so it is still given its chance before
        // the routine ends.
        TryTriggerEvilLootboxSteal(evilSteal);
        co_return;
    }
    std::vector<const SlotRewardEntry*> reelRewards = eligibleRewards;
    // finalReward is a by-value parameter and lives in the coroutine's frame, so this pointer
    // holds across the waits. The rows behind eligibleRewards belong to the caller and must
    // outlive the spin, because random symbols are drawn from them in every step.
    if (reelRewards.empty()) reelRewards.push_back(&finalReward);
    SlotReelView view;
    if (!CreateSlotReelView(view)) {
        TryTriggerEvilLootboxSteal(evilSteal);
        co_return;
    }
    // At least four steps, whatever the setting; the code below reads spin[0] and spin[1] without
    // checking.
    const int n = std::max(4, slotSpinSteps);
    const SlotSpinItem intro = GetRandomReelItem(reelRewards);
    const std::vector<SlotSpinItem> spin = BuildSlotSpinSequence(finalReward, reelRewards, n, rewardMultiplier);
    lastSlotStepDurations.reserve(static_cast<size_t>(n));

    // New symbols enter from below when rolling up and from above when rolling down, so the first
    // two of the sequence wait on that side of the intro symbol.
    if (slotRollsUp)
        ApplySlotRowRewards(view, GetRandomReelItem(reelRewards), GetRandomReelItem(reelRewards), intro, spin[0], spin[1]);
    else
        ApplySlotRowRewards(view, spin[1], spin[0], intro, GetRandomReelItem(reelRewards), GetRandomReelItem(reelRewards));
    // The rows were just drawn at their resting alphas; hiding them here lets the fade below start
    // from nothing.
    SetSlotViewAlpha(view, 0);

    const float v = chestTier == LootBoxTier::Gold ? std::max(0.1f, goldSlotVisualScaleMultiplier) : 1.0f;
    view.root->transform().SetLocalScale({0.86f * v, 0.86f * v, 1});
    {
        engine::Sequence show = engine::Sequence::Create();
        JoinSlotViewFade(show, view, 1, 0.08f);
        show.Join(engine::Tweens::Scale(view.root->transform(), Vector3{v, v, 1}, 0.12f).SetEase(engine::Ease::OutBack));
    }
    // Long enough for both the 0.08 s fade and the 0.12 s scale. The reel can be destroyed during
    // any wait, so the root is checked again before further use.
    co_await engine::WaitForSeconds(0.12f);
    if (!view.rootObject) co_return;

    PlayRollingSound();
    const float direction = slotRollsUp ? slotRowHeight : -slotRowHeight;
    for (int k = 0; k < n; ++k) {
        const size_t at = static_cast<size_t>(k);
        // The intro is in the centre before step 0, so the centre lags one behind the sequence: at
        // k = 3 the centre holds spin[2], spin[3] comes in and spin[4] follows it.
        const SlotSpinItem& current = k == 0 ? intro : spin[at - 1];
        const SlotSpinItem& incoming = spin[at];
        // Past the end a random symbol follows the result. It is held by value so that both
        // fillings of the strip in this step show the same one.
        const SlotSpinItem upcoming = k + 1 < n ? spin[at + 1] : GetRandomReelItem(reelRewards);
        const SlotSpinItem& previous = k <= 1 ? intro : spin[at - 2];
        if (slotRollsUp)
            ApplySlotRowRewards(view, GetRandomReelItem(reelRewards), GetRandomReelItem(reelRewards), current, incoming,
                                upcoming);
        else
            ApplySlotRowRewards(view, upcoming, incoming, current, previous, GetRandomReelItem(reelRewards));
        const float d = GetSlotStepDuration(k, n);
        lastSlotStepDurations.push_back(d);
        // A move tween still running would pull the strip away from the position set next.
        engine::Tween::Kill(view.reel.get());
        view.reel->anchoredPosition = {0, 0};
        const bool last = k == n - 1;
        if (last && slotFinalHesitationEnabled) {
            co_await PlayFinalSlotHesitation(&view, direction, d, evilSteal);
            // After a theft the reel and the chest are already being destroyed, so nothing below
            // may touch them.
            if (evilSteal && evilSteal->spawned) co_return;
        } else {
            engine::Sequence step = engine::Sequence::Create();
            // Middle steps run at an even speed so that they join into one spin; only the landing
            // eases out.
            step.Join(engine::Tweens::AnchorPosY(*view.reel, direction, d)
                          .SetEase(last ? engine::Ease::OutCubic : engine::Ease::Linear));
            JoinSlotFinalAlphas(step, view, d);
            co_await engine::WaitForSeconds(d);
        }
        if (!view.rootObject) co_return;
        // The strip jumps back while the symbols shift one row, so the incoming one stays put.
        // Rolling up with rows of 50, it was in row 3 at -50, moved by 50 to the centre, and is
        // now drawn in row 2 at 0.
        engine::Tween::Kill(view.reel.get());
        view.reel->anchoredPosition = {0, 0};
        if (slotRollsUp)
            ApplySlotRowRewards(view, GetRandomReelItem(reelRewards), current, incoming, upcoming,
                                GetRandomReelItem(reelRewards));
        else
            ApplySlotRowRewards(view, GetRandomReelItem(reelRewards), upcoming, incoming, current,
                                GetRandomReelItem(reelRewards));
    }

    StopRollingSound();
    engine::Tweens::PunchScale(view.root->transform(), {0.16f * v, 0.16f * v, 0}, 0.18f, 8, 0.75f);
    engine::Tweens::PunchRotation(view.root->transform(), {0, 0, 3}, 0.16f, 8, 0.7f);
    // Covers the longer of the two punches, so the closing scale below doesn't start while one is
    // still running.
    co_await engine::WaitForSeconds(0.18f);
    if (slotFinalHoldDuration > 0) co_await engine::WaitForSeconds(slotFinalHoldDuration);
    if (!view.rootObject) co_return;
    {
        engine::Sequence hide = engine::Sequence::Create();
        JoinSlotViewFade(hide, view, 0, 0.12f);
        hide.Join(engine::Tweens::Scale(view.root->transform(), Vector3{0.86f * v, 0.86f * v, 1}, 0.12f)
                      .SetEase(engine::Ease::InQuad));
    }
    co_await engine::WaitForSeconds(0.12f);
    // Destroying the root takes its children and the follower with it; the shared layer stays for
    // the next reel.
    if (engine::GameObject* root = view.rootObject.get()) engine::Destroy(root);
}

// The view lives in the frame of PlaySlotAnimation, which waits for this routine, so the pointer
// stays valid. The landing is split into an approach, a hold with the theft decision, a short step
// back and the final settle.
engine::Routine LootBox::PlayFinalSlotHesitation(SlotReelView* view, float rollDirection, float duration,
                                                 EvilLootboxStealState* evilSteal) {
    const float d = std::max(0.05f, duration);
    // The step's time is split 52 to 48, each part with a floor: 0.5 s gives 0.26 for the approach
    // and 0.24 for the settle. The hold and the step back come on top, so the landing lasts longer
    // than duration.
    const float settle = std::max(0.06f, 0.48f * d);
    const float first = std::max(0.05f, 0.52f * d);
    // The sign follows the roll: progress 0.6 stops at 30 when rolling up by 50 and at -30 when
    // rolling down. The clamp keeps the stop clearly between two rows.
    const float h = std::clamp(slotFinalHesitationProgress, 0.25f, 0.75f) * rollDirection;
    {
        engine::Sequence approach = engine::Sequence::Create();
        approach.Join(engine::Tweens::AnchorPosY(*view->reel, h, first).SetEase(engine::Ease::OutCubic));
        JoinSlotFinalAlphas(approach, *view, first);
        if (engine::Label* badge = view->multiplierLabels[SlotCenterRowIndex].get(); badge && !badge->text().empty())
            approach.Join(engine::Tweens::PunchScale(badge->transform(), {0.14f, 0.14f, 0}, 0.22f, 6, 0.7f));
    }
    co_await engine::WaitForSeconds(first);
    if (slotFinalHesitationHoldDuration > 0) co_await engine::WaitForSeconds(slotFinalHesitationHoldDuration);
    if (!view->rootObject) co_return;
    // Decided while the reel hangs short of the result, so a stolen chest never shows its reward
    // landing.
    if (TryTriggerEvilLootboxSteal(evilSteal)) {
        DespawnStolenLootBox(*view);
        co_return;
    }
    // At most 24% of a row, which is less than the smallest stop of 25%, so the step back can't
    // pass the starting point. With rows of 50 the cap is 12.
    const float nudge = std::min(std::fabs(slotFinalNudgeDistance), 0.24f * std::fabs(rollDirection));
    if (nudge > 0.01f) {
        const float back = std::max(0.01f, slotFinalNudgeDuration);
        engine::Sequence settleSeq = engine::Sequence::Create();
        // Steps back against the roll, then runs on to the full row: with a stop at 30 and a nudge
        // of 8 the strip goes to 22 and then 50, or to -22 and then -50 when rolling down.
        settleSeq.Append(engine::Tweens::AnchorPosY(*view->reel, h - (rollDirection > 0 ? 1.0f : -1.0f) * nudge, back)
                             .SetEase(engine::Ease::OutSine));
        settleSeq.Append(engine::Tweens::AnchorPosY(*view->reel, rollDirection, settle).SetEase(engine::Ease::OutBack));
        co_await engine::WaitForSeconds(back + settle);
    }
}
