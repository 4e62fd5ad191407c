// Spell upgrades: upgrade-all with its reward reveal, the charges a level grants, card
// unlocks and upgrade stones, the eternal spell pool and the armory's action pings.
#include <algorithm>
#include <string>

#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellDrawLevel.h"
#include "spells/SpellExtensions.h"
#include "spells/SpellManagerBody.h"

namespace {

template <class T>
void AddDistinct(std::vector<T>& list, const T& v) {
    // Drops null and repeated entries and keeps the order of first appearance.
    if (v && std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

}  // namespace

int SpellManagerBody::GetLevelChargeBonus(const SpellInstance* s, int level) {
    if (!s || !s->spell) return 0;
    // The bonus is tied to the exact spell name, so renaming one of these spells would cost it its
    // extra charges.
    const std::string& name = s->spell->spellName;
    if (name == "Fire Trap") return SpellExtensions::GetFireTrapExtraCharges(level);
    if (name == "Froststrike") return SpellExtensions::GetFroststrikeExtraCharges(level);
    if (name == "Bola Shot") return SpellExtensions::GetBolaShotExtraCharges(level);
    return 0;
}

void SpellManagerBody::ApplyLevelChargeBonusDelta(SpellInstance* s, int oldBonus, int newBonus) {
    if (!s || oldBonus == newBonus) return;
    const int delta = newBonus - oldBonus;
    // A gain raises both counts: 1 of 3 charges with the bonus going from 1 to 2 becomes 2 of 4. A
    // loss clamps: 3 of 3 with the bonus going from 2 to 0 becomes 1 of 1. At least one charge
    // stays possible.
    s->maxCharges = std::max(1, s->maxCharges + delta);
    s->currentCharges = delta >= 1 ? std::min(s->maxCharges, s->currentCharges + delta)
                                   : std::clamp(s->currentCharges, 0, s->maxCharges);
}

void SpellManagerBody::UpgradeSpells() {
    std::vector<SpellRef> raised;
    auto order = [this](const SpellInstanceRef& s) {
        const int o = s ? GetSpellDefinitionOrder(s->spell.get()) : NoOrder;
        // Null entries and spells without a definition order get -1, so they sort ahead of the
        // ordered ones.
        return o == NoOrder ? -1 : o;
    };
    // Each pass raises one spell by one level and searches again, so stored progress can pay for
    // several levels. Level 1 with 9 of 4 becomes level 2 with 5 of 5, then level 3 with 0 of 6,
    // and stops.
    while (true) {
        // The sort reorders the inventory itself, so the new order is also what gets listed and
        // saved. Being stable, it keeps entries of equal order in place.
        inventory.StableSort([&](const SpellInstanceRef& a, const SpellInstanceRef& b) { return order(a) < order(b); });
        const std::vector<SpellInstanceRef>& copies = inventory.Copies();
        auto next = std::find_if(copies.begin(), copies.end(),
                                 [](const SpellInstanceRef& s) { return s && s->progress >= s->maxProgress; });
        if (next == copies.end()) break;
        SpellInstance* s = next->get();
        const int oldLevel = s->level;
        s->level += 1;
        s->progress = std::max(0, s->progress - s->maxProgress);
        s->maxProgress += 1;
        // s->level has already been raised, so the old bonus has to be worked out from the saved
        // oldLevel.
        ApplyLevelChargeBonusDelta(s, GetLevelChargeBonus(s, oldLevel), GetLevelChargeBonus(s, s->level));
        AddDistinct(raised, s->spell);
    }
    PopulateSpellList();
    // Saved before the reveal starts, so the upgrades do not depend on the presentation being
    // played to its end.
    SaveSpellInventory();
    if (!raised.empty()) PlayUpgradeAllRewardReveal(raised);
}

void SpellManagerBody::PlayUpgradeAllRewardReveal(const std::vector<SpellRef>& raised) {
    // A draw already on screen is not interrupted; the levels have been applied by then, and just
    // the show is dropped.
    if (raised.empty() || drawShow.Running()) return;
    std::vector<SpellRef> kept;
    for (const SpellRef& s : raised)
        if (s) kept.push_back(s);
    if (kept.empty()) return;
    ShowDrawPanel();
    // A skip left over from an earlier draw would make the new routine show all rewards at once,
    // so it is cleared before the routine starts.
    drawShow.ClearSkip();
    drawShow.Begin(StartRoutine(SpellDrawReveals::DisplayUpgradeAllRewards(*this, std::move(kept))));
}

void SpellManagerBody::CheckUpgradeAllButtonInteractable() {
    // Uses the same condition as the search in UpgradeSpells, so the button is active exactly when
    // a press would raise something.
    const bool any = std::any_of(inventory.Copies().begin(), inventory.Copies().end(),
                                 [](const SpellInstanceRef& s) { return s && s->progress >= s->maxProgress; });
    if (auto* button = screen.UpgradeButton()) button->interactable = any;
    if (engine::GameObject* fx = screen.UpgradeSignal()) fx->SetActive(any);
}

// --- card unlocks and stones ---------------------------------------------------------------

bool SpellManagerBody::UnlockSpellFromCard(std::string_view name) {
    SpellRef spell = GetSpellByName(name);
    return spell && UnlockSpellFromCard(spell);
}

bool SpellManagerBody::UnlockSpellFromCard(const SpellRef& spell) {
    if (!spell) return false;
    if (SpellInstanceRef s = FindInstance(spell.get())) {
        // An unlocked spell is refused before any points or notifications are given out. An owned
        // entry at level 0 is opened in place and keeps its progress, raised to at least 1.
        if (s->level > 0) return false;
        s->level = 1;
        s->progress = std::max(s->progress, 1);
        s->isNewlyAcquired = true;
    } else {
        auto added = std::make_shared<SpellInstance>(spell, 1, 1, 4);
        added->isNewlyAcquired = true;
        inventory.Add(std::move(added));
    }
    SpellDrawLevel::AddSpellPoints(5);
    if (CurrencyManager* book = CurrencyManager::Instance) book->SpellSpawned();
    if (hooks_.notifySpellSpawned) hooks_.notifySpellSpawned(1);
    PopulateSpellList();
    // Comes after the level is set, because auto-equipping turns away spells that are still
    // locked. EquipSpell saves the loadouts itself; the inventory is saved below.
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) TryAutoEquipUnlockedSpell(spell.get());
    SaveSpellInventory();
    return true;
}

bool SpellManagerBody::UpgradeSpellFromStone(std::string_view name, bool toNextBreakpoint) {
    SpellRef spell = GetSpellByName(name);
    SpellInstanceRef s = spell ? FindInstance(spell.get()) : nullptr;
    // A stone can raise an unlocked spell but cannot unlock one.
    if (!s || s->level == 0) return false;
    const int old = s->level;
    const int target = toNextBreakpoint ? SpellExtensions::GetNextUpgradeTargetLevel(spell.get(), old) : old + 1;
    s->level = target;
    s->progress = 0;
    // The requirement grows by one per level gained, in step with UpgradeSpells: going from level
    // 3 to 5 turns 6 into 8. Progress gathered so far is dropped, not carried over.
    s->maxProgress += target - old;
    ApplyLevelChargeBonusDelta(s.get(), GetLevelChargeBonus(s.get(), old), GetLevelChargeBonus(s.get(), target));
    PopulateSpellList();
    SaveSpellInventory();
    return true;
}

// --- queries -------------------------------------------------------------------------------

bool SpellManagerBody::IsSpellUnlocked(const Spell* spell) const {
    SpellInstanceRef s = FindInstance(spell);
    // Owning an entry is not enough, since one at level 0 still counts as locked.
    return s && s->level > 0;
}

bool SpellManagerBody::IsSpellUnlocked(std::string_view name) const {
    SpellRef spell = GetSpellByName(name);
    return spell && IsSpellUnlocked(spell.get());
}

int SpellManagerBody::GetSpellLevel(std::string_view name) const {
    SpellRef spell = GetSpellByName(name);
    SpellInstanceRef s = spell ? FindInstance(spell.get()) : nullptr;
    return s ? std::max(0, s->level) : 0;
}

bool SpellManagerBody::AreAllSpellsUnlocked() const {
    // Needed because all_of is true for an empty list. Null entries in the list do not block the
    // result.
    if (Tuning().spells.empty()) return false;
    return std::all_of(Tuning().spells.begin(), Tuning().spells.end(), [this](const SpellRef& s) { return !s || IsSpellUnlocked(s.get()); });
}

// --- the eternal pool ------------------------------------------------------------------------

std::vector<SpellRef> SpellManagerBody::GetEternalOfferSpells() const {
    std::vector<SpellRef> damage, all;
    for (const SpellRef& s : Tuning().spells) {
        AddDistinct(all, s);
        if (s && s->isDamageSpell) AddDistinct(damage, s);
    }
    // Damage spells alone form the offer; the full list serves when there are none.
    return damage.empty() ? all : damage;
}

int SpellManagerBody::GetEternalActiveSlotCount() const {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return std::min(ExpectedSlots, 4);
    int open = 0;
    for (int i = 0; i < 4; ++i)
        if (!slotHolders.IsReserved(i)) ++open;
    return open;
}

std::vector<SpellRef> SpellManagerBody::GetEternalActiveSpells() const {
    std::vector<SpellRef> active;
    // The count serves as a prefix length. That works because holders take slots from the right:
    // with one of four held, the count is 3 and slots 0 to 2 are read.
    const int n = std::min(GetEternalActiveSlotCount(), ExpectedSlots);
    for (int i = 0; i < n; ++i) {
        const SpellInstanceRef& s = loadouts.Equipped()[static_cast<size_t>(i)];
        if (s) AddDistinct(active, s->spell);
    }
    return active;
}

SpellRef SpellManagerBody::GetRandomEternalUnlockCandidate(const std::vector<SpellRef>* preferred) const {
    // With no free slot a newly unlocked spell could not be equipped, so none is offered.
    if (GetEternalActiveSpellCount() >= GetEternalActiveSlotCount()) return nullptr;
    std::vector<SpellRef> source;
    if (preferred)
        for (const SpellRef& s : *preferred) AddDistinct(source, s);
    // The general pool replaces a preferred list that is absent or holds no spells. If the
    // preferred spells are merely all unlocked, the result is null.
    if (source.empty()) source = GetEternalOfferSpells();
    std::vector<SpellRef> locked;
    for (const SpellRef& s : source)
        if (!IsSpellUnlocked(s.get())) locked.push_back(s);
    if (locked.empty()) return nullptr;
    return locked[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(locked.size())))];
}

SpellRef SpellManagerBody::GetRandomEternalUpgradeCandidate(const std::vector<SpellRef>* preferred) const {
    std::vector<SpellRef> active = GetEternalActiveSpells();
    if (preferred && !active.empty()) {
        // The preferred list narrows the equipped spells. If none of them is on it, the result is
        // null rather than some other equipped spell.
        std::erase_if(active, [preferred](const SpellRef& s) {
            return std::find(preferred->begin(), preferred->end(), s) == preferred->end();
        });
    }
    if (active.empty()) return nullptr;
    return active[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(active.size())))];
}

SpellRef SpellManagerBody::GetRandomSpellForEternalCard() const {
    if (Tuning().spells.empty()) return nullptr;
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) {
        const bool free = GetEternalActiveSpellCount() < GetEternalActiveSlotCount();
        // A free slot asks for a spell to unlock, full slots for one to upgrade. If that yields
        // nothing, the other kind is not tried; the draw by rarity below takes over.
        if (SpellRef s = free ? GetRandomEternalUnlockCandidate() : GetRandomEternalUpgradeCandidate()) return s;
    }
    const std::vector<SpellRarity> unlocked = SpellDrawLevel::GetUnlockedSpellRarities();
    std::vector<SpellRef> fitting, all;
    for (const SpellRef& s : Tuning().spells) {
        if (!s) continue;
        all.push_back(s);
        if (std::find(unlocked.begin(), unlocked.end(), s->rarity) != unlocked.end()) fitting.push_back(s);
    }
    // If no spell has an unlocked rarity, the choice widens to all spells instead of giving no
    // card.
    const auto& from = fitting.empty() ? all : fitting;
    if (from.empty()) return nullptr;
    return from[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(from.size())))];
}

bool SpellManagerBody::TryAutoEquipUnlockedSpell(const Spell* spell) {
    if (!spell || !IsSpellUnlocked(spell) || GetEquippedSlotIndex(spell) >= 0) return false;
    return TryEquipSpellToFirstAvailableSlot(spell);
}

void SpellManagerBody::AutoEquipUnlockedEternalSpells() {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return;
    const std::vector<SpellRef> pool = GetEternalOfferSpells();
    std::vector<SpellRef> owned;
    for (const SpellInstanceRef& s : inventory.Copies()) {
        if (!s || !s->spell || s->level < 1) continue;
        if (!pool.empty() && std::find(pool.begin(), pool.end(), s->spell) == pool.end()) continue;
        // Owned spells are gathered before any is equipped, so the loop over the inventory is
        // finished when equipping starts to raise events. Inventory order decides who gets the
        // free slots.
        AddDistinct(owned, s->spell);
    }
    for (const SpellRef& s : owned) {
        // Counted afresh on each pass, because each successful equip uses up a slot.
        if (GetEternalActiveSpellCount() >= GetEternalActiveSlotCount()) break;
        TryAutoEquipUnlockedSpell(s.get());
    }
}

// --- pings ---------------------------------------------------------------------------------

bool SpellManagerBody::HasUpgradableSpell() const {
    return std::any_of(inventory.Copies().begin(), inventory.Copies().end(),
                       [](const SpellInstanceRef& s) { return IsUpgradable(s.get()); });
}

bool SpellManagerBody::HasUnequippedEquippableSpellForCurrentLoadout() const {
    const bool unequipped =
        std::any_of(inventory.Copies().begin(), inventory.Copies().end(), [this](const SpellInstanceRef& s) {
            return s && s->spell && s->level >= 1 && GetEquippedSlotIndex(s->spell.get()) < 0;
        });
    // Both halves are needed: a spell to equip and an open slot to put it in. The slot search is
    // skipped when no spell is waiting.
    return unequipped && GetFirstEmptyUnlockedSlotIndex() >= 0;
}

bool SpellManagerBody::ShouldPingArmorySpellSlot(int slot) const {
    if (slot < 0 || slot >= ExpectedSlots) return false;
    const SpellInstanceRef& s = loadouts.Equipped()[static_cast<size_t>(slot)];
    // A filled slot has nothing to ask for; an empty one depends on the same test as the armory
    // ping.
    if (s && s->spell) return false;
    return HasUnequippedEquippableSpellForCurrentLoadout();
}

void SpellManagerBody::RefreshSpellArmoryActionPings() {
    if (auto* armory = screen.Armory())
        armory->SetArmoryPing(HasUpgradableSpell() || HasUnequippedEquippableSpellForCurrentLoadout());
}

engine::Routine SpellManagerBody::RefreshSpellArmoryActionPingsNextFrame() {
    co_await engine::NextFrame{};
    // The stored handle is dropped before the refresh runs, so it no longer refers to this routine
    // as it ends.
    screen.PingRefresh().reset();
    RefreshSpellArmoryActionPings();
}
