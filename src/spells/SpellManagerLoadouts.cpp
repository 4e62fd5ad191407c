// The six active slots, the three stored loadouts, the boss loadout and the equip flows.
#include <algorithm>
#include <limits>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/StoredList.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellSaveKeys.h"
#include "spells/SpellUIManager.h"
#include "state/ProgressView.h"

using MyGame::PPAdapter;

// --- record ------------------------------------------------------------------------------------

void SpellManagerBody::EnsureStoredLoadoutCapacity() {
    while (static_cast<int>(spellLoadouts.size()) < StoredLoadoutCount) spellLoadouts.push_back(Slots{});
}

void SpellManagerBody::LoadAllLoadouts() {
    spellLoadouts.assign(StoredLoadoutCount, Slots{});
    keptLoadoutPlaces.Clear();
    if (SpellSaveKeys::AllSpellLoadouts.Has()) {
        // Place by place: a loadout or a slot that does not read, or names a spell not owned
        // (one the catalogue lost), stays stored in its place until the player fills it.
        const engine::json::Json root = engine::json::Json::parse(SpellSaveKeys::AllSpellLoadouts.Get(), nullptr, false);
        const auto saved = root.is_object() ? root.find("allLoadouts") : root.end();
        if (saved != root.end() && saved->is_array()) {
            for (size_t l = 0; l < static_cast<size_t>(StoredLoadoutCount) && l < saved->size(); ++l) {
                const engine::json::Json& loadout = (*saved)[l];
                const auto entries = loadout.is_object() ? loadout.find("equippedSpellsInLoadout") : loadout.end();
                if (entries == loadout.end() || !entries->is_array()) {
                    if (!loadout.is_null() && !(loadout.is_object() && loadout.empty())) {
                        keptLoadoutPlaces.Keep(l, MyGame::KeptPlaces::SlotWhole, loadout);
                        MyGame::WarnKeptEntry("[SpellManager]", l, "allLoadouts", SpellSaveKeys::AllSpellLoadouts.name,
                                              "does not read as a loadout");
                    }
                    continue;
                }
                for (size_t i = 0; i < static_cast<size_t>(ExpectedSlots) && i < entries->size(); ++i) {
                    const engine::json::Json& stored = (*entries)[i];
                    auto read = engine::json::FromJson<EquippedSpellData>(stored);
                    if (read && read.value->spellName.empty()) continue;
                    SpellInstanceRef spell = read ? FindInstanceByName(read.value->spellName) : nullptr;
                    if (spell) {
                        spellLoadouts[l][i] = std::move(spell);
                        continue;
                    }
                    keptLoadoutPlaces.Keep(l, i, stored);
                    MyGame::WarnKeptEntry("[SpellManager]", i, "loadout " + std::to_string(l + 1),
                                          SpellSaveKeys::AllSpellLoadouts.name,
                                          read ? "names \"" + read.value->spellName + "\", which is not an owned spell"
                                               : "does not read (" + read.error + ")");
                }
            }
            if (auto index = root.find("lastActiveLoadoutIndex"); index != root.end() && index->is_number_integer())
                currentLoadoutIndex = index->get<int>();
        }
    }
    ValidateAndClampLoadoutStateToAvailability(true);
    NotifyLoadoutChanged();
}

void SpellManagerBody::SaveAllLoadouts() {
    if (!EnsureActiveSaveSlotLoadedForWrite("loadouts")) return;
    EnsureStoredLoadoutCapacity();
    ValidateAndClampLoadoutStateToAvailability(false);
    AllLoadoutsDataWrapper wrapper;
    wrapper.lastActiveLoadoutIndex = currentLoadoutIndex;
    for (int l = 0; l < StoredLoadoutCount; ++l) {
        LoadoutData data;
        for (int i = 0; i < ExpectedSlots; ++i) {
            EquippedSpellData entry;
            if (l < static_cast<int>(spellLoadouts.size())) {
                const SpellInstanceRef& s = spellLoadouts[static_cast<size_t>(l)][static_cast<size_t>(i)];
                if (s && s->spell) entry.spellName = s->spell->spellName;
            }
            data.equippedSpellsInLoadout.push_back(std::move(entry));
        }
        wrapper.allLoadouts.push_back(std::move(data));
    }
    engine::json::Json root = engine::json::ToJson(wrapper);
    if (!keptLoadoutPlaces.Empty())
        for (size_t l = 0; l < root["allLoadouts"].size(); ++l) {
            engine::json::Json& slots = root["allLoadouts"][l]["equippedSpellsInLoadout"];
            bool anyFilled = false;
            for (size_t i = 0; i < slots.size(); ++i) {
                const bool filled = !slots[i]["spellName"].get<std::string>().empty();
                anyFilled = anyFilled || filled;
                if (const engine::json::Json* kept = keptLoadoutPlaces.ForSave(l, i, filled)) slots[i] = *kept;
            }
            if (const engine::json::Json* kept = keptLoadoutPlaces.ForSave(l, MyGame::KeptPlaces::SlotWhole, anyFilled))
                root["allLoadouts"][l] = *kept;
        }
    SpellSaveKeys::AllSpellLoadouts.Set(MyGame::RecordText(root, true));
    PPAdapter::Save();
}

void SpellManagerBody::ValidateAndClampLoadoutStateToAvailability(bool syncEquippedArray) {
    EnsureStoredLoadoutCapacity();
    if (currentLoadoutIndex < 0 || currentLoadoutIndex >= AvailableLoadoutCount) currentLoadoutIndex = 0;
    if (bossLoadoutIndex < -1 || bossLoadoutIndex > 2) bossLoadoutIndex = -1;
    if (loadoutBeforeBossFight >= AvailableLoadoutCount) loadoutBeforeBossFight = -1;
    if (syncEquippedArray && currentLoadoutIndex < static_cast<int>(spellLoadouts.size()))
        equippedSpells = spellLoadouts[static_cast<size_t>(currentLoadoutIndex)];
}

void SpellManagerBody::NotifyLoadoutChanged() {
    RefreshSpellArmoryActionPings();
    OnLoadoutChanged().Raise();
}

// --- switching -----------------------------------------------------------------------------

void SpellManagerBody::SwitchLoadout(int newIndex) {
    if (newIndex < 0 || newIndex >= AvailableLoadoutCount || newIndex >= static_cast<int>(spellLoadouts.size()) ||
        newIndex == currentLoadoutIndex)
        return;
    currentLoadoutIndex = newIndex;
    equippedSpells = spellLoadouts[static_cast<size_t>(newIndex)];
    RestartCooldownsAfterLoadoutSwitch();
    SaveAllLoadouts();
    NotifyLoadoutChanged();
}

void SpellManagerBody::RestartCooldownsAfterLoadoutSwitch() {
    StopAllRecharges();
    for (const SpellInstanceRef& s : playerSpellInventory) {
        if (!s || !s->spell) continue;
        s->currentCharges = 0;
        s->currentCooldown = GetFinalCooldown(*s);
        s->isPendingCast = false;
        s->castLockTimer = 0;
        StartRecharge(s);
    }
    OnResetCooldowns.Raise();
}


// --- recharge ------------------------------------------------------------------------------

void SpellManagerBody::StartRecharge(const SpellInstanceRef& instance) {
    if (!instance || activeRecharges_.count(instance.get())) return;
    // The entry goes in first: a recharge with nothing to do ends at once and takes it out.
    activeRecharges_[instance.get()].first = instance;
    engine::RoutineHandle handle = StartRoutine(RechargeSpellRoutine(instance));
    auto at = activeRecharges_.find(instance.get());
    if (at != activeRecharges_.end()) at->second.second = handle;
}

void SpellManagerBody::StopAllRecharges() {
    for (auto& [key, entry] : activeRecharges_) StopRoutine(entry.second);
    activeRecharges_.clear();
}

engine::Routine SpellManagerBody::RechargeSpellRoutine(SpellInstanceRef instance) {
    while (true) {
        if (instance->currentCharges >= instance->maxCharges) {
            activeRecharges_.erase(instance.get());
            co_return;
        }
        if (instance->currentCooldown <= 0) instance->currentCooldown = GetFinalCooldown(*instance);
        while (instance->currentCooldown > 0) co_await engine::NextFrame{};
        ++instance->currentCharges;
    }
}

// --- boss loadout ----------------------------------------------------------------------------

void SpellManagerBody::LoadBossLoadoutPreference() {
    const int stored = SpellSaveKeys::SpellBossLoadoutIndex.Get();
    bossLoadoutIndex = stored < -1 || stored > 2 ? -1 : stored;
}

void SpellManagerBody::SetBossLoadoutIndex(int newIndex) {
    if (newIndex < -1 || newIndex >= AvailableLoadoutCount) return;
    if (!EnsureActiveSaveSlotLoadedForWrite("boss loadout")) return;
    bossLoadoutIndex = newIndex;
    SpellSaveKeys::SpellBossLoadoutIndex.Set(newIndex);
    PPAdapter::Save();
    OnBossLoadoutChanged().Raise();
}

bool SpellManagerBody::IsCurrentLoadoutMarkedForBoss() const {
    return bossLoadoutIndex >= 0 && bossLoadoutIndex == currentLoadoutIndex;
}

void SpellManagerBody::HandleBossSpawned(int) {
    if (bossLoadoutIndex < 0 || bossLoadoutIndex >= AvailableLoadoutCount ||
        bossLoadoutIndex >= static_cast<int>(spellLoadouts.size()))
        return;
    if (bossLoadoutIndex == currentLoadoutIndex) {
        loadoutBeforeBossFight = -1;
        bossLoadoutOverrideActive = false;
        return;
    }
    loadoutBeforeBossFight = currentLoadoutIndex;
    bossLoadoutOverrideActive = true;
    SwitchLoadout(bossLoadoutIndex);
}

void SpellManagerBody::HandleBossFightEnded() {
    if (bossLoadoutOverrideActive) {
        bossLoadoutOverrideActive = false;
        const int back = loadoutBeforeBossFight;
        if (back >= 0 && back < AvailableLoadoutCount && back < static_cast<int>(spellLoadouts.size())) {
            loadoutBeforeBossFight = -1;
            if (back != currentLoadoutIndex) SwitchLoadout(back);
            return;
        }
    }
    loadoutBeforeBossFight = -1;
}

// --- equipping -----------------------------------------------------------------------------

void SpellManagerBody::EquipSpell(const SpellInstanceRef& instance, int slot) {
    if (slot < 0 || slot >= ExpectedSlots || !IsSlotOpen(slot) || !instance || !instance->spell) return;
    EnsureStoredLoadoutCapacity();
    Slots& loadout = spellLoadouts[static_cast<size_t>(currentLoadoutIndex)];
    for (int i = 0; i < ExpectedSlots; ++i) {
        const SpellInstanceRef& held = loadout[static_cast<size_t>(i)];
        if (i != slot && held && held->spell == instance->spell) {
            loadout[static_cast<size_t>(i)] = loadout[static_cast<size_t>(slot)];  // the two swap
            break;
        }
    }
    loadout[static_cast<size_t>(slot)] = instance;
    equippedSpells = loadout;
    instance->isPendingCast = false;  // a move disarms a reactive spell
    instance->currentCooldown = GetFinalCooldown(*instance);
    instance->currentCharges = 0;
    StartRecharge(instance);
    SaveAllLoadouts();
    if (DualVolumeControl::Instance) DualVolumeControl::Instance->PlayequipClickSound();
    NotifyLoadoutChanged();
}

void SpellManagerBody::UnequipSpell(int slot) {
    if (slot < 0 || slot >= ExpectedSlots) return;
    EnsureStoredLoadoutCapacity();
    if (const SpellInstanceRef& held = equippedSpells[static_cast<size_t>(slot)]) held->isPendingCast = false;
    spellLoadouts[static_cast<size_t>(currentLoadoutIndex)][static_cast<size_t>(slot)] = nullptr;
    equippedSpells[static_cast<size_t>(slot)] = nullptr;
    SaveAllLoadouts();
    NotifyLoadoutChanged();
}

bool SpellManagerBody::TryEquipSpellToFirstAvailableSlot(const Spell* spell) {
    if (!spell || GetEquippedSlotIndex(spell) >= 0) return false;
    const int slot = GetFirstEmptyUnlockedSlotIndex();
    if (slot < 0) return false;
    SpellInstanceRef instance = FindInstance(spell);
    if (!instance) return false;
    EquipSpell(instance, slot);
    return true;
}

int SpellManagerBody::GetFirstEmptyUnlockedSlotIndex() const {
    if (currentLoadoutIndex < 0 || currentLoadoutIndex >= static_cast<int>(spellLoadouts.size())) return -1;
    const Slots& loadout = spellLoadouts[static_cast<size_t>(currentLoadoutIndex)];
    for (int i = 0; i < ExpectedSlots; ++i)
        if (!loadout[static_cast<size_t>(i)] && IsSlotOpen(i)) return i;
    return -1;
}

int SpellManagerBody::GetEquippedSlotIndex(const Spell* spell) const {
    if (!spell) return -1;
    for (int i = 0; i < ExpectedSlots; ++i) {
        const SpellInstanceRef& s = equippedSpells[static_cast<size_t>(i)];
        if (s && s->spell && s->spell->spellName == spell->spellName) return i;
    }
    return -1;
}

int SpellManagerBody::FindSpellInEquippedSpells(const SpellInstance* instance) const {
    if (!instance || !instance->spell) return -1;
    for (int i = 0; i < ExpectedSlots; ++i) {
        const SpellInstanceRef& s = equippedSpells[static_cast<size_t>(i)];
        if (s && s->spell == instance->spell) return i;
    }
    return -1;
}

// --- slot unlocks --------------------------------------------------------------------------

int SpellManagerBody::GetCurrentWorldNumber() const { return ProgressView::WorldNumber(); }

bool SpellManagerBody::IsBaseSlotUnlocked(int slot) const {
    if (slot < 0 || slot >= ExpectedSlots) return false;
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) return slot < 4;
    return GetCurrentWorldNumber() >= GetRequiredWorldNumberForSpellSlot(slot);
}

bool SpellManagerBody::IsSlotOpen(int slot) const {
    return IsBaseSlotUnlocked(slot) && !IsSlotExternallyLocked(slot);
}

int SpellManagerBody::GetRequiredWorldNumberForSpellSlot(int slot) const {
    if (slot < 0 || slot >= ExpectedSlots) return std::numeric_limits<int>::max();
    EnsureSpellSlotRequiredWorldNumbersCached();
    if (slot >= static_cast<int>(slotRequiredWorlds_.size())) return 1;
    return slotRequiredWorlds_[static_cast<size_t>(slot)];
}

void SpellManagerBody::EnsureSpellSlotRequiredWorldNumbersCached() const {
    if (!slotRequiredWorlds_.empty()) return;
    slotRequiredWorlds_.assign(DefaultSpellSlotRequiredWorldNumbers.begin(), DefaultSpellSlotRequiredWorldNumbers.end());
    for (const auto& view : slotViews) {
        const SpellUIManager* v = view.get();
        if (!v || v->spellSlotIndex < 0 || v->spellSlotIndex >= ExpectedSlots) continue;
        slotRequiredWorlds_[static_cast<size_t>(v->spellSlotIndex)] = std::max(1, v->requiredWorldNumber);
    }
}

// --- selection modes -----------------------------------------------------------------------

void SpellManagerBody::StartSlotSelectionMode(const SpellRef& spell) {
    if (!spell) return;
    CancelSpellSelectionForSlot();
    ClearFocusedArmorySlotIndex();
    selectedSpellForEquipping = spell;
    isSelectingSlot = true;
    NotifyEquipSelectionStateChanged();
}

void SpellManagerBody::EquipSpellToSlot(int slot) {
    if (!isSelectingSlot || !selectedSpellForEquipping) return;
    SpellInstanceRef instance = FindInstance(selectedSpellForEquipping.get());
    if (!instance) return;
    EquipSpell(instance, slot);
    EndSlotSelectionMode();
    if (auto* armory = spellArmoryManager.get()) armory->CloseSpellViewPanel();
}

void SpellManagerBody::EndSlotSelectionMode() {
    const bool wasOn = isSelectingSlot || selectedSpellForEquipping;
    selectedSpellForEquipping.reset();
    isSelectingSlot = false;
    ClearFocusedArmorySlotIndex();
    if (wasOn) NotifyEquipSelectionStateChanged();
}

void SpellManagerBody::BeginSpellSelectionForSlot(int slot) {
    if (!IsSlotOpen(slot)) return;
    EndSlotSelectionMode();
    isSelectingSpellForSlot = true;
    selectedSlotForEquipping = slot;
    SetFocusedArmorySlotIndex(slot);
    NotifyEquipSelectionStateChanged();
}

bool SpellManagerBody::TryEquipSpellToSelectedSlot(const Spell* spell) {
    if (!isSelectingSpellForSlot || selectedSlotForEquipping < 0 || !spell || GetEquippedSlotIndex(spell) >= 0)
        return false;
    SpellInstanceRef instance = FindInstance(spell);
    if (!instance) return false;
    EquipSpell(instance, selectedSlotForEquipping);
    CancelSpellSelectionForSlot();
    if (auto* armory = spellArmoryManager.get()) armory->CloseSpellViewPanel();
    return true;
}

void SpellManagerBody::CancelSpellSelectionForSlot() {
    const bool wasOn = isSelectingSpellForSlot || selectedSlotForEquipping >= 0;
    isSelectingSpellForSlot = false;
    selectedSlotForEquipping = -1;
    ClearFocusedArmorySlotIndex();
    if (wasOn) NotifyEquipSelectionStateChanged();
}

void SpellManagerBody::SetFocusedArmorySlotIndex(int slot) {
    if (slot < 0 || slot >= ExpectedSlots) slot = -1;
    if (slot == focusedArmorySlotIndex) return;
    focusedArmorySlotIndex = slot;
    NotifyEquipSelectionStateChanged();
}

void SpellManagerBody::ClearFocusedArmorySlotIndex() {
    if (focusedArmorySlotIndex < 0) return;
    focusedArmorySlotIndex = -1;
    NotifyEquipSelectionStateChanged();
}

bool SpellManagerBody::ClearSlotsAcrossAllLoadouts(const std::vector<int>& slots) {
    if (slots.empty()) return false;
    bool cleared = false;
    for (Slots& loadout : spellLoadouts)
        for (int i : slots)
            if (i >= 0 && i < ExpectedSlots && loadout[static_cast<size_t>(i)]) {
                loadout[static_cast<size_t>(i)] = nullptr;
                cleared = true;
            }
    for (int i : slots)
        if (i >= 0 && i < ExpectedSlots && equippedSpells[static_cast<size_t>(i)]) {
            equippedSpells[static_cast<size_t>(i)] = nullptr;
            cleared = true;
        }
    if (currentLoadoutIndex >= 0 && currentLoadoutIndex < static_cast<int>(spellLoadouts.size()))
        equippedSpells = spellLoadouts[static_cast<size_t>(currentLoadoutIndex)];
    return cleared;
}
