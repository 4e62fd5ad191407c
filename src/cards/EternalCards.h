#pragma once
// Taking eternal cards. In the eternal slot a dealt card is never equipped: it acts once on
// the starter loadout (a stat card grows the worn card of its kind, a legendary card gives it
// its prefix, a mythic card lands on a worn card at random), the spells (unlock, upgrade
// stone) or the flask's soul bank (an artifact card), and one stack unit of it is used up.
// No state of its own: the armory is its Host, handed on each call. Included only by the
// soul cards' own sources (and their tests).
//
//   if (EternalCards::CanApply(host, card, false)) EternalCards::TryApply(host, card, true);
#include <memory>
#include <string>
#include <vector>

#include "cards/CardLoadouts.h"
#include "cards/Item.h"

class CardInventory;

class EternalCards {
public:
    using ItemRef = std::shared_ptr<Item>;

    class Host {
    public:
        virtual const CardInventory& Inventory() const = 0;
        virtual const CardLoadouts::Loadout& WornCards() const = 0;
        virtual bool IsItemEquippedInAnyLoadout(const ItemRef& card) const = 0;
        virtual ItemRef SelectedCard() const = 0;
        // The worn cards' stats are in the field.
        virtual bool StatsApplied() const = 0;
        virtual void ApplyStatsToSystems(const ItemRef& card, bool archerRows) = 0;
        virtual void RemoveStatsFromSystems(const ItemRef& card) = 0;
        virtual void RefreshEternalMythicDerivedBonuses() = 0;
        virtual void EnsureEternalStarterLoadout() = 0;
        virtual bool ConsumeSingleStackUnit(const ItemRef& card) = 0;
        virtual void SaveAllCardLoadouts() = 0;
        virtual void UpdateEquippedSlotForItem(const ItemRef& card) = 0;
        virtual void ClearSingleSelectionAndPreview() = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        // Take an eternal card again (the artifact use goes through the whole take).
        virtual bool TryApplyEternalInventoryItem(const ItemRef& card, bool updateUi) = 0;

    protected:
        ~Host() = default;
    };

    // --- kinds ---
    static bool IsLegendaryAffixCard(const Item* card);
    static bool IsLegacyMythicEffect(EternalMythicEffect effect);
    // A soul-refill artifact with a value, while the soul bank is not full.
    static bool CanApplyArtifactCard(const Item* card);
    static std::vector<StatType> GetEternalStatTypes(const Item* card);
    // The world eternal values are graded in (the fixed eternal world in the eternal slot).
    static int GetEternalGradingWorld();

    // --- the take ---
    static bool CanApplyEternalInventoryItem(const Host& host, const ItemRef& card, bool includeArtifacts);
    static bool TryApplyEternalInventoryItem(Host& host, const ItemRef& card, bool updateUi);
    static bool TryApplySpellUnlockCard(const ItemRef& card);
    static bool TryApplySpellUpgradeStoneCard(const ItemRef& card);
    static bool TryApplyArtifactCard(const ItemRef& card);
    // slot: the equipped slot that changed, -1 when none.
    static bool TryApplyEternalMythicCard(Host& host, const ItemRef& card, int& slot);
    static bool TryApplyLegendaryAffixCard(Host& host, const ItemRef& card, int& slot);
    static bool TryApplyEternalStatCard(Host& host, const ItemRef& card, int& slot);
    // Poured into the worn card: its value and grade grow; only the growth goes into the field.
    static void ApplyEternalStatToEquipped(Host& host, const ItemRef& target, const Item& statItem, StatType stat,
                                           int worldNumber);

    // --- the artifact cards the flask and the offer panel use ---
    static int GetArtifactCardCountInInventory(const Host& host);
    static float GetArtifactDropSaturationWeight(const Host& host, float premiumArtifactWeightMultiplier);
    static bool CanUseAnyArtifactCardFromInventory(const Host& host);
    static bool TryUseAnyArtifactCardFromInventory(Host& host);
    static bool HasPendingSpellUnlockCard(const Host& host, const std::string& spellName);
};
