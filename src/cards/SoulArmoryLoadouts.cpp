// Card loadouts: switching, the boss loadout, which loadouts hold a card and what the screen
// says of it, taking a card out of every loadout; and the eternal cards' take-at-once switch.
#include <algorithm>
#include <set>

#include "app/save/PPAdapter.h"
#include "cards/CardSaveKeys.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Toggle.h"

using ItemRef = SoulArmoryManagerBody::ItemRef;

// ---- loadouts ----

int SoulArmoryManagerBody::GetAvailableCardLoadoutCountForAccess() const {
    if (loadouts_.Saved().empty()) return 1;
    return std::min(NumberOfCardLoadouts(), static_cast<int>(loadouts_.Saved().size()));
}

void SoulArmoryManagerBody::EnsureLoadoutCapacity(int count) {
    loadouts_.EnsureCapacity(count);
}

// Swaps the worn cards and their stats for those of another loadout. A bad index or the current
// one changes no cards, but selection modes have already been left by then.
void SoulArmoryManagerBody::SwitchCardLoadout(int index) {
    if (IsLoadoutMutationBlockedBySlotTransition()) return;
    LeaveSelectionModes();
    // Comes before the range check, since the reachable count depends on how many loadouts are
    // stored.
    EnsureLoadoutCapacity(NumberOfCardLoadouts());
    if (index < 0 || index >= GetAvailableCardLoadoutCountForAccess() || index == loadouts_.Current()) return;
    // The old cards' stats must come off while Worn() still holds them. The flag keeps stats from
    // being subtracted that were not applied in the first place.
    if (statPush_.Applied())
        for (const ItemRef& card : loadouts_.Worn()) RemoveStatsFromSystems(card);
    loadouts_.SetCurrent(index);
    loadouts_.Wear(loadouts_.Saved()[static_cast<size_t>(index)]);
    for (const ItemRef& card : loadouts_.Worn()) ApplyStatsToSystems(card);
    statPush_.SetApplied(true);
    RefreshEternalMythicDerivedBonuses();
    RebuildEquippedSlots(false);
    UpdateInventoryDisplay(true);
    SaveAllCardLoadouts();
    // Raised last, so listeners find the cards, stats, slots and saved data already switched.
    OnCardLoadoutChanged().Raise();
}

bool SoulArmoryManagerBody::IsCurrentCardLoadoutMarkedForBoss() const {
    if (IsEternalWaveActive()) return false;
    return loadouts_.Boss() >= 0 && loadouts_.Boss() == loadouts_.Current();
}

// An index of -1 means no boss loadout, and the eternal wave turns any request into -1. Other
// values must lie within the reachable loadouts or nothing changes.
void SoulArmoryManagerBody::SetBossCardLoadoutIndex(int index) {
    if (IsLoadoutMutationBlockedBySlotTransition()) return;
    if (IsEternalWaveActive()) index = -1;
    if (index < -1 || index >= GetAvailableCardLoadoutCountForAccess()) return;
    loadouts_.SetBoss(index);
    CardSaveKeys::CardBossLoadoutIndex.Set(index);
    MyGame::PPAdapter::Save();
    OnBossCardLoadoutChanged().Raise();
}

void SoulArmoryManagerBody::LoadBossCardLoadoutPreference() {
    const int stored = CardSaveKeys::CardBossLoadoutIndex.Get();
    if (IsEternalWaveActive()) {
        loadouts_.SetBoss(-1);
        // In the eternal wave a stored choice is also overwritten with -1, except during a slot
        // transition, when storage is left alone.
        if (stored != -1 && !IsLoadoutMutationBlockedBySlotTransition()) {
            CardSaveKeys::CardBossLoadoutIndex.Set(-1);
            MyGame::PPAdapter::Save();
        }
        return;
    }
    // Checked against the fixed storage limit, not the reachable count, so a choice that is out of
    // reach at present is kept. HandleBossSpawned tests whether it can be reached when a boss
    // appears.
    loadouts_.SetBoss(stored < -1 || stored >= StoredCardLoadoutCount ? -1 : stored);
}

void SoulArmoryManagerBody::HandleBossSpawned(int) {
    if (IsEternalWaveActive() || loadouts_.Saved().empty()) return;
    const int b = loadouts_.Boss();
    if (b < 0 || b >= GetAvailableCardLoadoutCountForAccess()) return;
    // bossReturn_ is given the boss and current loadouts and answers with the one to switch to, or
    // with nothing. HandleBossFightEnded later asks it for the way back.
    if (const std::optional<int> to = bossReturn_.OnBossSpawned(b, loadouts_.Current())) SwitchCardLoadout(*to);
}

void SoulArmoryManagerBody::HandleBossFightEnded() { RestoreCardLoadoutAfterBoss(); }

void SoulArmoryManagerBody::RestoreCardLoadoutAfterBoss() {
    const std::optional<int> back = bossReturn_.OnBossFightEnded();
    if (!back) return;
    const int r = *back;
    // The index is tested again, as the current loadout may have changed since the boss appeared.
    if (r >= 0 && r < GetAvailableCardLoadoutCountForAccess() && r != loadouts_.Current()) SwitchCardLoadout(r);
}

std::vector<int> SoulArmoryManagerBody::GetLoadoutIndicesContainingItem(const ItemRef& card) const {
    std::vector<int> result;
    if (!card) return result;
    for (size_t i = 0; i < loadouts_.Saved().size(); ++i)
        for (const ItemRef& slot : loadouts_.Saved()[i])
            if (AreSameCard(slot, card)) {
                result.push_back(static_cast<int>(i));
                // One match is enough, so a loadout is listed once even if several of its slots
                // match. The indices come out zero-based and ascending.
                break;
            }
    return result;
}

// Worn now is 2, held by another loadout is 1, unused is 0. SortInventoryItems puts higher ranks
// first, which brings the loadout cards to the front.
int SoulArmoryManagerBody::GetInventoryLoadoutUsageRank(const ItemRef& card) const {
    if (!card) return 0;
    if (GetCurrentEquippedSlotIndex(card) >= 0) return 2;
    return IsItemEquippedInAnyLoadout(card) ? 1 : 0;
}

namespace {
std::string JoinTabs(const std::vector<int>& indices, const char* separator) {
    // The set both sorts and removes repeats, and negative indices are dropped. {2, 0, 2} joined
    // with ", " gives "T1, T3", as tabs are numbered from 1 on screen.
    std::set<int> distinct;
    for (int i : indices)
        if (i >= 0) distinct.insert(i);
    std::string out;
    for (int i : distinct) {
        if (!out.empty()) out += separator;
        out += "T" + std::to_string(i + 1);
    }
    return out;
}
}  // namespace

std::string SoulArmoryManagerBody::FormatLoadoutTabList(const std::vector<int>& indices) { return JoinTabs(indices, ", "); }

std::string SoulArmoryManagerBody::FormatLoadoutTabBadgeList(const std::vector<int>& indices) {
    return JoinTabs(indices, "/");
}

// With loadout 0 active, a card held by {0} reads "Equipped", by {0, 2} "Equipped (T1, T3)", and
// by {2} "Used in T3".
std::string SoulArmoryManagerBody::GetInventoryLoadoutUsageLabel(const ItemRef& card) const {
    const std::vector<int> held = GetLoadoutIndicesContainingItem(card);
    if (held.empty()) return "";
    if (std::find(held.begin(), held.end(), loadouts_.Current()) != held.end())
        return held.size() == 1 ? "Equipped" : "Equipped (" + FormatLoadoutTabList(held) + ")";
    return "Used in " + FormatLoadoutTabList(held);
}

// The short form of the usage label for the badge: {0, 2} reads "EQUIP T1/T3" while loadout 0 is
// active, and {2} reads "USED T3".
std::string SoulArmoryManagerBody::GetInventoryLoadoutUsageBadgeLabel(const ItemRef& card) const {
    const std::vector<int> held = GetLoadoutIndicesContainingItem(card);
    if (held.empty()) return "";
    if (std::find(held.begin(), held.end(), loadouts_.Current()) != held.end())
        return held.size() == 1 ? "EQUIPPED" : "EQUIP " + FormatLoadoutTabBadgeList(held);
    return "USED " + FormatLoadoutTabBadgeList(held);
}

std::string SoulArmoryManagerBody::BuildLoadoutImpactMessageForItem(const ItemRef& card) const {
    const std::vector<int> held = GetLoadoutIndicesContainingItem(card);
    if (held.empty()) return "";
    return "\n\n<color=yellow>Also removes this card from " + FormatLoadoutTabList(held) + ".</color>";
}

// Counts the affected cards but merges their tabs: one card in loadouts 0 and 1 and another in 1
// give "2 cards are equipped in T1, T2".
std::string SoulArmoryManagerBody::BuildLoadoutImpactMessageForItems(const std::vector<ItemRef>& cards) const {
    int n = 0;
    std::vector<int> tabs;
    for (const ItemRef& card : cards) {
        const std::vector<int> held = GetLoadoutIndicesContainingItem(card);
        if (held.empty()) continue;
        ++n;
        tabs.insert(tabs.end(), held.begin(), held.end());
    }
    if (tabs.empty()) return "";
    const std::string who = n > 1 ? std::to_string(n) + " cards are" : "One card is";
    return "\n\n<color=yellow>" + who + " equipped in " + FormatLoadoutTabList(tabs) +
           " and will be removed from those tabs.</color>";
}

// Clears the card from every saved slot and, for the active loadout, from the worn slot with the
// same number. The bonuses and slot views are refreshed once after the loop, and only if something
// worn changed.
void SoulArmoryManagerBody::RemoveItemFromAllLoadouts(const ItemRef& card, bool removeActiveStats) {
    if (!card) return;
    // The parameter may refer to one of the slots being set to null, so a reference of its own
    // keeps the card for the later comparisons.
    const ItemRef keep = card;
    bool statsRemoved = false, equippedEmptied = false;
    for (size_t l = 0; l < loadouts_.Saved().size(); ++l)
        for (size_t s = 0; s < loadouts_.Saved()[l].size(); ++s) {
            if (!AreSameCard(loadouts_.Saved()[l][s], keep)) continue;
            loadouts_.SetSlot(l, s, nullptr);
            if (static_cast<int>(l) != loadouts_.Current()) continue;
            // Stats come off before the worn slot is emptied, because they are read from the card
            // in it.
            if (removeActiveStats && statPush_.Applied() && loadouts_.Worn()[s]) {
                RemoveStatsFromSystems(loadouts_.Worn()[s]);
                statsRemoved = true;
            }
            loadouts_.SetWorn(s, nullptr);
            equippedEmptied = true;
        }
    if (statsRemoved) RefreshEternalMythicDerivedBonuses();
    if (equippedEmptied) RebuildEquippedSlots(false);
}


void SoulArmoryManagerBody::LoadEternalAutoActivatePreference() {
    autoActivate_.Load();
    if (engine::Toggle* toggle = eternalAutoActivateToggle.get()) {
        // Set without notifying, so showing the loaded value is not taken for a change made by the
        // player.
        toggle->SetIsOnWithoutNotify(autoActivate_.Enabled());
        // Only the eternal slot takes cards; its switch shows there alone.
        engine::GameObject* shown = eternalAutoActivateRow ? eternalAutoActivateRow.get() : toggle->gameObject();
        shown->SetActive(IsEternalWaveActive());
    }
}

void SoulArmoryManagerBody::OnEternalAutoActivateChanged(bool enabled) {
    autoActivate_.Set(enabled);
    if (enabled && IsEternalWaveActive()) TryAutoActivateAllEligibleInventoryItems();
}

// Applies eligible cards one at a time and starts over after each, because using one card can
// change what is left and what is still eligible. Three usable cards that unlock no others take
// three passes and a fourth that finds nothing. The limit of 4096 ends the loop should cards keep
// qualifying.
void SoulArmoryManagerBody::TryAutoActivateAllEligibleInventoryItems() {
    if (!IsEternalWaveActive() || !autoActivate_.Enabled()) return;
    int used = 0;
    bool usedInPass = true;
    while (usedInPass && used < 4096) {
        usedInPass = false;
        // A copy, so that applying a card may change the inventory without breaking the loop over
        // it.
        const std::vector<ItemRef> pass = inventory_.Items();
        for (const ItemRef& card : pass) {
            if (!InventoryContainsItemByIdentity(card) || !CanApplyEternalInventoryItem(card, false)) continue;
            if (TryApplyEternalInventoryItem(card, false)) {
                ++used;
                usedInPass = true;
                break;
            }
        }
    }
    // The grid is rebuilt once for the whole run, and not at all if no card was used.
    if (used > 0) UpdateInventoryDisplay(false);
}
