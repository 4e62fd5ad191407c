// Owned copies: summons add copies, three copies of one star fuse into one more star,
// a pet at five stars keeps a single copy, and four equipment slots hold pets. All
// copies of a pet share progress, bond, awakening and one stat slot list.
#include <algorithm>
#include <cctype>
#include <climits>

#include "app/save/SaveChange.h"
#include "app/data/TextTrim.h"
#include "armory/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "eternal/PrestigeManager.h"
#include "pets/PetManagerBody.h"

namespace {

using MyGame::text::IsBlank;

}  // namespace

PetInstanceRef PetManagerBody::GetOwnedPetInstance(const PetRef& pet) const { return inventory.FirstOf(pet); }

PetInstanceRef PetManagerBody::GetProgressAnchorForPet(const PetRef& pet) const { return inventory.AnchorOf(pet); }

// Merges in two ways. Bond and awakening take the highest value found in the source or any owned
// copy, so a sync does not lower them; progress, level and maximum are copied from the source and
// overwrite the rest. With a source at bond 3, progress 7 and another copy at bond 5, progress 9,
// both end at bond 5, progress 7. Choosing the right source therefore matters.
void PetManagerBody::SyncSharedProgressForPet(const PetRef& pet, const PetInstance* source) {
    if (!pet || !source) return;
    int bond = std::max(0, source->bondLevel);
    int awakened = std::min(source->awakenedUnlockedSlotCount, 3);
    for (const PetInstanceRef& c : inventory.Owned())
        if (c && c->pet == pet) {
            bond = std::max(bond, c->bondLevel);
            awakened = std::max(awakened, std::min(c->awakenedUnlockedSlotCount, 3));
        }
    awakened = std::max(0, awakened);
    const int maxProgress = std::max(1, std::max(source->maxProgress, baseMaxProgress));
    const int progress = std::max(0, source->progress);
    const int level = std::max(1, source->level);
    // Writing starts only after all values are in locals, since the source may itself be one of
    // the copies being written.
    for (const PetInstanceRef& c : inventory.Owned())
        if (c && c->pet == pet) {
            c->maxProgress = maxProgress;
            c->progress = progress;
            c->level = level;
            c->bondLevel = bond;
            c->awakenedUnlockedSlotCount = awakened;
        }
}


PetInstanceRef PetManagerBody::GetBestOwnedInstanceForPet(const PetRef& pet) const { return inventory.BestOf(pet); }

int PetManagerBody::GetHighestStarLevel(const PetRef& pet) const { return inventory.HighestStar(pet); }

// --- adding and removing ----------------------------------------------------------------------

PetInstanceRef PetManagerBody::AddPetToInventoryInternal(const PetRef& pet, bool& isNew, bool& becameUpgradable,
                                                     bool stackDuplicates) {
    // Adds one summon of a pet. An owned pet gains a point of progress on its anchor copy and,
    // unless duplicates are stacked, a further copy; a pet not yet owned gets its first copy. Both
    // paths then meet to sync, report the summon and bind the stat slots. Saving and the inventory
    // events are left to the caller.
    isNew = false;
    becameUpgradable = false;
    PetInstanceRef anchor = GetProgressAnchorForPet(pet);
    PetInstanceRef result;
    bool wasFull = false;
    if (anchor) {
        // A copy below level 1 counts as not yet acquired: this summon lifts it to level 1 and
        // reports it as new.
        if (anchor->level < 1) {
            anchor->progress += 1;
            anchor->isNewlyAcquired = true;
            anchor->level = 1;
            anchor->maxProgress = std::max(anchor->maxProgress, baseMaxProgress);
            isNew = true;
        } else {
            // Noted before the point is added, so that becameUpgradable is reported on the
            // crossing alone: 4 of 5 going to 5 reports it, 5 going to 6 does not.
            wasFull = anchor->progress >= anchor->maxProgress;
            anchor->progress += 1;
        }
        if (LevelManager* levels = links.Levels()) levels->AddPetPoints(PetProgressPointsPerSummon);
        if (stackDuplicates) {
            result = anchor;
        } else {
            // The new copy takes over the anchor's progress values; bond and awakening reach it
            // through the sync below.
            result = std::make_shared<PetInstance>(pet, anchor->progress, anchor->level, anchor->maxProgress, 1, 0, 0);
            result->isNewlyAcquired = false;
            inventory.Add(result);
            InitializePetStats(result, nullptr);
            PetPassiveStacks::Initialize(result, nullptr, nullptr);
        }
    } else {
        result = std::make_shared<PetInstance>(pet, 1, 1, baseMaxProgress, 1, 0, 0);
        result->isNewlyAcquired = true;
        isNew = true;
        inventory.Add(result);
        InitializePetStats(result, nullptr);
        PetPassiveStacks::Initialize(result, nullptr, nullptr);
        if (LevelManager* levels = links.Levels()) levels->AddPetPoints(PetProgressPointsPerSummon);
    }
    // Looked up again because a first copy had no anchor when the method began.
    PetInstanceRef source = GetProgressAnchorForPet(pet);
    if (!source) source = result;
    if (pet) SyncSharedProgressForPet(pet, source.get());
    becameUpgradable = source->level >= 1 && source->progress >= source->maxProgress && !wasFull;

    if (CurrencyManager* currency = CurrencyManager::Instance) currency->PetSpawned();
    if (GetHooks().notifyPetSpawned) GetHooks().notifyPetSpawned(1);
    UpdatePetButtonContainerUnlockState();

    // The star floor is set before the stat slots are prepared.
    result->starLevel = std::max(1, result->starLevel);
    EnsurePetInstanceStatsInitialized(result);
    PetPassiveStacks::Ensure(result);
    if (pet) {
        statSlotLists.BindAll(pet, inventory.Owned());
        ApplySharedStarUnlocks(pet);
    }
    return result;
}

// Stacks duplicates, so a pet already owned gains progress but no further copy. PetAdded is raised
// for a newly acquired pet, whereas PetsChanged follows on each call with a valid pet.
void PetManagerBody::AddOwnedPet(const PetRef& pet) {
    if (!pet) return;
    bool isNew = false, upgradable = false;
    PetInstanceRef copy = AddPetToInventoryInternal(pet, isNew, upgradable, true);
    SaveInventory();
    if (isNew) PetAdded().Raise(copy);
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
}

// Takes out exactly this copy and repairs the slots that held its pet. It neither saves nor raises
// PetsChanged; TryFusePets, which calls it twice in a row, saves once at the end.
void PetManagerBody::RemovePetInstance(const PetInstanceRef& instance) {
    if (!instance) return;
    // A copy that is not in the inventory ends here, without events or slot changes.
    if (!inventory.Remove(instance)) return;
    const PetRef pet = instance->pet;
    // Asked after the removal, so it tells whether another copy is left to take over.
    const bool others = pet && GetOwnedPetInstance(pet) != nullptr;
    for (int i = 0; i < inventory.SlotCount(); ++i) {
        if (!pet || inventory.EquippedPet(i) != pet) continue;
        if (others) {
            PetInstanceRef shown = GetEquippedInstance(i);
            // The slot already shows a surviving copy and can stay as it is. The runtime state may
            // still point at the removed one, and in that case the best remaining copy replaces
            // it.
            if (shown && shown != instance) continue;
            PetInstanceRef best = GetBestOwnedInstanceForPet(pet);
            EnsurePetInstanceStatsInitialized(best);
            PetPassiveStacks::Ensure(best);
            SyncSlotRuntimeState(i, best);
        } else {
            HandleUnequip(i);
        }
    }
    PetRemoved().Raise(instance);
    if (others) {
        statSlotLists.BindAll(pet, inventory.Owned());
        ApplySharedStarUnlocks(pet);
    }
    // The shared slot list is dropped after PetRemoved has been raised, and ownership is asked
    // anew because handlers have run in between.
    if (pet && !GetOwnedPetInstance(pet)) statSlotLists.Drop(pet);
}

// Removes the first copy found for the pet. In contrast to RemovePetInstance, it clears every slot
// holding that pet, even if other copies remain, and it saves and raises PetsChanged itself.
void PetManagerBody::RemoveOwnedPet(const PetRef& pet) {
    PetInstanceRef copy = GetOwnedPetInstance(pet);
    if (!copy) return;
    inventory.Remove(copy);
    for (int i = 0; i < inventory.SlotCount(); ++i)
        if (inventory.EquippedPet(i) == pet) HandleUnequip(i);
    push.TakeBack(pet);
    if (GetOwnedPetInstance(pet)) {
        statSlotLists.BindAll(pet, inventory.Owned());
        ApplySharedStarUnlocks(pet);
    }
    if (pet && !GetOwnedPetInstance(pet)) statSlotLists.Drop(pet);
    PetRemoved().Raise(copy);
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
    SaveInventory();
}

// --- fusion -------------------------------------------------------------------------------------


bool PetManagerBody::TryFusePets(const std::vector<PetInstanceRef>& instances, PetInstanceRef& upgradedInstance) {
    // Resolves the given references to owned copies, checks that they match, then spends two of
    // them to raise the first by one star. The output stays null unless the fusion succeeds.
    upgradedInstance = nullptr;
    std::vector<PetInstanceRef> candidates;
    for (const PetInstanceRef& given : instances) {
        if (!given) continue;
        PetInstanceRef owned;
        if (inventory.Holds(given)) {
            owned = given;
        } else {
            // A reference that is not held itself is replaced by the first owned copy of the same
            // pet; if there is none, the whole fusion is refused.
            for (const PetInstanceRef& c : inventory.Owned())
                if (c && (c == given || (given->pet && c->pet == given->pet))) {
                    owned = c;
                    break;
                }
            if (!owned) return false;
        }
        // Several references can resolve to the same copy. Listing it once keeps one copy from
        // counting as two of the three needed.
        if (std::find(candidates.begin(), candidates.end(), owned) == candidates.end()) candidates.push_back(owned);
    }
    if (candidates.size() < 3) return false;
    PetInstanceRef keeper = candidates[0];
    // The two copies gone, the star and the awakening stones commit together.
    MyGame::SaveChange change;
    if (!keeper->pet || PetProgressRules::EffectiveStar(*keeper) >= maxStarLevel) return false;
    // All candidates have to match, even beyond the third, though only the second and third are
    // spent.
    for (const PetInstanceRef& c : candidates)
        if (!c->pet || c->pet != keeper->pet || PetProgressRules::EffectiveStar(*c) != PetProgressRules::EffectiveStar(*keeper)) return false;

    // Going through RemovePetInstance lets a slot that shows a spent copy move on to a surviving
    // one. The keeper is still owned, so the slot is not emptied.
    RemovePetInstance(candidates[1]);
    RemovePetInstance(candidates[2]);
    keeper->starLevel = std::clamp(keeper->starLevel + 1, 1, maxStarLevel);
    keeper->isNewlyAcquired = true;
    // The star has already risen, so the reward is that of the new star: three copies at 2 pay the
    // reward for star 3.
    AddAwakeningStones(PetProgressRules::GetFusionAwakeningReward(PetProgressRules::EffectiveStar(*keeper)));
    ApplyStarUnlocks(keeper);
    // From five stars on, the pet keeps a single copy. Notification is off because this method
    // raises its own change events below, so PetRemoved is not raised for the copies dropped here.
    if (PetProgressRules::EffectiveStar(*keeper) >= 5) CollapseDuplicateInstancesForPet(keeper->pet, keeper, false, true);
    RefreshEquippedPetStats(keeper);
    PetStatsChanged().Raise(keeper);
    SaveInventory();
    NotifyPetsChanged();
    upgradedInstance = keeper;
    return true;
}

namespace {

// Eligible copies grouped by (pet, star), groups in order of their first member.
std::vector<std::vector<PetInstanceRef>> FuseGroups(const std::vector<PetInstanceRef>& owned, int maxStar) {
    std::vector<std::vector<PetInstanceRef>> groups;
    for (const PetInstanceRef& c : owned) {
        // Copies at the maximum star are left out, as TryFusePets would refuse them.
        if (!c || !c->pet || PetProgressRules::EffectiveStar(*c) >= maxStar) continue;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const std::vector<PetInstanceRef>& grp) {
            // Comparing with the first member is enough, since a group starts with one copy and
            // only takes matching ones.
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

bool PetManagerBody::HasAutoFuseCandidates() const {
    for (const auto& g : FuseGroups(inventory.Owned(), maxStarLevel))
        if (g.size() > 2) return true;
    return false;
}

// Repeats single fusions until none is possible, regrouping after each one so that new stars can
// fuse in turn. Nine one-star copies of a pet, with a maximum above two stars, take four fusions:
// three make two-star copies, and the fourth turns those into one three-star copy. Returns the
// number of fusions.
int PetManagerBody::AutoFuseAll(PetInstanceRef& lastUpgradedInstance) {
    lastUpgradedInstance = nullptr;
    if (inventory.Owned().empty()) return 0;
    std::vector<PetInstanceRef> upgraded;
    MyGame::SaveChange change;  // every fusion of the run in one commit
    int fusions = 0;
    bool fused = true;
    // A pass without a fusion ends the run, and 512 fusions is the limit for one call.
    while (fused && fusions < 512) {
        fused = false;
        for (const auto& group : FuseGroups(inventory.Owned(), maxStarLevel)) {
            // Takes full triples only, so a group of seven offers two and leaves one copy over. If
            // a triple is refused, the next is tried.
            for (size_t t = 0; t + 3 <= group.size() && !fused; t += 3) {
                PetInstanceRef keeper;
                if (TryFusePets({group[t], group[t + 1], group[t + 2]}, keeper)) {
                    lastUpgradedInstance = keeper;
                    // A keeper that rises more than once is listed once.
                    if (std::find(upgraded.begin(), upgraded.end(), keeper) == upgraded.end()) upgraded.push_back(keeper);
                    ++fusions;
                    fused = true;
                }
            }
            // The groups were built before the fusion and still contain the spent copies, so they
            // must be rebuilt before going on.
            if (fused) break;
        }
    }
    if (!upgraded.empty()) PlayAutoFuseRewardReveal(upgraded);
    return fusions;
}

void PetManagerBody::PlayAutoFuseRewardReveal(const std::vector<PetInstanceRef>& upgradedInstances) {
    // A reveal does not start over a draw that is running or still has a routine; the fusions
    // themselves are already done by then.
    if (upgradedInstances.empty() || draws.Running() || draws.Routine()) return;
    std::vector<PetInstanceRef> reveal;
    for (const PetInstanceRef& c : upgradedInstances)
        if (c && c->pet && std::find(reveal.begin(), reveal.end(), c) == reveal.end()) reveal.push_back(c);
    if (reveal.empty()) return;
    draws.SetSkipping(false);
    if (!show.List() || !isActiveAndEnabled()) return;
    show.ShowPanel();
    draws.SetRoutine(StartRoutine(PetDrawReveals::DisplayAutoFuseRewards(*this, reveal)));
}

// Reduces a pet whose highest star is 5 or more to one copy and returns how many copies were
// removed. Pets at 4 stars or below are left alone because their copies can still be needed for
// fusion.
int PetManagerBody::CollapseDuplicateInstancesForPet(const PetRef& pet, const PetInstanceRef& preferredKeeper, bool notify,
                                                 bool syncEquippedSlots) {
    if (!pet || inventory.Owned().size() <= 1 || GetHighestStarLevel(pet) <= 4) return 0;
    const std::vector<PetInstanceRef> copies = inventory.CopiesOf(pet);
    if (copies.size() <= 1) return 0;
    PetInstanceRef kept = GetBestOwnedInstanceForPet(pet);
    if (!kept) kept = copies[0];
    // The preferred copy is a wish, not a guarantee: it has to be owned and rank better than the
    // best copy found.
    if (preferredKeeper && std::find(copies.begin(), copies.end(), preferredKeeper) != copies.end() &&
        PetProgressRules::IsBetterPetInstance(preferredKeeper.get(), kept.get()))
        kept = preferredKeeper;
    EnsurePetInstanceStatsInitialized(kept);
    PetPassiveStacks::Ensure(kept);
    std::vector<PetInstanceRef> removed;
    // The list of copies is separate from the inventory, so removing from the inventory does not
    // disturb this loop.
    for (const PetInstanceRef& c : copies)
        if (c != kept) {
            inventory.Remove(c);
            removed.push_back(c);
        }
    if (removed.empty()) return 0;
    statSlotLists.BindAll(pet, inventory.Owned());
    ApplySharedStarUnlocks(pet);
    // Slots store the pet and their runtime state stores the copy, so without this step a slot
    // could go on showing a removed one.
    if (syncEquippedSlots)
        for (int i = 0; i < inventory.SlotCount(); ++i)
            if (inventory.EquippedPet(i) == pet) SyncSlotRuntimeState(i, kept);
    if (notify) {
        for (const PetInstanceRef& c : removed) PetRemoved().Raise(c);
        NotifyPetsChanged();
    }
    return static_cast<int>(removed.size());
}

// --- equipment slots ------------------------------------------------------------------------------

PetManagerBody::PetSlotRuntimeState* PetManagerBody::GetRuntimeState(int slotIndex) {
    // Capacity is ensured before the lookup. The result can still be null, which callers have to
    // check.
    EnsureSlotRuntimeCapacity();
    PetSlotRuntimeState* state = inventory.Runtime(slotIndex);
    if (state) state->SetSlotIndex(slotIndex);
    return state;
}

PetInstanceRef PetManagerBody::GetEquippedInstance(int slotIndex) {
    if (!IsValidSlotIndex(slotIndex)) return nullptr;
    // The copy recorded in the runtime state comes first, as the slot itself names just the pet.
    // Without a recorded copy, the first owned copy of that pet stands in.
    if (PetSlotRuntimeState* state = GetRuntimeState(slotIndex); state && state->EquippedInstance) return state->EquippedInstance;
    return GetOwnedPetInstance(inventory.EquippedPet(slotIndex));
}

// Matches the exact copy, not the pet, so a second copy of an equipped pet is reported as not
// equipped, with index -1.
bool PetManagerBody::TryGetEquippedSlotIndex(const PetInstanceRef& instance, int& slotIndex) {
    slotIndex = -1;
    if (!instance) return false;
    for (int i = 0; i < inventory.SlotCount(); ++i)
        if (inventory.EquippedPet(i) && GetEquippedInstance(i) == instance) {
            slotIndex = i;
            return true;
        }
    return false;
}

bool PetManagerBody::TryEquipPet(int slotIndex, const PetRef& pet) {
    if (!pet) return false;
    // A pet that is not owned yields a null copy, which the overload refuses.
    return TryEquipPet(slotIndex, GetOwnedPetInstance(pet));
}

bool PetManagerBody::TryEquipPet(int slotIndex, const PetInstanceRef& instance) {
    if (!instance || !IsValidSlotIndex(slotIndex) || !instance->pet) return false;
    if (!inventory.IsUnlocked(slotIndex)) return false;
    if (!inventory.Holds(instance)) return false;
    // The slot already holds this pet, so at most the shown copy changes. Nothing is unequipped,
    // saved or announced.
    if (inventory.EquippedPet(slotIndex) == instance->pet) {
        instance->isNewlyAcquired = false;
        PetPassiveStacks::Ensure(instance);
        SyncSlotRuntimeState(slotIndex, instance);
        return true;
    }
    // The previous pet leaves completely, including its PetUnequipped event, before the slot is
    // given to the new one.
    if (inventory.EquippedPet(slotIndex)) HandleUnequip(slotIndex);
    // Has to come before SyncSlotRuntimeState, which reads the pet from the slot and would shut
    // the slot down if it were empty.
    inventory.SetEquipped(slotIndex, instance->pet);
    instance->isNewlyAcquired = false;
    push.State(instance);
    PetPassiveStacks::Ensure(instance);
    SyncSlotRuntimeState(slotIndex, instance);
    PetEquipped().Raise(slotIndex, instance);
    NotifyPetsChanged();
    SaveInventory();
    return true;
}

bool PetManagerBody::TryUnequipPet(int slotIndex) {
    if (!IsValidSlotIndex(slotIndex)) return false;
    if (!inventory.IsUnlocked(slotIndex) || !inventory.EquippedPet(slotIndex)) return false;
    // HandleUnequip does not save or raise PetsChanged, so both follow here.
    HandleUnequip(slotIndex);
    SaveInventory();
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
    return true;
}

// Shared by the equip, unequip and removal paths. It does not test whether the slot is unlocked;
// TryUnequipPet does that beforehand.
void PetManagerBody::HandleUnequip(int slotIndex) {
    if (!IsValidSlotIndex(slotIndex)) return;
    // Copied out of the slot because the slot is cleared before the event is raised.
    const PetRef pet = inventory.EquippedPet(slotIndex);
    // Null when the last copy has already left the inventory, as in RemovePetInstance, so handlers
    // of PetUnequipped must accept a null copy.
    PetInstanceRef reported = GetOwnedPetInstance(pet);
    DeactivateSlotRuntime(slotIndex);
    if (pet) push.TakeBack(pet);
    inventory.SetEquipped(slotIndex, nullptr);
    PetUnequipped().Raise(slotIndex, reported);
}

// Brings the runtime state, the figure and the passives in line with the slot. The pet comes from
// the inventory and the copy from the caller, who must pass one of that same pet.
void PetManagerBody::SyncSlotRuntimeState(int slotIndex, const PetInstanceRef& instance) {
    if (!IsValidSlotIndex(slotIndex)) return;
    PetSlotRuntimeState* state = GetRuntimeState(slotIndex);
    if (!state) return;
    const PetRef pet = inventory.EquippedPet(slotIndex);
    if (!pet) {
        DeactivateSlotRuntime(slotIndex);
        return;
    }
    state->EquippedPet = pet;
    state->EquippedInstance = instance;
    figures.Show(slotIndex, state->EquippedPet, transform(), Tuning());
    passives.Sync({gameObject(), this}, slotIndex, state->EquippedPet, state->EquippedInstance);
}

bool PetManagerBody::UnlockSlot(int slotIndex) {
    // A second call for the same slot returns false and raises no event.
    if (!IsValidSlotIndex(slotIndex) || inventory.IsUnlocked(slotIndex)) return false;
    inventory.SetUnlocked(slotIndex, true);
    SlotUnlocked().Raise(slotIndex);
    UpdatePetButtonPingSignal();
    return true;
}

std::string PetManagerBody::GetRequirementText(int slotIndex) const {
    if (!IsValidSlotIndex(slotIndex)) return {};
    std::string text;
    // A text from the prestige rules takes precedence; the configured text is the fallback.
    if (TryGetPrestigeRequirementText(slotIndex, text)) return text;
    if (slotIndex < static_cast<int>(slotRequirements.size()))
        return slotRequirements[static_cast<size_t>(slotIndex)].requirementText;
    return {};
}

bool PetManagerBody::TryGetPrestigeRequirementText(int slotIndex, std::string& requirementText) {
    requirementText.clear();
    PrestigeManager* prestige = PrestigeManager::Instance;
    if (!prestige || prestige->unlockablePetSlots.empty()) return false;
    for (const UnlockablePetSlot& entry : prestige->unlockablePetSlots)
        if (entry.slotIndex == slotIndex) {
            requirementText = PrestigeManager::BuildEternalWaveRequirementLabel(entry.requiredMaxWorld, true);
            // The first entry for the slot decides. A blank label counts as no requirement, so
            // GetRequirementText falls back to the configured one.
            return !IsBlank(requirementText);
        }
    return false;
}

int PetManagerBody::GetUnlockedSlotCount() const { return inventory.UnlockedCount(); }

int PetManagerBody::GetNextLockedSlotIndex() const { return inventory.NextLocked(); }

// --- stat slots and passives of a copy ------------------------------------------------------------

void PetManagerBody::EnsurePetInstanceStatsInitialized(const PetInstanceRef& instance) {
    if (!instance) return;
    // More than a check: for a copy with a pet this syncs progress across all copies from the
    // anchor and refreshes stats. A change to another copy's progress must therefore be synced
    // from that copy before this runs.
    if (instance->pet) {
        statSlotLists.Bind(instance);
        ApplySharedStarUnlocks(instance->pet);
        return;
    }
    // Without a pet there is no shared list. A list of the full size is kept and only its unlocks
    // are renewed; any other size is initialized.
    if (instance->statSlots && instance->statSlots->size() == static_cast<size_t>(PetStatRules::MaxPetStatSlots))
        ApplyStarUnlocks(instance);
    else
        InitializePetStats(instance, nullptr);
}


void PetManagerBody::ApplyStarUnlocks(const PetInstanceRef& instance) {
    if (!instance) return;
    if (instance->pet) {
        statSlotLists.Bind(instance);
        ApplySharedStarUnlocks(instance->pet);
        return;
    }
    instance->EnsureStatSlotCapacity(PetStatRules::MaxPetStatSlots);
    // Slots open from the front: a count of 2 opens indexes 0 and 1 and closes the rest.
    const int open = PetProgressRules::GetUnlockedSlotCountForStarLevel(instance->starLevel);
    for (int i = 0; i < PetStatRules::MaxPetStatSlots; ++i) {
        PetStatSlot& slot = (*instance->statSlots)[static_cast<size_t>(i)];
        slot.isLocked = false;
        slot.isUnlocked = i < open;
    }
}

// Runs in a fixed order: bind the source's slot list, merge the progress, then refresh, so the
// stats see the merged bond and awakening. Refreshing the source alone suffices because the copies
// share one slot list.
void PetManagerBody::ApplySharedStarUnlocks(const PetRef& pet) {
    if (!pet) return;
    PetInstanceRef source = GetProgressAnchorForPet(pet);
    if (!source) source = GetBestOwnedInstanceForPet(pet);
    if (!source) return;
    statSlotLists.Bind(source);
    SyncSharedProgressForPet(pet, source.get());
    StatRules().RefreshDeterministicStats(source.get());
}







// A null list means that nothing was added; the ping and PetsChanged follow either way.
void PetManagerBody::NotifyInventoryChanged(const std::vector<PetInstanceRef>* newlyAdded) {
    if (newlyAdded)
        for (const PetInstanceRef& c : *newlyAdded) PetAdded().Raise(c);
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
}

// Spends stored progress on levels, one level per turn, and searches again from the start each
// time. With a base maximum of 3 or less, level 1 with 7 of 3 becomes level 2 with 4 of 4, then
// level 3 with 0 of 5.
void PetManagerBody::UpgradePets() {
    const std::vector<PetInstanceRef>& owned = inventory.Owned();
    while (true) {
        auto it = std::find_if(owned.begin(), owned.end(), [](const PetInstanceRef& c) {
            return c && c->level > 0 && c->progress >= c->maxProgress;
        });
        if (it == owned.end()) break;
        PetInstance& c = **it;
        c.progress = std::max(0, c.progress - c.maxProgress);
        c.level += 1;
        c.maxProgress += 1;
        // Without this sync the other copies would keep the old progress, and the search would
        // find and level them separately.
        if (c.pet) SyncSharedProgressForPet(c.pet, &c);
    }
    SaveInventory();
    UpdatePetButtonPingSignal();
    PetsChanged().Raise();
}
