/*
 * Declares two engine behaviours: a small view for one daily reward, and the manager that holds
 * the scene references for the rank button, the panel and the strip. The manager stores its strip
 * as references to the entry views, and each entry owns the callback subscriptions for its own
 * button. Rank data is reached through RankManager's static instance, while the leaderboard is
 * kept as a raw pointer beside its subscription. Which target and which daily tier are on show is
 * kept as two separate indices, so paging one leaves the other alone.
 */
#pragma once
// The rank button (rank text, emblem, notice dot) and the rank panel: the current rank, the
// one-time targets one at a time, and the daily strip of one tier, pageable through all six
// while only the player's own tier can be claimed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rewards/ranks/RankManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class PanelGroup;
class Transform;
}  // namespace engine
class LeaderboardManager;

// One day of the strip.
class DailyRewardEntryUI : public engine::Behaviour<DailyRewardEntryUI> {
public:
    engine::Ref<engine::Button> rewardButton;
    engine::Ref<engine::Label> dayLabel, rewardLabel, claimedLabel;
    engine::Ref<engine::Image> rewardIcon;

    engine::Button* Button() const { return rewardButton.get(); }
    engine::Label* RewardLabel() const { return rewardLabel.get(); }
    engine::Image* RewardIcon() const { return rewardIcon.get(); }
    engine::Transform* ClickTransform();

    void SetRewardLabel(const std::string& text);
    void SetRewardVisible(bool visible);
    void SetRewardColor(engine::Color color);
    void SetDayLabel(const std::string& text);
    void SetClaimLabel(const std::string& text);
    void SetClaimVisible(bool visible);
    void SetIconVisible(bool visible);
    void SetInteractable(bool interactable);
    // Empties the whole set at once, so an entry that is reused for another day or tier can be
    // given new callbacks without the earlier ones still firing beside them.
    void ClearCallbacks() { callbacks_.Clear(); }
    void AddCallback(std::function<void()> callback);
    void ResetState();

    void OnCloned(const engine::CloneMap& map) override;

private:
    // Owned by the entry, so the subscriptions held here end with it.
    engine::SubscriptionSet callbacks_;
};

class RankUIManager : public engine::Behaviour<RankUIManager> {
public:
    using RankTier = RankManager::RankTier;

    engine::Ref<engine::GameObject> rankPanel;
    bool keepRankPanelOnTop = true;
    engine::Ref<engine::PanelGroup> rankPanelCanvasGroup;
    engine::Ref<engine::Label> currentRankText, targetText, rewardText;
    engine::Ref<engine::Button> claimButton, leftLegendButton, rightLegendButton, closeButton, openButton;
    // Components run from 0 to 1 with alpha last: claimed is mid grey, claimable pure green and
    // locked pure red.
    engine::Color colorClaimed{0.5f, 0.5f, 0.5f, 1};
    engine::Color colorClaimable{0, 1, 0, 1};
    engine::Color colorLocked{1, 0, 0, 1};
    engine::Ref<engine::GameObject> pingSignalMenu, pingSignalReward, pingSignalToggle;
    bool enableMilestoneSection = false;
    int displayedTargetIndex = 0;
    engine::Ref<engine::Label> dailyTierText;
    engine::Ref<engine::Button> leftDailyTierButton, rightDailyTierButton;
    engine::Ref<engine::GameObject> dailyRewardsContainer;
    engine::Ref<engine::GameObject> dailyRewardEntryPrefab;  // carries a DailyRewardEntryUI
    // 14 is two strips of DefaultDailyEntryCount (2 x 7), but neither value is computed from the
    // other, so changing one leaves the other as it is.
    int dailyEntryPrefabPrewarmCount = 14;
    engine::Color rewardTextDefaultColor{1, 1, 1, 1};
    engine::Color rewardTextClaimedColor{0.5f, 0.5f, 0.5f, 1};
    std::string claimedStatusLabel = "Claimed";
    int displayedDailyTierIndex = 0;
    static constexpr int DefaultDailyEntryCount = 7;
    std::vector<engine::Ref<DailyRewardEntryUI>> dailyRewardEntries;
    bool hasInitializedDailyEntries = false;
    engine::Ref<engine::GameObject> dailyRewardAnimationPrefab;
    engine::Ref<engine::Label> buttonText;
    engine::Ref<engine::Image> rankImage, currentRankImage;
    std::vector<std::string> rankSprites;  // emblem sprite per tier
    engine::Color bronzeColor{0.8f, 0.5f, 0.2f, 1}, silverColor{0.75f, 0.75f, 0.75f, 1}, goldColor{1, 0.84f, 0, 1},
        platinumColor{0.9f, 0.9f, 0.98f, 1}, emeraldColor{0.31f, 0.78f, 0.47f, 1}, diamondColor{0.5f, 0.8f, 1, 1};
    // The button and the dots are refreshed this often (unscaled seconds), and at once after a
    // claim or a world change, rather than re-reading the clock and the store every frame.
    float buttonRefreshInterval = 1.0f;

    void OpenRankPanel();
    void CloseRankPanel();
    void ShowLeftLegend();
    void ShowRightLegend();
    void ClaimReward();
    void ShowPreviousDailyTier();
    void ShowNextDailyTier();
    void ClaimDailyReward(RankTier tierToClaim, int dayIndexToClaim);

    void UpdateRankPanel();
    void UpdateDailyRewardPanel();
    void UpdateButtonUI();
    void UpdateMenuPing();
    void KeepRankPanelInFrontIfOpen();
    int FindeErstesUnclaimed() const;
    engine::Color GetColorForTier(RankTier tier) const;
    void InitializeDailyRewardEntries();
    void EnsureDailyRewardEntryCapacity(int required);
    int ResolveDailyCycleLength() const;
    // A null result has to be handled by callers, since the entry is handed back as a plain
    // pointer and stays owned elsewhere.
    DailyRewardEntryUI* GetDailyRewardEntry(int index) const;
    // The tier comes back through the reference and is meaningful only when the result is true.
    bool TryGetLeaderboardDisplayedTier(RankTier& tier) const;
    // An empty optional is a case of its own, distinct from every tier, so it must be tested
    // before the value is read.
    void OnStandardPageTierChanged(std::optional<RankTier> tier);
    bool IsPanelOpen() const;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void BindLeaderboard();
    void PlayRewardAnimation(engine::Vector3 position, const std::string& text);
    int CurrentWorld() const;
    // Reads the static on every call instead of keeping a copy, so a manager that is replaced
    // later is picked up by the next call.
    RankManager* Ranks() const { return RankManager::Instance; }

    LeaderboardManager* leaderboard_ = nullptr;
    engine::Subscription leaderboardSub_;
    engine::SubscriptionSet buttons_;
    // A double, because a float counting seconds loses fine steps once the program has run for a
    // long time.
    double nextButtonRefresh_ = 0;
    // Starts at -1, as shownTier_ does, a value that is no valid index.
    int shownWorld_ = -1;
    std::string shownButtonText_;
    int shownTier_ = -1;
};
