#pragma once
// The eternal wave's manager, one for the whole process: the world at which the event
// opens, its requirement texts and the pet slots its milestones open; and the moves
// between the save slots: start a new session, resume one, go home, and end the visit
// when the session runs out online or the device goes offline.
//
// Every move is a slot switch inside a scene reload (SceneReloadTransition). The run
// managers live on higher floors, so the new-session preparation reaches them through
// the steps the eternal scene part fills in (slotMoveSteps); the run loop through
// EternalRunRequests.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/data/DateTime.h"
#include "eternal/EternalWaveSchedule.h"
#include "eternal/UnlockablePetSlot.h"
#include "state/ProgressView.h"

class ConfirmationPanel;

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
        std::function<void()> bankPendingSouls;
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
    // The HUD's event button and its label: shown once the event opened (or in the eternal
    // slot, where it leads home).
    engine::Ref<engine::Button> eventButton;
    engine::Ref<engine::Label> eventButtonLabel;
    void BindEventButton(engine::Button* button, engine::Label* label);
    void RefreshEventButton();
    float eternalWaveFailMessageDelay = 2.25f;
    float eternalWaveTimerUpdateInterval = 1.0f;
    int eternalWaveAttemptsPerDay = 1;
    bool returningHomeFromEternalWave = false;
    float nextEternalWaveStatusCheckTime = 0;
    bool warnedMissingSecureTime = false;

    void Awake() override;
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

    engine::Subscription eventButtonClick_;
    // Screens ask every frame; the stored value is read again only after the store moved
    // (a write, a slot switch, a cloud restore, a reset).
    mutable bool hasMaxWorld_ = false;
    mutable uint64_t maxWorldStamp_ = 0;
    mutable int maxWorld_ = 1;
};
