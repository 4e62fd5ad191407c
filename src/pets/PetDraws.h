#pragma once
// A draw of summons while it runs and the last one that ended: what it has resolved and
// found, the save change it holds open from the payment to the saved inventory, the show's
// routine and the player's skip. The pet manager resolves the summons and runs the show;
// this part only keeps their state. Included only by the pets' own sources (and their
// tests).
//
//   draws.Begin(count, rarities, std::move(change));
//   while (draws.Active()->resolved < draws.Active()->total) ...;
//   State done = draws.TakeActive();  ... save ...;  draws.CommitChange();  draws.SetLast(done);
#include <optional>
#include <vector>

#include "app/save/SaveChange.h"
#include "engine/core/Component.h"
#include "pets/PetManager.h"

class PetDraws {
public:
    struct State {
        int total = 0;
        int resolved = 0;
        std::vector<PetRarity> unlockedRarities;
        std::vector<PetManager::DrawReward> results;
        std::vector<PetInstanceRef> newlyAdded;
        bool legendaryFound = false, newFound = false, upgradeFound = false;
    };

    // A paid draw of `total` summons starts, not skipped; the change stays open until
    // CommitChange.
    void Begin(int total, std::vector<PetRarity> unlockedRarities, MyGame::SaveChange change);
    bool Running() const { return active_.has_value(); }
    // The running draw; none between draws (read it again after every wait).
    State* Active() { return active_ ? &*active_ : nullptr; }
    const std::optional<State>& ActiveDraw() const { return active_; }
    // The running draw, ended (the change is still open).
    State TakeActive();
    void CommitChange() { change_.Release(); }
    bool HoldsChange() const { return change_.Holding(); }
    void SetLast(State done) { last_ = std::move(done); }
    const std::optional<State>& Last() const { return last_; }

    // --- the show ---
    const engine::RoutineHandle& Routine() const { return routine_; }
    void SetRoutine(engine::RoutineHandle routine) { routine_ = std::move(routine); }
    void ForgetRoutine() { routine_.reset(); }
    bool Skipping() const { return skip_; }
    void SetSkipping(bool skip) { skip_ = skip; }
    bool SummarySoundPlayed() const { return summarySoundPlayed_; }
    void SetSummarySoundPlayed(bool played) { summarySoundPlayed_ = played; }

private:
    std::optional<State> active_;
    MyGame::HeldSaveChange change_;
    std::optional<State> last_;
    engine::RoutineHandle routine_;
    bool skip_ = false;
    bool summarySoundPlayed_ = false;
};
