#pragma once
// The milestone track: the state and helpers behind the face in MilestoneManager.h.
// Included only by the track's own sources (and their tests).
//
// One goal current at a time, claimed for soul shards. A fixed intro list is walked once,
// then a loop list repeats (MilestoneTrack.h). The same component opens the bottom bar's screens
// one by one, answers the quest gate and the free intro draws, leads the player with the
// guide pointer and shows the milestone panel. Its keys are global (shared by both save
// slots) but the track only moves in the normal slot.
//
// Parts own their state; the body hands each what it needs per call:
//   MilestoneTrack.h             the goals: the lists, their states, the current goal, the loops
//   MilestoneScreenUnlocks.h     the bottom bar's screens opened for good
//   MilestonePanel.h             the panel: its objects, the claim pulse, the reward popup, the reveal
//   MilestoneGuidePointer.h      the guide pointer, the intro's three-card dialogue, the scroll hint
//   MilestoneOnboarding.h        the first loop's walk-throughs: the steps done and what they lead to
//   MilestoneTuningRecord.h      the designer record, replaced whole
//
// The body's own source, MilestoneManager.cpp, holds what a move of the goal shows (the panel,
// the pointer, the walk-throughs), the counting hooks, the screen gates and the parts' hosts.
#include <functional>
#include <string>

#include "app/ui/GuidePointer.h"
#include "rewards/MilestoneGuidePointer.h"
#include "rewards/MilestoneManager.h"
#include "rewards/MilestoneOnboarding.h"
#include "rewards/MilestonePanel.h"
#include "rewards/MilestoneScreenUnlocks.h"
#include "rewards/MilestoneTrack.h"
#include "rewards/MilestoneTuningRecord.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class Transform;
}  // namespace engine

class MilestoneManagerBody final : public engine::Cloneable<MilestoneManagerBody, MilestoneManager>,
                                   private MilestoneGuidePointer::Host,
                                   private MilestoneOnboarding::Host,
                                   private MilestoneTrack::Host {
public:
    // Every track is a MilestoneManagerBody: the face has no other implementation.
    static MilestoneManagerBody* Of(MilestoneManager* track) { return static_cast<MilestoneManagerBody*>(track); }
    static MilestoneManagerBody* Running() { return Of(Instance); }
    // The face's hooks as a whole (a test keeps and puts back what the scene set).
    static void ReplaceHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    using PointDirection = MilestoneManager::PointDirection;  // the face's and the record's are one

    // The designer record (a part), read and replaced whole through the face.
    const MilestoneTuning& Tuning() const override { return tuning_.Get(); }
    void SetTuning(const MilestoneTuning& record) override { tuning_.Replace(record); }

    // --- the goals, their states and the loops (a part) ---
    MilestoneTrack track;

    // --- screens opened so far (a part) ---
    MilestoneScreenUnlocks unlocks;

    // --- the first loop's walk-throughs (a part) ---
    MilestoneOnboarding onboarding;

    // --- the panel (a part) ---
    MilestonePanel panel;

    // --- the guide pointer and its three-card dialogue and scroll hint (a part) ---
    MilestoneGuidePointer pointer;

    // ===================== the goal's moves =====================
    void LoadState();
    void RefreshCurrentMilestone(bool animateIfChanged);
    void EvaluateActiveMilestoneProgress(bool updateUI);
    void OnClaimButtonPressed();
    bool IsClaimAllowedByFirstEquipLock(int index) const;
    // The track may read, count, save and claim: the normal slot, no switch, writes allowed.
    static bool IsTrackingAllowed();
    int RunWorldNumber() const;
    bool IsPetSummoningOpen() const;

    // ===================== hooks =====================
    void NotifyBowSpawned(int amount) override;
    void NotifyArmorSpawned(int amount) override;
    void NotifySpellSpawned(int amount) override;
    void NotifyPetSpawned(int amount) override;
    void NotifyEventPortalCompleted() override;
    void NotifySoulsReleased(int amount) override;
    void NotifyEnemyKilled(int amount) override;
    void NotifyBossAttempted(int attemptedWorldNumber) override;
    void NotifySoulCardEquipped(int amount) override;
    void NotifySoulCardEquippedSlot(int slotIndex) override;
    void NotifySoulCardUpgradeApplied() override;
    void NotifyUpgradeLevelChange(int upgradeType, int newLevel) override;

    // ===================== screens and onboarding queries =====================
    bool IsMainPanelToggleUnlocked(int toggleIndex) override;
    bool TryGetMainPanelToggleUnlockRequirement(int toggleIndex, std::string& requirementText) const override;
    bool IsQuestPanelButtonUnlocked() const override;
    bool IsIntroGuidedSummonFree(const engine::Transform* buttonTransform, MilestoneType summonType) const override;
    bool IsSoulEquipUpgradeIntroActive() const override;
    bool IsFirstCompleteEventPortalMilestoneActiveForFreeEntry() const override {
        return track.IsFirstCompleteEventPortalMilestoneActiveForFreeEntry();
    }

    // ===================== guide pointer (the part's calls) =====================
    void UpdateGuidePointer(bool forceRecreate) { pointer.Update(*this, forceRecreate); }
    void HideGuidePointer() { pointer.Hide(*this); }
    bool TryShowIntroSpawnThreeCardsDialogue(std::function<void()> onContinue) override {
        return pointer.TryShowIntroSpawnThreeCardsDialogue(*this, std::move(onContinue));
    }
    bool IsIntroSpawnThreeCardsPointerDelayed() const { return pointer.IsIntroSpawnThreeCardsPointerDelayed(*this); }
    void StopCompleteEventPortalAutoScroll() { pointer.StopAutoScroll(*this); }
    void OnCompleteEventPortalOffscreenPointerClicked() { pointer.OnOffscreenHintTapped(*this); }

    // ===================== panel =====================
    void UpdateUI(bool animatePanelIfNeeded);
    void PlayClaimReadyAnimation() { panel.PlayClaimReadyAnimation(Tuning()); }
    void StopClaimReadyAnimation() { panel.StopClaimReadyAnimation(Tuning()); }
    void PlayRewardPopup(int reward) { panel.PlayRewardPopup(reward, Tuning()); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    using Placement = MilestoneGuidePointer::Placement;
    // The guide pointer's host.
    const MilestoneTuning& PointerTuning() const override { return Tuning(); }
    const MilestoneDefinition* PointerGoal() const override { return track.Current(); }
    const MilestoneState& PointerGoalState() const override { return GoalState(); }
    int PointerGoalIndex() const override { return track.CurrentIndex(); }
    int PointerLoopNumber() const override { return track.LoopNumber(); }
    bool PointerGoalIsIntro() const override { return track.IsIntroIndex(track.CurrentIndex()); }
    bool PointerGoalIsFirstIntro() const override { return track.IsFirstIntroMilestoneCurrent(*this); }
    bool PointerGoalClaimAllowed() const override { return IsClaimAllowedByFirstEquipLock(track.CurrentIndex()); }
    int PointerThreeCardsIndex() const override { return track.GetIntroSpawnThreeCardsIndex(); }
    bool TryGetSoulCardOnboardingPlacement(Placement& p) override { return onboarding.TryGetSoulCardPlacement(*this, p); }
    bool TryGetFirstEquipPlacement(Placement& p) override { return onboarding.TryGetFirstEquipPlacement(*this, p); }
    const MilestonePanel::Views& PointerPanel() const override { return panel.Bound(); }
    engine::Ref<engine::Object> PointerLife() override { return engine::Ref<engine::Object>(this); }
    engine::RoutineHandle StartPointerRoutine(engine::Routine routine) override { return StartRoutine(std::move(routine)); }
    void StopPointerRoutine(engine::RoutineHandle& handle) override { StopRoutine(handle); }
    // The walk-throughs' host.
    const MilestoneTuning& OnboardingTuning() const override { return Tuning(); }
    bool OnboardingMayStore() const override { return IsTrackingAllowed(); }
    int OnboardingLoopNumber() const override { return track.LoopNumber(); }
    const MilestoneDefinition* OnboardingGoal() const override { return track.Current(); }
    const MilestoneState& OnboardingGoalState() const override { return GoalState(); }
    bool OnboardingAnyClaim() const override;
    void OnboardingArmorGoals(bool& unclaimed, bool& everClaimed) const override;
    bool OnboardingThreeCardsClaimed() const override;
    bool OnboardingScreenOpen(int toggleIndex) const override;
    bool OnboardingTogglePlacement(int index, engine::Vector2 offset, PointDirection direction, Placement& p) const override {
        return pointer.TogglePlacement(index, offset, direction, p);
    }
    // The goals' host.
    const MilestoneTuning& TrackTuning() const override { return Tuning(); }
    bool TrackMayStore() const override { return IsTrackingAllowed(); }
    bool TrackPetSummoningOpen() const override { return IsPetSummoningOpen(); }
    int TrackWorldNumber() const override { return RunWorldNumber(); }
    int TrackUpgradeLevel(UpgradeType type) const override;
    int TrackEquippedSoulCards() const override;
    void TrackOpenEventPortal() override;
    void TrackGrantEventPortalEntry() override;
    void TrackTopUpSoulCharge() override;
    // The current goal's state, asked only while a goal is current.
    const MilestoneState& GoalState() const { return track.States()[static_cast<size_t>(track.CurrentIndex())]; }

    void ActivateMilestone(int index);
    void HandleSpawnProgress(MilestoneType expected, int amount);
    bool SetUnlockFlag(MilestoneScreenUnlocks::Opened which);
    void BackFillUnlockFlags();
    bool TableUnlocked(int toggleIndex) const;
    engine::Routine DeferredRefresh();
    void ShowEmptyPanel(const char* text);

    MilestoneTuningRecord tuning_;
    engine::Subscription claimSub_, worldSub_, upgradeSub_;
};
