#pragma once
// The eternal wave's manager, one for the whole process: the world at which the event
// opens, its requirement texts; the eternal souls (spendable, collected, pending) and the
// boss souls; the best eternal world and what it unlocks (features, pet slots, the road);
// the moves between the save slots: start a new session, resume one, go home, and end the
// visit when the session runs out online or the device goes offline; and the event's face
// (PrestigeManagerPanel.cpp: the HUD button, the panel, the eternal-slot HUD).
//
// Every move is a slot switch inside a scene reload (SceneReloadTransition). The run
// managers live on higher floors, so the new-session preparation reaches them through
// the steps the eternal scene part fills in (slotMoveSteps); the run loop through
// EternalRunRequests.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/data/DateTime.h"
#include "eternal/EternalWaveSchedule.h"
#include "eternal/UnlockablePetSlot.h"
#include "state/ProgressView.h"

class ConfirmationPanel;
class EternalWaveMilestoneList;
class TabManager;
class TooltipTrigger;

// A screen feature behind an eternal-wave world: its buttons open once the best world
// reached is at least requiredMaxWorld.
struct UnlockableFeature {
    std::string description;
    engine::Ref<engine::Button> featureButton;
    std::vector<engine::Ref<engine::Button>> additionalButtons;
    int requiredMaxWorld = 0;
    std::string milestoneIcon;
};

class PrestigeManager : public SingletonBehaviour<PrestigeManager>, public ProgressView {
public:
    static constexpr int DefaultUnlockWorldNumber = 30;

    int prestigeButtonUnlockWorldNumber = DefaultUnlockWorldNumber;
    std::vector<UnlockablePetSlot> unlockablePetSlots;
    std::vector<UnlockableFeature> unlockableFeatures;

    // The managers' parts of a slot move, filled in by the eternal scene part; an empty
    // step is a manager the scene does not have.
    struct SlotMoveSteps {
        std::function<void()> persistFlaskBuffs;
        std::function<void()> saveCardLoadouts;
        // Saves the pets and keeps the current slot's equipment-slot layout.
        std::function<void()> capturePetSlots;
        // Whether the eternal slot's own stored layout has an unlocked or filled slot.
        std::function<bool()> eternalPetSlotsMeaningful;
        // Stores a layout for the now current slot: the eternal slot's own, else the captured one.
        std::function<void(bool keepEternalOwn)> storePetSlots;
        std::function<void()> stampOfflineTime;
        std::function<void()> stashNormalSoulTotal;
        std::function<void()> restoreNormalSoulTotal;
        std::function<void()> addLegendariesToCodex;
        // The run managers' resets, in order, then the soul bank, then the late ones.
        std::vector<std::pair<std::string, std::function<void()>>> managerResets;
        std::function<void()> resetSouls;
        std::vector<std::pair<std::string, std::function<void()>>> lateResets;
    };
    static inline SlotMoveSteps slotMoveSteps;
    // The names of the resets the last new-session preparation ran, in order.
    static inline std::vector<std::string> lastResetLog;

    static constexpr const char* OfflineReason = "Internet connection required for Eternal Wave.";
    static constexpr const char* WaitingForTimeMessage = "Waiting for network time sync.";
    static constexpr const char* NotAvailableMessage = "Event is not available right now.";
    static constexpr const char* DialogTitle = "Eternal Wave";

    engine::Ref<ConfirmationPanel> confirmationPanel;
    // The HUD's event button and its label: it opens the event panel; seen from world 11,
    // with a tooltip saying where it opens until the event unlocks.
    engine::Ref<engine::Button> eventButton;
    engine::Ref<engine::Label> eventButtonLabel;
    void BindEventButton(engine::Button* button, engine::Label* label);
    // The panel's start button (the event's way in, resume, or home) and its close button.
    void BindPanelButtons(engine::Button* start, engine::Label* startLabel, engine::Button* close);
    float eternalWaveFailMessageDelay = 2.25f;
    float eternalWaveTimerUpdateInterval = 1.0f;
    int eternalWaveAttemptsPerDay = 1;
    bool returningHomeFromEternalWave = false;
    float nextEternalWaveStatusCheckTime = 0;
    bool warnedMissingSecureTime = false;

    // --- eternal souls ---
    static constexpr int FirstEternalBossRewardAmount = 3;
    int totalEternalSouls = 0;
    int totalCollectedEternalSouls = 0;  // never lowered by spending: the paragon level
    int pendingEternalSouls = 0;
    float eternalBossPityBonus = 0;
    bool isCurrentBossEternal = false;
    int spawnEternalBossesAtWorld = 100;
    int paragonFirstLevelRequirement = 1;
    int paragonRequirementIncreasePerLevel = 1;
    engine::Ref<engine::Label> guaranteedBossRewardText;
    engine::Ref<engine::GameObject> soulGainEffect;
    engine::Event<> OnSoulsChanged;
    // The soul armory's future-eternal-souls multiplier (the cards fill it in).
    static inline std::function<float()> futureEternalSoulsMultiplier;

    void LoadData();
    void SaveData();
    bool CanAfford(const engine::BigDouble& cost) const;
    // Whole souls: 2.7 spends 2; above the int range refused; nothing for nothing.
    bool SpendEternalSouls(const engine::BigDouble& cost);
    void RefundEternalSouls(const engine::BigDouble& amount);
    void AddEternalSouls(int amount);
    void ClaimPendingEternalSouls();
    // The eternal slot's live (or revive-held) run, where bosses pay souls.
    static bool IsEternalWaveSoulFarmingActive();
    // What a boss of the world pays: 3 for the window's first, else (w - offset + 5) / 5
    // rounded up, at least 1; then the cards' and the run modifier's factors.
    int CalculateBossSouls(int worldNumber) const;
    void HandleBossSpawned(int worldNumber);
    void HandleBossDefeated(int worldNumber);
    void HideBossRewardText();
    // The best eternal world defeated (global, stored at once).
    int MaxPrestigeWorld() const { return BestEternalWorldDefeated(); }
    static int ConvertDefeatedWorldToReachedWorld(int defeated);
    // A won boss wave of the live eternal run: a new best world is stored and unlocks.
    void UpdatePrestigeProgress(int defeatedWorldNumber);
    // Features, pet slots and the road against the best world reached.
    void CheckFeatureUnlocks();
    void SyncMilestoneUI();
    engine::Ref<EternalWaveMilestoneList> eternalWaveMilestoneList;
    int CalculateParagonLevel(int totalParagonXp) const;
    bool EvaluatePrestigeUnlocked(bool persistUnlockFlag);
    bool IsPrestigeUnlocked() { return EvaluatePrestigeUnlocked(false); }
    void TestUnlockPrestige();
    static int ConvertWorldStageToWorldNumber(int world, int stage);
    // "World 3, Stage 10" for 30; "Not Reached" below 1.
    static std::string FormatWorldStage(int worldNumber);

    // --- the panel and the HUD (PrestigeManagerPanel.cpp) ---
    engine::Ref<engine::GameObject> prestigePanel;
    engine::Ref<engine::GameObject> prestigeButtonContainer;
    engine::Ref<TooltipTrigger> prestigeButtonTooltip;
    engine::Ref<engine::Label> totalSoulsText, totalSoulsMirrorText, soulsDisplayText;
    engine::Ref<engine::Label> startEventButtonLabel;
    engine::Ref<engine::Button> startEventButton;
    std::string startEventLabelText = "Start\nEvent";
    std::string resumeEventLabelText = "Resume Event";
    std::string returnHomeLabelText = "Return Home";
    engine::Ref<engine::Label> eternalWaveTimerLabel, eternalWaveRunStatusLabel;
    std::string eternalWaveTimerReadyText = "1d 00h";
    std::string eternalWaveOfflineLabelText = "Online\nRequired";
    std::string eternalWaveTimerOfflineText = "Offline";
    engine::Color eternalWaveTimerActiveColor{0.45f, 1, 0.38f, 1};
    engine::Color eternalWaveTimerWaitingColor{1, 0.7f, 0.25f, 1};
    engine::Color eternalWaveTimerOfflineColor{0.65f, 0.65f, 0.65f, 1};
    engine::Ref<engine::GameObject> eternalWaveRewardPanel;
    engine::Ref<engine::Label> eternalWaveRewardPlacementText, eternalWaveRewardAmountText;
    engine::Ref<engine::Button> eternalWaveRewardClaimButton;
    bool hideEternalWaveRewardPanelWhenEmpty = true;
    std::string eternalWaveRewardPlacementFormat = "Placement #{0}/{1}";
    std::string eternalWaveRewardAmountFormat = "+{0} Bonding Stones";
    // The boards' reward of an ended window as the panel's box reads it: the boards are a
    // higher room, so the event panel's scene part fills this in from the leaderboard manager.
    struct EternalWaveRewardSource {
        struct Pending {
            int Rank = 1, TotalPlayers = 1, RewardAmount = 0;
        };
        // The live source (to notice a new one), or null.
        std::function<const void*()> current;
        std::function<bool(Pending& reward)> tryGetPending;
        std::function<bool()> claim;
        std::function<engine::Subscription(std::function<void()> onChanged)> subscribe;
    };
    static inline EternalWaveRewardSource eternalWaveRewardSource;
    // The boards may put their own reward view in the box's slot ("EternalWaveRewardViewSlot"):
    // answering true, the box keeps no labels of its own and stays shown (the view has a word
    // for every state).
    static inline std::function<bool(engine::Transform* slot)> fillEternalWaveRewardSlot;
    engine::Ref<engine::Button> rankedBannerButton, flaskButton;
    // Shown or hidden with the flask button (its gauge and side buttons); none: the button alone.
    engine::Ref<engine::GameObject> flaskButtonContainer;
    std::vector<engine::Ref<engine::GameObject>> hideDuringEternalWave, showDuringEternalWave;
    engine::Ref<engine::GameObject> archerTransform, archerScaleTransform, healthbarTransform;
    engine::Vector3 archerEternalLocalOffset{0.3f, 0, 0};
    bool moveArcherDuringEternalWave = true;
    engine::Vector3 archerEternalScaleMultiplier{1, 1, 1};
    bool scaleArcherDuringEternalWave = false;
    engine::Vector3 healthbarEternalLocalOffset{0, 0, 0};
    bool moveHealthbarDuringEternalWave = false;
    engine::Ref<TabManager> eternalWaveTabManager;
    bool eternalWaveUiHidden = false;
    bool isRankedBannerButtonUnlocked = false, isFlaskButtonUnlocked = false, isPrestigeButtonVisibilityUnlocked = false;
    static constexpr int PrestigeButtonVisibilityWorldNumber = 11;
    static constexpr int RankedBannerUnlockWorldNumber = 11;
    static constexpr int FlaskButtonFallbackUnlockWorldNumber = 11;

    void UpdateUI();
    void UpdateHeaderCurrencyDisplay(const std::string& formattedTotal);
    bool ShouldShowParagonHeader();
    std::string BuildParagonHeaderText() const;
    void RefreshHeaderIfTabSelectionChanged();
    void EnsureEternalWaveTabManagerBound();
    static std::string NormalizeStartEventLabel(const std::string& label);
    void UpdateStartEventLabel(std::optional<bool> onlineOverride = std::nullopt);
    void StartTimerLabelUpdates();
    void UpdateTimerLabel();
    void UpdateEternalWaveRunStatusLabel(std::optional<engine::TimeSpan> remaining, bool hasActiveSession);
    std::string BuildEternalRunStatusText(std::optional<engine::TimeSpan> remaining) const;
    // "23:04h" from an hour on, else "9:05min"; negative spans count as zero.
    static std::string FormatCompactTimerLabel(engine::TimeSpan remaining);
    // "27:03:09".
    static std::string FormatRemainingTimeHms(engine::TimeSpan remaining);
    void UpdateEternalWaveUiState(bool force);
    void ApplyPersistentUiUnlockVisibility();
    static void SetButtonVisibility(engine::Button* button, bool visible);
    void LoadPersistentUiUnlockStates();
    void EvaluateRankedBannerButtonUnlock();
    void EvaluateFlaskButtonUnlock();
    void UnlockFlaskButtonFromFirstGameOver();
    void HandleGameOverTriggered();
    // World 11 opens both buttons as soon as it is reached, not at the next start.
    void HandleWorldNumberChangedForUnlocks();
    static void PersistUiUnlock(std::string_view unlockKey);
    static int GetCurrentWorldNumberForUnlocks();
    void CheckPrestigeButtonVisibility();
    void EvaluatePrestigeButtonVisibilityUnlock(bool isUnlocked);
    std::string BuildPrestigeButtonTooltipText() const;
    void TogglePrestigePanel();
    // The board-reward box: bound to the live source, refreshed on its event and on a claim.
    void TryBindEternalWaveRewardSource();
    void RefreshEternalWaveRewardPanel();
    void HandleEternalWaveRewardStateChanged() { RefreshEternalWaveRewardPanel(); }
    void HandleEternalWaveRewardClaimClicked();
    void BindEternalWaveRewardClaimButton(engine::Button* button);
    // Opens the panel and says why the event cannot start; never starts it.
    void OpenEternalWaveFromDeepLink(const std::string& sourceUrl);
    // The panel's start button: the same checks and moves as the HUD's event button.
    void OnStartEventButtonClicked() { RequestPrestige(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The event button: home from the eternal slot, else the checks, then resume or ask.
    void RequestPrestige();
    void PerformPrestige(bool resumeSession = false);
    void ResumeEternalWave();
    void StartNewEternalWave();
    void ReturnHomeFromEternalWave();
    void QueueReturnHomeFromEternalWave(bool showTimeoutFeedback);
    void ExecuteReturnHomeFromEternalWave();
    void EnforceEternalWaveSession();
    static bool IsEternalWaveActive();
    static bool IsInternetAvailable();
    static bool IsEternalWaveOnline(std::string& reason);
    bool TryGetSecureUtcNow(engine::DateTime& nowUtc);
    bool TryGetActiveEternalWaveWindow(engine::DateTime& nowUtc, EternalWaveWindow& window, bool showMessage);
    void ShowEternalWaveOfflineMessage(const std::string& message);
    // "1d 03h" from a whole day on, else "22h 05m"; a negative span is zero.
    static std::string FormatRemainingTime(engine::TimeSpan remaining);
    static int GetPrestigeStartWorldNumber() { return 1; }
    // The run's revives, one global count.
    static void GrantPrestigeRevive(int charges);
    static void ResetPrestigeRevives() { GrantPrestigeRevive(0); }
    static int GetPrestigeRevivesLeft();
    static bool HasPrestigeRevive() { return GetPrestigeRevivesLeft() > 0; }
    static bool TryConsumePrestigeRevive();
    // The run loop's game over: no revives left, the speedrun ends, the boost flag goes off.
    static void EndPrestigeBoost();
    // The new-session preparation that runs behind the reload overlay (public for tests).
    void PrepareNewEternalWaveForReload();
    void PrepareResumeForReload();

    // The live holder's world (at least 1), 30 without one.
    static int GetPrestigeButtonUnlockWorldNumberStatic();
    // The stored unlock flag, else the current world against the unlock world; stores nothing.
    static bool IsPrestigeUnlockedStatic();
    // "Unlocked automatically" below world 2, else "Complete Eternal Wave a-b".
    static std::string BuildEternalWaveRequirementLabel(int requiredWorld, bool multiline);
    // What unlevelled soul cards pay on extraction: 1 + the eternal soul power income.
    static double GetSoulPowerMultiplier();
    // The best eternal world reached: the stored best defeated world + 1, at least 1.
    int MaxPrestigeReachedWorld() const override;
    int BestEternalWorldDefeated() const override;
    // Every feature's buttons pressable exactly when its world is reached.
    void ApplyFeatureUnlocks();
    // Opens every pet slot whose required world is reached; saves the pets when one opened.
    void ApplyPetSlotUnlocks(int reachedWorld);
    // Opens one pet equipment slot (true when it was shut) and saves the pets once after a
    // batch; the pets fill these in.
    static inline std::function<bool(int slotIndex)> unlockPetSlot;
    static inline std::function<void()> savePetSlots;

private:
    int PrestigeUnlockWorldNumber() const override { return prestigeButtonUnlockWorldNumber; }
    // Step 1 of a new session: pending souls join both totals.
    void BankPendingSouls();
    void ScheduleTimerLabel();
    void SetEternalWaveTimerLabel(const std::string& text, engine::Color color);
    bool eventButtonLocked_ = false;

    engine::Subscription eventButtonClick_;
    engine::SubscriptionSet runEvents_;
    engine::Subscription slotChanged_, tabChanged_, startClick_, closeClick_;
    const void* subscribedEternalWaveRewardSource_ = nullptr;
    engine::Subscription rewardSourceChanged_, rewardClaimClick_;
    engine::Ref<TabManager> subscribedTabManager_;
    std::optional<bool> showParagonHeaderCached_;
    std::map<const engine::GameObject*, bool> hideStates_, showStates_;
    bool archerPositionCached_ = false, archerScaleCached_ = false, healthbarPositionCached_ = false;
    bool flaskContainerHiddenByLock_ = false;
    engine::Vector3 archerPosition_, archerScale_, healthbarPosition_;
    // Screens ask every frame; the stored value is read again only after the store moved
    // (a write, a slot switch, a cloud restore, a reset).
    mutable bool hasMaxWorld_ = false;
    mutable uint64_t maxWorldStamp_ = 0;
    mutable int maxWorld_ = 1;
};
