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
#include "spells/SpellDrawShow.h"
#include "spells/SpellInventory.h"
#include "spells/SpellScreenViews.h"
#include "spells/SpellSlotHolders.h"
#include "spells/SpellUpgrades.h"

namespace {

// Keeps first-seen order and skips null handles, so callers can pass catalogue or slot entries
// unchecked. The search is linear, which suits the short lists built here.
template <class T>
void AddDistinct(std::vector<T>& list, const T& v) {
    if (v && std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

}  // namespace

// The bonus is keyed on the exact spellName, so renaming one of these three spells without
// changing this function drops its extra charges to 0. A missing copy or spell also gives 0, which
// makes the delta step below do nothing.
int SpellUpgrades::LevelChargeBonus(const SpellInstance* s, int level) {
    if (!s || !s->spell) return 0;
    const std::string& name = s->spell->spellName;
    if (name == "Fire Trap") return SpellExtensions::GetFireTrapExtraCharges(level);
    if (name == "Froststrike") return SpellExtensions::GetFroststrikeExtraCharges(level);
    if (name == "Bola Shot") return SpellExtensions::GetBolaShotExtraCharges(level);
    return 0;
}

// maxCharges already contains the bonus of the old level, so only the difference is added; passing
// a full bonus would count it twice. Going from bonus 1 to 2 with 1 of 3 charges left gives 2 of
// 4: the gained charge arrives ready to use. When the bonus shrinks, the current charges are only
// cut down to the new maximum, which never falls below 1.
void SpellUpgrades::ApplyLevelChargeBonusDelta(SpellInstance* s, int oldBonus, int newBonus) {
    if (!s || oldBonus == newBonus) return;
    const int delta = newBonus - oldBonus;
    s->maxCharges = std::max(1, s->maxCharges + delta);
    s->currentCharges = delta >= 1 ? std::min(s->maxCharges, s->currentCharges + delta)
                                   : std::clamp(s->currentCharges, 0, s->maxCharges);
}

// Raises one copy by one level per pass until no copy has enough progress left. The list refresh
// and the save run even if nothing was raised, and both come before the reveal, so the new levels
// do not depend on the reveal being played.
void SpellUpgrades::UpgradeAll(Host& host) {
    std::vector<SpellRef> raised;
    auto order = [&host](const SpellInstanceRef& s) {
        const int o = s ? host.GetSpellDefinitionOrder(s->spell.get()) : NoOrder;
        // Null copies and spells without a definition order become -1 and sort to the front.
        return o == NoOrder ? -1 : o;
    };
    // A copy can gain several levels, because it stays eligible while its progress covers the
    // growing cost. With progress 5 and maxProgress 2, the first pass leaves 3 of 3 and the second
    // 0 of 4, two levels up. Progress shrinks as the cost rises, so the loop ends.
    while (true) {
        host.InventoryPart().StableSort([&](const SpellInstanceRef& a, const SpellInstanceRef& b) { return order(a) < order(b); });
        const std::vector<SpellInstanceRef>& copies = host.Inventory();
        auto next = std::find_if(copies.begin(), copies.end(),
                                 [](const SpellInstanceRef& s) { return s && s->progress >= s->maxProgress; });
        if (next == copies.end()) break;
        SpellInstance* s = next->get();
        // The old level must be read before the increment, since the charge delta compares the
        // bonuses of both levels.
        const int oldLevel = s->level;
        s->level += 1;
        s->progress = std::max(0, s->progress - s->maxProgress);
        s->maxProgress += 1;
        ApplyLevelChargeBonusDelta(s, LevelChargeBonus(s, oldLevel), LevelChargeBonus(s, s->level));
        AddDistinct(raised, s->spell);
    }
    host.PopulateSpellList();
    host.SaveSpellInventory();
    if (!raised.empty()) PlayUpgradeAllRewardReveal(host, raised);
}

// If a show is already running this returns without queuing anything; the levels are applied by
// then, so only the display is skipped.
void SpellUpgrades::PlayUpgradeAllRewardReveal(Host& host, const std::vector<SpellRef>& raised) {
    if (raised.empty() || host.Show().Running()) return;
    // The caller's list is a local of UpgradeAll and ends with it, so the non-null entries are
    // copied into a list that can be moved into the routine.
    std::vector<SpellRef> kept;
    for (const SpellRef& s : raised)
        if (s) kept.push_back(s);
    if (kept.empty()) return;
    SpellDrawShow& show = host.Show();
    show.ShowPanel();
    show.ClearSkip();
    show.Begin(host.RunRoutine(SpellDrawReveals::DisplayUpgradeAllRewards(host.Reveals(), std::move(kept))));
}

// Uses the same test as the search in UpgradeAll, so the button can be pressed exactly when a pass
// would raise something. Keep the two conditions in step. The button and the signal are each
// optional.
void SpellUpgrades::CheckUpgradeAllButtonInteractable(Host& host) {
    const std::vector<SpellInstanceRef>& copies = host.Inventory();
    const bool any = std::any_of(copies.begin(), copies.end(),
                                 [](const SpellInstanceRef& s) { return s && s->progress >= s->maxProgress; });
    if (auto* button = host.Screen().UpgradeButton()) button->interactable = any;
    if (engine::GameObject* fx = host.Screen().UpgradeSignal()) fx->SetActive(any);
}

// --- card unlocks and stones ---------------------------------------------------------------

bool SpellUpgrades::UnlockFromCard(Host& host, std::string_view name) {
    SpellRef spell = host.GetSpellByName(name);
    return spell && UnlockFromCard(host, spell);
}

// A copy at level 0 counts as locked and is raised in place, while a spell with no copy gets a new
// one. Returns false, with nothing changed, for a null spell or one already at level 1 or more.
bool SpellUpgrades::UnlockFromCard(Host& host, const SpellRef& spell) {
    if (!spell) return false;
    if (SpellInstanceRef s = host.CopyOf(spell.get())) {
        if (s->level > 0) return false;
        s->level = 1;
        // Progress already gathered while locked is kept; only a value below 1 is lifted.
        s->progress = std::max(s->progress, 1);
        s->isNewlyAcquired = true;
    } else {
        auto added = std::make_shared<SpellInstance>(spell, 1, 1, 4);
        added->isNewlyAcquired = true;
        host.InventoryPart().Add(std::move(added));
    }
    // Reached only after a real unlock, so a card for an owned spell gives no points and sends no
    // spawn notice.
    SpellDrawLevel::AddSpellPoints(5);
    if (CurrencyManager* book = CurrencyManager::Instance) book->SpellSpawned();
    if (const auto& notify = SpellManager::GetHooks().notifySpellSpawned) notify(1);
    host.PopulateSpellList();
    // This has to follow the level change above, because TryAutoEquipUnlocked refuses a spell that
    // IsUnlocked does not report.
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) TryAutoEquipUnlocked(host, spell.get());
    host.SaveSpellInventory();
    return true;
}

// A stone works only on a spell already unlocked; an unknown name, a missing copy or level 0
// returns false and changes nothing.
bool SpellUpgrades::UpgradeFromStone(Host& host, std::string_view name, bool toNextBreakpoint) {
    SpellRef spell = host.GetSpellByName(name);
    SpellInstanceRef s = spell ? host.CopyOf(spell.get()) : nullptr;
    if (!s || s->level == 0) return false;
    const int old = s->level;
    const int target = toNextBreakpoint ? SpellExtensions::GetNextUpgradeTargetLevel(spell.get(), old) : old + 1;
    s->level = target;
    // Gathered progress is dropped here, whereas UpgradeAll carries the remainder over.
    s->progress = 0;
    // The cost grows by one per level gained, as in UpgradeAll: a jump from level 3 to 5 turns a
    // maxProgress of 6 into 8.
    s->maxProgress += target - old;
    ApplyLevelChargeBonusDelta(s.get(), LevelChargeBonus(s.get(), old), LevelChargeBonus(s.get(), target));
    host.PopulateSpellList();
    host.SaveSpellInventory();
    return true;
}

// --- queries -------------------------------------------------------------------------------

bool SpellUpgrades::IsUnlocked(const Host& host, const Spell* spell) {
    // Having a copy is not enough, since a copy can sit at level 0.
    SpellInstanceRef s = host.CopyOf(spell);
    return s && s->level > 0;
}

bool SpellUpgrades::IsUnlocked(const Host& host, std::string_view name) {
    SpellRef spell = host.GetSpellByName(name);
    return spell && IsUnlocked(host, spell.get());
}

// Returns 0 alike for an unknown name, a spell without a copy and a locked one.
int SpellUpgrades::Level(const Host& host, std::string_view name) {
    SpellRef spell = host.GetSpellByName(name);
    SpellInstanceRef s = spell ? host.CopyOf(spell.get()) : nullptr;
    return s ? std::max(0, s->level) : 0;
}

bool SpellUpgrades::AreAllUnlocked(const Host& host) {
    const std::vector<SpellRef>& catalogue = host.Catalogue();
    // std::all_of is true for an empty range, so without this check an empty catalogue would count
    // as fully unlocked.
    if (catalogue.empty()) return false;
    return std::all_of(catalogue.begin(), catalogue.end(),
                       [&host](const SpellRef& s) { return !s || IsUnlocked(host, s.get()); });
}

// --- the eternal pool ------------------------------------------------------------------------

std::vector<SpellRef> SpellUpgrades::EternalOfferSpells(const Host& host) {
    std::vector<SpellRef> damage, all;
    for (const SpellRef& s : host.Catalogue()) {
        AddDistinct(all, s);
        if (s && s->isDamageSpell) AddDistinct(damage, s);
    }
    // Damage spells are offered alone when there are any; the full catalogue is the fallback.
    return damage.empty() ? all : damage;
}

int SpellUpgrades::EternalActiveSlotCount(const Host& host) {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return std::min(SpellManager::ExpectedSlots, 4);
    int open = 0;
    for (int i = 0; i < 4; ++i)
        if (!host.SlotHolderPart().IsReserved(i)) ++open;
    return open;
}

std::vector<SpellRef> SpellUpgrades::EternalActiveSpells(const Host& host) {
    std::vector<SpellRef> active;
    const int n = std::min(EternalActiveSlotCount(host), SpellManager::ExpectedSlots);
    for (int i = 0; i < n; ++i) {
        const SpellInstanceRef& s = host.EquippedSlots()[static_cast<size_t>(i)];
        if (s) AddDistinct(active, s->spell);
    }
    return active;
}

SpellRef SpellUpgrades::RandomEternalUnlockCandidate(const Host& host, const std::vector<SpellRef>* preferred) {
    // With the active slots full, no unlock is offered.
    if (static_cast<int>(EternalActiveSpells(host).size()) >= EternalActiveSlotCount(host)) return nullptr;
    std::vector<SpellRef> source;
    if (preferred)
        for (const SpellRef& s : *preferred) AddDistinct(source, s);
    // A preferred list that is null, empty or all null widens to the whole offer pool. One whose
    // spells are all unlocked does not, and the result is null.
    if (source.empty()) source = EternalOfferSpells(host);
    std::vector<SpellRef> locked;
    for (const SpellRef& s : source)
        if (!IsUnlocked(host, s.get())) locked.push_back(s);
    if (locked.empty()) return nullptr;
    return locked[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(locked.size())))];
}

// Draws from the equipped spells only. Unlike the unlock draw, an empty preferred list is not
// ignored: it filters out everything and gives null.
SpellRef SpellUpgrades::RandomEternalUpgradeCandidate(const Host& host, const std::vector<SpellRef>* preferred) {
    std::vector<SpellRef> active = EternalActiveSpells(host);
    if (preferred && !active.empty()) {
        std::erase_if(active, [preferred](const SpellRef& s) {
            return std::find(preferred->begin(), preferred->end(), s) == preferred->end();
        });
    }
    if (active.empty()) return nullptr;
    return active[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(active.size())))];
}

SpellRef SpellUpgrades::RandomSpellForEternalCard(const Host& host) {
    if (host.Catalogue().empty()) return nullptr;
    if (SaveSlotManager::CurrentSlot() == SaveSlot::Eternal) {
        // An open slot asks for a new spell, a full loadout for an upgrade. If that draw finds
        // nothing, control falls through to the rarity draw below, which may return owned and
        // locked spells alike.
        const bool free = static_cast<int>(EternalActiveSpells(host).size()) < EternalActiveSlotCount(host);
        if (SpellRef s = free ? RandomEternalUnlockCandidate(host, nullptr) : RandomEternalUpgradeCandidate(host, nullptr))
            return s;
    }
    const std::vector<SpellRarity> unlocked = SpellDrawLevel::GetUnlockedSpellRarities();
    std::vector<SpellRef> fitting, all;
    for (const SpellRef& s : host.Catalogue()) {
        if (!s) continue;
        all.push_back(s);
        if (std::find(unlocked.begin(), unlocked.end(), s->rarity) != unlocked.end()) fitting.push_back(s);
    }
    // If no spell has an unlocked rarity, the draw uses the whole catalogue rather than failing.
    const auto& from = fitting.empty() ? all : fitting;
    if (from.empty()) return nullptr;
    return from[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(from.size())))];
}

bool SpellUpgrades::TryAutoEquipUnlocked(Host& host, const Spell* spell) {
    if (!spell || !IsUnlocked(host, spell) || host.GetEquippedSlotIndex(spell) >= 0) return false;
    return host.TryEquipSpellToFirstAvailableSlot(spell);
}

void SpellUpgrades::AutoEquipUnlockedEternalSpells(Host& host) {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return;
    const std::vector<SpellRef> pool = EternalOfferSpells(host);
    std::vector<SpellRef> owned;
    for (const SpellInstanceRef& s : host.Inventory()) {
        if (!s || !s->spell || s->level < 1) continue;
        // An empty pool means no filtering, not that every spell is rejected.
        if (!pool.empty() && std::find(pool.begin(), pool.end(), s->spell) == pool.end()) continue;
        AddDistinct(owned, s->spell);
    }
    for (const SpellRef& s : owned) {
        // The count is read again before each spell because every successful equip uses up room.
        if (static_cast<int>(EternalActiveSpells(host).size()) >= EternalActiveSlotCount(host)) break;
        TryAutoEquipUnlocked(host, s.get());
    }
}

// --- pings ---------------------------------------------------------------------------------

bool SpellUpgrades::HasUpgradableSpell(const Host& host) {
    const std::vector<SpellInstanceRef>& copies = host.Inventory();
    return std::any_of(copies.begin(), copies.end(),
                       [](const SpellInstanceRef& s) { return SpellInventory::IsUpgradable(s.get()); });
}

// Needs both an unlocked spell outside the loadout and an empty unlocked slot, so a full loadout
// gives no ping however many spells are left over.
bool SpellUpgrades::HasUnequippedEquippableSpellForCurrentLoadout(const Host& host) {
    const std::vector<SpellInstanceRef>& copies = host.Inventory();
    const bool unequipped = std::any_of(copies.begin(), copies.end(), [&host](const SpellInstanceRef& s) {
        return s && s->spell && s->level >= 1 && host.GetEquippedSlotIndex(s->spell.get()) < 0;
    });
    return unequipped && host.GetFirstEmptyUnlockedSlotIndex() >= 0;
}

bool SpellUpgrades::ShouldPingArmorySpellSlot(const Host& host, int slot) {
    if (slot < 0 || slot >= SpellManager::ExpectedSlots) return false;
    const SpellInstanceRef& s = host.EquippedSlots()[static_cast<size_t>(slot)];
    if (s && s->spell) return false;
    // The answer does not depend on which empty slot asked, so several slots can ping for a single
    // spare spell.
    return HasUnequippedEquippableSpellForCurrentLoadout(host);
}

void SpellUpgrades::RefreshArmoryPings(Host& host) {
    if (auto* armory = host.Screen().Armory())
        armory->SetArmoryPing(HasUpgradableSpell(host) || HasUnequippedEquippableSpellForCurrentLoadout(host));
}

// The host is held by reference across the wait, so it must outlive the routine. The stored handle
// is cleared before the refresh, so nothing is marked as pending while the pings are worked out.
engine::Routine SpellUpgrades::RefreshArmoryPingsNextFrame(Host& host) {
    co_await engine::NextFrame{};
    host.Screen().PingRefresh().reset();
    RefreshArmoryPings(host);
}
