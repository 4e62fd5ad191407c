// The player's copies and their record.
#include "spells/SpellInventory.h"

#include <algorithm>
#include <exception>
#include <string>

#include "app/save/PPAdapter.h"
#include "engine/core/Log.h"
#include "spells/SpellRecords.h"
#include "spells/SpellSaveKeys.h"

using MyGame::PPAdapter;

// Same asset or same name. Two nulls match as well, so Contains(nullptr) is true once some copy
// has no spell.
bool SpellInventory::SpellsMatch(const Spell* a, const Spell* b) {
    if (a == b) return true;
    return a && b && a->spellName == b->spellName;
}

bool SpellInventory::Contains(const Spell* spell) const {
    return std::any_of(copies_.begin(), copies_.end(),
                       [spell](const SpellInstanceRef& s) { return s && SpellsMatch(s->spell.get(), spell); });
}

// Compares addresses, not names: a different asset with the same name isn't found here, though
// Contains would accept it.
SpellInstanceRef SpellInventory::Find(const Spell* spell) const {
    if (!spell) return nullptr;
    for (const SpellInstanceRef& s : copies_)
        if (s && s->spell.get() == spell) return s;
    return nullptr;
}

// An empty name is refused first, so a spell without a name is never returned by accident.
SpellInstanceRef SpellInventory::FindByName(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const SpellInstanceRef& s : copies_)
        if (s && s->spell && s->spell->spellName == name) return s;
    return nullptr;
}

void SpellInventory::Load(const std::vector<SpellRef>& catalogue) {
    ++changes_;
    // Entries kept from the record read before must go first, or the next Save would write them
    // into this one.
    kept_.clear();
    // Without a record the copies in memory stay and only the gaps are filled; a caller that wants
    // fresh ones calls Clear beforehand.
    if (!SpellSaveKeys::PlayerSpellInventory.Has()) {
        AddMissing(catalogue);
        return;
    }
    const std::string text = SpellSaveKeys::PlayerSpellInventory.Get();
    engine::json::Json root;
    try {
        root = engine::json::Json::parse(text);
    } catch (const std::exception&) {
        root = nullptr;
    }
    // The order of the tests matters: indexing a non-const JSON value by a missing key would
    // insert that key, and indexing a non-object such as an array would throw.
    const bool hasList = root.is_object() && root.contains("spellInstances") && root["spellInstances"].is_array();
    if (!hasList) {
        // Text the reader cannot use counts as no record at all.
        if (!root.is_null() || !text.empty())
            engine::Log::Warning("[SpellManager] unreadable playerSpellInventory; keeping the spells in memory");
        AddMissing(catalogue);
        return;
    }
    // Dropped only now that the list is known to be usable; every earlier return leaves the copies
    // in memory. Anyone still sharing an old copy holds an object the inventory no longer lists
    // and has to look it up again.
    copies_.clear();
    auto byName = [&catalogue](std::string_view name) -> SpellRef {
        if (name.empty()) return nullptr;
        for (const SpellRef& s : catalogue)
            if (s && s->spellName == name) return s;
        return nullptr;
    };
    // One entry that does not rebuild is kept as stored and never costs the others.
    const engine::json::Json& list = root["spellInstances"];
    // An entry fails in two ways, by not reading or by naming no catalogue spell; both leave spell
    // null and end in kept_. The warning counts entries from 1.
    for (size_t i = 0; i < list.size(); ++i) {
        auto read = engine::json::FromJson<SpellInstanceData>(list[i]);
        SpellRef spell = read ? byName(read.value->spellName) : nullptr;
        if (!spell) {
            kept_.push_back(list[i]);
            engine::Log::Warning("[SpellManager] saved spell " + std::to_string(i + 1) + " " +
                                 (read ? "\"" + read.value->spellName + "\" names no spell of the catalogue"
                                       : "does not read (" + read.error + ")") +
                                 "; kept unchanged in \"playerSpellInventory\"");
            continue;
        }
        const SpellInstanceData& entry = *read.value;
        // Charges and timers aren't in the record: the constructor fills the charges for the saved
        // level and both timers start at zero.
        auto instance = std::make_shared<SpellInstance>(spell, entry.progress, entry.level, entry.maxProgress);
        instance->isNewlyAcquired = entry.isNewlyAcquired;
        copies_.push_back(std::move(instance));
    }
    AddMissing(catalogue);
}

// Counts as a change even when nothing is added, which costs no more than one extra walk in
// CountDownTimers.
void SpellInventory::AddMissing(const std::vector<SpellRef>& catalogue) {
    ++changes_;
    for (const SpellRef& spell : catalogue) {
        // Find also sees copies added earlier in this loop, so an asset listed twice in the
        // catalogue still gets a single copy.
        if (!spell || Find(spell.get())) continue;
        copies_.push_back(std::make_shared<SpellInstance>(spell));
    }
}

void SpellInventory::Save() const {
    SpellInventoryWrapper wrapper;
    for (const SpellInstanceRef& s : copies_) {
        if (!s) continue;
        SpellInstanceData d;
        d.spellName = s->Name();
        d.progress = s->progress;
        d.level = s->level;
        d.maxProgress = s->maxProgress;
        d.isNewlyAcquired = s->isNewlyAcquired;
        wrapper.spellInstances.push_back(std::move(d));
    }
    engine::json::Json root = engine::json::ToJson(wrapper);
    for (const engine::json::Json& kept : kept_) root["spellInstances"].push_back(kept);
    // The replace handler swaps invalid UTF-8 for a replacement character; the default handler
    // would throw and the save would be lost.
    SpellSaveKeys::PlayerSpellInventory.Set(root.dump(4, ' ', false, engine::json::Json::error_handler_t::replace));
    PPAdapter::Save();
}

// Changes() stays as it is, since the same copies remain. The order callback runs for every
// comparison of equal rarity, so it must give the same answer for a spell throughout the sort.
void SpellInventory::SortForGrid(const std::function<int(const Spell*)>& order) {
    std::stable_sort(copies_.begin(), copies_.end(), [&order](const SpellInstanceRef& a, const SpellInstanceRef& b) {
        const Spell* sa = a ? a->spell.get() : nullptr;
        const Spell* sb = b ? b->spell.get() : nullptr;
        // Two copies without a spell compare as equal, which gives the strict ordering
        // std::stable_sort requires.
        if (!sa || !sb) return sa && !sb;
        if (sa->rarity != sb->rarity) return RarityValue(sa->rarity) < RarityValue(sb->rarity);
        const int oa = order(sa), ob = order(sb);
        if (oa != ob) return oa < ob;
        return sa->spellName < sb->spellName;
    });
}

void SpellInventory::CountDownTimers(float dt) {
    // Starts() is shared by all timers in the program, so one started on a copy outside the
    // inventory also costs a walk, but no start is ever missed.
    if (idleTimers_.known && idleTimers_.starts == SpellTimer::Starts() && idleTimers_.copies == changes_) return;
    bool running = false;
    for (const SpellInstanceRef& s : copies_) {
        if (!s) continue;
        if (s->castLockTimer > 0) s->castLockTimer = std::max(0.0f, s->castLockTimer - dt);
        if (s->currentCooldown > 0) s->currentCooldown = std::max(0.0f, s->currentCooldown - dt);
        running |= s->castLockTimer > 0 || s->currentCooldown > 0;
    }
    // While time is left somewhere, known stays false and the next frame walks again. With 0.25 s
    // left and frames of 0.1 s, the timer goes to 0.15, 0.05 and 0; the third walk sets known and
    // the fourth call returns at once.
    idleTimers_ = {!running, SpellTimer::Starts(), changes_};
}
