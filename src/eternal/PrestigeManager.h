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
// the steps the eternal scene part fills in (slotMoveSteps, PrestigeManagerHooks.h); the run
// loop through EternalRunRequests. The panel's texts and scene objects: PrestigeManagerPanelParts.h.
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
#include "eternal/PrestigeManagerHooks.h"
#include "eternal/PrestigeManagerPanelParts.h"
#include "eternal/PrestigeRules.h"
#include "eternal/UnlockableFeature.h"
#include "eternal/UnlockablePetSlot.h"
#include "state/ProgressView.h"

class EternalWaveMilestoneList;
class TabManager;

class PrestigeManager : public SingletonBehaviour<PrestigeManager>,
                        public ProgressView,
                        public PrestigeManagerHooks,
                        public PrestigeManagerPanelParts,
                        public PrestigeRules {
public:
    static constexpr int DefaultUnlockWorldNumber = 30;

    int prestigeButtonUnlockWorldNumber = DefaultUnlockWorldNumber;
    std::vector<UnlockablePetSlot> unlockablePetSlots;
    std::vector<UnlockableFeature> unlockableFeatures;
    const std::vector<UnlockablePetSlot>& UnlockablePetSlots() const { return unlockablePetSlots; }
    const std::vector<UnlockableFeature>& UnlockableFeatures() const { return unlockableFeatures; }


    // The HUD's event button and its label: it opens the event panel; seen from world 11,
    // with a tooltip saying where it opens until the event unlocks.
    engine::Ref<engine::Button> eventButton;
    engine::Ref<engine::Label> eventButtonLabel;
    void BindEventButton(engine::Button* button, engine::Label* label);
    // The panel's start button (the event's way in, resume, or home) and its close button.
    void BindPanelButtons(engine::Button* start, engine::Label* startLabel, engine::Button* close);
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

    void LoadData();
    void SaveData();
    bool CanAfford(const engine::BigDouble& cost) const;
    // Whole souls: 2.7 spends 2; above the int range refused; nothing for nothing.
    bool SpendEternalSouls(const engine::BigDouble& cost);
    void RefundEternalSouls(const engine::BigDouble& amount);
    void AddEternalSouls(int amount);
    void ClaimPendingEternalSouls();
    // What a boss of the world pays: 3 for the window's first, else (w - offset + 5) / 5
    // rounded up, at least 1; then the cards' and the run modifier's factors.
    int CalculateBossSouls(int worldNumber) const;
    void HandleBossSpawned(int worldNumber);
    void HandleBossDefeated(int worldNumber);
    void HideBossRewardText();
    // The best eternal world defeated (global, stored at once).
    int MaxPrestigeWorld() const { return BestEternalWorldDefeated(); }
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

    // --- the panel and the HUD (PrestigeManagerPanel.cpp) ---
    bool eternalWaveUiHidden = false;
    bool isRankedBannerButtonUnlocked = false, isFlaskButtonUnlocked = false, isPrestigeButtonVisibilityUnlocked = false;
    // The three unlock keys as last read, with the store's stamp and the slot they were
    // read under: the periodic reload gives the same values until one of those moves.
    struct KeptUnlockReads {
        uint64_t stamp = 0;
        int slot = -1;
        bool ranked = false, flask = false, prestige = false;
    } keptUnlockReads_;

    void UpdateUI();
    void UpdateHeaderCurrencyDisplay(const std::string& formattedTotal);
    bool ShouldShowParagonHeader();
    std::string BuildParagonHeaderText() const;
    void RefreshHeaderIfTabSelectionChanged();
    void EnsureEternalWaveTabManagerBound();
    void UpdateStartEventLabel(std::optional<bool> onlineOverride = std::nullopt);
    void StartTimerLabelUpdates();
    void UpdateTimerLabel();
    void UpdateEternalWaveRunStatusLabel(std::optional<engine::TimeSpan> remaining, bool hasActiveSession);
    std::string BuildEternalRunStatusText(std::optional<engine::TimeSpan> remaining) const;
    void UpdateEternalWaveUiState(bool force);
    void ApplyPersistentUiUnlockVisibility();
    void LoadPersistentUiUnlockStates();
    void EvaluateRankedBannerButtonUnlock();
    void EvaluateFlaskButtonUnlock();
    void UnlockFlaskButtonFromFirstGameOver();
    void HandleGameOverTriggered();
    // World 11 opens both buttons as soon as it is reached, not at the next start.
    void HandleWorldNumberChangedForUnlocks();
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
    bool TryGetSecureUtcNow(engine::DateTime& nowUtc);
    bool TryGetActiveEternalWaveWindow(engine::DateTime& nowUtc, EternalWaveWindow& window, bool showMessage);
    void ShowEternalWaveOfflineMessage(const std::string& message);
    // The new-session preparation that runs behind the reload overlay (public for tests).
    void PrepareNewEternalWaveForReload();
    void PrepareResumeForReload();

    // The best eternal world reached: the stored best defeated world + 1, at least 1.
    int MaxPrestigeReachedWorld() const override;
    int BestEternalWorldDefeated() const override;
    // Every feature's buttons pressable exactly when its world is reached.
    void ApplyFeatureUnlocks();
    // Opens every pet slot whose required world is reached; saves the pets when one opened.
    void ApplyPetSlotUnlocks(int reachedWorld);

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
