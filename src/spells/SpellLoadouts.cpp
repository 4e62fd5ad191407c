// The stored loadouts' record, switching, the boss fight's loadout and placing copies.
#include "spells/SpellLoadouts.h"

#include <string>

#include "app/save/PPAdapter.h"
#include "spells/SpellRecords.h"
#include "spells/SpellSaveKeys.h"

using MyGame::PPAdapter;

// Keeps the stored spell loadouts in memory, with the current one mirrored in the active slots,
// and turns them into a save record and back. Load fills the slots and sets aside entries it
// cannot rebuild; Save writes the slots and puts those entries back in their places. Switch,
// Place, Remove and the clearing methods change memory only, so the caller has to save afterwards,
// while SetBoss saves its mark itself. The boss fight methods return the loadout to move to and
// leave the switching to the caller.
void SpellLoadouts::EnsureCapacity() {
    while (static_cast<int>(loadouts_.size()) < StoredCount) loadouts_.push_back(Slots{});
}

void SpellLoadouts::Load(const std::function<SpellInstanceRef(std::string_view)>& owned) {
    // Starting from empty slots means a missing or unreadable record leaves three empty loadouts,
    // not those of an earlier load.
    loadouts_.assign(StoredCount, Slots{});
    kept_.Clear();
    if (SpellSaveKeys::AllSpellLoadouts.Has()) {
        // The parse does not throw: malformed text gives a discarded value, which is no object and
        // so counts as no record.
        const engine::json::Json root = engine::json::Json::parse(SpellSaveKeys::AllSpellLoadouts.Get(), nullptr, false);
        const auto saved = root.is_object() ? root.find("allLoadouts") : root.end();
        if (saved != root.end() && saved->is_array()) {
            for (size_t l = 0; l < static_cast<size_t>(StoredCount) && l < saved->size(); ++l) {
                const engine::json::Json& loadout = (*saved)[l];
                const auto entries = loadout.is_object() ? loadout.find("equippedSpellsInLoadout") : loadout.end();
                if (entries == loadout.end() || !entries->is_array()) {
                    // A null or an empty object is just an empty loadout, so nothing is kept for
                    // it. Other unreadable values are kept whole.
                    if (!loadout.is_null() && !(loadout.is_object() && loadout.empty())) {
                        kept_.Keep(l, MyGame::KeptPlaces::SlotWhole, loadout);
                        MyGame::WarnKeptEntry("[SpellManager]", l, "allLoadouts", SpellSaveKeys::AllSpellLoadouts.name,
                                              "does not read as a loadout");
                    }
                    continue;
                }
                for (size_t i = 0; i < static_cast<size_t>(SlotCount) && i < entries->size(); ++i) {
                    const engine::json::Json& stored = (*entries)[i];
                    auto read = engine::json::FromJson<EquippedSpellData>(stored);
                    // An empty name is how Save writes an empty slot, so there is nothing to
                    // rebuild or keep.
                    if (read && read.value->spellName.empty()) continue;
                    // Without an `owned` lookup no spell can be found, so each named entry ends up
                    // among the kept ones.
                    SpellInstanceRef spell = read && owned ? owned(read.value->spellName) : nullptr;
                    if (spell) {
                        loadouts_[l][i] = std::move(spell);
                        continue;
                    }
                    kept_.Keep(l, i, stored);
                    MyGame::WarnKeptEntry("[SpellManager]", i, "loadout " + std::to_string(l + 1),
                                          SpellSaveKeys::AllSpellLoadouts.name,
                                          read ? "names \"" + read.value->spellName + "\", which is not an owned spell"
                                               : "does not read (" + read.error + ")");
                }
            }
            if (auto index = root.find("lastActiveLoadoutIndex"); index != root.end() && index->is_number_integer())
                current_ = index->get<int>();
        }
    }
    // Brings the index just read into range and fills the active slots from that loadout.
    Clamp(true);
}

void SpellLoadouts::Save() {
    EnsureCapacity();
    // Only the indices are corrected here; a save must not overwrite the active slots.
    Clamp(false);
    AllLoadoutsDataWrapper wrapper;
    wrapper.lastActiveLoadoutIndex = current_;
    for (int l = 0; l < StoredCount; ++l) {
        LoadoutData data;
        for (int i = 0; i < SlotCount; ++i) {
            // An empty slot still writes an entry, with an empty name, so the entries after it
            // keep their positions when read back.
            EquippedSpellData entry;
            if (l < static_cast<int>(loadouts_.size())) {
                const SpellInstanceRef& s = loadouts_[static_cast<size_t>(l)][static_cast<size_t>(i)];
                if (s && s->spell) entry.spellName = s->spell->spellName;
            }
            data.equippedSpellsInLoadout.push_back(std::move(entry));
        }
        wrapper.allLoadouts.push_back(std::move(data));
    }
    engine::json::Json root = engine::json::ToJson(wrapper);
    if (!kept_.Empty())
        for (size_t l = 0; l < root["allLoadouts"].size(); ++l) {
            engine::json::Json& slots = root["allLoadouts"][l]["equippedSpellsInLoadout"];
            bool anyFilled = false;
            for (size_t i = 0; i < slots.size(); ++i) {
                // Read before the slot may be replaced below: a kept entry is raw and need not
                // hold a name string.
                const bool filled = !slots[i]["spellName"].get<std::string>().empty();
                anyFilled = anyFilled || filled;
                if (const engine::json::Json* kept = kept_.ForSave(l, i, filled)) slots[i] = *kept;
            }
            // Comes after the slots, because a loadout kept whole depends on whether any of its
            // slots is now filled.
            if (const engine::json::Json* kept = kept_.ForSave(l, MyGame::KeptPlaces::SlotWhole, anyFilled))
                root["allLoadouts"][l] = *kept;
        }
    SpellSaveKeys::AllSpellLoadouts.Set(MyGame::RecordText(root, true));
    PPAdapter::Save();
}

void SpellLoadouts::LoadBossMark() {
    const int stored = SpellSaveKeys::SpellBossLoadoutIndex.Get();
    // -1 means no mark. A stored 3 becomes -1, while 2 stays even if that loadout is not
    // available; OnBossSpawned checks for that itself.
    boss_ = stored < -1 || stored > 2 ? -1 : stored;
}

bool SpellLoadouts::SetBoss(int index) {
    if (index < -1 || index >= AvailableCount) return false;
    boss_ = index;
    SpellSaveKeys::SpellBossLoadoutIndex.Set(index);
    PPAdapter::Save();
    return true;
}

// A bad current index falls back to loadout 0, whereas a bad boss mark or return index falls back
// to -1, meaning none.
void SpellLoadouts::Clamp(bool syncEquipped) {
    EnsureCapacity();
    if (current_ < 0 || current_ >= AvailableCount) current_ = 0;
    if (boss_ < -1 || boss_ > 2) boss_ = -1;
    if (beforeBossFight_ >= AvailableCount) beforeBossFight_ = -1;
    if (syncEquipped && current_ < static_cast<int>(loadouts_.size())) equipped_ = loadouts_[static_cast<size_t>(current_)];
}

bool SpellLoadouts::Switch(int index) {
    if (index < 0 || index >= AvailableCount || index >= static_cast<int>(loadouts_.size()) || index == current_)
        return false;
    current_ = index;
    equipped_ = loadouts_[static_cast<size_t>(index)];
    return true;
}

// With loadout 0 current and 1 marked, this remembers 0 and returns 1. The current index must
// still be the old one here, so the caller switches afterwards.
std::optional<int> SpellLoadouts::OnBossSpawned() {
    if (boss_ < 0 || boss_ >= AvailableCount || boss_ >= static_cast<int>(loadouts_.size())) return std::nullopt;
    // The marked loadout is already in use, so there is nothing to return to when the fight ends.
    if (boss_ == current_) {
        beforeBossFight_ = -1;
        bossOverrideActive_ = false;
        return std::nullopt;
    }
    beforeBossFight_ = current_;
    bossOverrideActive_ = true;
    return boss_;
}

std::optional<int> SpellLoadouts::OnBossFightEnded() {
    if (bossOverrideActive_) {
        // Lowered first, so a second end of the same fight asks for no switch.
        bossOverrideActive_ = false;
        const int back = beforeBossFight_;
        if (back >= 0 && back < AvailableCount && back < static_cast<int>(loadouts_.size())) {
            beforeBossFight_ = -1;
            // If the player went back to the old loadout during the fight, no switch is needed.
            if (back != current_) return back;
            return std::nullopt;
        }
    }
    beforeBossFight_ = -1;
    return std::nullopt;
}

void SpellLoadouts::Place(const SpellInstanceRef& copy, int slot) {
    EnsureCapacity();
    Slots& loadout = loadouts_[static_cast<size_t>(current_)];
    for (int i = 0; i < SlotCount; ++i) {
        const SpellInstanceRef& held = loadout[static_cast<size_t>(i)];
        // Keeps a spell from sitting in two slots. With A in slot 0 and B in slot 2, placing A in
        // slot 2 moves B to slot 0.
        if (i != slot && held && held->spell == copy->spell) {
            loadout[static_cast<size_t>(i)] = loadout[static_cast<size_t>(slot)];  // the two swap
            break;
        }
    }
    loadout[static_cast<size_t>(slot)] = copy;
    equipped_ = loadout;
}

SpellInstanceRef SpellLoadouts::Remove(int slot) {
    EnsureCapacity();
    // Taken before both places are emptied, so the caller still gets the copy. The slot must be in
    // range.
    SpellInstanceRef held = equipped_[static_cast<size_t>(slot)];
    loadouts_[static_cast<size_t>(current_)][static_cast<size_t>(slot)] = nullptr;
    equipped_[static_cast<size_t>(slot)] = nullptr;
    return held;
}

bool SpellLoadouts::ClearSlots(const std::vector<int>& slots) {
    if (slots.empty()) return false;
    bool cleared = false;
    for (Slots& loadout : loadouts_)
        for (int i : slots)
            if (i >= 0 && i < SlotCount && loadout[static_cast<size_t>(i)]) {
                loadout[static_cast<size_t>(i)] = nullptr;
                cleared = true;
            }
    // The active slots get their own pass so that a copy set there directly also counts in the
    // result; the copy from the current loadout below would otherwise drop it unnoticed.
    for (int i : slots)
        if (i >= 0 && i < SlotCount && equipped_[static_cast<size_t>(i)]) {
            equipped_[static_cast<size_t>(i)] = nullptr;
            cleared = true;
        }
    if (current_ >= 0 && current_ < static_cast<int>(loadouts_.size())) equipped_ = loadouts_[static_cast<size_t>(current_)];
    return cleared;
}

void SpellLoadouts::ClearAll() {
    for (Slots& loadout : loadouts_) loadout.fill(nullptr);
    equipped_.fill(nullptr);
}

// Searches the stored loadout, not the active slots, and asks `open` only about slots that are
// empty.
int SpellLoadouts::FirstEmpty(const std::function<bool(int)>& open) const {
    if (current_ < 0 || current_ >= static_cast<int>(loadouts_.size())) return -1;
    const Slots& loadout = loadouts_[static_cast<size_t>(current_)];
    for (int i = 0; i < SlotCount; ++i)
        if (!loadout[static_cast<size_t>(i)] && open(i)) return i;
    return -1;
}

int SpellLoadouts::SlotOf(const Spell* spell) const {
    if (!spell) return -1;
    for (int i = 0; i < SlotCount; ++i) {
        const SpellInstanceRef& s = equipped_[static_cast<size_t>(i)];
        // Comparing names also matches another Spell object with the same name, which SlotOfAsset
        // does not.
        if (s && s->spell && s->spell->spellName == spell->spellName) return i;
    }
    return -1;
}

int SpellLoadouts::SlotOfAsset(const Spell* spell) const {
    if (!spell) return -1;
    for (int i = 0; i < SlotCount; ++i) {
        const SpellInstanceRef& s = equipped_[static_cast<size_t>(i)];
        if (s && s->spell.get() == spell) return i;
    }
    return -1;
}
