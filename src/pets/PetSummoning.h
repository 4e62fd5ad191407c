#pragma once
// A summon draw from payment to report: soul shards pay for it, each summon rolls a pet or
// stones (PetSummonRoll.h), a pet of five stars or more that is owned comes as bonding
// stones, the results are revealed one by one (or at once when skipped), and the inventory
// is saved and the draw reported once at its end, in the commit the payment opened. No
// state of its own (the running draw is PetDraws'): the pet manager is its Host, handed on
// each call. Included only by the pets' own sources (and their tests).
//
//   if (PetSummoning::TryDraw(host, 10, price)) ...    // paid; the reveal runs on the host
//   PetSummoning::CompleteRunningDraw(host);           // what is left at once, saved, reported
#include <cstddef>
#include <vector>

#include "engine/core/Routine.h"
#include "pets/PetDraws.h"
#include "pets/PetManager.h"
#include "pets/PetRecords.h"
#include "pets/PetSummonRoll.h"

class PetDrawShow;
class PetSoulShardPurse;
struct PetTuning;

class PetSummoning {
public:
    using DrawReward = PetManager::DrawReward;

    class Host {
    public:
        virtual const PetTuning& Tuning() const = 0;
        virtual bool IsPetSummoningUnlocked() const = 0;
        virtual PetDraws& Draws() = 0;
        virtual PetDrawShow& Show() = 0;
        virtual PetSoulShardPurse& Shards() = 0;
        virtual PetSummonRoll SummonRoll() = 0;
        // The host's routines (a draw's reveal runs on it); false while it is inactive.
        virtual bool CanRunRoutines() const = 0;
        virtual engine::RoutineHandle StartHostRoutine(engine::Routine routine) = 0;
        virtual void StopHostRoutine(engine::RoutineHandle routine) = 0;
        // One result's card entering, and the running draw's results from `from` on at once.
        virtual engine::Routine DisplayDrawnReward(DrawReward reward, PetInstanceRef instance) = 0;
        virtual void ShowResultsInstantly(size_t from) = 0;
        virtual void AddBondingStones(int amount) = 0;
        virtual void AddAwakeningStones(int amount) = 0;
        virtual PetInstanceRef AddPetToInventoryInternal(const PetRef& pet, bool& isNew, bool& becameUpgradable,
                                                         bool stackDuplicates) = 0;
        virtual int GetHighestStarLevel(const PetRef& pet) const = 0;
        virtual bool IsPetOwned(const PetRef& pet) const = 0;
        // A summon's progress point on the pet draw level and the currency's summon count.
        virtual void GrantPetProgressForSummonReward() = 0;
        // The milestone track's credit for summons.
        virtual void CreditSummons(int count) = 0;
        virtual void SaveInventory() = 0;
        virtual void NotifyInventoryChanged(const std::vector<PetInstanceRef>* newlyAdded) = 0;
        // The summon panel's view of a finished draw, then the draw's event.
        virtual void ShowDrawResults(const std::vector<DrawReward>& results) = 0;
        virtual void ReportDrawProgressed() = 0;

    protected:
        ~Host() = default;
    };

    // True when a draw started (paid, or free for a cost below 1). A draw still showing is
    // granted in full, and committed, before the next one is paid.
    static bool TryDraw(Host& host, int count, int cost);
    // Resolves what is left of the running draw, saves and reports it.
    static void CompleteRunningDraw(Host& host);
    // One summon of a running draw: rolled, granted and added to the draw's results.
    static void ResolveSummon(Host& host, PetDraws::State& draw);
    static bool ShouldConvertDuplicateToBondingStones(const Host& host, const PetRef& pet);
    // Pays the duplicate out in bonding stones with its summon's progress and credit.
    static bool TryConvertDuplicateToBondingStones(Host& host, const PetRef& pet, int& stoneAmount);

private:
    static engine::Routine DrawRoutine(Host& host, int count);
    static void FinishDraw(Host& host);
};
