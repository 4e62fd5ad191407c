/*
 * Drives the rank button in the HUD and the rank screen, and fills the entries of the daily strip.
 * Ranks, targets and claims are asked of RankManager at each redraw, and this code keeps only
 * which target and which tier are on view. Start wires the buttons; from then on a handler changes
 * an index or makes a claim, then calls UpdateRankPanel or UpdateDailyRewardPanel to redraw from
 * that state. Update refreshes the HUD button and its ping at an interval, even with the screen
 * closed. Pointers and prefabs must be set before Start.
 */
#include "rewards/ranks/RankUIManager.h"

#include <algorithm>

#include "app/audio/DualVolumeControl.h"
#include "app/time/NetworkTimeHelper.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "leaderboards/LeaderboardManager.h"
#include "state/RunView.h"

namespace {
// Compares with the object's own flag, not with its visibility in the hierarchy, so it also sets
// the right state under a hidden parent. Null is ignored.
void Show(engine::GameObject* go, bool visible) {
    if (go && go->activeSelf() != visible) go->SetActive(visible);
}
void SetInteractable(engine::Button* button, bool on) {
    if (button) button->interactable = on;
}
}  // namespace

// --- one day of the strip ----------------------------------------------------------------

engine::Transform* DailyRewardEntryUI::ClickTransform() {
    // Without a button the entry itself gives the place where the reward pop appears.
    return rewardButton ? &rewardButton->transform() : &transform();
}
void DailyRewardEntryUI::SetRewardLabel(const std::string& text) {
    if (rewardLabel) rewardLabel->SetText(text);
}
void DailyRewardEntryUI::SetRewardVisible(bool visible) {
    if (rewardLabel) Show(rewardLabel->gameObject(), visible);
}
void DailyRewardEntryUI::SetRewardColor(engine::Color color) {
    if (rewardLabel) rewardLabel->color = color;
}
void DailyRewardEntryUI::SetDayLabel(const std::string& text) {
    if (dayLabel) dayLabel->SetText(text);
}
void DailyRewardEntryUI::SetClaimLabel(const std::string& text) {
    if (claimedLabel) claimedLabel->SetText(text);
}
void DailyRewardEntryUI::SetClaimVisible(bool visible) {
    if (claimedLabel) Show(claimedLabel->gameObject(), visible);
}
void DailyRewardEntryUI::SetIconVisible(bool visible) {
    if (rewardIcon) Show(rewardIcon->gameObject(), visible);
}
void DailyRewardEntryUI::SetInteractable(bool interactable) {
    if (rewardButton) rewardButton->interactable = interactable;
}
// The subscription is kept in callbacks_ so that ResetState can drop it. An entry is refilled many
// times, and handlers left from earlier fills would each claim on a single press.
void DailyRewardEntryUI::AddCallback(std::function<void()> callback) {
    if (rewardButton && callback) callbacks_ += rewardButton->onClick.Subscribe(std::move(callback));
}
// Returns a reused entry to a blank one that can't be pressed. Callers reset first and fill
// afterwards, as anything set before is lost.
void DailyRewardEntryUI::ResetState() {
    SetRewardLabel("");
    SetRewardColor(engine::Color::White());
    SetRewardVisible(true);
    SetDayLabel("");
    SetIconVisible(true);
    SetClaimLabel("");
    SetClaimVisible(false);
    SetInteractable(false);
    ClearCallbacks();
}
// A clone begins with the template's pointers, so each is mapped to the matching object in the
// copy; otherwise all clones would write into the template's labels. Handlers are cleared so the
// copy starts with none.
void DailyRewardEntryUI::OnCloned(const engine::CloneMap& map) {
    rewardButton = map.Map(rewardButton);
    dayLabel = map.Map(dayLabel);
    rewardLabel = map.Map(rewardLabel);
    claimedLabel = map.Map(claimedLabel);
    rewardIcon = map.Map(rewardIcon);
    callbacks_.Clear();
}

// --- the panel ------------------------------------------------------------------------------

int RankUIManager::CurrentWorld() const {
    // Worlds count from 1 here; with no run, or a number below 1, the answer is 1. Callers that
    // must tell "no run" apart check RunView::Current themselves.
    RunView* run = RunView::Current();
    return run ? std::max(1, run->WorldNumber()) : 1;
}

// Called on enable, at Start and at every opening, so it has to be repeatable: the old
// subscription goes first, which leaves one at most, and a client that has died is replaced by the
// current instance.
void RankUIManager::BindLeaderboard() {
    if (!leaderboard_ || !leaderboard_->IsAlive()) leaderboard_ = LeaderboardManager::Instance;
    leaderboardSub_ = {};
    if (leaderboard_)
        leaderboardSub_ =
            leaderboard_->StandardPageTierChanged().Subscribe([this](std::optional<RankTier> t) { OnStandardPageTierChanged(t); });
}

void RankUIManager::OnEnable() { BindLeaderboard(); }

// Ends the subscription so that a disabled screen isn't called back through its captured pointer.
void RankUIManager::OnDisable() { leaderboardSub_ = {}; }

// The tier passed in is ignored because UpdateRankPanel asks the board itself. A closed screen
// needs nothing, as opening it redraws anyway.
void RankUIManager::OnStandardPageTierChanged(std::optional<RankTier>) {
    if (IsPanelOpen()) UpdateRankPanel();
}

void RankUIManager::Start() {
    BindLeaderboard();
    buttons_.Clear();
    // Takes the handler as a member pointer and skips null buttons, so a screen without some of
    // them still works.
    auto bind = [this](engine::Button* b, void (RankUIManager::*fn)()) {
        if (b) buttons_ += b->onClick.Subscribe([this, fn] { (this->*fn)(); });
    };
    bind(openButton.get(), &RankUIManager::OpenRankPanel);
    bind(closeButton.get(), &RankUIManager::CloseRankPanel);
    bind(claimButton.get(), &RankUIManager::ClaimReward);
    bind(leftLegendButton.get(), &RankUIManager::ShowLeftLegend);
    bind(rightLegendButton.get(), &RankUIManager::ShowRightLegend);
    bind(leftDailyTierButton.get(), &RankUIManager::ShowPreviousDailyTier);
    bind(rightDailyTierButton.get(), &RankUIManager::ShowNextDailyTier);

    // Searches only if no group was assigned, and adds one if the panel has none, since opening
    // and closing set its alpha and input.
    if (rankPanel && !rankPanelCanvasGroup) {
        rankPanelCanvasGroup = rankPanel->GetComponent<engine::PanelGroup>();
        if (!rankPanelCanvasGroup) {
            engine::Log::Warning("CanvasGroup nicht auf rankPanel gefunden. Füge sie automatisch hinzu.");
            rankPanelCanvasGroup = rankPanel->AddComponent<engine::PanelGroup>();
        }
    }
    // Begins closed whatever state the scene left the panel in. The pings start hidden too, until
    // the first refresh decides about them.
    CloseRankPanel();
    Show(pingSignalMenu.get(), false);
    Show(pingSignalReward.get(), false);
    Show(pingSignalToggle.get(), false);
    // The routine runs on the manager, not on this object, and is started only if the time helper
    // exists.
    if (RankManager* ranks = Ranks(); ranks && NetworkTimeHelper::Instance) ranks->StartRoutine(ranks->SyncDailyRewardTime());
    InitializeDailyRewardEntries();
}

void RankUIManager::Update() {
    KeepRankPanelInFrontIfOpen();
    const int world = CurrentWorld();
    // A change of world refreshes at once, otherwise the interval decides. It's measured in
    // unscaled time, so a paused or slowed game doesn't hold it up. Handlers set
    // nextButtonRefresh_ to 0 to force a refresh on the next frame.
    if (world != shownWorld_ || engine::Time::unscaledTimeAsDouble() >= nextButtonRefresh_) {
        nextButtonRefresh_ = engine::Time::unscaledTimeAsDouble() + buttonRefreshInterval;
        UpdateButtonUI();
        UpdateMenuPing();
    }
}

// Also false if a parent is hidden, so "open" means really on view.
bool RankUIManager::IsPanelOpen() const { return rankPanel && rankPanel->activeInHierarchy(); }

void RankUIManager::KeepRankPanelInFrontIfOpen() {
    if (!keepRankPanelOnTop || !IsPanelOpen()) return;
    engine::Transform& t = rankPanel->transform();
    // Moves the panel only when something else has become the last child; with 5 children that is
    // any index but 4. This avoids reordering on every frame.
    if (t.parent() && t.GetSiblingIndex() != t.parent()->childCount() - 1) t.SetAsLastSibling();
}

// Writes text and emblem only when they differ from what was last shown. Without a run it leaves
// the button as it is.
void RankUIManager::UpdateButtonUI() {
    RankManager* ranks = Ranks();
    if (!ranks || !RunView::Current()) return;
    const int world = CurrentWorld();
    shownWorld_ = world;
    std::string name = ranks->GetRankDisplayName(world);
    if (buttonText && name != shownButtonText_) {
        buttonText->SetText(name);
        shownButtonText_ = std::move(name);
    }
    const int tier = static_cast<int>(ranks->GetRankTier(world));
    // With no sprite for the tier the old emblem stays, and shownTier_ isn't updated, so the next
    // refresh tries again.
    if (rankImage && tier != shownTier_ && tier < static_cast<int>(rankSprites.size())) {
        rankImage->spriteName = rankSprites[static_cast<size_t>(tier)];
        rankImage->color = GetColorForTier(static_cast<RankTier>(tier));
        shownTier_ = tier;
    }
}

// One claimable reward is enough for the ping: the search stops at the first target, and the daily
// reward is asked about only if no target qualifies. Targets don't count while their section is
// switched off.
void RankUIManager::UpdateMenuPing() {
    RankManager* ranks = Ranks();
    if (!pingSignalMenu || !ranks || !RunView::Current()) return;
    const int world = CurrentWorld();
    bool claimable = false;
    if (enableMilestoneSection)
        for (const auto& target : ranks->rankTargets)
            if (ranks->CanClaimReward(target, world)) {
                claimable = true;
                break;
            }
    if (!claimable) claimable = ranks->CanClaimDailyRewardForDay(ranks->GetCurrentDailyCycleDay());
    Show(pingSignalMenu.get(), claimable);
    Show(pingSignalToggle.get(), claimable);
}

// Does nothing without a manager and a run, so the screen never opens empty. The panel is
// activated before it's filled, and both indexes are chosen anew at each opening.
void RankUIManager::OpenRankPanel() {
    RankManager* ranks = Ranks();
    if (!ranks || !RunView::Current()) return;
    // The client may have been replaced since the last opening.
    BindLeaderboard();
    if (rankPanel) {
        rankPanel->SetActive(true);
        if (keepRankPanelOnTop) rankPanel->transform().SetAsLastSibling();
    }
    if (rankPanelCanvasGroup) {
        rankPanelCanvasGroup->alpha = 1;
        rankPanelCanvasGroup->interactable = true;
        rankPanelCanvasGroup->blocksRaycasts = true;
    }
    if (enableMilestoneSection) displayedTargetIndex = FindeErstesUnclaimed();
    UpdateRankPanel();
    // Set before the strip is drawn, so it opens on the player's own tier, the one that can be
    // claimed.
    displayedDailyTierIndex = static_cast<int>(ranks->GetRankTier(CurrentWorld()));
    UpdateDailyRewardPanel();
}

void RankUIManager::CloseRankPanel() {
    if (rankPanelCanvasGroup) {
        rankPanelCanvasGroup->alpha = 0;
        rankPanelCanvasGroup->interactable = false;
        rankPanelCanvasGroup->blocksRaycasts = false;
    }
    if (rankPanel) rankPanel->SetActive(false);
}

// Gives the first target not yet claimed, whether or not it can be claimed now. Of three targets
// with the first claimed it returns 1; with all claimed it returns 2, the last; for an empty list
// 0.
int RankUIManager::FindeErstesUnclaimed() const {
    RankManager* ranks = Ranks();
    if (!ranks || ranks->rankTargets.empty()) return 0;
    for (size_t i = 0; i < ranks->rankTargets.size(); ++i)
        if (!ranks->IsRewardClaimed(ranks->rankTargets[i])) return static_cast<int>(i);
    return static_cast<int>(ranks->rankTargets.size()) - 1;
}

engine::Color RankUIManager::GetColorForTier(RankTier tier) const {
    switch (tier) {
        case RankTier::Bronze: return bronzeColor;
        case RankTier::Silver: return silverColor;
        case RankTier::Gold: return goldColor;
        case RankTier::Platinum: return platinumColor;
        case RankTier::Emerald: return emeraldColor;
        case RankTier::Diamond: return diamondColor;
    }
    // Reached only by a value outside the six tiers, such as a number cast to the enum.
    return engine::Color::White();
}

// Falls back to the current instance without storing it, as a const method can't rebind. False
// means there is no board or it has no tier to give, and the caller then keeps the player's own
// rank.
bool RankUIManager::TryGetLeaderboardDisplayedTier(RankTier& tier) const {
    LeaderboardManager* board = leaderboard_ && leaderboard_->IsAlive() ? leaderboard_ : LeaderboardManager::Instance;
    return board && board->TryGetCurrentStandardPageTier(tier);
}

// Draws the heading and the one target on view. The arrow handlers, the claim, the opening and the
// board's event all end up here, so limits and button states are settled in this one place.
void RankUIManager::UpdateRankPanel() {
    RankManager* ranks = Ranks();
    if (!ranks || !RunView::Current()) return;
    const int world = CurrentWorld();
    std::string name = ranks->GetRankDisplayName(world);
    RankTier tier = ranks->GetRankTier(world);
    RankTier shown{};
    // The tier of the board's page takes precedence over the player's rank. It carries no stage,
    // so a heading like "Diamond II" becomes just the tier's name.
    if (TryGetLeaderboardDisplayedTier(shown)) {
        tier = shown;
        name = RankManager::TierName(shown);
    }
    if (currentRankText) {
        currentRankText->SetText(name);
        currentRankText->color = GetColorForTier(tier);
    }
    // The cast to an unsigned type makes a negative tier huge, so this one test covers both ends.
    if (currentRankImage && static_cast<size_t>(tier) < rankSprites.size()) {
        currentRankImage->spriteName = rankSprites[static_cast<size_t>(tier)];
        currentRankImage->color = GetColorForTier(tier);
    }

    auto& targets = ranks->rankTargets;
    if (enableMilestoneSection && !targets.empty()) {
        // The arrows step without checking and the index is put right here: with three targets a
        // step to 3 comes back to 2. It also covers a list that has become shorter.
        displayedTargetIndex = std::clamp(displayedTargetIndex, 0, static_cast<int>(targets.size()) - 1);
        SetInteractable(leftLegendButton.get(), displayedTargetIndex > 0);
        SetInteractable(rightLegendButton.get(), displayedTargetIndex < static_cast<int>(targets.size()) - 1);
        const RankManager::RankTarget& target = targets[static_cast<size_t>(displayedTargetIndex)];
        const bool claimed = ranks->IsRewardClaimed(target);
        const bool claimable = ranks->CanClaimReward(target, world);
        if (targetText) {
            // Claimed is tested first, since the text and colour for it apply whatever the
            // player's rank is now.
            if (claimed) {
                targetText->SetText("Already claimed!");
                targetText->color = colorClaimed;
            } else {
                targetText->SetText("Reach " + RankManager::GetRankDisplayName(target.tier, target.stage));
                targetText->color = claimable ? colorClaimable : colorLocked;
            }
        }
        if (rewardText) rewardText->SetText(std::to_string(target.rewardAmount) + "x");
        SetInteractable(claimButton.get(), claimable && !claimed);
        // Follows the button's state, so the ping shows exactly when a press would claim
        // something.
        Show(pingSignalReward.get(), claimButton && claimButton->interactable);
        return;
    }
    // From here on there is no target to show, because the section is off or the list is empty.
    // Everything the branch above may have left enabled is switched off.
    if (targetText) targetText->SetText(enableMilestoneSection ? "Keine Belohnungen definiert." : "");
    if (rewardText) rewardText->SetText("");
    SetInteractable(claimButton.get(), false);
    Show(pingSignalReward.get(), false);
    SetInteractable(leftLegendButton.get(), false);
    SetInteractable(rightLegendButton.get(), false);
}

// May step to -1; UpdateRankPanel brings the index back into range.
void RankUIManager::ShowLeftLegend() {
    RankManager* ranks = Ranks();
    if (!enableMilestoneSection || !ranks || ranks->rankTargets.empty()) return;
    --displayedTargetIndex;
    UpdateRankPanel();
}

void RankUIManager::ShowRightLegend() {
    RankManager* ranks = Ranks();
    if (!enableMilestoneSection || !ranks || ranks->rankTargets.empty()) return;
    ++displayedTargetIndex;
    UpdateRankPanel();
}

void RankUIManager::ClaimReward() {
    RankManager* ranks = Ranks();
    if (!enableMilestoneSection || !ranks || ranks->rankTargets.empty() || !RunView::Current()) return;
    if (displayedTargetIndex < 0 || displayedTargetIndex >= static_cast<int>(ranks->rankTargets.size())) return;
    // A copy, because the amount is still read after the manager has processed the claim.
    const RankManager::RankTarget target = ranks->rankTargets[static_cast<size_t>(displayedTargetIndex)];
    // Asks the manager again instead of relying on the button, whose state dates from the last
    // redraw.
    if (ranks->CanClaimReward(target, CurrentWorld()) && !ranks->IsRewardClaimed(target)) {
        ranks->ClaimReward(target);
        if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayCurrencyRewardSound();
        if (dailyRewardAnimationPrefab && claimButton) {
            if (!IsPanelOpen()) return;
            PlayRewardAnimation(claimButton->transform().position(), "x" + std::to_string(target.rewardAmount));
        }
    }
    UpdateRankPanel();
    // Lets the next Update refresh the menu ping instead of waiting out the interval.
    nextButtonRefresh_ = 0;
}

// Clones the pop at the given place as a child of the rank panel, so it is hidden along with it.
// The rise and the fade both take 1.2, and the end of the fade destroys the clone.
void RankUIManager::PlayRewardAnimation(engine::Vector3 position, const std::string& text) {
    if (!dailyRewardAnimationPrefab || !rankPanel) return;
    engine::GameObject* pop = engine::Instantiate(dailyRewardAnimationPrefab.get(), position, 0, &rankPanel->transform());
    if (auto* label = pop->GetComponentInChildren<engine::Label>()) label->SetText(text);
    auto* group = pop->GetComponent<engine::PanelGroup>();
    // The fade needs a group, so one is added to a prefab that lacks it.
    if (!group) group = pop->AddComponent<engine::PanelGroup>();
    group->blocksRaycasts = false;
    // The pop can vanish before the fade ends, so the callback holds this reference and tests it
    // instead of keeping a bare pointer.
    engine::Ref<engine::GameObject> ref(pop);
    if (auto* rect = pop->GetComponent<engine::RectTransform>())
        engine::Tweens::AnchorPosY(*rect, rect->anchoredPosition.y + 60, 1.2f).SetEase(engine::Ease::OutCubic).SetUpdate(true);
    engine::Tweens::Fade(*group, 0.0f, 1.2f).SetEase(engine::Ease::InCubic).SetUpdate(true).OnComplete([ref] {
        if (ref) engine::Destroy(ref.get());
    });
}

// --- the daily strip ----------------------------------------------------------------------

void RankUIManager::InitializeDailyRewardEntries() {
    // Start and UpdateDailyRewardPanel both call this; whichever comes first does the work, and a
    // second pass would list the same children again.
    if (hasInitializedDailyEntries) return;
    hasInitializedDailyEntries = true;
    if (!dailyRewardsContainer) return;
    dailyRewardEntries.clear();
    engine::Transform& parent = dailyRewardsContainer->transform();
    for (int i = 0; i < parent.childCount(); ++i) {
        // Entries already in the container are taken over first, then clones make up the number.
        // With none there and a prewarm count of 7, seven clones are made.
        if (auto* entry = parent.GetChild(i)->gameObject()->GetComponent<DailyRewardEntryUI>()) {
            entry->ResetState();
            entry->gameObject()->SetActive(false);
            dailyRewardEntries.emplace_back(entry);
        }
    }
    if (static_cast<int>(dailyRewardEntries.size()) < dailyEntryPrefabPrewarmCount)
        EnsureDailyRewardEntryCapacity(dailyEntryPrefabPrewarmCount);
}

// Only ever grows the pool; surplus entries are hidden by the redraw, not destroyed. A request
// below 1 means the default count.
void RankUIManager::EnsureDailyRewardEntryCapacity(int required) {
    if (!dailyRewardsContainer || !dailyRewardEntryPrefab) return;
    if (required < 1) required = DefaultDailyEntryCount;
    while (static_cast<int>(dailyRewardEntries.size()) < required) {
        engine::GameObject* go = engine::Instantiate(dailyRewardEntryPrefab.get(), &dailyRewardsContainer->transform());
        auto* entry = go->GetComponent<DailyRewardEntryUI>();
        // Without the component the list wouldn't grow and the loop would never end, so the clone
        // is removed and the work stops.
        if (!entry) {
            engine::Destroy(go);
            return;
        }
        entry->ResetState();
        go->SetActive(false);
        dailyRewardEntries.emplace_back(entry);
    }
}

// At least 1, because callers use the length minus 1 as the upper limit of a clamp, which must not
// fall below 0.
int RankUIManager::ResolveDailyCycleLength() const {
    RankManager* ranks = Ranks();
    return ranks ? std::max(1, ranks->GetDailyCycleLength()) : DefaultDailyEntryCount;
}

DailyRewardEntryUI* RankUIManager::GetDailyRewardEntry(int index) const {
    if (index < 0 || index >= static_cast<int>(dailyRewardEntries.size())) return nullptr;
    return dailyRewardEntries[static_cast<size_t>(index)].get();
}

// The redraw clamps the index, as with the targets.
void RankUIManager::ShowPreviousDailyTier() {
    --displayedDailyTierIndex;
    UpdateDailyRewardPanel();
}

void RankUIManager::ShowNextDailyTier() {
    ++displayedDailyTierIndex;
    UpdateDailyRewardPanel();
}

// Redraws the whole strip for the tier on view. Every entry is reset and refilled each time, so
// nothing carries over from another tier or an earlier day.
void RankUIManager::UpdateDailyRewardPanel() {
    RankManager* ranks = Ranks();
    if (!ranks || !RunView::Current()) return;
    InitializeDailyRewardEntries();
    const RankTier player = ranks->GetRankTier(CurrentWorld());
    displayedDailyTierIndex = std::clamp(displayedDailyTierIndex, 0, RankManager::TierCount - 1);
    const auto shown = static_cast<RankTier>(displayedDailyTierIndex);
    if (dailyTierText) {
        std::string heading = std::string(RankManager::TierName(shown)) + " Tier";
        // Marks the player's own tier, since the others can be viewed but not claimed.
        if (shown == player) heading += "\n<size=55%>(current tier)</size>";
        dailyTierText->SetText(heading);
        dailyTierText->color = GetColorForTier(shown);
    }
    const int n = ResolveDailyCycleLength();
    const int current = std::clamp(ranks->GetCurrentDailyCycleDay(), 0, n - 1);
    const bool claimedToday = ranks->HasClaimedToday();
    EnsureDailyRewardEntryCapacity(std::max(n, dailyEntryPrefabPrewarmCount));
    // After a claim the cycle day already points at the next one, so today's is one back. With 7
    // days, claimed and current 3, today is 2 and days 1 to 3 look claimed. With current 0 it
    // wraps to 6 and the full week looks claimed. Unclaimed with current 3, today is 3 and stays
    // open.
    const int today = claimedToday ? (current == 0 ? n - 1 : current - 1) : current;
    for (int i = 0; i < static_cast<int>(dailyRewardEntries.size()); ++i) {
        DailyRewardEntryUI* entry = dailyRewardEntries[static_cast<size_t>(i)].get();
        if (!entry) continue;
        Show(entry->gameObject(), i < n);
        // Comes before the length check so that hidden entries lose their handlers as well.
        entry->ResetState();
        if (i >= n) continue;
        entry->SetDayLabel("Day " + std::to_string(i + 1));
        entry->SetRewardLabel(std::to_string(ranks->GetDailyRewardAmount(shown, i)) + "x");
        entry->SetRewardColor(rewardTextDefaultColor);
        entry->SetClaimLabel(claimedStatusLabel);
        const bool claimedLook = i < today || (i == today && claimedToday);
        if (claimedLook) {
            entry->SetRewardColor(rewardTextClaimedColor);
            // The amount and icon make room for the "Claimed" mark, which lies over the same spot.
            entry->SetRewardVisible(false);
            entry->SetIconVisible(false);
            entry->SetClaimVisible(true);
            entry->SetInteractable(false);
            continue;
        }
        // At most one entry can be pressed: the current day, on the player's own tier, if nothing
        // was claimed today.
        const bool interactable = !claimedToday && i == current && shown == player;
        entry->SetInteractable(interactable);
        // Tier and day are captured by value, so the handler claims what was drawn even if the
        // player has since turned to another tier.
        if (interactable) entry->AddCallback([this, shown, i] { ClaimDailyReward(shown, i); });
    }
    SetInteractable(leftDailyTierButton.get(), displayedDailyTierIndex > 0);
    SetInteractable(rightDailyTierButton.get(), displayedDailyTierIndex < RankManager::TierCount - 1);
}

// Relies on the caller for the conditions, as only the entry that may be claimed gets this
// handler. The claim is made first, the pop is placed on the entry, and then the redraw marks the
// day as claimed.
void RankUIManager::ClaimDailyReward(RankTier tierToClaim, int dayIndexToClaim) {
    RankManager* ranks = Ranks();
    if (!ranks) return;
    ranks->ClaimDailyReward(tierToClaim, dayIndexToClaim);
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayCurrencyRewardSound();
    if (dailyRewardAnimationPrefab && IsPanelOpen())
        if (DailyRewardEntryUI* entry = GetDailyRewardEntry(dayIndexToClaim))
            PlayRewardAnimation(entry->ClickTransform()->position(),
                                std::to_string(ranks->GetDailyRewardAmount(tierToClaim, dayIndexToClaim)) + "x");
    UpdateDailyRewardPanel();
    nextButtonRefresh_ = 0;
}
