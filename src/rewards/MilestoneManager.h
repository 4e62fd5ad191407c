#pragma once
// The milestone track, as the other rooms see it: one goal current at a time, claimed
// for soul shards, which also opens the bottom bar's screens one by one and gives the
// intro's free draws. Other rooms tell it what the player did (the Notify calls) and ask
// whether a screen or a free draw is open. Its designer numbers are one record
// (MilestoneTuning), assigned whole from data/milestones.json.
//
// The component itself is MilestoneManagerBody (rewards/MilestoneManagerBody.h), private
// to the track's own sources. Add a call here only when another room needs it.
//
// It lives on the game scene and is rebuilt with it.
#include <string>
#include <type_traits>

#include "app/boot/SingletonBehaviour.h"
#include "app/ui/GuidePointer.h"
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "rewards/MilestoneDefinition.h"
#include "rewards/MilestoneHooks.h"
#include "rewards/MilestoneTuning.h"

namespace engine {
class Button;
class RectTransform;
class Transform;
}  // namespace engine

// What the onboarding reads of the soul-card screen; the scene fills it (tests use fakes).
class MilestoneSoulCardScreenView {
public:
    virtual ~MilestoneSoulCardScreenView() = default;
    virtual bool IsScreenPresent() const = 0;
    virtual bool HasSelectedCard() const = 0;
    // The equipped slot of the selected inventory card; -1 when it is not equipped.
    virtual int SelectedCardEquippedSlot() const = 0;
    virtual bool IsCardViewVisible() const = 0;
    virtual bool IsInUpgradeMode() const = 0;
    virtual engine::Button* UpgradeButton() const = 0;
    virtual engine::Button* LvlUpButton() const = 0;
    virtual engine::Button* EquipButton() const = 0;
    virtual engine::RectTransform* FirstInventoryCardInViewport() const = 0;
    virtual int FirstOccupiedEquippedSlot() const = 0;  // -1 when none
    virtual bool IsEquippedSlotOccupied(int slot) const = 0;
    virtual engine::RectTransform* EquippedSlotRect(int slot) const = 0;
};

// What the onboarding reads of the pet screen.
class MilestonePetScreenView {
public:
    virtual ~MilestonePetScreenView() = default;
    virtual bool IsScreenActive() const = 0;
    virtual bool IsDetailVisible() const = 0;
    virtual engine::Button* EquipButton() const = 0;
    virtual engine::RectTransform* FirstOwnedPetCard() const = 0;
};

class MilestoneManager : public engine::Component, public SingletonSlot<MilestoneManager> {
public:
    using PointDirection = GuidePointer::PointDirection;

    // What the track reads of rooms it does not own (MilestoneHooks.h; empty: zero or false),
    // set by scene parts: "Milestones" (MilestonesScenePart.cpp), "Flask" (flask/FlaskScenePart.cpp),
    // "Cards" (cards/CardsScenePart.cpp) and the run's events (run/RunEventsScenePart.cpp).
    using Hooks = MilestoneHooks;
    template <class F> static void SetHook(F Hooks::*hook, std::type_identity_t<F> fn) { hooks_.*hook = std::move(fn); }
    static const Hooks& GetHooks() { return hooks_; }

    // --- what the player did ---
    virtual void NotifyBowSpawned(int amount) = 0;
    virtual void NotifyArmorSpawned(int amount) = 0;
    virtual void NotifySpellSpawned(int amount) = 0;
    virtual void NotifyPetSpawned(int amount) = 0;
    virtual void NotifyEventPortalCompleted() = 0;
    virtual void NotifySoulsReleased(int amount) = 0;
    virtual void NotifyEnemyKilled(int amount) = 0;
    virtual void NotifyBossAttempted(int attemptedWorldNumber) = 0;
    void NotifyBossDefeated(int defeatedWorldNumber) { NotifyBossAttempted(defeatedWorldNumber); }
    virtual void NotifySoulCardEquipped(int amount) = 0;
    virtual void NotifySoulCardEquippedSlot(int slotIndex) = 0;
    virtual void NotifySoulCardUpgradeApplied() = 0;
    virtual void NotifyUpgradeLevelChange(int upgradeType, int newLevel) = 0;

    // --- screens, gates and the intro's free draws ---
    virtual bool IsMainPanelToggleUnlocked(int toggleIndex) = 0;
    virtual bool TryGetMainPanelToggleUnlockRequirement(int toggleIndex, std::string& requirementText) const = 0;
    virtual bool IsQuestPanelButtonUnlocked() const = 0;
    virtual bool IsIntroGuidedSummonFree(const engine::Transform* buttonTransform, MilestoneType summonType) const = 0;
    virtual bool IsFirstCompleteEventPortalMilestoneActiveForFreeEntry() const = 0;
    virtual bool IsSoulEquipUpgradeIntroActive() const = 0;
    // The intro's three-card dialogue, when its milestone is current: true when it took the tap.
    virtual bool TryShowIntroSpawnThreeCardsDialogue(std::function<void()> onContinue) = 0;

    // --- the designer record as a whole ---
    virtual const MilestoneTuning& Tuning() const = 0;
    virtual void SetTuning(const MilestoneTuning& tuning) = 0;

protected:
    MilestoneManager() = default;
    MilestoneManager(const MilestoneManager&) = default;
    static inline Hooks hooks_;
};
