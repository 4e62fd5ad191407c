#pragma once
// The milestone track's goals: the combined list (the intro, then the loop list), each
// milestone's state, the current goal, the loop number and the loop's order. A fixed intro
// list is walked once, then the loop list repeats (the first loop in list order, later
// loops shuffled, repeated milestones growing their targets). Stores each milestone as
// "MilestoneManager_v3_<index>_<field>" and the loop as "MilestoneManager_v3_LoopNumber" and
// "…_LoopOrder", only where the host says the track may store. The body is its Host, handed
// on each call, and does what a move shows (the panel, the pointer, the walk-throughs);
// included only by the track's own sources (and their tests).
//
//   if (track.NeedsLoad()) track.Load(host);
//   const int next = track.ChooseGoal(host);   // may start the next loop
//   track.MakeCurrent(next);
//   track.Activate(host, next);
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rewards/MilestoneDefinition.h"
#include "state/UpgradeType.h"

struct MilestoneTuning;

class MilestoneTrack {
public:
    class Host {
    public:
        virtual const MilestoneTuning& TrackTuning() const = 0;
        // The track may store: the normal slot, no switch, writes allowed.
        virtual bool TrackMayStore() const = 0;
        virtual bool TrackPetSummoningOpen() const = 0;
        // What a goal's progress is read from: the run's world (at least 1), a stat's
        // level, the soul cards worn.
        virtual int TrackWorldNumber() const = 0;
        virtual int TrackUpgradeLevel(UpgradeType type) const = 0;
        virtual int TrackEquippedSoulCards() const = 0;
        // An activated goal's calls to other rooms: the event portal opened by its milestone,
        // the free entry of the first loop's portal milestone, the intro's soul charge.
        virtual void TrackOpenEventPortal() = 0;
        virtual void TrackGrantEventPortalEntry() = 0;
        virtual void TrackTopUpSoulCharge() = 0;

    protected:
        ~Host() = default;
    };

    // At least 1, growing per claim by the repeat increase; never past the int range.
    static int GetTargetValue(const MilestoneDefinition& d, const MilestoneState& s);
    static std::string BuildDefaultTitle(const MilestoneDefinition& d, const MilestoneState& s);
    // A linear world as "world-stage" ("2-5"); below 1 reads as 1.
    static std::string FormatWorldStage(int linearWorldNumber);
    // "3, 1,2": the stored loop order; false for blank text or any piece not a whole number.
    static bool TryParseLoopOrder(std::string_view text, std::vector<int>& order);

    // --- reading ---
    const std::vector<MilestoneDefinition>& Milestones() const { return milestones_; }
    const std::vector<MilestoneState>& States() const { return states_; }
    bool Empty() const { return milestones_.empty(); }
    int IntroCount() const { return introCount_; }
    bool IntroCompleted() const { return introCompleted_; }
    int LoopNumber() const { return loopNumber_; }
    const std::vector<int>& LoopOrder() const { return loopOrder_; }
    int CurrentIndex() const { return currentIndex_; }
    // None when the track is empty or cleared.
    const MilestoneDefinition* Current() const;
    const MilestoneState* CurrentState() const;
    bool IsIntroIndex(int index) const { return index >= 0 && index < introCount_; }
    // The title override, else the default title for its state; empty past the list.
    std::string GetTitle(int index) const;
    bool IsAvailable(const Host& host, int index) const;
    bool IsLoopCandidate(int index) const;
    std::vector<int> CollectLoopCandidates() const;
    bool IsLoopOrderValid(const std::vector<int>& order) const;
    // The first intro milestone is current and not claimed (the custom intro on).
    bool IsFirstIntroMilestoneCurrent(const Host& host) const;
    // The current milestone is an intro draw not yet claimed, which the pointer can make free.
    bool MayGuideAFreeDraw(const Host& host) const;
    // The first loop's event-portal milestone (not the intro's) waits for its portal.
    bool IsFirstCompleteEventPortalMilestoneActiveForFreeEntry() const;
    // The first intro milestone that asks for one soul release (three cards); -1 when none.
    // Asked several times a frame: the answer is kept for the frame while the list stays.
    int GetIntroSpawnThreeCardsIndex() const;

    // Read from the store at least once (the track's start loads it).
    bool Loaded() const { return loaded_; }

    // --- moving ---
    // The lists and states differ in size or are empty: the track must load.
    bool NeedsLoad() const { return states_.size() != milestones_.size() || milestones_.empty(); }
    // The lists from the tuning, the states and the loop from the store; false when nothing
    // is configured (the intro then reads as completed).
    bool Load(Host& host);
    // The goal to make current: the current one while it still may be, else the first open
    // intro milestone, else the loop's next (starting the next loop when this one is done);
    // -1 when all are cleared. Mends a loop order that no longer fits first.
    int ChooseGoal(Host& host);
    void MakeCurrent(int index) { currentIndex_ = index; }
    // A new goal's activation: its portal and soul charge, and its count started afresh once
    // per claim. False (nothing done) past the list or where the track may not store.
    bool Activate(Host& host, int index);
    // The current goal's progress read anew and stored; false when none is current.
    // `wasCompleted`: whether it was complete before.
    bool Evaluate(Host& host, bool& wasCompleted);
    struct Counted {
        bool moved = false;          // the progress changed
        bool completedNow = false;   // it became complete with this count
    };
    // Counts `amount` for the current goal when it is of that type and counting; stored.
    std::optional<Counted> Count(Host& host, MilestoneType type, int amount);
    // The current goal claimed once more; stored.
    void ClaimCurrent(Host& host);
    void AdvanceToNextLoop(Host& host);

    MilestoneState& StateForTests(int index) { return states_[static_cast<size_t>(index)]; }
    MilestoneDefinition& MilestoneForTests(int index) { return milestones_[static_cast<size_t>(index)]; }
    void AddForTests(const MilestoneDefinition& d) {
        milestones_.push_back(d);
        states_.emplace_back();
    }
    void ReplaceForTests(std::vector<MilestoneDefinition> list, int introCount) {
        milestones_ = std::move(list);
        states_.assign(milestones_.size(), MilestoneState{});
        introCount_ = introCount;
    }
    void SetLoopNumberForTests(int loop) { loopNumber_ = loop; }
    void SetIntroCompletedForTests(bool completed) { introCompleted_ = completed; }

private:
    void BuildCombinedList(const MilestoneTuning& tuning);
    void ApplyIntroCompletionRule(Host& host);
    void BuildLoopOrder(const MilestoneTuning& tuning, int previousMilestoneIndex);
    void SaveMilestoneState(Host& host, int index);
    void SaveLoopState(Host& host);

    bool loaded_ = false;
    std::vector<MilestoneDefinition> milestones_;
    std::vector<MilestoneState> states_;
    int introCount_ = 0;
    bool introCompleted_ = false;
    int currentIndex_ = -1;
    int loopNumber_ = 1;
    std::vector<int> loopOrder_;
    // The lists change only when they are built again, which forgets the answer.
    struct ThreeCardsAnswer {
        bool known = false;
        const MilestoneDefinition* list = nullptr;
        size_t size = 0;
        int introCount = -1;
        int index = -1;
    };
    mutable ThreeCardsAnswer threeCards_;
};
