/*
 * Moves the armory from one card loadout to another and words which loadouts hold a card. Both
 * boss events go through Switch, so stats, slots, display, save and event follow in one order
 * however the change began. The saved loadouts, worn cards, current index and boss mark live in
 * the host's CardLoadouts, while BossLoadoutReturn answers whether a boss event calls for a
 * switch. The label functions only read those loadouts and build text.
 */
#include "cards/LoadoutSwitching.h"

#include <algorithm>
#include <optional>
#include <set>

#include "app/save/PPAdapter.h"
#include "cards/BossLoadoutReturn.h"
#include "cards/CardIdentity.h"
#include "cards/CardSaveKeys.h"
#include "cards/SoulArmoryManager.h"

using ItemRef = LoadoutSwitching::ItemRef;


int LoadoutSwitching::AvailableCount(const Host& host) {
    // Index 0 counts as available even with nothing saved, so code that indexes Saved() must make
    // sure it is filled first, as Switch does.
    if (host.Loadouts().Saved().empty()) return 1;
    return std::min(host.NumberOfCardLoadouts(), static_cast<int>(host.Loadouts().Saved().size()));
}

void LoadoutSwitching::Switch(Host& host, int index) {
    if (CardLoadouts::MutationBlockedBySlotTransition()) return;
    // The selection modes end before anything is saved, and they end even if the index is then
    // refused.
    host.LeaveSelectionModes();
    // Must come before the range check, which is bounded by the number saved: with 3 saved of 5
    // allowed, index 4 would be refused.
    host.EnsureLoadoutCapacity(host.NumberOfCardLoadouts());
    if (index < 0 || index >= AvailableCount(host) || index == host.Loadouts().Current()) return;
    // The old stats come out while Worn() still names the old cards, and only if they were
    // applied, so nothing is subtracted that was never added.
    if (host.StatsApplied())
        for (const ItemRef& card : host.Loadouts().Worn()) host.RemoveStatsFromSystems(card);
    host.Loadouts().SetCurrent(index);
    host.Loadouts().Wear(host.Loadouts().Saved()[static_cast<size_t>(index)]);
    for (const ItemRef& card : host.Loadouts().Worn()) host.ApplyStatsToSystems(card, true);
    host.SetStatsApplied(true);
    host.RefreshEternalMythicDerivedBonuses();
    // Passes false because the loop above has already applied the stats.
    host.RebuildEquippedSlots(false);
    host.UpdateInventoryDisplay(true);
    host.SaveAllCardLoadouts();
    // Raised last, so listeners such as LoadoutLinker read the new index.
    SoulArmoryManager::OnCardLoadoutChanged().Raise();
}

bool LoadoutSwitching::IsCurrentMarkedForBoss(const Host& host) {
    if (SoulArmoryManager::IsEternalWaveActive()) return false;
    return host.Loadouts().Boss() >= 0 && host.Loadouts().Boss() == host.Loadouts().Current();
}

void LoadoutSwitching::SetBoss(Host& host, int index) {
    if (CardLoadouts::MutationBlockedBySlotTransition()) return;
    // In the eternal slot any request becomes a clear. This precedes the range check, so even an
    // index out of range clears the mark.
    if (SoulArmoryManager::IsEternalWaveActive()) index = -1;
    if (index < -1 || index >= AvailableCount(host)) return;
    host.Loadouts().SetBoss(index);
    CardSaveKeys::CardBossLoadoutIndex.Set(index);
    MyGame::PPAdapter::Save();
    SoulArmoryManager::OnBossCardLoadoutChanged().Raise();
}

void LoadoutSwitching::LoadBossPreference(Host& host) {
    const int stored = CardSaveKeys::CardBossLoadoutIndex.Get();
    if (SoulArmoryManager::IsEternalWaveActive()) {
        host.Loadouts().SetBoss(-1);
        // The mark in memory is cleared regardless; the stored one is rewritten only if it differs
        // and no slot transition blocks it.
        if (stored != -1 && !CardLoadouts::MutationBlockedBySlotTransition()) {
            CardSaveKeys::CardBossLoadoutIndex.Set(-1);
            MyGame::PPAdapter::Save();
        }
        return;
    }
    // Checked against the stored count, not the available one, so a mark on a loadout not
    // available now survives loading. OnBossSpawned checks availability when the mark is used.
    host.Loadouts().SetBoss(stored < -1 || stored >= CardLoadouts::StoredCount ? -1 : stored);
}

void LoadoutSwitching::OnBossSpawned(Host& host) {
    if (SoulArmoryManager::IsEternalWaveActive() || host.Loadouts().Saved().empty()) return;
    const int b = host.Loadouts().Boss();
    if (b < 0 || b >= AvailableCount(host)) return;
    if (const std::optional<int> to = host.BossReturn().OnBossSpawned(b, host.Loadouts().Current())) Switch(host, *to);
}

void LoadoutSwitching::OnBossFightEnded(Host& host) {
    // Asked before any other check, so BossReturn hears of the fight's end even when no switch
    // follows.
    const std::optional<int> back = host.BossReturn().OnBossFightEnded();
    if (!back) return;
    const int r = *back;
    // Checked again, as the available count or the current loadout may have changed during the
    // fight.
    if (r >= 0 && r < AvailableCount(host) && r != host.Loadouts().Current()) Switch(host, r);
}

int LoadoutSwitching::UsageRank(const CardLoadouts& loadouts, const ItemRef& card) {
    if (!card) return 0;
    // Worn is tested first, so a card worn now and also held elsewhere ranks 2.
    if (loadouts.WornSlotOf(card) >= 0) return 2;
    return loadouts.IndicesHolding(card).empty() ? 0 : 1;
}

namespace {
std::string JoinTabs(const std::vector<int>& indices, const char* separator) {
    // The set sorts and drops repeats, and tabs are shown counting from 1: {2, 0, 2, -1} joined
    // with ", " gives "T1, T3".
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

std::string LoadoutSwitching::FormatTabList(const std::vector<int>& indices) { return JoinTabs(indices, ", "); }

std::string LoadoutSwitching::FormatTabBadgeList(const std::vector<int>& indices) {
    return JoinTabs(indices, "/");
}

std::string LoadoutSwitching::UsageLabel(const CardLoadouts& loadouts, const ItemRef& card) {
    const std::vector<int> held = loadouts.IndicesHolding(card);
    if (held.empty()) return "";
    // Held in loadouts 0 and 2, a card reads "Equipped (T1, T3)" when 0 is current and "Used in
    // T1, T3" when 1 is.
    if (std::find(held.begin(), held.end(), loadouts.Current()) != held.end())
        return held.size() == 1 ? "Equipped" : "Equipped (" + FormatTabList(held) + ")";
    return "Used in " + FormatTabList(held);
}

std::string LoadoutSwitching::UsageBadgeLabel(const CardLoadouts& loadouts, const ItemRef& card) {
    const std::vector<int> held = loadouts.IndicesHolding(card);
    if (held.empty()) return "";
    if (std::find(held.begin(), held.end(), loadouts.Current()) != held.end())
        return held.size() == 1 ? "EQUIPPED" : "EQUIP " + FormatTabBadgeList(held);
    return "USED " + FormatTabBadgeList(held);
}

std::string LoadoutSwitching::ImpactMessageForItem(const CardLoadouts& loadouts, const ItemRef& card) {
    const std::vector<int> held = loadouts.IndicesHolding(card);
    if (held.empty()) return "";
    return "\n\n<color=yellow>Also removes this card from " + FormatTabList(held) + ".</color>";
}

std::string LoadoutSwitching::ImpactMessageForItems(const CardLoadouts& loadouts, const std::vector<ItemRef>& cards) {
    int n = 0;
    std::vector<int> tabs;
    for (const ItemRef& card : cards) {
        const std::vector<int> held = loadouts.IndicesHolding(card);
        if (held.empty()) continue;
        // Counts cards, while tabs may repeat: two cards both in loadout 0 give "2 cards are
        // equipped in T1".
        ++n;
        tabs.insert(tabs.end(), held.begin(), held.end());
    }
    if (tabs.empty()) return "";
    const std::string who = n > 1 ? std::to_string(n) + " cards are" : "One card is";
    return "\n\n<color=yellow>" + who + " equipped in " + FormatTabList(tabs) +
           " and will be removed from those tabs.</color>";
}

void LoadoutSwitching::RemoveFromAll(Host& host, const ItemRef& card, bool removeActiveStats) {
    if (!card) return;
    // The argument may refer to the very slot emptied below, so a copy keeps the card alive and
    // comparable for the rest of the loops.
    const ItemRef keep = card;
    bool statsRemoved = false, equippedEmptied = false;
    for (size_t l = 0; l < host.Loadouts().Saved().size(); ++l)
        for (size_t s = 0; s < host.Loadouts().Saved()[l].size(); ++s) {
            if (!IsSameCard(host.Loadouts().Saved()[l][s].get(), keep.get())) continue;
            host.Loadouts().SetSlot(l, s, nullptr);
            // Other loadouts need only their saved slot emptied; the current one also has a worn
            // copy to clear.
            if (static_cast<int>(l) != host.Loadouts().Current()) continue;
            // The stats come out before SetWorn drops the card they are read from.
            if (removeActiveStats && host.StatsApplied() && host.Loadouts().Worn()[s]) {
                host.RemoveStatsFromSystems(host.Loadouts().Worn()[s]);
                statsRemoved = true;
            }
            host.Loadouts().SetWorn(s, nullptr);
            equippedEmptied = true;
        }
    // Refreshed and rebuilt once after the loops, however many slots were emptied. Saving is left
    // to the caller.
    if (statsRemoved) host.RefreshEternalMythicDerivedBonuses();
    if (equippedEmptied) host.RebuildEquippedSlots(false);
}
