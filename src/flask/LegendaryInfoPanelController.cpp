/*
 * Shows the legendary codex as a grid of prefix entries and keeps the bonus label, the codex
 * button's lock and the ping markers in step with it. The first ShowPanel fills the grid;
 * afterwards each entry refreshes itself from its own progress subscription. Showing and hiding
 * change only the canvas group, so the panel's object stays active and keeps listening while
 * unseen. Its subscriptions have two lifetimes: those made in OnEnable end in OnDisable, those
 * made in Start last until OnDestroy. The code allows for an absent codex manager throughout.
 */
#include "flask/LegendaryInfoPanelController.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "app/format/NumberFormatter.h"
#include "app/ui/TooltipSystem.h"
#include "engine/anim/Tween.h"
#include "engine/anim/UiTweens.h"
#include "engine/data/TextFormat.h"
#include "cards/LegendaryCodexManager.h"
#include "flask/LegendaryOrbWidgets.h"
#include "cards/LegendaryPrefixDatabase.h"

namespace {

// The sort key is what the player reads, without outer blanks; a prefix with a blank display name
// is sorted by its enum name.
std::string SortName(const LegendaryPrefixData& d) {
    if (!MyGame::text::IsBlank(d.displayName)) return std::string(MyGame::text::Trim(d.displayName));
    return std::string(LegendaryPrefixName(d.prefixEnum));
}

// Goes from the last child to the first, because unparenting a child shortens the list and would
// shift the indices still to come.
void DestroyChildren(engine::Transform& t) {
    // Out of the layout at once, gone at the frame's end.
    for (int i = t.childCount() - 1; i >= 0; --i) {
        engine::GameObject* child = t.GetChild(i)->gameObject();
        child->transform().SetParent(nullptr, false);
        engine::Destroy(child);
    }
}

}  // namespace

// --- one entry ------------------------------------------------------------------------

void LegendaryPrefixUIEntry::Setup(const LegendaryPrefixData* data, const LegendaryPrefixProgress* progress) {
    // With either part absent the entry keeps what it shows.
    if (!data || !progress) return;
    // The progress handler and the level-up click both act on this prefix, so it has to follow the
    // data shown.
    currentPrefix = data->prefixEnum;
    if (iconImage) {
        iconImage->spriteName = data->icon;
        iconImage->SetEnabled(!data->icon.empty());
        iconImage->color = engine::Color::White();
    }
    const bool found = progress->level >= 1;
    if (iconBackgroundFrame) iconBackgroundFrame->color = found ? unlockedBackgroundColor : engine::Color{0.5f, 0.5f, 0.5f, 1};
    if (nameText) nameText->SetText(data->displayName);
    if (descriptionText) descriptionText->SetText(LegendaryPrefixDatabase::FormatDescription(*data));
    if (!found) {
        if (levelText) levelText->SetText("(Level 0)");
        // Zero blocks still clears those left by an earlier Setup.
        BuildXpBlocks(0, 0);
        if (levelUpButton) levelUpButton->gameObject()->SetActive(false);
        return;
    }
    if (levelText) levelText->SetText("(Level " + std::to_string(progress->level) + ")");
    BuildXpBlocks(progress->currentXp, progress->GetXpToNextLevel());
    if (levelUpButton) {
        levelUpButton->gameObject()->SetActive(progress->CanLevelUp());
        // Setup runs again on progress changes, so click_ is overwritten with the newest
        // subscription each time.
        click_ = levelUpButton->onClick.Subscribe([this] { OnLevelUpClicked(); });
    }
}

// Rebuilds the row from nothing: one block per XP point needed, the first currentXp of them
// bright. With 3 of 5 XP that makes three white blocks and two dark ones.
void LegendaryPrefixUIEntry::BuildXpBlocks(int currentXp, int xpToNext) {
    if (!xpBlockContainer || !xpBlockTemplate) return;
    DestroyChildren(xpBlockContainer->transform());
    xpBlocks.clear();
    for (int i = 0; i < xpToNext; ++i) {
        engine::GameObject* copy = engine::Instantiate(xpBlockTemplate.get(), &xpBlockContainer->transform(), false);
        // Switched on explicitly, so the template itself can stay inactive.
        copy->SetActive(true);
        auto* block = copy->GetComponent<engine::Image>();
        if (!block) continue;
        block->color = i < currentXp ? engine::Color{1, 1, 1, 1} : engine::Color{0.3f, 0.3f, 0.3f, 1};
        xpBlocks.emplace_back(block);
    }
}

// Nothing is redrawn here; the entry is set up again when OnPrefixProgressChanged names its
// prefix.
void LegendaryPrefixUIEntry::OnLevelUpClicked() {
    if (LegendaryCodexManager::Instance) LegendaryCodexManager::Instance->AttemptLevelUp(currentPrefix);
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayUpgradeCardSound();
}

void LegendaryPrefixUIEntry::OnEnable() {
    if (!LegendaryCodexManager::Instance) return;
    progress_ = LegendaryCodexManager::Instance->OnPrefixProgressChanged.Subscribe([this](LegendaryPrefix p) {
        // Every enabled entry hears every change, so each one skips the prefixes that are not its
        // own.
        if (p != currentPrefix || !gameObject()->activeInHierarchy()) return;
        LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
        if (db && LegendaryCodexManager::Instance)
            Setup(db->GetData(p), &LegendaryCodexManager::Instance->GetProgress(p));
    });
}

void LegendaryPrefixUIEntry::OnDisable() { progress_.Reset(); }

// Points the copy's references at its own widgets. Unmapped, a copied entry would write its texts
// and icon into the template's children. A new widget member needs a line here too. The block list
// is emptied because Setup builds the copy's own.
void LegendaryPrefixUIEntry::OnCloned(const engine::CloneMap& map) {
    iconImage = map.Map(iconImage);
    iconBackgroundFrame = map.Map(iconBackgroundFrame);
    nameText = map.Map(nameText);
    descriptionText = map.Map(descriptionText);
    levelText = map.Map(levelText);
    levelUpButton = map.Map(levelUpButton);
    xpBlockContainer = map.Map(xpBlockContainer);
    xpBlockTemplate = map.Map(xpBlockTemplate);
    xpBlocks.clear();
}

// --- the panel ------------------------------------------------------------------------

void LegendaryInfoPanelController::Awake() {
    // A group that is already assigned wins over the one on this object.
    if (!canvasGroup) canvasGroup = gameObject()->GetComponent<engine::PanelGroup>();
    if (engine::Label* label = codexBonusText.get()) {
        // Zero or less means the label's own font size is the maximum; it is read before auto
        // sizing is turned on.
        if (codexBonusFontSizeMax <= 0) codexBonusFontSizeMax = label->fontSize;
        label->autoSize = true;
        // Keeps the minimum from exceeding the maximum when the latter is below the constant.
        label->fontSizeMin = std::min(CodexBonusFontSizeMin, codexBonusFontSizeMax);
        label->fontSizeMax = codexBonusFontSizeMax;
        label->wordWrap = false;
        label->overflow = engine::TextOverflow::Ellipsis;
        label->alignment = engine::TextAnchor::MiddleCenter;
        // Taken before any pulse can tint the label, since PlayPulse returns to this color.
        codexBonusBaseColor = label->color;
    }
    UpdateCodexButtonLock();
}

void LegendaryInfoPanelController::Start() {
    if (globalCodexPing) globalCodexPing->SetActive(false);
    if (codexButtonPing) codexButtonPing->SetActive(false);
    LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
    if (codex) {
        UpdateCodexButtonLock();
        availability_ = codex->OnLevelUpAvailabilityChanged.Subscribe([this](bool can) { UpdatePings(can); });
        // Leveling up or gaining XP in one prefix can change the overall answer, so it is asked
        // again on each change. Both Start subscriptions outlive OnDisable and keep the pings
        // current while the panel is disabled.
        startProgress_ = codex->OnPrefixProgressChanged.Subscribe([this](LegendaryPrefix) {
            if (LegendaryCodexManager::Instance) UpdatePings(LegendaryCodexManager::Instance->CanAnyAffixBeLeveledUp());
        });
    }
    // Without a codex the argument is false, yet an empty orb slot can still turn the pings on.
    UpdatePings(codex && codex->CanAnyAffixBeLeveledUp());
}

void LegendaryInfoPanelController::OnEnable() {
    // Catches up with codex changes that happened while the panel was disabled and not subscribed.
    UpdateCodexBonusText();
    UpdateCodexButtonLock();
    LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
    UpdatePings(codex && codex->CanAnyAffixBeLeveledUp());
    if (codex)
        progress_ = codex->OnPrefixProgressChanged.Subscribe([this](LegendaryPrefix) {
            UpdateCodexBonusText();
            UpdateCodexButtonLock();
        });
    // The slots' state feeds the same markers as the codex, so a change in a slot triggers a new
    // decision as well.
    slotPings_ = LegendaryOrbSlotUI::AnySlotPingStateChanged().Subscribe([this] {
        UpdatePings(LegendaryCodexManager::Instance && LegendaryCodexManager::Instance->CanAnyAffixBeLeveledUp());
    });
}

void LegendaryInfoPanelController::OnDisable() {
    progress_.Reset();
    slotPings_.Reset();
}

void LegendaryInfoPanelController::OnDestroy() {
    availability_.Reset();
    startProgress_.Reset();
    // Tweens are registered under both the label and its object, so both are stopped; one left
    // running would go on driving a label that is being torn down.
    if (codexBonusText) engine::Tween::Kill(codexBonusText.get());
    if (codexBonusText) engine::Tween::Kill(codexBonusText->gameObject());
}

void LegendaryInfoPanelController::ShowPanel() {
    // The grid is filled before the canvas group is checked, so this happens even without a group.
    if (!isPopulated) PopulateGrid();
    if (!canvasGroup) return;
    canvasGroup->alpha = 1;
    canvasGroup->interactable = true;
    canvasGroup->blocksRaycasts = true;
}

void LegendaryInfoPanelController::HidePanel() {
    if (!canvasGroup) return;
    canvasGroup->alpha = 0;
    canvasGroup->interactable = false;
    // An invisible group would otherwise still catch the clicks meant for what lies behind it.
    canvasGroup->blocksRaycasts = false;
}

void LegendaryInfoPanelController::TogglePanel() {
    // Alpha doubles as the open flag. Without a group this goes to ShowPanel, which then does no
    // more than fill the grid.
    if (canvasGroup && canvasGroup->alpha > 0) HidePanel();
    else ShowPanel();
}

void LegendaryInfoPanelController::PopulateGrid() {
    // Returns before isPopulated is set, so the next ShowPanel tries again.
    if (!prefixEntryTemplate || !container) return;
    DestroyChildren(container->transform());
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
    if (db && codex) {
        std::vector<const LegendaryPrefixData*> sorted;
        for (const auto& entry : db->allPrefixes)
            if (entry) sorted.push_back(&*entry);
        // Case is ignored, so "ember" comes before "Frost"; equal names keep the database's order.
        // The pointers lead into the database's own list and are used only within this call.
        std::stable_sort(sorted.begin(), sorted.end(), [](const LegendaryPrefixData* a, const LegendaryPrefixData* b) {
            return MyGame::text::Lowered(SortName(*a)) < MyGame::text::Lowered(SortName(*b));
        });
        for (const LegendaryPrefixData* d : sorted) {
            // None stands for no prefix and gets no entry.
            if (d->prefixEnum == LegendaryPrefix::None) continue;
            engine::GameObject* copy = engine::Instantiate(prefixEntryTemplate.get(), &container->transform(), false);
            copy->SetActive(true);
            if (auto* entry = copy->GetComponent<LegendaryPrefixUIEntry>())
                entry->Setup(d, &codex->GetProgress(d->prefixEnum));
        }
    }
    isPopulated = true;
}

void LegendaryInfoPanelController::UpdateCodexButtonLock() {
    if (!codexButton && !triedAutoFindCodexButton) {
        // Set before the search, so the lookup by name runs at most once even if it finds nothing;
        // this method is called on every progress change.
        triedAutoFindCodexButton = true;
        codexButton = engine::GameObject::Find("CodexButton");
    }
    engine::GameObject* button = codexButton.get();
    if (!button) return;
    // A locked button stays visible; the lock is its interactable flag plus the tooltip.
    button->SetActive(true);
    if (!codexButtonComponent) codexButtonComponent = button->GetComponent<engine::Button>();
    if (!codexButtonTooltipTrigger) codexButtonTooltipTrigger = button->GetComponent<TooltipTrigger>();
    LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
    // One level in any prefix is enough to unlock.
    const bool unlocked = codex && codex->GetTotalCodexLevels() > 0;
    if (codexButtonComponent) codexButtonComponent->interactable = unlocked;
    if (codexButtonTooltipTrigger) codexButtonTooltipTrigger->tooltipText = unlocked ? "" : codexLockedTooltipText;
}

void LegendaryInfoPanelController::UpdatePings(bool canLevelUp) {
    bool show = canLevelUp;
    // The slots are asked only when nothing can be leveled up, and the first one that wants a ping
    // settles it.
    if (!show)
        for (const LegendaryOrbSlotUI* slot : LegendaryOrbSlotUI::All())
            if (slot->ShouldShowEmptySlotPing()) {
                show = true;
                break;
            }
    // Compared first, so an object already in the right state is not switched again.
    if (globalCodexPing && globalCodexPing->activeSelf() != show) globalCodexPing->SetActive(show);
    if (codexButtonPing && codexButtonPing->activeSelf() != show) codexButtonPing->SetActive(show);
}

void LegendaryInfoPanelController::UpdateCodexBonusText() {
    engine::Label* label = codexBonusText.get();
    LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
    if (!label || !codex) return;
    const int total = codex->GetTotalCodexLevels();
    label->SetText("Codex: +" + engine::text::FormatFixed(codex->GetTotalFinalDamageBonusPercent(), 0) +
                   "% Final DMG / +" + NumberFormatter::FormatStat(codex->GetTotalFlatHpBonus(), 0) + " Base HP");
    // Pulses only on a rise over a total shown before. A negative lastTotalLevels marks that
    // nothing has been shown yet: going from -1 to 5 stays still, 5 to 6 pulses, 6 to 4 does not.
    // The comparison must precede the assignment below.
    if (lastTotalLevels >= 0 && lastTotalLevels < total) PlayPulse();
    lastTotalLevels = total;
}

// Works because PlayPulse makes the label's object the target of its sequence.
bool LegendaryInfoPanelController::IsPulsing() const {
    return codexBonusText && engine::Tween::IsTweening(codexBonusText->gameObject());
}

// Expects a label; UpdateCodexBonusText has checked it before calling.
void LegendaryInfoPanelController::PlayPulse() {
    engine::Label* label = codexBonusText.get();
    ++pulsesPlayed;
    // A pulse still running is stopped and its scale and color put back, so quick level-ups start
    // from the resting look and do not build on a half-finished one.
    engine::Tween::Kill(label->gameObject());
    engine::Tween::Kill(label);
    label->transform().SetLocalScale({1, 1, 1});
    label->color = codexBonusBaseColor;
    // The punch scale is an addition to normal size: 0.25 would grow the label to 1.25.
    const float up = 1 + codexBonusPunchScale;
    auto seq = engine::Sequence::Create();
    // Each Join runs alongside the Append before it, which makes two stages: grow while turning to
    // the flash color, then shrink while returning to the base color.
    seq.Append(engine::Tweens::Scale(label->transform(), up, codexBonusPunchInDuration).SetEase(engine::Ease::OutBack))
        .Join(engine::Tweens::Tint(*label, codexBonusFlashColor, codexBonusPunchInDuration).SetEase(engine::Ease::OutQuad))
        .Append(engine::Tweens::Scale(label->transform(), 1.0f, codexBonusPunchOutDuration).SetEase(engine::Ease::OutCubic))
        .Join(engine::Tweens::Tint(*label, codexBonusBaseColor, codexBonusPunchOutDuration).SetEase(engine::Ease::OutCubic));
    // The kills here and in OnDestroy, as well as IsPulsing, look the sequence up by this object.
    seq.SetTarget(label->gameObject());
}
