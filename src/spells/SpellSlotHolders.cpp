// The pet-held slots: who holds which, their pictures, and the hand-out from the right.
#include "spells/SpellSlotHolders.h"

#include <algorithm>

#include "engine/core/Component.h"

// A holder added without a life has no entry in lives_ and stays valid until it is removed; one
// with a life is valid only while that reference still resolves.
bool SpellSlotHolders::IsValid(const void* holder) const {
    if (!holder) return false;
    auto it = lives_.find(holder);
    return it == lives_.end() || it->second;
}

bool SpellSlotHolders::Add(const void* holder, engine::Component* life) {
    if (!holder || (life && !life->IsAlive())) return false;
    if (life) lives_[holder] = life;
    // Adding a holder again refreshes its life but keeps its place in the arrival order, and so
    // its claim on the rightmost slot.
    if (std::find(sources_.begin(), sources_.end(), holder) == sources_.end()) sources_.push_back(holder);
    return true;
}

bool SpellSlotHolders::Remove(const void* holder) {
    if (!IsValid(holder)) return false;
    auto it = std::find(sources_.begin(), sources_.end(), holder);
    const bool listed = it != sources_.end();
    if (listed) sources_.erase(it);
    // held_ is left as it is, so IsHeld still reports the slot until the next Reassign works out
    // the new set.
    const bool assigned = assignments_.erase(holder) > 0;
    lives_.erase(holder);
    icons_.erase(holder);
    return listed || assigned;
}

void SpellSlotHolders::SetIcon(const void* holder, std::string sprite) {
    if (!holder) return;
    if (sprite.empty()) icons_.erase(holder);
    else icons_[holder] = std::move(sprite);
}

std::string SpellSlotHolders::IconOf(int slot) const {
    for (const auto& [holder, held] : assignments_)
        if (held == slot)
            if (auto it = icons_.find(holder); it != icons_.end()) return it->second;
    return {};
}

void SpellSlotHolders::Refresh(bool force, int world, int saveSlot, const std::function<void()>& reevaluate) {
    if (refreshing_) return;
    if (!force && world == cachedWorld_ && saveSlot == cachedSaveSlot_) return;
    // The new values are stored before the callback runs, and the guard clears the flag even if
    // the callback throws. A nested Refresh, forced or not, returns at once.
    cachedWorld_ = world;
    cachedSaveSlot_ = saveSlot;
    refreshing_ = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{refreshing_};
    if (reevaluate) reevaluate();
}

std::optional<std::vector<int>> SpellSlotHolders::Reassign(int slotCount, const std::function<bool(int)>& baseOpen) {
    // Walking backwards keeps the indexes still to be visited valid while entries are erased.
    for (size_t i = sources_.size(); i-- > 0;)
        if (!IsValid(sources_[i])) {
            lives_.erase(sources_[i]);
            sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    std::erase_if(assignments_, [this](const auto& e) { return !IsValid(e.first); });
    std::erase_if(icons_, [this](const auto& e) { return !IsValid(e.first); });

    std::vector<int> candidates;
    for (int i = 0; i < slotCount; ++i)
        if (baseOpen(i)) candidates.push_back(i);
    std::map<const void*, int> assignments;
    std::vector<int> held;
    // With slots 0 to 3 open and two holders, the first takes 3, the second takes 2, and the
    // result is {2, 3}. Holders beyond the number of open slots get none, but stay listed for a
    // later hand-out.
    for (const void* holder : sources_) {
        if (candidates.empty()) break;
        assignments[holder] = candidates.back();
        held.push_back(candidates.back());
        candidates.pop_back();
    }
    std::sort(held.begin(), held.end());
    // Both are compared because Remove has already taken its holder out of assignments_: when the
    // last holder leaves, the maps are equal and only held_ shows that a slot came free.
    if (assignments == assignments_ && held == held_) return std::nullopt;
    assignments_ = std::move(assignments);
    held_ = held;
    return held;
}

bool SpellSlotHolders::IsReserved(int slot) const {
    return std::find(reserved_.begin(), reserved_.end(), slot) != reserved_.end();
}

bool SpellSlotHolders::IsHeld(int slot) const {
    return IsReserved(slot) || std::find(held_.begin(), held_.end(), slot) != held_.end();
}
