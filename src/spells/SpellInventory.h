#pragma once
// The player's copies of the spells (one per catalogue spell, level 0 until drawn or
// unlocked), their record "playerSpellInventory" with the saved entries that did not
// rebuild, and the save slot they were read from. Owned by the spell manager, which checks
// the save slot before a save; included only by the spells' own sources (and their tests).
//
//   inventory.Load(catalogue);           // every catalogue spell without a copy gets one
//   if (SpellInstanceRef s = inventory.FindByName("Meteor")) ...
#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "app/save/SaveSlot.h"
#include "engine/data/JsonRecord.h"
#include "spells/Spell.h"
#include "spells/SpellInstance.h"

class SpellInventory {
public:
    // The stored copies, then a fresh one for each catalogue spell still without one. A record
    // that does not read keeps the copies in memory; an entry that does not rebuild (or
    // names a spell the catalogue lacks) is kept as stored and written back after the others.
    void Load(const std::vector<SpellRef>& catalogue);
    // A fresh copy for each catalogue spell still without one.
    void AddMissing(const std::vector<SpellRef>& catalogue);
    void Save() const;
    // No copies (a slot without a record of its own starts from fresh ones).
    void Clear() {
        copies_.clear();
        ++changes_;
    }

    const std::vector<SpellInstanceRef>& Copies() const { return copies_; }
    void Add(SpellInstanceRef copy) {
        copies_.push_back(std::move(copy));
        ++changes_;
    }
    // Moves whenever copies join or leave (a sort only reorders them).
    uint64_t Changes() const { return changes_; }
    // One frame of every copy's cast lock and cooldown, none below zero. Once a walk finds
    // every timer at zero it is not walked again until a timer starts or the copies change
    // (most frames of a long run).
    void CountDownTimers(float dt);
    // The copy of that very asset; null when none.
    SpellInstanceRef Find(const Spell* spell) const;
    SpellInstanceRef FindByName(std::string_view name) const;
    // A copy of the spell or of one of its name.
    bool Contains(const Spell* spell) const;
    // The grid's order: rarity, then `order` (the catalogue's), then name; copies without a
    // spell last. Stable.
    void SortForGrid(const std::function<int(const Spell*)>& order);
    void StableSort(const std::function<bool(const SpellInstanceRef&, const SpellInstanceRef&)>& less) {
        std::stable_sort(copies_.begin(), copies_.end(), less);
    }

    SaveSlot LoadedSlot() const { return loadedSlot_; }
    void SetLoadedSlot(SaveSlot slot) { loadedSlot_ = slot; }

    static bool SpellsMatch(const Spell* a, const Spell* b);
    // At least level 1 with its progress full.
    static bool IsUpgradable(const SpellInstance* s) { return s && s->level >= 1 && s->progress >= s->maxProgress; }

private:
    std::vector<SpellInstanceRef> copies_;
    uint64_t changes_ = 0;
    // What the last countdown found: every timer at zero, as of these counts.
    struct IdleTimers {
        bool known = false;
        uint64_t starts = 0;
        uint64_t copies = 0;
    } idleTimers_;
    // Saved entries that did not rebuild (unreadable, or a spell the catalogue lacks), as
    // stored: every save writes them back after the live ones.
    std::vector<engine::json::Json> kept_;
    SaveSlot loadedSlot_ = SaveSlot::Normal;
};
