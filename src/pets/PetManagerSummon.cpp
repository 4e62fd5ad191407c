// Summoning: soul shards buy summons; each summon rolls a pet of a rarity from the
// current pet draw level's table (with Legendary pity), or stones (PetSummonRoll.h).
// Summoning opens at the eternal wave's world.
#include <algorithm>

#include "app/save/SaveChange.h"
#include "app/save/PPAdapter.h"
#include "armory/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "pets/PetManagerBody.h"
#include "state/ProgressView.h"

// --- gate -------------------------------------------------------------------------------------

int PetManagerBody::GetPetSummoningUnlockWorldNumberStatic() {
    // A running manager decides by its own rule. Without one, the prestige world from the saved
    // progress is used, or the default when that is below 1.
    if (Instance) return Running()->ResolvePetSummoningUnlockWorldNumber();
    const int eternal = ProgressView::PrestigeUnlockWorld();
    return std::max(1, eternal >= 1 ? eternal : DefaultPetSummoningUnlockWorldNumber);
}

int PetManagerBody::GetPetSummoningUnlockDisplayWorldStatic() {
    return GetUnlockDisplayWorldForWorldNumber(GetPetSummoningUnlockWorldNumberStatic());
}

int PetManagerBody::GetCurrentWorldNumberForUnlockChecks() {
    return ProgressView::WorldNumber();
}

// Unlocked prestige opens summoning whatever world is passed in. Otherwise the world, raised to at
// least 1, must reach the unlock world.
bool PetManagerBody::IsPetSummoningUnlockedForWorldNumber(int worldNumber) const {
    if (ProgressView::PrestigeUnlocked()) return true;
    return std::max(worldNumber, 1) >= ResolvePetSummoningUnlockWorldNumber();
}

bool PetManagerBody::IsPetSummoningUnlocked() const {
    return IsPetSummoningUnlockedForWorldNumber(GetCurrentWorldNumberForUnlockChecks());
}

// Gives an answer even while no manager exists, using progress alone and the same prestige
// shortcut as the member check.
bool PetManagerBody::IsPetSummoningUnlockedStatic() {
    if (Instance) return Running()->IsPetSummoningUnlocked();
    if (ProgressView::PrestigeUnlocked()) return true;
    return GetCurrentWorldNumberForUnlockChecks() >= GetPetSummoningUnlockWorldNumberStatic();
}

// --- the draw -----------------------------------------------------------------------------------

bool PetManagerBody::TryDrawPets(int count, int cost) {
    if (count < 1 || !IsPetSummoningUnlocked()) return false;
    // A draw still showing is granted in full, and committed, before the next one is paid:
    // summons tapped back to back must not keep one change open for as long as they last.
    if (draws.Running()) {
        // The price is checked before the running draw is cut short, so a tap the player cannot
        // pay for leaves that reveal playing. Without a currency manager the saved amount is
        // compared.
        const bool affordable = cost < 1 || (CurrencyManager::Instance ? CurrencyManager::Instance->soulShards >= cost
                                                                       : EconomySaveKeys::SoulShards.Get() >= cost);
        if (!affordable) return false;
        CompleteRunningDraw();
    }
    // The scrolls, every summon and the saved inventory commit together, once the draw has
    // granted its last pet (its reveal runs over a few frames).
    MyGame::SaveChange change;
    if (cost >= 1 && !shards.TrySpend(cost)) return false;
    // The rarities are fixed here for the whole draw, so progress earned by its own summons does
    // not change the table halfway through.
    draws.Begin(count, SummonRoll().GetUnlockedRaritiesForDraw(), std::move(change));
    show.ShowPanel();
    // Without a reveal interval, or while this component is inactive, no routine is started and
    // every summon resolves within this call.
    if (drawRevealInterval > 0 && isActiveAndEnabled())
        draws.SetRoutine(StartRoutine(DrawRoutine(count)));
    else
        CompleteRunningDraw();
    return true;
}

engine::Routine PetManagerBody::DrawRoutine(int count) {
    show.ClearList();
    draws.SetSummarySoundPlayed(false);
    // The active draw is looked up again on each pass because the routine suspends between
    // summons, and the draw's state may have changed by the time it resumes.
    for (int i = 0; i < count && draws.Active() && draws.Active()->resolved < draws.Active()->total; ++i) {
        // Remembers where the new results begin, so a skip shows only those not yet revealed.
        const size_t before = draws.Active()->results.size();
        if (draws.Skipping()) {
            // The rest of the draw at once, closed by one summary sound.
            while (draws.Active()->resolved < draws.Active()->total) ResolveSummon(*draws.Active());
            ShowResultsInstantly(before);
            const DrawState& all = *draws.Active();
            show.PlaySummarySound(all.legendaryFound, all.upgradeFound, all.newFound);
            draws.SetSummarySoundPlayed(true);
            DrawProgressed().Raise();
            break;
        }
        ResolveSummon(*draws.Active());
        DrawProgressed().Raise();
        // A summon that yielded nothing to show moves straight on without a pause.
        if (draws.Active()->results.size() == before) continue;
        if (!show.List()) {
            // No result list in this scene: the summons still come one after another.
            co_await engine::WaitForSeconds(drawRevealInterval);
            continue;
        }
        // Copied into the routine, because a reference into the result list would not survive the
        // list growing or being moved away during the wait.
        DrawReward shown = draws.Active()->results.back();
        PetInstanceRef copy = shown.Instance;
        co_await DisplayDrawnReward(shown, copy);
        if (shown.Kind == DrawRewardKind::Pet && copy && shown.Rarity >= PetRarity::Legendary && !draws.Skipping())
            co_await engine::WaitForSeconds(0.05f);
    }
    // Covers a skip requested while the last reward was being shown: the loop then ends without
    // entering its skip branch, and the summary sound would be missed.
    if (draws.Skipping() && !draws.SummarySoundPlayed() && draws.Active())
        show.PlaySummarySound(draws.Active()->legendaryFound, draws.Active()->upgradeFound, draws.Active()->newFound);
    // The handle is dropped first, so that CompleteRunningDraw does not stop the very routine that
    // is calling it.
    draws.ForgetRoutine();
    CompleteRunningDraw();
    draws.SetSkipping(false);
}

// Ends a draw from either side, whether the reveal has run out or must be cut short. The routine
// is stopped before the rest is resolved, so no summon is handled twice, and without an active
// draw nothing happens.
void PetManagerBody::CompleteRunningDraw() {
    if (!draws.Active()) return;
    if (draws.Routine()) {
        engine::RoutineHandle running = draws.Routine();
        draws.ForgetRoutine();
        StopRoutine(running);
    }
    while (draws.Active()->resolved < draws.Active()->total) ResolveSummon(*draws.Active());
    FinishDraw();
}

// The state is taken out first, so listeners called from here no longer see this draw as active.
// The inventory is saved before the commit to be part of it, and notifications come after. The
// results are stored as last before the hook reads them.
void PetManagerBody::FinishDraw() {
    DrawState done = draws.TakeActive();
    SaveInventory();
    draws.CommitChange();
    NotifyInventoryChanged(&done.newlyAdded);
    draws.SetLast(std::move(done));
    if (GetHooks().showDrawResults) GetHooks().showDrawResults(*this, draws.Last()->results);
    DrawProgressed().Raise();
}

void PetManagerBody::ResolveSummon(DrawState& draw) {
    if (draw.resolved >= draw.total) return;
    // Counted before the roll, so a summon that yields nothing still uses up its turn and the
    // loops that wait for the total come to an end.
    ++draw.resolved;
    PetSummonRoll roll = SummonRoll();
    DrawReward reward = roll.GetRandomReward(draw.unlockedRarities);
    bool dropped = false;
    reward = roll.ResolveAwakeningMythicStoneReward(reward, dropped);
    // The pity is updated after every summon with whether the stone dropped, whatever kind of
    // reward came out.
    roll.UpdateAwakeningMythicPityAfterSummon(dropped);
    std::optional<DrawReward> shown;
    switch (reward.Kind) {
        case DrawRewardKind::AwakeningStones:
            AddAwakeningStones(std::max(reward.AwakeningStoneAmount, 1));
            GrantPetProgressForSummonReward();
            if (GetHooks().notifyPetSpawned) GetHooks().notifyPetSpawned(1);
            shown = reward;
            break;
        case DrawRewardKind::BondingStones:
            AddBondingStones(std::max(reward.BondingStoneAmount, 1));
            GrantPetProgressForSummonReward();
            if (GetHooks().notifyPetSpawned) GetHooks().notifyPetSpawned(1);
            shown = reward;
            break;
        case DrawRewardKind::Pet: {
            if (!reward.Pet) break;
            int stones = 0;
            // The conversion has already added the stones, granted the progress and raised the
            // hook, so only the result entry is built here.
            if (TryConvertDuplicateDrawToBondingStones(reward.Pet, stones)) {
                // The entry keeps the pet's rarity, so a converted Legendary still counts as a
                // legendary find below.
                shown = DrawReward{DrawRewardKind::BondingStones, nullptr, reward.Pet->rarity, stones, 0, reward.DropPool,
                                   false, nullptr};
                break;
            }
            bool isNew = false, upgradable = false;
            PetInstanceRef copy = AddPetToInventoryInternal(reward.Pet, isNew, upgradable, false);
            if (!copy) break;
            reward.Instance = copy;
            shown = reward;
            if (isNew) {
                draw.newFound = true;
                draw.newlyAdded.push_back(copy);
            }
            // A draw counts as an upgrade if adding the pet reported one or if the copy can be
            // upgraded now.
            if (upgradable || PetProgressRules::IsInstanceUpgradable(copy.get())) draw.upgradeFound = true;
            break;
        }
    }
    if (!shown) return;
    if (shown->Kind == DrawRewardKind::AwakeningStones || shown->Rarity >= PetRarity::Legendary) draw.legendaryFound = true;
    draw.results.push_back(std::move(*shown));
}

// --- duplicates and progress --------------------------------------------------------------------

bool PetManagerBody::ShouldConvertDuplicateDrawToBondingStones(const PetRef& pet) const {
    // Conversion needs both an owned pet and a highest star level at or above the threshold; below
    // that, a duplicate goes to the inventory.
    return pet && GetHighestStarLevel(pet) >= PetProgressRules::DuplicateBondingStoneConversionStarThreshold && IsPetOwned(pet);
}

bool PetManagerBody::TryConvertDuplicateDrawToBondingStones(const PetRef& pet, int& stoneAmount) {
    stoneAmount = 0;
    if (!ShouldConvertDuplicateDrawToBondingStones(pet)) return false;
    stoneAmount = SummonRoll().GetBondingStoneAmountForRarity(pet->rarity);
    AddBondingStones(stoneAmount);
    GrantPetProgressForSummonReward();
    if (GetHooks().notifyPetSpawned) GetHooks().notifyPetSpawned(1);
    return true;
}

// The two managers are independent: if one is missing, the other still receives its share.
void PetManagerBody::GrantPetProgressForSummonReward() {
    if (levelManager) levelManager->AddPetPoints(PetProgressPointsPerSummon);
    if (CurrencyManager* currency = CurrencyManager::Instance) currency->PetSpawned();
}

