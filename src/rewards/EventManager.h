#pragma once
// The five event portals of the summon screen: each starts a short special run by hand,
// opens at its own world, and has a few entries a day that refill at 08:00 UTC. A start
// asks for confirmation, costs one entry and hands over to the run (RunRequests).
//
// One per process, kept across scene loads; every game scene hands it that scene's
// portal widgets (BindScene). The counts are read once the network clock has synced
// (until then they are 0, so nothing can start), and again on every save-slot switch,
// so each slot keeps its own.
#include <functional>
#include <string>
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/DateTime.h"

namespace engine {
class Button;
class GameObject;
class Label;
class Transform;
}  // namespace engine
class ConfirmationPanel;

class EventManager : public SingletonBehaviour<EventManager> {
public:
    enum class EventPortalId { GoblinDungeon = 0, ChaosEvent = 1, EliteSkullbreaker = 2, Eldrynox = 3, TreasureChest = 4 };
    static constexpr int PortalCount = 5;

    // One portal's widgets; isUnlocked is set at run time and never cleared.
    struct LockableEventUI {
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Label> chargesLabel;  // may be the lock text itself
        engine::Ref<engine::GameObject> lockPanel;
        engine::Ref<engine::Label> lockText;
        int unlockWorldNumber = 1;  // linear world
        bool isUnlocked = false;
    };

    static constexpr const char* GoldSpriteTag = "<sprite name=\"goldcoin_0\"/>";
    static constexpr const char* DragonEssenceSpriteTag = "<sprite=\"DragonEssences\" name=\"DragonEssences\"/>";
    static constexpr const char* SoulShardSpriteTag = "<sprite name=\"SoulShardCurrency\"/>";
    static constexpr int TreasureChestSoulShardReward = 30;

    LockableEventUI goblinEvent, chaosEvent, skullbreakerEvent, eldrynoxEvent, treasureChestEvent;

    int maxDailyCharges = 2;
    int chaosMaxDailyCharges = 2;
    int skullbreakerMaxDailyCharges = 2;
    int eldrynoxMaxDailyCharges = 1;
    int treasureChestMaxDailyCharges = 2;
    // Not known until the network clock has synced.
    int chargesLeft = 0, chaosChargesLeft = 0, skullChargesLeft = 0, eldChargesLeft = 0, treasureChestChargesLeft = 0;
    bool dungeonActive = false, chaosActive = false, skullActive = false, eldActive = false, treasureChestActive = false;

    engine::Ref<ConfirmationPanel> eventConfirmationPanel;
    engine::Ref<engine::GameObject> eventConfirmationPanelPrefab;
    engine::Ref<engine::Transform> eventConfirmationPanelParent;

    // The milestone track answers whether its current milestone is the first-loop event
    // portal milestone that the goblin's free entry belongs to; false while none is there.
    static inline std::function<bool()> isFreeEntryMilestoneCurrent;

    // --- the portals' buttons ---
    void TryStartGoblinDungeon() { TryConfirmStartEvent(EventPortalId::GoblinDungeon); }
    void TryStartChaosEvent() { TryConfirmStartEvent(EventPortalId::ChaosEvent); }
    void TryStartSkullbreakerEvent() { TryConfirmStartEvent(EventPortalId::EliteSkullbreaker); }
    void TryStartEldrynoxEvent() { TryConfirmStartEvent(EventPortalId::Eldrynox); }
    void TryStartTreasureChestEvent() { TryConfirmStartEvent(EventPortalId::TreasureChest); }

    void TryConfirmStartEvent(EventPortalId id);
    bool CanStartEvent(EventPortalId id, bool showFeedback);
    void StartConfirmedEvent(EventPortalId id);
    void SetEventButtonsInteractable(bool baseState);
    // The run's end of an event: its portal is no longer active.
    void MarkEventCompleted(std::string_view completionId);
    void ResetForPrestige();
    // An event that could not place its enemy gives its entry back (never above the maximum).
    void RefundEntry(EventPortalId id);
    void UpdateEventUnlocks(int worldOverride = 0);  // 0: the run's world
    void UpdateUI();
    void HandleWorldCompleted(int world);
    void HandleBossDefeated(int defeatedWorldNumber);

    LockableEventUI* GetEventUI(EventPortalId id);
    int GetChargesLeft(EventPortalId id) const;
    int GetMaxCharges(EventPortalId id) const;
    bool IsEventActive(EventPortalId id) const;
    static std::string GetEventDisplayName(EventPortalId id);
    static std::string GetCompletionId(EventPortalId id);
    std::string GetRewardText(EventPortalId id) const;
    std::string GetSummaryText(EventPortalId id);
    static engine::DateTime NextReset(engine::DateTime utc);
    static std::string GetGoblinGoldRewardText();
    static std::string FormatRewardAmount(int amount, std::string_view singular, std::string_view plural);

    // --- the milestone track's goblin unlock and free entry ---
    static bool IsGoblinForcedUnlockedByMilestone();
    static void ForceUnlockGoblinEventByMilestone();
    static bool IsGoblinMilestoneFreeEntryGranted();
    static bool IsGoblinMilestoneFreeEntryAvailable();
    static void GrantGoblinMilestoneFreeEntryIfNeeded();
    bool HasActiveGoblinMilestoneFreeEntry() const;
    bool TryConsumeGoblinMilestoneFreeEntry();

    void LoadState();
    void SaveState();
    void PerformDailyReset();
    // The counts have been read (the network clock synced).
    bool IsOpened() const { return opened_; }

    // This scene's portal widgets (records without a button are left alone); their buttons
    // are bound here, and the run's world-completed event is followed.
    void BindScene(const LockableEventUI (&records)[PortalCount]);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Opening();
    engine::Routine DailyResetWatcher();
    void Open();
    void BindButtons();
    void FollowRun();
    void ApplyMilestoneGoblinUnlock();
    void HandleUnlock(LockableEventUI& record, int world);
    void SetEventSummaryLabel(LockableEventUI& record, EventPortalId id);
    ConfirmationPanel* ResolveConfirmationPanel(EventPortalId id);
    int* Charges(EventPortalId id);
    bool* Active(EventPortalId id);

    bool opened_ = false;
    bool warnedSecureTimeMissing = false;
    engine::RoutineHandle opening_, watcher_;
    engine::Subscription clicks_[PortalCount];
    engine::Subscription worldCompletedSub_, bossDefeatedSub_, slotSub_;
};
