/*
 * Changes the owned pet copies and the equipment slots on behalf of a host that supplies
 * inventory, tuning, events and saving. Copies of one pet share progress, level, bond, awakening
 * and stat slots, so code that adds, removes, fuses or levels a copy spreads the result over the
 * rest through SyncSharedProgress or ApplySharedStarUnlocks. A slot is held in two places: the
 * inventory names the equipped pet, and the slot's runtime state names the copy shown. The
 * inventory entry has to be set first, because SyncSlotRuntimeState reads it. Internal steps such
 * as HandleUnequip and RemoveInstance leave saving to the operation that calls them.
 */
#include "pets/PetCopies.h"

#include <algorithm>
#include <climits>

#include "app/data/TextTrim.h"
#include "app/save/SaveChange.h"
#include "armory/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "eternal/PrestigeManager.h"
#include "pets/PetDrawShow.h"
#include "pets/PetDraws.h"
#include "pets/PetManager.h"
#include "pets/PetPassiveStacks.h"
#include "pets/PetProgressRules.h"
#include "pets/PetSharedStatSlots.h"
#include "pets/PetStatPush.h"
#include "pets/PetTuning.h"

namespace {

using MyGame::text::IsBlank;

// Eligible copies grouped by (pet, star), groups in order of their first member.
std::vector<std::vector<PetInstanceRef>> FuseGroups(const std::vector<PetInstanceRef>& owned, int maxStar) {
    std::vector<std::vector<PetInstanceRef>> groups;
    for (const PetInstanceRef& c : owned) {
        // Null entries, copies without a pet and copies already at the star cap never enter a
        // group, so a group of three or more is ready to fuse.
        if (!c || !c->pet || PetProgressRules::EffectiveStar(*c) >= maxStar) continue;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const std::vector<PetInstanceRef>& grp) {
            // The first member stands for the whole group, since all members match it in pet and
            // effective star.
            return grp[0]->pet == c->pet && PetProgressRules::EffectiveStar(*grp[0]) == PetProgressRules::EffectiveStar(*c);
        });
        if (g == groups.end())
            groups.push_back({c});
        else
            g->push_back(c);
    }
    return groups;
}

}  // namespace

// Level, progress and maxProgress come from the source alone, while bond and awakening take the
// highest value found on any copy, so a weaker source can't lower them. All values are worked out
// before the first write, which lets the source itself be one of the copies written to.
void PetCopies::SyncSharedProgress(Host& host, const PetRef& pet, const PetInstance* source) {
    if (!pet || !source) return;
    PetInventory& inventory = host.Inventory();
    int bond = std::max(0, source->bondLevel);
    // Awakened slots are capped at 3 per copy before the maximum is taken. With 2 on the source
    // and 5 on another copy, the 5 counts as 3 and every copy ends at 3.
    int awakened = std::min(source->awakenedUnlockedSlotCount, 3);
    for (const PetInstanceRef& c : inventory.Owned())
        if (c && c->pet == pet) {
            bond = std::max(bond, c->bondLevel);
            awakened = std::max(awakened, std::min(c->awakenedUnlockedSlotCount, 3));
        }
    awakened = std::max(0, awakened);
    const int maxProgress = std::max(1, std::max(source->maxProgress, host.Tuning().baseMaxProgress));
    // Progress has a floor of 0 but no ceiling, so an amount above maxProgress survives for later
    // level-ups.
    const int progress = std::max(0, source->progress);
    const int level = std::max(1, source->level);
    for (const PetInstanceRef& c : inventory.Owned())
        if (c && c->pet == pet) {
            c->maxProgress = maxProgress;
            c->progress = progress;
            c->level = level;
            c->bondLevel = bond;
            c->awakenedUnlockedSlotCount = awakened;
        }
}

// --- adding and removing ----------------------------------------------------------------------

PetInstanceRef PetCopies::AddInternal(Host& host, const PetRef& pet, bool& isNew, bool& becameUpgradable,
                                      bool stackDuplicates) {
    // A pet that is already owned gains one progress on its anchor copy. With stackDuplicates that
    // anchor is the result; otherwise a separate copy is added too, which is what fusion later
    // consumes. Saving and the PetAdded and PetsChanged events are left to the caller.
    isNew = false;
    becameUpgradable = false;
    PetInventory& inventory = host.Inventory();
    const int baseMaxProgress = host.Tuning().baseMaxProgress;
    PetInstanceRef anchor = inventory.AnchorOf(pet);
    PetInstanceRef result;
    bool wasFull = false;
    if (anchor) {
        // An anchor below level 1 is a recorded pet that was not yet acquired. Its first copy
        // lifts it to level 1 and counts as new, without a second entry in the inventory.
        if (anchor->level < 1) {
            anchor->progress += 1;
            anchor->isNewlyAcquired = true;
            anchor->level = 1;
            anchor->maxProgress = std::max(anchor->maxProgress, baseMaxProgress);
            isNew = true;
        } else {
            // Read before the increment, so that becameUpgradable reports only the step that fills
            // the bar.
            wasFull = anchor->progress >= anchor->maxProgress;
            anchor->progress += 1;
        }
        if (LevelManager* levels = host.Levels()) levels->AddPetPoints(ProgressPointsPerSummon);
        if (stackDuplicates) {
            result = anchor;
        } else {
            // The duplicate starts with the anchor's progress, level and maxProgress, taken after
            // the increment, so it matches the shared values from the start.
            result = std::make_shared<PetInstance>(pet, anchor->progress, anchor->level, anchor->maxProgress, 1, 0, 0);
            result->isNewlyAcquired = false;
            inventory.Add(result);
            host.InitializePetStats(result, nullptr);
            PetPassiveStacks::Initialize(result, nullptr, nullptr);
        }
    } else {
        result = std::make_shared<PetInstance>(pet, 1, 1, baseMaxProgress, 1, 0, 0);
        result->isNewlyAcquired = true;
        isNew = true;
        inventory.Add(result);
        host.InitializePetStats(result, nullptr);
        PetPassiveStacks::Initialize(result, nullptr, nullptr);
        if (LevelManager* levels = host.Levels()) levels->AddPetPoints(ProgressPointsPerSummon);
    }
    // Looked up again because the inventory may have gained its first copy of this pet above. The
    // result stands in when there is still no anchor.
    PetInstanceRef source = inventory.AnchorOf(pet);
    if (!source) source = result;
    if (pet) SyncSharedProgress(host, pet, source.get());
    // Must follow the sync, which can raise maxProgress. With maxProgress 3, going from 2 to 3
    // sets the flag; going from 3 to 4 does not, because the bar was already full.
    becameUpgradable = source->level >= 1 && source->progress >= source->maxProgress && !wasFull;

    if (CurrencyManager* currency = CurrencyManager::Instance) currency->PetSpawned();
    host.CreditSummons(1);
    host.UpdatePetButtonContainerUnlockState();

    result->starLevel = std::max(1, result->starLevel);
    EnsureStatsInitialized(host, result);
    PetPassiveStacks::Ensure(result);
    if (pet) {
        // Binding covers all owned copies, the one just added included, before the star unlocks
        // are worked out on the shared slots.
        host.StatSlotLists().BindAll(pet, inventory.Owned());
        ApplySharedStarUnlocks(host, pet);
    }
    return result;
}

// Adds one copy in stacking mode, so a repeat only raises the anchor's progress. The save comes
// before the events, and PetAdded is raised only for a pet that is new.
void PetCopies::AddOwned(Host& host, const PetRef& pet) {
    if (!pet) return;
    bool isNew = false, upgradable = false;
    PetInstanceRef copy = AddInternal(host, pet, isNew, upgradable, true);
    host.SaveInventory();
    if (isNew) host.Face().PetAdded().Raise(copy);
    host.UpdatePetButtonPingSignal();
    host.Face().PetsChanged().Raise();
}

// Takes out exactly this copy and repairs the slots that show its pet. It neither saves nor raises
// PetsChanged; TryFuse does both once after its removals.
void PetCopies::RemoveInstance(Host& host, const PetInstanceRef& instance) {
    if (!instance) return;
    PetInventory& inventory = host.Inventory();
    if (!inventory.Remove(instance)) return;
    const PetRef pet = instance->pet;
    // Asked after the removal, so it tells whether another copy remains to take over the slots.
    const bool others = pet && inventory.FirstOf(pet) != nullptr;
    for (int i = 0; i < inventory.SlotCount(); ++i) {
        if (!pet || inventory.EquippedPet(i) != pet) continue;
        if (others) {
            PetInstanceRef shown = EquippedInstance(host, i);
            // Slots record the pet, not the copy, so a match on the pet is not enough. A slot
            // showing a different copy is left as it is; only one that showed the removed copy, or
            // shows none, moves on to the best remaining copy.
            if (shown && shown != instance) continue;
            PetInstanceRef best = inventory.BestOf(pet);
            EnsureStatsInitialized(host, best);
            PetPassiveStacks::Ensure(best);
            SyncSlotRuntimeState(host, i, best);
        } else {
            HandleUnequip(host, i);
        }
    }
    host.Face().PetRemoved().Raise(instance);
    if (others) {
        host.StatSlotLists().BindAll(pet, inventory.Owned());
        ApplySharedStarUnlocks(host, pet);
    }
    // The shared stat slots are dropped only with the last copy, after the slots above have been
    // unequipped.
    if (pet && !inventory.FirstOf(pet)) host.StatSlotLists().Drop(pet);
}

// Removes the first owned copy of the pet. Unlike RemoveInstance, it empties every slot holding
// that pet even when other copies remain, and it saves and notifies by itself.
void PetCopies::RemoveOwned(Host& host, const PetRef& pet) {
    PetInventory& inventory = host.Inventory();
    PetInstanceRef copy = inventory.FirstOf(pet);
    if (!copy) return;
    inventory.Remove(copy);
    for (int i = 0; i < inventory.SlotCount(); ++i)
        if (inventory.EquippedPet(i) == pet) HandleUnequip(host, i);
    // HandleUnequip takes the pushed stats back only for an equipped pet; this call also covers a
    // pet that sat in no slot.
    host.Push().TakeBack(pet);
    if (inventory.FirstOf(pet)) {
        host.StatSlotLists().BindAll(pet, inventory.Owned());
        ApplySharedStarUnlocks(host, pet);
    }
    if (pet && !inventory.FirstOf(pet)) host.StatSlotLists().Drop(pet);
    host.Face().PetRemoved().Raise(copy);
    host.UpdatePetButtonPingSignal();
    host.Face().PetsChanged().Raise();
    host.SaveInventory();
}

// --- fusion -------------------------------------------------------------------------------------

bool PetCopies::TryFuse(Host& host, const std::vector<PetInstanceRef>& instances, PetInstanceRef& upgradedInstance) {
    // Fuses three copies of the same pet and effective star into the first of them. All checks
    // come before the first removal, so a false return leaves the inventory untouched and
    // upgradedInstance null.
    upgradedInstance = nullptr;
    PetInventory& inventory = host.Inventory();
    const int maxStarLevel = host.Tuning().maxStarLevel;
    std::vector<PetInstanceRef> candidates;
    for (const PetInstanceRef& given : instances) {
        if (!given) continue;
        PetInstanceRef owned;
        if (inventory.Holds(given)) {
            owned = given;
        } else {
            // A reference that is not held itself is replaced by the first owned copy of the same
            // pet. If there is none, the whole fusion is refused rather than that entry skipped.
            for (const PetInstanceRef& c : inventory.Owned())
                if (c && (c == given || (given->pet && c->pet == given->pet))) {
                    owned = c;
                    break;
                }
            if (!owned) return false;
        }
        // Repeated entries count once, also when two references resolve to the same owned copy, so
        // one copy can't pay for two places.
        if (std::find(candidates.begin(), candidates.end(), owned) == candidates.end()) candidates.push_back(owned);
    }
    // More than three candidates are accepted and all must match, but only the second and third
    // are consumed.
    if (candidates.size() < 3) return false;
    PetInstanceRef keeper = candidates[0];
    // The two copies gone, the star and the awakening stones commit together.
    MyGame::SaveChange change;
    if (!keeper->pet || PetProgressRules::EffectiveStar(*keeper) >= maxStarLevel) return false;
    for (const PetInstanceRef& c : candidates)
        if (!c->pet || c->pet != keeper->pet || PetProgressRules::EffectiveStar(*c) != PetProgressRules::EffectiveStar(*keeper)) return false;

    RemoveInstance(host, candidates[1]);
    RemoveInstance(host, candidates[2]);
    keeper->starLevel = std::clamp(keeper->starLevel + 1, 1, maxStarLevel);
    keeper->isNewlyAcquired = true;
    // The star has already been raised here, so the reward is for the star reached, not the one
    // left behind.
    host.AddAwakeningStones(PetProgressRules::GetFusionAwakeningReward(PetProgressRules::EffectiveStar(*keeper)));
    ApplyStarUnlocks(host, keeper);
    // From star 5 a pet keeps a single copy. Notification is off because the calls below announce
    // the change once for the whole fusion.
    if (PetProgressRules::EffectiveStar(*keeper) >= 5) CollapseDuplicates(host, keeper->pet, keeper, false, true);
    host.RefreshEquippedPetStats(keeper);
    host.Face().PetStatsChanged().Raise(keeper);
    host.SaveInventory();
    host.NotifyPetsChanged();
    upgradedInstance = keeper;
    return true;
}

bool PetCopies::HasAutoFuseCandidates(const Host& host) {
    // Uses the same grouping as AutoFuseAll, so both agree on which copies are eligible.
    for (const auto& g : FuseGroups(host.Inventory().Owned(), host.Tuning().maxStarLevel))
        if (g.size() > 2) return true;
    return false;
}

int PetCopies::AutoFuseAll(Host& host, PetInstanceRef& lastUpgradedInstance) {
    lastUpgradedInstance = nullptr;
    PetInventory& inventory = host.Inventory();
    if (inventory.Owned().empty()) return 0;
    std::vector<PetInstanceRef> upgraded;
    MyGame::SaveChange change;  // every fusion of the run in one commit
    int fusions = 0;
    bool fused = true;
    // Groups are rebuilt after each successful fusion, because it removes copies and can complete
    // a group one star higher. With a star cap of 3 or more, nine star-1 copies take four fusions:
    // three give star 2, and those three give one star 3. The limit of 512 bounds a single run.
    while (fused && fusions < 512) {
        fused = false;
        for (const auto& group : FuseGroups(inventory.Owned(), host.Tuning().maxStarLevel)) {
            // Walks the group in threes. A refused triple moves on to the next one; a success ends
            // the walk, since the group still lists consumed copies.
            for (size_t t = 0; t + 3 <= group.size() && !fused; t += 3) {
                PetInstanceRef keeper;
                if (TryFuse(host, {group[t], group[t + 1], group[t + 2]}, keeper)) {
                    lastUpgradedInstance = keeper;
                    if (std::find(upgraded.begin(), upgraded.end(), keeper) == upgraded.end()) upgraded.push_back(keeper);
                    ++fusions;
                    fused = true;
                }
            }
            if (fused) break;
        }
    }
    if (!upgraded.empty()) PlayAutoFuseRewardReveal(host, upgraded);
    return fusions;
}

void PetCopies::PlayAutoFuseRewardReveal(Host& host, const std::vector<PetInstanceRef>& upgradedInstances) {
    PetDraws& draws = host.Draws();
    // The fusions are finished by now, so returning here only skips the show. It does not start
    // while a draw is running or its routine is still set.
    if (upgradedInstances.empty() || draws.Running() || draws.Routine()) return;
    std::vector<PetInstanceRef> reveal;
    for (const PetInstanceRef& c : upgradedInstances)
        if (c && c->pet && std::find(reveal.begin(), reveal.end(), c) == reveal.end()) reveal.push_back(c);
    if (reveal.empty()) return;
    draws.SetSkipping(false);
    if (!host.Show().List() || !host.CanRunRoutines()) return;
    host.Show().ShowPanel();
    draws.SetRoutine(host.StartHostRoutine(host.AutoFuseRewardsShow(std::move(reveal))));
}

int PetCopies::CollapseDuplicates(Host& host, const PetRef& pet, const PetInstanceRef& preferredKeeper, bool notify,
                                  bool syncEquippedSlots) {
    // Reduces a pet to one copy once its highest star is above 4 and returns how many copies were
    // removed. Below that star, or with a single copy, it changes nothing and returns 0.
    PetInventory& inventory = host.Inventory();
    if (!pet || inventory.Owned().size() <= 1 || inventory.HighestStar(pet) <= 4) return 0;
    // A local list of the copies, so removing from the inventory in the loop below does not
    // disturb the iteration.
    const std::vector<PetInstanceRef> copies = inventory.CopiesOf(pet);
    if (copies.size() <= 1) return 0;
    PetInstanceRef kept = inventory.BestOf(pet);
    if (!kept) kept = copies[0];
    // The preferred copy wins only if it is owned and ranks better than the best copy found, so
    // the preference can't keep a weaker one.
    if (preferredKeeper && std::find(copies.begin(), copies.end(), preferredKeeper) != copies.end() &&
        PetProgressRules::IsBetterPetInstance(preferredKeeper.get(), kept.get()))
        kept = preferredKeeper;
    EnsureStatsInitialized(host, kept);
    PetPassiveStacks::Ensure(kept);
    std::vector<PetInstanceRef> removed;
    for (const PetInstanceRef& c : copies)
        if (c != kept) {
            inventory.Remove(c);
            removed.push_back(c);
        }
    if (removed.empty()) return 0;
    host.StatSlotLists().BindAll(pet, inventory.Owned());
    ApplySharedStarUnlocks(host, pet);
    // Slots may still point at a removed copy, so each one holding this pet is moved to the kept
    // copy.
    if (syncEquippedSlots)
        for (int i = 0; i < inventory.SlotCount(); ++i)
            if (inventory.EquippedPet(i) == pet) SyncSlotRuntimeState(host, i, kept);
    if (notify) {
        for (const PetInstanceRef& c : removed) host.Face().PetRemoved().Raise(c);
        host.NotifyPetsChanged();
    }
    return static_cast<int>(removed.size());
}

// --- equipment slots ------------------------------------------------------------------------------

PetInventory::SlotRuntime* PetCopies::RuntimeState(Host& host, int slotIndex) {
    // Capacity is ensured before the lookup, and the index is stamped on the state at each access.
    // The result can still be null, which callers check.
    host.EnsureSlotRuntimeCapacity();
    PetInventory::SlotRuntime* state = host.Inventory().Runtime(slotIndex);
    if (state) state->SetSlotIndex(slotIndex);
    return state;
}

PetInstanceRef PetCopies::EquippedInstance(Host& host, int slotIndex) {
    if (!host.Inventory().IsValidSlot(slotIndex)) return nullptr;
    // The runtime state knows the exact copy. Without one, the first owned copy of the slot's pet
    // is used, which need not be the best.
    if (PetInventory::SlotRuntime* state = RuntimeState(host, slotIndex); state && state->EquippedInstance)
        return state->EquippedInstance;
    return host.Inventory().FirstOf(host.Inventory().EquippedPet(slotIndex));
}

bool PetCopies::TryGetEquippedSlotIndex(Host& host, const PetInstanceRef& instance, int& slotIndex) {
    // Gives the first slot showing exactly this copy; another copy of the same pet doesn't match.
    // The index stays -1 on failure.
    slotIndex = -1;
    if (!instance) return false;
    PetInventory& inventory = host.Inventory();
    for (int i = 0; i < inventory.SlotCount(); ++i)
        if (inventory.EquippedPet(i) && EquippedInstance(host, i) == instance) {
            slotIndex = i;
            return true;
        }
    return false;
}

bool PetCopies::TryEquip(Host& host, int slotIndex, const PetInstanceRef& instance) {
    PetInventory& inventory = host.Inventory();
    if (!instance || !inventory.IsValidSlot(slotIndex) || !instance->pet) return false;
    if (!inventory.IsUnlocked(slotIndex)) return false;
    if (!inventory.Holds(instance)) return false;
    // The pet is already in this slot, so only the shown copy changes. No stats are pushed again,
    // no PetEquipped is raised and nothing is saved here.
    if (inventory.EquippedPet(slotIndex) == instance->pet) {
        instance->isNewlyAcquired = false;
        PetPassiveStacks::Ensure(instance);
        SyncSlotRuntimeState(host, slotIndex, instance);
        return true;
    }
    // The old pet leaves completely first, so its stats are taken back and PetUnequipped is raised
    // before PetEquipped.
    if (inventory.EquippedPet(slotIndex)) HandleUnequip(host, slotIndex);
    // Has to come before SyncSlotRuntimeState, which would deactivate the slot if the inventory
    // still showed it as empty.
    inventory.SetEquipped(slotIndex, instance->pet);
    instance->isNewlyAcquired = false;
    host.Push().State(instance);
    PetPassiveStacks::Ensure(instance);
    SyncSlotRuntimeState(host, slotIndex, instance);
    host.Face().PetEquipped().Raise(slotIndex, instance);
    host.NotifyPetsChanged();
    host.SaveInventory();
    return true;
}

bool PetCopies::TryUnequip(Host& host, int slotIndex) {
    PetInventory& inventory = host.Inventory();
    if (!inventory.IsValidSlot(slotIndex)) return false;
    if (!inventory.IsUnlocked(slotIndex) || !inventory.EquippedPet(slotIndex)) return false;
    // HandleUnequip clears the slot and raises PetUnequipped; saving and the general change event
    // are added here.
    HandleUnequip(host, slotIndex);
    host.SaveInventory();
    host.UpdatePetButtonPingSignal();
    host.Face().PetsChanged().Raise();
    return true;
}

void PetCopies::HandleUnequip(Host& host, int slotIndex) {
    PetInventory& inventory = host.Inventory();
    if (!inventory.IsValidSlot(slotIndex)) return;
    // The pet and the copy to report are read before the slot is cleared. The reported copy is the
    // first owned one, and it is null when RemoveInstance has just removed the last.
    const PetRef pet = inventory.EquippedPet(slotIndex);
    PetInstanceRef reported = inventory.FirstOf(pet);
    host.DeactivateSlotRuntime(slotIndex);
    if (pet) host.Push().TakeBack(pet);
    inventory.SetEquipped(slotIndex, nullptr);
    host.Face().PetUnequipped().Raise(slotIndex, reported);
}

void PetCopies::SyncSlotRuntimeState(Host& host, int slotIndex, const PetInstanceRef& instance) {
    if (!host.Inventory().IsValidSlot(slotIndex)) return;
    PetInventory::SlotRuntime* state = RuntimeState(host, slotIndex);
    if (!state) return;
    // The pet comes from the inventory, not from the instance passed in, so the inventory decides
    // what the slot shows. An empty slot is deactivated whatever instance is given.
    const PetRef pet = host.Inventory().EquippedPet(slotIndex);
    if (!pet) {
        host.DeactivateSlotRuntime(slotIndex);
        return;
    }
    state->EquippedPet = pet;
    state->EquippedInstance = instance;
    host.ShowFigure(slotIndex, state->EquippedPet);
    host.SyncPassives(slotIndex, state->EquippedPet, state->EquippedInstance);
}

// Returns false for an invalid index or a slot already open, so SlotUnlocked is raised once per
// unlock. There is no save call here.
bool PetCopies::UnlockSlot(Host& host, int slotIndex) {
    PetInventory& inventory = host.Inventory();
    if (!inventory.IsValidSlot(slotIndex) || inventory.IsUnlocked(slotIndex)) return false;
    inventory.SetUnlocked(slotIndex, true);
    host.Face().SlotUnlocked().Raise(slotIndex);
    host.UpdatePetButtonPingSignal();
    return true;
}

std::string PetCopies::RequirementText(const Host& host, int slotIndex) {
    if (!host.Inventory().IsValidSlot(slotIndex)) return {};
    std::string text;
    // The eternal-wave text takes precedence over the inventory's own requirement list. A slot
    // beyond the end of that list gives an empty text.
    if (TryGetPrestigeRequirementText(slotIndex, text)) return text;
    const std::vector<PetSlotUnlockRequirement>& requirements = host.Inventory().Requirements();
    if (slotIndex < static_cast<int>(requirements.size())) return requirements[static_cast<size_t>(slotIndex)].requirementText;
    return {};
}

bool PetCopies::TryGetPrestigeRequirementText(int slotIndex, std::string& requirementText) {
    requirementText.clear();
    PrestigeManager* prestige = PrestigeManager::Instance;
    if (!prestige || prestige->unlockablePetSlots.empty()) return false;
    for (const UnlockablePetSlot& entry : prestige->unlockablePetSlots)
        if (entry.slotIndex == slotIndex) {
            requirementText = PrestigeManager::BuildEternalWaveRequirementLabel(entry.requiredMaxWorld, true);
            // The first entry for the slot decides. A blank label counts as no requirement, which
            // sends RequirementText on to the inventory's list.
            return !IsBlank(requirementText);
        }
    return false;
}

// --- stat slots and passives of a copy ------------------------------------------------------------

void PetCopies::EnsureStatsInitialized(Host& host, const PetInstanceRef& instance) {
    if (!instance) return;
    // A copy with a pet uses the slots shared by that pet, so binding replaces any setup of its
    // own. Only a copy without a pet keeps private slots, which are set up afresh when missing or
    // of the wrong count.
    if (instance->pet) {
        host.StatSlotLists().Bind(instance);
        ApplySharedStarUnlocks(host, instance->pet);
        return;
    }
    if (instance->statSlots && instance->statSlots->size() == static_cast<size_t>(PetStatRules::MaxPetStatSlots))
        ApplyStarUnlocks(host, instance);
    else
        host.InitializePetStats(instance, nullptr);
}

void PetCopies::ApplyStarUnlocks(Host& host, const PetInstanceRef& instance) {
    if (!instance) return;
    if (instance->pet) {
        host.StatSlotLists().Bind(instance);
        ApplySharedStarUnlocks(host, instance->pet);
        return;
    }
    instance->EnsureStatSlotCapacity(PetStatRules::MaxPetStatSlots);
    const int open = PetProgressRules::GetUnlockedSlotCountForStarLevel(instance->starLevel);
    // Slots open from the front: with 2 open, slots 0 and 1 are unlocked and the rest are not.
    // isLocked is a separate flag and is cleared on all of them.
    for (int i = 0; i < PetStatRules::MaxPetStatSlots; ++i) {
        PetStatSlot& slot = (*instance->statSlots)[static_cast<size_t>(i)];
        slot.isLocked = false;
        slot.isUnlocked = i < open;
    }
}

void PetCopies::ApplySharedStarUnlocks(Host& host, const PetRef& pet) {
    if (!pet) return;
    // The anchor is the source of the shared values, with the best copy as a fallback. With no
    // copy owned there is nothing to update.
    PetInstanceRef source = host.Inventory().AnchorOf(pet);
    if (!source) source = host.Inventory().BestOf(pet);
    if (!source) return;
    host.StatSlotLists().Bind(source);
    SyncSharedProgress(host, pet, source.get());
    host.StatRules().RefreshDeterministicStats(source.get());
}

void PetCopies::NotifyInventoryChanged(Host& host, const std::vector<PetInstanceRef>* newlyAdded) {
    // PetAdded is raised per new copy, then PetsChanged once for the whole batch. A null list
    // raises only the general change.
    if (newlyAdded)
        for (const PetInstanceRef& c : *newlyAdded) host.Face().PetAdded().Raise(c);
    host.UpdatePetButtonPingSignal();
    host.Face().PetsChanged().Raise();
}

void PetCopies::UpgradeAll(Host& host) {
    const std::vector<PetInstanceRef>& owned = host.Inventory().Owned();
    // Each pass buys one level, then searches from the start again, because the sync changes the
    // other copies of the pet too. If the base maximum is 3, progress 7 of 3 at level 1 becomes 4
    // of 4 at level 2, then 0 of 5 at level 3, and stops.
    while (true) {
        auto it = std::find_if(owned.begin(), owned.end(), [](const PetInstanceRef& c) {
            return c && c->level > 0 && c->progress >= c->maxProgress;
        });
        if (it == owned.end()) break;
        PetInstance& c = **it;
        c.progress = std::max(0, c.progress - c.maxProgress);
        c.level += 1;
        c.maxProgress += 1;
        // Shares the reduced progress at once; otherwise each further copy would spend the same
        // progress again.
        if (c.pet) SyncSharedProgress(host, c.pet, &c);
    }
    // Saving and notifying happen once after all levels are bought, and also when none was.
    host.SaveInventory();
    host.UpdatePetButtonPingSignal();
    host.Face().PetsChanged().Raise();
}
