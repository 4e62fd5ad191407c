/*
 * Writes the owned pet copies and the equipment slots as one JSON text and rebuilds them from it,
 * with every step static and working on the Host passed in. Load notes the current save slot,
 * rebuilds the entries one by one, evens out progress and stats between copies of the same pet,
 * and then puts pets back into slots by name. Save writes only while that noted slot is still the
 * current one. Entries that cannot be rebuilt wait in the inventory as raw JSON and rejoin the
 * array at the next save. When the text is unusable or yields no copy, older plain name lists are
 * tried instead.
 */
#include "pets/PetInventorySaves.h"

#include <algorithm>
#include <cctype>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Log.h"
#include "pets/PetInventory.h"
#include "pets/PetPassiveStacks.h"
#include "pets/PetSharedStatSlots.h"
#include "pets/PetStatRules.h"
#include "pets/PetTuning.h"
#include "pets/PetSaveKeys.h"
#include "pets/PetSlotStateStore.h"

namespace {

using MyGame::PPAdapter;
namespace json = engine::json;

using MyGame::text::EqualsIgnoreCase;
using MyGame::text::IsBlank;
using MyGame::text::Lowered;
using MyGame::text::Trimmed;


}  // namespace



bool PetInventorySaves::CanWrite(Host& host) {
    if (SaveSlotManager::IsSlotTransitioning() || SaveSlotManager::AreWritesSuppressed()) return false;
    // Load sets the loaded slot, so after a switch the copies of the former slot cannot be written
    // over the new one until Load has run again.
    return host.Inventory().LoadedSlot() == SaveSlotManager::CurrentSlot();
}

// --- inventory -----------------------------------------------------------------------------

void PetInventorySaves::Save(Host& host) {
    if (!CanWrite(host)) return;
    const PetInventory& inventory = host.Inventory();
    PetInventoryWrapper wrapper;
    for (const PetInstanceRef& copy : inventory.Owned()) {
        if (!copy) continue;
        PetInstanceData d;
        d.petName = copy->pet ? copy->pet->petName : std::string();
        d.progress = copy->progress;
        d.level = copy->level;
        d.maxProgress = copy->maxProgress;
        d.isNewlyAcquired = copy->isNewlyAcquired;
        // The ranges match those Load applies, so a star of 0 is stored as 1 and an awakened count
        // of 5 as 3.
        d.starLevel = std::max(1, copy->starLevel);
        d.bondLevel = std::max(0, copy->bondLevel);
        d.awakenedUnlockedSlotCount = std::clamp(copy->awakenedUnlockedSlotCount, 0, 3);
        if (copy->statSlots)
            for (const PetStatSlot& s : *copy->statSlots) d.statSlots.push_back(PetStatSlotData::FromSlot(&s));
        d.threeStarPassives = PetPassiveStacks::Extract(copy->threeStarPassives.get(), PetPassiveTier::ThreeStar);
        d.fiveStarPassives = PetPassiveStacks::Extract(copy->fiveStarPassives.get(), PetPassiveTier::FiveStar);
        wrapper.petInstances.push_back(std::move(d));
    }
    // One snapshot goes both into the JSON and to PetSlotStateStore below, so the two records
    // cannot differ.
    wrapper.slotStates = host.CaptureSlotStateSnapshot();
    json::Json root = json::ToJson(wrapper);
    // Appended as raw JSON rather than through PetInstanceData, so fields that type does not know
    // survive. The kept entries end up after the live copies.
    for (const json::Json& kept : inventory.Kept()) root["petInstances"].push_back(kept);
    // The replace handler puts a substitute character where a string holds invalid UTF-8; the
    // default handler would throw and the whole save would be lost.
    PPAdapter::SetString(PetSaves::Inventory, root.dump(4, ' ', false, json::Json::error_handler_t::replace));
    PetSlotStateStore::SaveForActiveSlot(wrapper.slotStates);
    PPAdapter::Save();
}


std::vector<PetSlotStateData> PetInventorySaves::CaptureSlotStates(Host& host) {
    // Sizes the slot lists first, so the capture covers every slot even when nothing has set them
    // up yet.
    host.InitializeSlots();
    std::vector<PetSlotStateData> out;
    const std::vector<PetEquipmentSlot>& slots = host.Inventory().Slots();
    // The position becomes the saved index. An empty slot gets an empty name, which
    // RestoreSlotStates reads as nothing equipped.
    for (size_t i = 0; i < slots.size(); ++i)
        out.push_back({static_cast<int>(i), slots[i].isUnlocked, slots[i].equippedPet ? slots[i].equippedPet->petName : ""});
    return out;
}

void PetInventorySaves::Load(Host& host) {
    PetInventory& inventory = host.Inventory();
    const PetTuning& tuning = host.Tuning();
    // Set before the rebuild because CanWrite compares against it: a Save made further down would
    // be refused if this still named the former slot.
    inventory.SetLoadedSlot(SaveSlotManager::CurrentSlot());
    inventory.ClearCopies();
    host.StatSlotLists().Clear();
    // Without this a second load would add the same kept entries again, and the next save would
    // store them twice.
    inventory.ClearKept();

    const std::string text = PetSaves::Inventory.Has() ? PetSaves::Inventory.Get() : std::string();
    json::Json root;
    bool usable = !IsBlank(text);
    if (usable) {
        try {
            root = json::Json::parse(text);
        } catch (const std::exception&) {
            usable = false;
        }
    }
    // The order of the tests matters: operator[] with a name throws on a JSON array and would
    // insert a null member into an object lacking it, and this line is outside the try.
    if (!usable || !root.is_object() || !root.contains("petInstances") || !root["petInstances"].is_array()) {
        // The slots opened so far stay open even without a record of the pets (read before
        // the old name lists, whose save would write the slots as they stand now).
        const std::vector<PetSlotStateData> states = PetSlotStateStore::LoadForActiveSlot({});
        TryLoadLegacyInventory(host);
        // Runs after the name lists are read, so a stored slot can find a copy that was only just
        // added.
        RestoreSlotStates(host, &states);
        return;
    }

    const std::vector<PetSlotStateData> legacyStates =
        root.contains("slotStates") ? PetSlotStateStore::ReadList(root["slotStates"]) : std::vector<PetSlotStateData>();
    const std::vector<PetSlotStateData> chosen = PetSlotStateStore::LoadForActiveSlot(legacyStates);
    // Read once up front: TryLoadLegacyInventory may set the marker during this load, while the
    // entries and the last step must go by its value at the start.
    const bool migrated = IsProgressionV2Migrated();

    // A saved copy that does not rebuild is kept as it was stored and written back beside
    // the live ones: one bad entry (or a pet a content change removed) never costs the rest.
    auto keep = [&inventory](const json::Json& entry, size_t index, const std::string& why) {
        inventory.Keep(entry);
        // Needed for the log line only. The entry may be any JSON value, even a bare number, so
        // its shape is checked before the name is read.
        std::string name = entry.is_object() && entry.contains("petName") && entry["petName"].is_string()
                               ? entry["petName"].get<std::string>()
                               : std::string();
        engine::Log::Warning("[PetManager] saved pet " + std::to_string(index + 1) +
                             (name.empty() ? std::string() : " \"" + name + "\"") + " " + why +
                             "; kept unchanged in \"petInventory\"");
    };
    // While this is set, InitializePetStats leaves out the sharing between copies, because the
    // copy to take progress from is not known until all of them are in.
    inventory.SetLoading(true);
    const json::Json& entries = root["petInstances"];
    for (size_t i = 0; i < entries.size(); ++i) {
        const json::Json& entry = entries[i];
        try {
            auto read = json::FromJson<PetInstanceData>(entry);
            if (!read) {
                keep(entry, i, "does not read (" + read.error + ")");
                continue;
            }
            const PetInstanceData& d = *read.value;
            if (d.petName.empty()) {
                keep(entry, i, "has no pet name");
                continue;
            }
            PetRef pet;
            // Takes the first exact match, upper and lower case included; only the old name lists
            // are matched without regard to case.
            for (const PetRef& p : tuning.allPets)
                if (p && p->petName == d.petName) {
                    pet = p;
                    break;
                }
            if (!pet) {
                keep(entry, i, "names no pet of the catalogue");
                continue;
            }
            // Out-of-range values are pulled in rather than refused: progress -5 becomes 0 and a
            // maximum of 0 becomes 1. Before the migration, bond and awakening start at 0 whatever
            // the entry says, and its stat slots are not passed on.
            auto copy = std::make_shared<PetInstance>(pet, std::max(0, d.progress), std::max(0, d.level),
                                                      std::max(1, d.maxProgress), std::max(1, d.starLevel),
                                                      migrated ? std::max(0, d.bondLevel) : 0,
                                                      migrated ? std::clamp(d.awakenedUnlockedSlotCount, 0, 3) : 0);
            copy->isNewlyAcquired = d.isNewlyAcquired;
            host.InitializePetStats(copy, migrated ? &d.statSlots : nullptr);
            PetPassiveStacks::Initialize(copy, &d.threeStarPassives, &d.fiveStarPassives);
            // Comes last, so an entry that throws in an earlier step is only kept and not live as
            // well; otherwise the next save would store it twice.
            inventory.Add(copy);
        } catch (const std::exception& e) {
            keep(entry, i, std::string("failed to rebuild (") + e.what() + ")");
        }
    }
    inventory.SetLoading(false);

    if (inventory.Owned().empty()) {
        // No pet yet (or none rebuilt): the slots opened so far are restored all the same,
        // so a reload never locks a slot the player has earned.
        TryLoadLegacyInventory(host);
        // This branch returns before the marker step at the end, which TryLoadLegacyInventory has
        // already taken care of.
        SyncSharedProgressForAllPets(host);
        SyncSharedStatsForAllPets(host);
        RestoreSlotStates(host, &chosen);
        return;
    }
    // Makes up for the sharing skipped while the copies were loading.
    SyncSharedProgressForAllPets(host);
    SyncSharedStatsForAllPets(host);
    RestoreSlotStates(host, &chosen);

    // Collapsing can remove copies, so the shared values are evened out again and the result is
    // saved. With nothing removed, no write happens here.
    if (CollapseAllDuplicateInstancesAtThreshold(host, false, false) > 0) {
        SyncSharedProgressForAllPets(host);
        SyncSharedStatsForAllPets(host);
        host.SaveInventory();
    }
    if (!migrated) {
        MarkProgressionV2Migrated();
        // Stores the zeroed bond and awakening next to the new marker. Without this save the next
        // load would see the marker set and take the old values from the text.
        host.SaveInventory();
    }
}

void PetInventorySaves::InitializePetStats(Host& host, const PetInstanceRef& instance,
                                           const std::vector<PetStatSlotData>* sourceData) {
    // A copy with a pet is bound to that pet's shared list, and sourceData is read only for a copy
    // without one.
    if (!instance) return;
    if (instance->pet) {
        PetSharedStatSlots& statSlotLists = host.StatSlotLists();
        statSlotLists.GetOrCreate(instance->pet);
        statSlotLists.BindAll(instance->pet, host.Inventory().Owned());
        // Load calls this before the copy joins the inventory, so BindAll over the owned copies
        // misses it and it has to be bound by itself.
        statSlotLists.Bind(instance);
        if (!host.Inventory().Loading()) {
            host.SyncSharedProgressForPet(instance->pet, instance.get());
            host.ApplySharedStarUnlocks(instance->pet);
        }
        return;
    }
    // Must precede the loop, which dereferences statSlots and runs over its size.
    instance->EnsureStatSlotCapacity(PetStatRules::MaxPetStatSlots);
    for (size_t i = 0; i < instance->statSlots->size(); ++i) {
        PetStatSlot& slot = (*instance->statSlots)[i];
        // With 2 saved slots and 4 in the list, slots 0 and 1 take the saved values, and 2 and 3
        // are cleared unless they already hold one.
        if (sourceData && i < sourceData->size())
            (*sourceData)[i].ApplyTo(&slot);
        else if (!slot.hasValue)
            slot.ClearForReroll();
        // A lock without a value is dropped, even when it came from the saved data.
        if (!slot.hasValue) slot.isLocked = false;
    }
    host.ApplyStarUnlocks(instance);
}


void PetInventorySaves::SyncSharedProgressForAllPets(Host& host) {
    for (const PetRef& pet : host.Inventory().PetsInOrder())
        if (PetInstanceRef anchor = host.GetProgressAnchorForPet(pet)) host.SyncSharedProgressForPet(pet, anchor.get());
}

void PetInventorySaves::SyncSharedStatsForAllPets(Host& host) {
    for (const PetRef& pet : host.Inventory().PetsInOrder()) {
        host.StatSlotLists().BindAll(pet, host.Inventory().Owned());
        host.ApplySharedStarUnlocks(pet);
    }
}

int PetInventorySaves::CollapseAllDuplicateInstancesAtThreshold(Host& host, bool notify, bool syncEquippedSlots) {
    if (host.Inventory().Owned().size() < 2) return 0;
    // PetsInOrder returns a list of its own, so removing copies in the loop does not disturb the
    // walk.
    const std::vector<PetRef> seen = host.Inventory().PetsInOrder();
    int removed = 0;
    for (const PetRef& pet : seen) removed += host.CollapseDuplicateInstancesForPet(pet, nullptr, notify, syncEquippedSlots);
    return removed;
}

void PetInventorySaves::TryLoadLegacyInventory(Host& host) {
    // Marked even when no list is found: copies made here start with bond and awakening at 0, so
    // the migration has nothing left to reset.
    if (!IsProgressionV2Migrated()) MarkProgressionV2Migrated();
    const PetTuning& tuning = host.Tuning();
    const MyGame::SaveKey<std::string_view>* keys[] = {&PetSaves::LegacyOwnedPets, &PetSaves::LegacyOwnedPetsCapital,
                                                       &PetSaves::LegacyInventoryNames, &PetSaves::LegacyPetInventory,
                                                       &PetSaves::LegacyPetInventorySnake};
    std::string text;
    // The first key with non-blank text wins, and the lists are not merged.
    for (const auto* key : keys) {
        if (!key->Has()) continue;
        std::string value = key->Get();
        if (!IsBlank(value)) {
            text = std::move(value);
            break;
        }
    }
    if (text.empty()) return;
    bool added = false;
    std::string piece;
    // Ends one name. With Cat and Dog in the catalogue, "Cat; dog,,CAT" adds Cat and Dog, skips
    // the empty piece, and skips CAT as already owned.
    auto take = [&] {
        const std::string name = Trimmed(piece);
        // Cleared before the early returns, so a skipped name never runs into the next one.
        piece.clear();
        if (name.empty()) return;
        PetRef pet;
        for (const PetRef& p : tuning.allPets)
            if (p && EqualsIgnoreCase(p->petName, name)) {
                pet = p;
                break;
            }
        if (!pet || host.IsPetOwned(pet)) return;
        auto copy = std::make_shared<PetInstance>(pet, 1, 1, tuning.baseMaxProgress, 1, 0, 0);
        // Added before its stats are set up, the reverse of Load, so BindAll already includes it.
        host.Inventory().Add(copy);
        host.InitializePetStats(copy, nullptr);
        PetPassiveStacks::Initialize(copy, nullptr, nullptr);
        added = true;
    };
    for (char c : text) {
        if (c == ',' || c == ';' || c == '|' || c == '\n' || c == '\r')
            take();
        else
            piece += c;
    }
    // The last name has no separator after it.
    take();
    if (added) host.SaveInventory();
}





void PetInventorySaves::RestoreSlotStates(Host& host, const std::vector<PetSlotStateData>* slotStates) {
    PetInventory& inventory = host.Inventory();
    for (int i = 0; i < inventory.SlotCount(); ++i) {
        // The runtime is stopped while the slot still names its pet; only then is the pet taken
        // off.
        if (inventory.EquippedPet(i)) host.DeactivateSlotRuntime(i);
        inventory.SetEquipped(i, nullptr);
    }
    if (!slotStates || slotStates->empty()) return;
    std::map<std::string, PetInstanceRef> byName;
    for (const PetInstanceRef& c : inventory.Owned()) {
        if (!c || !c->pet || c->pet->petName.empty()) continue;
        // Later copies of a pet replace earlier ones, which does no harm because only the pet is
        // read from the match.
        byName[Lowered(c->pet->petName)] = c;
    }
    for (const PetSlotStateData& state : *slotStates) {
        if (!inventory.IsValidSlot(state.slotIndex)) continue;
        // A saved state can open a slot but not close one: a slot already open stays open when the
        // record says locked.
        const bool unlocked = inventory.IsUnlocked(state.slotIndex) || state.isUnlocked;
        inventory.SetUnlocked(state.slotIndex, unlocked);
        // A locked slot holds nothing (an old or edited save): the pet stays owned, off the wall.
        if (IsBlank(state.equippedPetName) || !unlocked) continue;
        // A name without an owned copy leaves the slot empty.
        if (auto it = byName.find(Lowered(state.equippedPetName)); it != byName.end())
            inventory.SetEquipped(state.slotIndex, it->second->pet);
    }
}



// --- markers -------------------------------------------------------------------------------

bool PetInventorySaves::IsProgressionV2Migrated() { return PetSaves::ProgressionV2Migrated.Get() == 1; }

void PetInventorySaves::MarkProgressionV2Migrated() {
    PetSaves::ProgressionV2Migrated.Set(1);
    // Flushed here because a caller may write nothing afterwards, as when TryLoadLegacyInventory
    // finds no list.
    PPAdapter::Save();
}
