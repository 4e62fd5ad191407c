/*
 * Keeps several loadouts of orb prefixes and holds the effects of the active one applied through
 * LegendaryAffixApplier. Loading takes the old effects out, reads the save slot's JSON record,
 * pads the loadouts to size, applies the active one and raises OnOrbsChanged. Player changes pass
 * CanWrite first, then edit the loadout and the applied effects together, raise the event and
 * save. appliedValues_ is the record of what is in force, so removal relies on it and not on the
 * loadouts. A change of card loadout switches the active index, and a change of save slot reloads
 * everything.
 */
#include "flask/LegendaryOrbManager.h"

#include <algorithm>
#include <string>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/StoredList.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/LegendaryAffixApplier.h"
#include "cards/LegendaryCodexManager.h"
#include "cards/LegendaryPrefixDatabase.h"

namespace {

const MyGame::SaveKey<std::string_view>& RecordKey(SaveSlot slot) {
    return slot == SaveSlot::Eternal ? FlaskSaveKeys::LegendaryOrbSaveDataEternal
                                     : FlaskSaveKeys::LegendaryOrbSaveDataNormal;
}
const MyGame::SaveKey<int>& ResetMarker(SaveSlot slot) {
    return slot == SaveSlot::Eternal ? FlaskSaveKeys::OrbsResetVersionEternal : FlaskSaveKeys::OrbsResetVersionNormal;
}

// One shared empty loadout, so that EquippedOrbs can return a reference even when the index points
// at nothing.
const LegendaryOrbManager::Loadout& NoLoadout() {
    static const LegendaryOrbManager::Loadout none;
    return none;
}

}  // namespace

// 0 passes as well: SaveOrbs writes it for an unfilled place, so a stored 0 must read back as
// valid and not be kept as an unknown orb.
bool LegendaryOrbManager::IsValidPrefix(int value) { return value >= 0 && value <= 21; }

const LegendaryOrbManager::Loadout& LegendaryOrbManager::EquippedOrbs() const {
    if (currentOrbLoadoutIndex < 0 || currentOrbLoadoutIndex >= static_cast<int>(orbLoadouts.size())) return NoLoadout();
    return orbLoadouts[static_cast<size_t>(currentOrbLoadoutIndex)];
}

// Pads before indexing, so the active index is in range on return. The reference points into
// orbLoadouts: don't hold it across a reload or anything that can grow the list.
LegendaryOrbManager::Loadout& LegendaryOrbManager::Active() {
    EnsureActiveCapacity();
    return orbLoadouts[static_cast<size_t>(currentOrbLoadoutIndex)];
}

LegendaryPrefix LegendaryOrbManager::GetEquippedOrbInSlot(int slotIndex) const {
    const Loadout& worn = EquippedOrbs();
    // The size is checked beside the slot count because the loadout is empty before the first
    // load.
    if (slotIndex < 0 || slotIndex >= numberOfOrbSlots || slotIndex >= static_cast<int>(worn.size()))
        return LegendaryPrefix::None;
    return worn[static_cast<size_t>(slotIndex)];
}

float LegendaryOrbManager::CalculateOrbValue(LegendaryPrefix prefix) const {
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    const LegendaryPrefixData* data = db ? db->GetData(prefix) : nullptr;
    if (!data) return 0;
    // A fixed whole-number prefix ignores the codex level. Otherwise each level adds one: a
    // minimum of 5 at level 3 gives 5 + (3 - 1) = 7.
    if (data->valueIsInteger && data->minValue == data->maxValue) return data->minValue;
    // Without a codex an orb is worth its first level.
    const int level = LegendaryCodexManager::Instance ? LegendaryCodexManager::Instance->GetProgress(prefix).level : 1;
    return data->minValue + static_cast<float>(level - 1);
}

// Looks through the slots of the active loadout only; the same prefix in another loadout does not
// count.
bool LegendaryOrbManager::IsOrbEquippedAnywhere(LegendaryPrefix prefix) const {
    if (prefix == LegendaryPrefix::None) return false;
    const Loadout& worn = EquippedOrbs();
    return std::find(worn.begin(), worn.end(), prefix) != worn.end();
}

bool LegendaryOrbManager::IsPrefixUnlockedForOrb(LegendaryPrefix prefix) const {
    // Without a codex nothing is unlocked, although CalculateOrbValue then still counts level 1.
    if (!IsValidPrefix(static_cast<int>(prefix)) || !LegendaryCodexManager::Instance) return false;
    return LegendaryCodexManager::Instance->GetProgress(prefix).level > 0;
}

// Stricter than TryEquipOrb: a prefix worn in another slot can't be chosen here, while TryEquipOrb
// would swap the two. The slot's own orb stays choosable.
bool LegendaryOrbManager::CanChoosePrefixForSlot(LegendaryPrefix prefix, int slot) const {
    if (slot < 0 || slot >= numberOfOrbSlots || !IsPrefixUnlockedForOrb(prefix)) return false;
    if (GetEquippedOrbInSlot(slot) == prefix) return true;
    return !IsOrbEquippedAnywhere(prefix);
}

// An orb already in the slot counts as selectable if the database lists it and it is unlocked, so
// true does not mean that a new choice exists.
bool LegendaryOrbManager::HasSelectablePrefixForSlot(int slot) const {
    LegendaryPrefixDatabase* db = LegendaryPrefixDatabase::Instance();
    if (slot < 0 || slot >= numberOfOrbSlots || !db) return false;
    return std::any_of(db->allPrefixes.begin(), db->allPrefixes.end(), [&](const auto& entry) {
        return entry && CanChoosePrefixForSlot(entry->prefixEnum, slot);
    });
}

// --- loadouts ---------------------------------------------------------------------

void LegendaryOrbManager::EnsureLoadoutCapacity(int targetCount, bool cloneFromCurrent) {
    // Leaves at least one loadout, each exactly as long as the slot count, and an index inside the
    // list. The other methods index without further checks on the strength of this.
    const size_t slots = static_cast<size_t>(std::max(0, numberOfOrbSlots));
    if (orbLoadouts.empty()) {
        orbLoadouts.emplace_back(slots, LegendaryPrefix::None);
        currentOrbLoadoutIndex = 0;
    }
    // Checked before the padding below: a stored index of 2 with only one stored loadout becomes
    // 0, although the padded list would have a place 2.
    if (currentOrbLoadoutIndex < 0 || currentOrbLoadoutIndex >= static_cast<int>(orbLoadouts.size()))
        currentOrbLoadoutIndex = 0;
    Loadout pattern(slots, LegendaryPrefix::None);
    // With cloneFromCurrent, added loadouts start as copies of the active one; otherwise they
    // start empty. Loadouts already in the list keep their orbs.
    if (cloneFromCurrent) pattern = orbLoadouts[static_cast<size_t>(currentOrbLoadoutIndex)];
    pattern.resize(slots, LegendaryPrefix::None);
    while (static_cast<int>(orbLoadouts.size()) < std::max(1, targetCount)) orbLoadouts.push_back(pattern);
    // Existing loadouts are fitted too, so a lower slot count cuts off the orbs in the last
    // places.
    for (Loadout& l : orbLoadouts) l.resize(slots, LegendaryPrefix::None);
    currentOrbLoadoutIndex = std::clamp(currentOrbLoadoutIndex, 0, static_cast<int>(orbLoadouts.size()) - 1);
}

// Adds empty loadouts, never copies, so that editing one loadout does not fill others.
void LegendaryOrbManager::EnsureActiveCapacity() {
    EnsureLoadoutCapacity(std::max(NumberOfOrbLoadouts, currentOrbLoadoutIndex + 1), false);
}

void LegendaryOrbManager::ApplyOrb(LegendaryPrefix prefix) {
    // A prefix already in the map is left alone, so its effect can't stack, and a codex level
    // gained since then shows only after it is removed and applied again.
    if (prefix == LegendaryPrefix::None || appliedValues_.count(prefix)) return;
    const float value = CalculateOrbValue(prefix);
    appliedValues_[prefix] = value;
    LegendaryAffixApplier::ApplyAffix(OrbWearer, prefix, value);
}

void LegendaryOrbManager::RemoveOrb(LegendaryPrefix prefix) {
    auto it = appliedValues_.find(prefix);
    if (it == appliedValues_.end()) return;
    // Copied out before the erase, which invalidates the iterator.
    const float value = it->second;
    appliedValues_.erase(it);
    LegendaryAffixApplier::RemoveAffix(OrbWearer, prefix, value);
}

void LegendaryOrbManager::ApplyLoadoutEffects(bool apply) {
    if (!apply) {
        // Whatever went in comes out, even if the loadout changed under it.
        while (!appliedValues_.empty()) RemoveOrb(appliedValues_.begin()->first);
        return;
    }
    // Relies on ApplyOrb skipping prefixes already in force; a caller that changes loadouts has to
    // take the old effects out first.
    for (LegendaryPrefix p : EquippedOrbs()) ApplyOrb(p);  // each distinct prefix once
}

// --- load and save ----------------------------------------------------------------

void LegendaryOrbManager::LoadOrbs() {
    // While this is false, HandleCardLoadoutChanged does nothing, so a card loadout event can't
    // act on half-loaded orbs.
    hasLoadedOrbs = false;
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    // Works from appliedValues_, so the previous slot's effects come out with the values they went
    // in with.
    ApplyLoadoutEffects(false);
    orbLoadouts.clear();
    currentOrbLoadoutIndex = 0;

    const MyGame::SaveKey<std::string_view>& key = RecordKey(loadedSaveSlot);
    bool fromOlderKey = false, fromOlderList = false, copiedPattern = false;
    std::string text;
    // The slot's own key wins. The legacy key is read only for the Normal slot, and only while
    // that slot has no record of its own.
    if (key.Has()) {
        text = std::string(key.Get());
    } else if (loadedSaveSlot == SaveSlot::Normal && FlaskSaveKeys::LegendaryOrbSaveDataLegacy.Has()) {
        text = std::string(FlaskSaveKeys::LegendaryOrbSaveDataLegacy.Get());
        fromOlderKey = true;
    }
    const size_t slots = static_cast<size_t>(std::max(0, numberOfOrbSlots));
    // For the older single list: numbers outside the valid range become empty places.
    auto readLoadout = [&](const std::vector<int>& list) {
        Loadout l(slots, LegendaryPrefix::None);
        for (size_t i = 0; i < slots && i < list.size(); ++i)
            if (IsValidPrefix(list[i])) l[i] = static_cast<LegendaryPrefix>(list[i]);
        return l;
    };
    bool loadedAny = false;
    keptOrbPlaces.Clear();
    // Parsing is told not to throw. Text that gives no object leaves no allLoadouts to find and
    // falls through to the older form below.
    const engine::json::Json root = text.empty() ? engine::json::Json() : engine::json::Json::parse(text, nullptr, false);
    const auto all = root.is_object() ? root.find("allLoadouts") : root.end();
    if (all != root.end() && all->is_array() && !all->empty()) {
        // Place by place: an orb this build does not know, or a loadout that does not read,
        // stays stored in its place until the player fills it.
        const std::string key(RecordKey(loadedSaveSlot).name);
        for (size_t l = 0; l < all->size(); ++l) {
            const engine::json::Json& stored = (*all)[l];
            const auto list = stored.is_object() ? stored.find("equippedOrbsList") : stored.end();
            Loadout loadout(slots, LegendaryPrefix::None);
            if (list == stored.end() || !list->is_array()) {
                // The stored value is kept whole and an empty loadout takes its place, so the
                // loadouts after it keep their positions.
                keptOrbPlaces.Keep(l, MyGame::KeptPlaces::SlotWhole, stored);
                MyGame::WarnKeptEntry("[LegendaryOrbManager]", l, "allLoadouts", key, "does not read as a loadout");
            } else {
                for (size_t i = 0; i < slots && i < list->size(); ++i) {
                    const engine::json::Json& orb = (*list)[i];
                    // With three slots, a stored [4, 99, 0] loads 4 into the first place and 0
                    // into the third, while 99 leaves the second empty and is kept for saving.
                    if (orb.is_number_integer() && IsValidPrefix(orb.get<int>())) {
                        loadout[i] = static_cast<LegendaryPrefix>(orb.get<int>());
                        continue;
                    }
                    keptOrbPlaces.Keep(l, i, orb);
                    MyGame::WarnKeptEntry("[LegendaryOrbManager]", i, "loadout " + std::to_string(l + 1), key,
                                          "names no orb of the game");
                }
            }
            // Pushed even when nothing in it could be read: keptOrbPlaces refers to loadouts by
            // this position.
            orbLoadouts.push_back(std::move(loadout));
        }
        // Taken without a range check; EnsureLoadoutCapacity puts a bad index back to 0.
        if (auto index = root.find("activeLoadoutIndex"); index != root.end() && index->is_number_integer())
            currentOrbLoadoutIndex = index->get<int>();
        loadedAny = true;
    } else if (!text.empty()) {
        // An unreadable record counts as missing.
        auto read = engine::json::FromText<OrbSaveData>(text);
        if (!read) {
            engine::Log::Warning("[LegendaryOrbManager] Unreadable orb record, read as missing: " + read.error);
        } else if (read.value->equippedOrbsList.size() == slots) {
            const Loadout l = readLoadout(read.value->equippedOrbsList);
            orbLoadouts.assign(NumberOfOrbLoadouts, l);
            fromOlderList = copiedPattern = loadedAny = true;
        }
    }
    if (!loadedAny) fromOlderKey = false;  // nothing taken from it, nothing to move
    // The index is checked against the list before it is padded.
    EnsureLoadoutCapacity(NumberOfOrbLoadouts, copiedPattern);
    ApplyLoadoutEffects(true);
    hasLoadedOrbs = true;
    OnOrbsChanged.Raise();
    // Rewrites older data under the slot's own key in the current form. If CanSave refuses, the
    // older record is still there for the next load.
    if (fromOlderKey || fromOlderList) SaveOrbs();
}

void LegendaryOrbManager::SaveOrbs() {
    // Also covers the save at the end of LoadOrbs, which does not pass through CanWrite.
    if (!CanSave()) return;
    EnsureLoadoutCapacity(NumberOfOrbLoadouts, false);
    OrbSaveData data;
    data.schemaVersion = OrbLoadoutSchemaVersion;
    data.activeLoadoutIndex = currentOrbLoadoutIndex;
    const size_t slots = static_cast<size_t>(std::max(0, numberOfOrbSlots));
    for (const Loadout& l : orbLoadouts) {
        OrbLoadoutData d;
        d.equippedOrbsList.assign(slots, 0);
        for (size_t i = 0; i < slots && i < l.size(); ++i) d.equippedOrbsList[i] = static_cast<int>(l[i]);
        data.allLoadouts.push_back(std::move(d));
    }
    // The JSON lists line up with orbLoadouts by loadout and slot, which lets kept values be put
    // back by the same positions.
    engine::json::Json root = engine::json::ToJson(data);
    if (!keptOrbPlaces.Empty())
        for (size_t l = 0; l < orbLoadouts.size(); ++l) {
            engine::json::Json& list = root["allLoadouts"][l]["equippedOrbsList"];
            bool anyFilled = false;
            for (size_t i = 0; i < list.size(); ++i) {
                // Read before the kept value goes in: that value may not be a number, and it must
                // not count as an orb the player placed.
                const bool filled = list[i].get<int>() != 0;
                anyFilled = anyFilled || filled;
                // A kept 99 is written back while its place is empty; once the player puts orb 7
                // there, 7 is saved.
                if (const engine::json::Json* kept = keptOrbPlaces.ForSave(l, i, filled)) list[i] = *kept;
            }
            // A loadout that could not be read goes back whole only while all its places are
            // empty. This comes last because it replaces the object that list refers to.
            if (const engine::json::Json* kept = keptOrbPlaces.ForSave(l, MyGame::KeptPlaces::SlotWhole, anyFilled))
                root["allLoadouts"][l] = *kept;
        }
    RecordKey(loadedSaveSlot).Set(MyGame::RecordText(root));
}

// Refuses when the loaded slot is not the current one, since saving then would carry one slot's
// orbs into another. Unlike CanWrite, it doesn't reload.
bool LegendaryOrbManager::CanSave() {
    if (SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) {
        engine::Log::Warning("[LegendaryOrbManager] Skipped SaveOrbs during save-slot transition.");
        return false;
    }
    const SaveSlot current = SaveSlotManager::CurrentSlot();
    if (loadedSaveSlot != current) {
        engine::Log::Warning("[LegendaryOrbManager] Skipped stale " + std::string(SaveSlotName(loadedSaveSlot)) +
                             " write while active slot is " + std::string(SaveSlotName(current)) + " (SaveOrbs).");
        return false;
    }
    return true;
}

// Gate for player changes. It may replace all loadouts, so callers run it before they take a
// reference or look at a slot.
bool LegendaryOrbManager::CanWrite(const char* reason) {
    if (SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) {
        engine::Log::Warning(std::string("[LegendaryOrbManager] Skipped ") + reason + " during save-slot transition.");
        return false;
    }
    const SaveSlot current = SaveSlotManager::CurrentSlot();
    if (loadedSaveSlot != current) {
        engine::Log::Warning("[LegendaryOrbManager] Reloading stale " + std::string(SaveSlotName(loadedSaveSlot)) +
                             " state before writing to " + std::string(SaveSlotName(current)) + " (" + reason + ").");
        // LoadOrbs sets loadedSaveSlot at its start, so when the one-time reset inside this reload
        // calls CanWrite again, the slots match and it does not reload twice.
        ReloadFromActiveSaveSlot(true);
    }
    return loadedSaveSlot == SaveSlotManager::CurrentSlot();
}

// The order matters: the reset needs the loaded loadouts, and syncing picks the active one first.
// The sync itself is not saved here.
void LegendaryOrbManager::ReloadFromActiveSaveSlot(bool syncWithCardLoadout) {
    LoadOrbs();
    if (syncWithCardLoadout) SyncWithCardLoadout(false);
    ApplyOneTimeResetIfNeeded();
}

// --- changes ----------------------------------------------------------------------

bool LegendaryOrbManager::TryEquipOrb(LegendaryPrefix prefix, int slot) {
    if (!CanWrite("EquipOrb")) return false;
    Loadout& worn = Active();
    // The slot range is tested first because the last test indexes with it.
    if (slot < 0 || slot >= numberOfOrbSlots || prefix == LegendaryPrefix::None || !IsPrefixUnlockedForOrb(prefix) ||
        worn[static_cast<size_t>(slot)] == prefix)
        return false;
    const LegendaryPrefix old = worn[static_cast<size_t>(slot)];
    // Looked up before any change. Wearing [A, B, none], equipping B in slot 0 gives [B, A, none];
    // equipping A in slot 2 gives [none, B, A].
    auto other = std::find(worn.begin(), worn.end(), prefix);
    if (old != LegendaryPrefix::None) RemoveOrb(old);
    const bool swap = other != worn.end();
    if (swap) {
        // Without this, ApplyOrb below would find the prefix still in force and skip it; taken
        // out, it goes back in at its present codex value.
        RemoveOrb(prefix);
        *other = old;  // an empty target leaves the former slot empty
    }
    worn[static_cast<size_t>(slot)] = prefix;
    ApplyOrb(prefix);
    // Only a swapped orb is still worn, in the other slot, so only then does its effect come back.
    if (old != LegendaryPrefix::None && swap) ApplyOrb(old);
    OnOrbsChanged.Raise();
    SaveOrbs();
    return true;
}

void LegendaryOrbManager::UnequipOrb(int slot) {
    if (!CanWrite("UnequipOrb")) return;
    Loadout& worn = Active();
    if (slot < 0 || slot >= numberOfOrbSlots || worn[static_cast<size_t>(slot)] == LegendaryPrefix::None) return;
    // Has to come before the slot is cleared, as the prefix is read from it.
    RemoveOrb(worn[static_cast<size_t>(slot)]);
    worn[static_cast<size_t>(slot)] = LegendaryPrefix::None;
    OnOrbsChanged.Raise();
    SaveOrbs();
}

// Empties every loadout, not just the active one. keptOrbPlaces is left as it is, so unknown
// stored orbs are still written back.
void LegendaryOrbManager::ForceUnequipAll() {
    if (!CanWrite("ForceUnequipAll")) return;
    EnsureActiveCapacity();
    ApplyLoadoutEffects(false);
    for (Loadout& l : orbLoadouts) std::fill(l.begin(), l.end(), LegendaryPrefix::None);
    OnOrbsChanged.Raise();
    SaveOrbs();
}

void LegendaryOrbManager::SwitchOrbLoadout(int newIndex, bool save) {
    // Runs before the early return, so even a rejected index leaves the list padded. Index 4 with
    // three loadouts adds two copies of the current one.
    EnsureLoadoutCapacity(std::max(NumberOfOrbLoadouts, newIndex + 1), true);
    if (newIndex < 0 || newIndex == currentOrbLoadoutIndex) return;
    // Out before the index moves and in after it: a prefix worn in both loadouts is applied
    // afresh, and one worn only in the old loadout goes.
    ApplyLoadoutEffects(false);
    currentOrbLoadoutIndex = newIndex;
    ApplyLoadoutEffects(true);
    OnOrbsChanged.Raise();
    if (save) SaveOrbs();
}

void LegendaryOrbManager::SyncWithCardLoadout(bool save) {
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    if (!armory) return;
    // Card loadouts beyond the last orb loadout share it: card index 5 uses orb loadout 2. Without
    // an armory the index stays as it was.
    SwitchOrbLoadout(std::clamp(armory->CurrentCardLoadoutIndex(), 0, NumberOfOrbLoadouts - 1), save);
}

void LegendaryOrbManager::HandleCardLoadoutChanged() {
    // Nothing is lost by leaving during a slot transition: the reload on SlotChanged syncs with
    // the armory again.
    if (!hasLoadedOrbs || SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) return;
    if (loadedSaveSlot != SaveSlotManager::CurrentSlot()) {
        LoadOrbs();
        ApplyOneTimeResetIfNeeded();
    }
    // Taken after a possible reload, so it is the stored index that is compared, and the record is
    // written only if the sync moved it.
    const int before = currentOrbLoadoutIndex;
    SyncWithCardLoadout(false);
    if (currentOrbLoadoutIndex != before) SaveOrbs();
}

void LegendaryOrbManager::ApplyOneTimeResetIfNeeded() {
    // A version of 0 turns the reset off.
    if (orbsResetVersion < 1 || SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) return;
    const SaveSlot slot = SaveSlotManager::CurrentSlot();
    const MyGame::SaveKey<int>& marker = ResetMarker(slot);
    int applied = 0;
    // The slot's own marker wins; without one, Normal falls back to the legacy marker and Eternal
    // counts as 0. With version 2 and a marker of 1, the orbs come off once and the marker becomes
    // 2.
    if (marker.Has()) applied = marker.Get();
    else if (slot == SaveSlot::Normal) applied = FlaskSaveKeys::OrbsResetVersionLegacy.Get();
    if (applied >= orbsResetVersion) return;
    engine::Log::Info("[LegendaryOrbManager] One-time reset v" + std::to_string(orbsResetVersion) + " (" +
                      std::string(SaveSlotName(slot)) + "): unequipping all orbs.");
    ForceUnequipAll();
    // Set after the unequip, so a stop in between repeats the reset on the next load and doesn't
    // skip it.
    marker.Set(orbsResetVersion);
    MyGame::PPAdapter::Save();
}

// --- lifecycle --------------------------------------------------------------------

void LegendaryOrbManager::Awake() {
    // An object that does not become the instance stops here, and Start leaves early for it too.
    if (!ClaimInstance()) return;
    // Only an object without a parent is marked to outlive scene loads; a child depends on its
    // parent for that.
    if (!gameObject()->transform().parent()) engine::DontDestroyOnLoad(gameObject());
}

void LegendaryOrbManager::Start() {
    if (Instance != this) return;
    ReloadFromActiveSaveSlot(true);
}

void LegendaryOrbManager::OnEnable() {
    cardLoadoutSub_ = SoulArmoryManager::OnCardLoadoutChanged().Subscribe([this] { HandleCardLoadoutChanged(); });
    // The slot passed by the event is ignored, because LoadOrbs asks SaveSlotManager for the
    // current one.
    slotSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) { ReloadFromActiveSaveSlot(true); });
}

void LegendaryOrbManager::OnDisable() {
    // Both callbacks capture this, so they must not outlast the component. A slot change missed
    // while disabled is caught by CanWrite at the next player change.
    cardLoadoutSub_.Reset();
    slotSub_.Reset();
}

void LegendaryOrbManager::OnDestroy() { ReleaseInstance(); }
