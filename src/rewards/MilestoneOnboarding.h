#pragma once
// The first loop's walk-throughs: using what a draw milestone gave (open the screen,
// upgrade-all once, select the new item, equip it) for the bow, armour, spell and pet, and
// the soul-card intro after the three-card milestone (equip a card, level it up once).
// Owns the steps done (one global key each under the track's prefix), the soul intro's
// remembered slot, the new item a walk-through leads to and the upgrade-all taps it listens
// for. The track is its Host, handed on each call, and says when a step may be stored;
// included only by the track's own sources (and their tests).
//
//   onboarding.Load(host);                      // after the track's states are read
//   if (onboarding.MarkDoneSteps(host)) ...     // each frame: steps the player already did
//   onboarding.TryGetFirstEquipPlacement(host, p);
#include <cstddef>
#include <memory>
#include <string_view>

#include "app/ui/GuidePointer.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "rewards/MilestoneDefinition.h"
#include "rewards/MilestoneGuidePointer.h"

namespace engine {
class Button;
class RectTransform;
}  // namespace engine
class MilestoneSoulCardScreenView;
struct MilestoneTuning;
struct Bow;
struct Armor;

class MilestoneOnboarding {
public:
    using Placement = MilestoneGuidePointer::Placement;
    using PointDirection = GuidePointer::PointDirection;

    static constexpr const char* StandardBowName = "Standard Bow";
    static constexpr const char* StandardArmorName = "Standard Armor";
    static constexpr const char* FirstEquipSpellName = "Boomerang";

    class Host {
    public:
        virtual const MilestoneTuning& OnboardingTuning() const = 0;
        // A step may be stored: the normal slot, no switch, writes allowed.
        virtual bool OnboardingMayStore() const = 0;
        virtual int OnboardingLoopNumber() const = 0;
        // The current goal and its state; none when the track is empty or cleared.
        virtual const MilestoneDefinition* OnboardingGoal() const = 0;
        virtual const MilestoneState& OnboardingGoalState() const = 0;
        // Any milestone claimed, ever: a save from before the walk-throughs.
        virtual bool OnboardingAnyClaim() const = 0;
        // Of the armour draw milestones: whether one is unclaimed, whether one was ever claimed.
        virtual void OnboardingArmorGoals(bool& unclaimed, bool& everClaimed) const = 0;
        // The intro's three-card milestone is claimed.
        virtual bool OnboardingThreeCardsClaimed() const = 0;
        // The bar: whether that screen is open, and the hand on its toggle.
        virtual bool OnboardingScreenOpen(int toggleIndex) const = 0;
        virtual bool OnboardingTogglePlacement(int index, engine::Vector2 offset, PointDirection direction,
                                               Placement& p) const = 0;

    protected:
        ~Host() = default;
    };

    // The steps from the store. A save with claims from before the walk-throughs skips them;
    // a save that starts with them gets their keys now (both only where a step may be stored).
    void Load(Host& host);

    // Marks done the first-equip steps the player already did; true when any changed.
    bool MarkDoneSteps(Host& host);
    // Bow, armour, spell and pet: that draw's first-equip step is done (other goals have none).
    bool FirstEquipDone(MilestoneType type) const;
    bool SoulUpgradeGuideDone() const { return soulUpgradeGuideDone_; }
    // The soul intro's free level-up was spent: stored once.
    void MarkSoulUpgradeGuideDone(Host& host);
    bool SoulIntroActive(const Host& host) const;
    // The equipped slot the soul intro points at; -1 when none.
    int SoulGuideSlot() const { return soulGuideSlot_; }
    void RememberSoulGuideSlot(Host& host, int slot);

    // The hand's place for the current draw milestone's walk-through, and for the soul intro.
    bool TryGetFirstEquipPlacement(Host& host, Placement& p);
    bool TryGetSoulCardPlacement(Host& host, Placement& p);

    // A new goal or a hidden track: the walk-throughs start over (their items and upgrade-all
    // steps; the steps done stay).
    void ForgetWalkThroughs();
    // The track goes: no more upgrade-all taps.
    void StopListening();

    // Bow, armour, spell: the upgrade-all step of that walk-through is done.
    bool UpgradeAllStepDone(MilestoneType type) const;
    const std::shared_ptr<const Bow>& PendingBow() const { return pendingBow_; }
    const std::shared_ptr<const Armor>& PendingArmor() const { return pendingArmor_; }

    void SetFirstEquipDoneForTests(MilestoneType type, bool done);
    void SetSoulUpgradeGuideDoneForTests(bool done) { soulUpgradeGuideDone_ = done; }

private:
    enum Kind : size_t { kBow = 0, kArmor = 1, kSpell = 2, kKinds = 3 };

    bool TryGetArmoryItemPlacement(Host& host, bool bow, Placement& p);
    bool TryGetSpellPlacement(Host& host, Placement& p);
    bool TryGetPetPlacement(Host& host, Placement& p);
    bool TryGetRememberedEquippedSlot(Host& host, const MilestoneSoulCardScreenView& screen, engine::RectTransform*& slotRect);
    void TrackUpgradeAllButton(Kind kind, engine::Button* button);
    void ForgetKind(Kind kind);
    void MarkKindDone(Host& host, Kind kind);
    void MarkStepDone(Host& host, bool& flag, std::string_view suffix);

    // Whether the bow (armour) worn is one the player drew rather than the standard one: it
    // moves only with the item worn, as the catalogue of const items is filled once.
    struct OwnEquippedAnswer {
        int catalogue = 0;  // the manager's id: ids are never used twice
        const void* items = nullptr;
        size_t count = 0;
        const void* equipped = nullptr;
        bool known = false;
        bool own = false;
    };

    bool equipDone_[kKinds] = {};
    bool petDone_ = false;
    bool soulUpgradeGuideDone_ = false;
    int soulGuideSlot_ = -1;
    // The new item the bow or armour walk-through leads to (memory only).
    std::shared_ptr<const Bow> pendingBow_;
    std::shared_ptr<const Armor> pendingArmor_;
    bool upgradeAllDone_[kKinds] = {};
    engine::Ref<engine::Button> upgradeAllButtons_[kKinds];
    engine::Subscription upgradeAllSubs_[kKinds];
    OwnEquippedAnswer ownBow_, ownArmor_;
};
