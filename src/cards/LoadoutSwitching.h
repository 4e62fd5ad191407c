#pragma once
// Switching card loadouts and the loadout marked for bosses: a switch takes the worn cards'
// stats out and the new loadout's in, then saves; a boss arriving switches to the marked
// loadout and the fight's end back; the eternal slot has one loadout and no boss mark. Also
// which loadouts hold a card and what the screen says of it ("Equipped (T1, T3)", "USED
// T2"), and a card taken out of every loadout. No state of its own: the armory is its
// Host, handed on each call. Included only by the soul cards' own sources (and their tests).
#include <memory>
#include <string>
#include <vector>

#include "cards/CardLoadouts.h"
#include "cards/Item.h"

class BossLoadoutReturn;

class LoadoutSwitching {
public:
    using ItemRef = std::shared_ptr<Item>;

    class Host {
    public:
        virtual CardLoadouts& Loadouts() = 0;
        virtual const CardLoadouts& Loadouts() const = 0;
        virtual BossLoadoutReturn& BossReturn() = 0;
        virtual int NumberOfCardLoadouts() const = 0;
        // Lock-select and multi-select end, their changes dropped.
        virtual void LeaveSelectionModes() = 0;
        virtual void EnsureLoadoutCapacity(int count) = 0;
        virtual bool StatsApplied() const = 0;
        virtual void SetStatsApplied(bool applied) = 0;
        virtual void ApplyStatsToSystems(const ItemRef& card, bool archerRows) = 0;
        virtual void RemoveStatsFromSystems(const ItemRef& card) = 0;
        virtual void RefreshEternalMythicDerivedBonuses() = 0;
        virtual void RebuildEquippedSlots(bool applyStats) = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        virtual void SaveAllCardLoadouts() = 0;

    protected:
        ~Host() = default;
    };

    // The loadouts a player may switch to (at least 1).
    static int AvailableCount(const Host& host);
    static void Switch(Host& host, int index);
    static bool IsCurrentMarkedForBoss(const Host& host);
    // -1 clears the mark; saved at once.
    static void SetBoss(Host& host, int index);
    static void LoadBossPreference(Host& host);
    static void OnBossSpawned(Host& host);
    static void OnBossFightEnded(Host& host);
    // Out of every loadout; the worn slot's stats come out only when asked.
    static void RemoveFromAll(Host& host, const ItemRef& card, bool removeActiveStats);

    // --- what the screen says of a card's loadouts ---
    // 2 worn now, 1 in another loadout, 0 in none.
    static int UsageRank(const CardLoadouts& loadouts, const ItemRef& card);
    static std::string UsageLabel(const CardLoadouts& loadouts, const ItemRef& card);
    static std::string UsageBadgeLabel(const CardLoadouts& loadouts, const ItemRef& card);
    static std::string FormatTabList(const std::vector<int>& indices);
    static std::string FormatTabBadgeList(const std::vector<int>& indices);
    static std::string ImpactMessageForItem(const CardLoadouts& loadouts, const ItemRef& card);
    static std::string ImpactMessageForItems(const CardLoadouts& loadouts, const std::vector<ItemRef>& cards);
};
