/*
 * Runs a summon draw in three stages: TryDraw pays and opens it, ResolveSummon rolls and grants
 * one summon at a time, and FinishDraw saves, commits and reports. Between them DrawRoutine
 * spreads the summons over time for the reveal, while CompleteRunningDraw resolves whatever
 * remains at once. Both paths work on the same active state in the host's PetDraws and count on
 * its resolved and total numbers, so a draw can pass from one to the other midway without granting
 * a summon twice.
 */
#include "pets/PetSummoning.h"

#include <algorithm>
#include <optional>

#include "app/save/SaveChange.h"
#include "economy/CurrencyManager.h"
#include "economy/EconomySaveKeys.h"
#include "pets/PetDrawShow.h"
#include "pets/PetProgressRules.h"
#include "pets/PetSoulShardPurse.h"
#include "pets/PetTuning.h"

using DrawRewardKind = PetManager::DrawRewardKind;

bool PetSummoning::TryDraw(Host& host, int count, int cost) {
    if (count < 1 || !host.IsPetSummoningUnlocked()) return false;
    // Summons tapped back to back must not keep one change open for as long as they last.
    PetDraws& draws = host.Draws();
    // The price is checked before the running draw is touched, so a tap the player cannot pay for
    // leaves the current reveal going. Completing the old draw first also closes its save change
    // before a new one is opened below.
    if (draws.Running()) {
        const bool affordable = cost < 1 || (CurrencyManager::Instance ? CurrencyManager::Instance->soulShards >= cost
                                                                       : EconomySaveKeys::SoulShards.Get() >= cost);
        if (!affordable) return false;
        CompleteRunningDraw(host);
    }
    // The scrolls, every summon and the saved inventory commit together, once the draw has
    // granted its last pet (its reveal runs over a few frames).
    MyGame::SaveChange change;
    if (cost >= 1 && !host.Shards().TrySpend(cost)) return false;
    // The save change moves into the draw because it has to outlive this call: FinishDraw commits
    // it, possibly many frames later. The unlocked rarities are read once here, so a pet level
    // gained during the draw does not alter what its later summons may give.
    draws.Begin(count, host.SummonRoll().GetUnlockedRaritiesForDraw(), std::move(change));
    host.Show().ShowPanel();
    if (host.Tuning().drawRevealInterval > 0 && host.CanRunRoutines())
        draws.SetRoutine(host.StartHostRoutine(DrawRoutine(host, count)));
    else
        CompleteRunningDraw(host);
    return true;
}

engine::Routine PetSummoning::DrawRoutine(Host& host, int count) {
    PetDraws& draws = host.Draws();
    PetDrawShow& show = host.Show();
    show.ClearList();
    draws.SetSummarySoundPlayed(false);
    // The active draw is looked up again on each pass, since it may have changed during a wait.
    for (int i = 0; i < count && draws.Active() && draws.Active()->resolved < draws.Active()->total; ++i) {
        // The result count before the summon tells later whether it produced anything, and marks
        // where an instant reveal has to start. With 3 results shown and 7 summons left when the
        // player skips, before is 3 and only the cards from index 3 on are added.
        const size_t before = draws.Active()->results.size();
        if (draws.Skipping()) {
            // The rest of the draw at once, closed by one summary sound.
            while (draws.Active()->resolved < draws.Active()->total) ResolveSummon(host, *draws.Active());
            host.ShowResultsInstantly(before);
            const PetDraws::State& all = *draws.Active();
            show.PlaySummarySound(all.legendaryFound, all.upgradeFound, all.newFound);
            draws.SetSummarySoundPlayed(true);
            host.ReportDrawProgressed();
            break;
        }
        ResolveSummon(host, *draws.Active());
        host.ReportDrawProgressed();
        // A summon that granted nothing has no card, so the loop goes on without a wait.
        if (draws.Active()->results.size() == before) continue;
        if (!show.List()) {
            // No result list in this scene: the summons still come one after another.
            co_await engine::WaitForSeconds(host.Tuning().drawRevealInterval);
            continue;
        }
        // Held by value, since the checks after the wait must not depend on a results list that
        // can grow or be moved away meanwhile.
        DrawReward shown = draws.Active()->results.back();
        PetInstanceRef copy = shown.Instance;
        co_await host.DisplayDrawnReward(shown, copy);
        if (shown.Kind == DrawRewardKind::Pet && copy && shown.Rarity >= PetRarity::Legendary && !draws.Skipping())
            co_await engine::WaitForSeconds(0.05f);
    }
    // Covers a skip that came during the last card's reveal, when the loop ended before reaching
    // its skip branch. The flag keeps the sound from playing twice.
    if (draws.Skipping() && !draws.SummarySoundPlayed() && draws.Active())
        show.PlaySummarySound(draws.Active()->legendaryFound, draws.Active()->upgradeFound, draws.Active()->newFound);
    // The handle is dropped before completing, as CompleteRunningDraw would otherwise stop the
    // very routine that is calling it.
    draws.ForgetRoutine();
    CompleteRunningDraw(host);
    draws.SetSkipping(false);
}

void PetSummoning::CompleteRunningDraw(Host& host) {
    PetDraws& draws = host.Draws();
    if (!draws.Active()) return;
    // Called from outside the reveal, this stops the routine first so that it cannot resume on a
    // draw that is already finished.
    if (draws.Routine()) {
        engine::RoutineHandle running = draws.Routine();
        draws.ForgetRoutine();
        host.StopHostRoutine(running);
    }
    while (draws.Active()->resolved < draws.Active()->total) ResolveSummon(host, *draws.Active());
    FinishDraw(host);
}

void PetSummoning::FinishDraw(Host& host) {
    PetDraws& draws = host.Draws();
    // The inventory is saved before the commit so that it lands in the same change as the payment.
    // Listeners get newlyAdded before done is moved into SetLast; after that move the results are
    // read from Last().
    PetDraws::State done = draws.TakeActive();
    host.SaveInventory();
    draws.CommitChange();
    host.NotifyInventoryChanged(&done.newlyAdded);
    draws.SetLast(std::move(done));
    host.ShowDrawResults(draws.Last()->results);
    host.ReportDrawProgressed();
}

void PetSummoning::ResolveSummon(Host& host, PetDraws::State& draw) {
    if (draw.resolved >= draw.total) return;
    // Counted before the roll, so a summon that ends up granting nothing still uses its turn and
    // the loops that wait for resolved to reach total come to an end.
    ++draw.resolved;
    PetSummonRoll roll = host.SummonRoll();
    DrawReward reward = roll.GetRandomReward(draw.unlockedRarities);
    // The mythic pity moves once per summon, after the stone reward had its chance to replace the
    // first roll, so dropped tells the final outcome.
    bool dropped = false;
    reward = roll.ResolveAwakeningMythicStoneReward(reward, dropped);
    roll.UpdateAwakeningMythicPityAfterSummon(dropped);
    std::optional<DrawReward> shown;
    switch (reward.Kind) {
        case DrawRewardKind::AwakeningStones:
            host.AddAwakeningStones(std::max(reward.AwakeningStoneAmount, 1));
            host.GrantPetProgressForSummonReward();
            host.CreditSummons(1);
            shown = reward;
            break;
        case DrawRewardKind::BondingStones:
            host.AddBondingStones(std::max(reward.BondingStoneAmount, 1));
            host.GrantPetProgressForSummonReward();
            host.CreditSummons(1);
            shown = reward;
            break;
        case DrawRewardKind::Pet: {
            if (!reward.Pet) break;
            int stones = 0;
            if (TryConvertDuplicateToBondingStones(host, reward.Pet, stones)) {
                // The converted reward keeps the pet's rarity: a Legendary duplicate paid out as
                // stones still sets legendaryFound below.
                shown = DrawReward{DrawRewardKind::BondingStones, nullptr, reward.Pet->rarity, stones, 0, reward.DropPool,
                                   false, nullptr};
                break;
            }
            bool isNew = false, upgradable = false;
            PetInstanceRef copy = host.AddPetToInventoryInternal(reward.Pet, isNew, upgradable, false);
            if (!copy) break;
            reward.Instance = copy;
            shown = reward;
            if (isNew) {
                draw.newFound = true;
                draw.newlyAdded.push_back(copy);
            }
            if (upgradable || PetProgressRules::IsInstanceUpgradable(copy.get())) draw.upgradeFound = true;
            break;
        }
    }
    if (!shown) return;
    if (shown->Kind == DrawRewardKind::AwakeningStones || shown->Rarity >= PetRarity::Legendary) draw.legendaryFound = true;
    draw.results.push_back(std::move(*shown));
}

bool PetSummoning::ShouldConvertDuplicateToBondingStones(const Host& host, const PetRef& pet) {
    return pet && host.GetHighestStarLevel(pet) >= PetProgressRules::DuplicateBondingStoneConversionStarThreshold &&
           host.IsPetOwned(pet);
}

bool PetSummoning::TryConvertDuplicateToBondingStones(Host& host, const PetRef& pet, int& stoneAmount) {
    // Zeroed first, so a caller reads 0 stones when the pet is not converted.
    stoneAmount = 0;
    if (!ShouldConvertDuplicateToBondingStones(host, pet)) return false;
    stoneAmount = host.SummonRoll().GetBondingStoneAmountForRarity(pet->rarity);
    host.AddBondingStones(stoneAmount);
    host.GrantPetProgressForSummonReward();
    host.CreditSummons(1);
    return true;
}
