#pragma once
// Extracting soul cards: a card pays its soul power (gold by its rarity in the eternal slot),
// goes into the deleted-card history with what it paid and leaves the inventory and every
// loadout; a legendary one feeds the codex outside the eternal slot and plays its burst. The
// worn and loadout cards are protected, locked cards stay out of extract all, and every
// extraction from the screen asks first. No state of its own: the armory is its Host, handed
// on each call. Included only by the soul cards' own sources (and their tests).
#include <memory>
#include <string>
#include <vector>

#include "cards/Item.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"

namespace engine {
class GameObject;
}
class ArmoryButtons;
class ArmoryDetailView;
class ArmoryExtractionScreen;
class ArmoryLvlUpScreen;
class CardLoadouts;
class CardViewTemplates;
class DeletedCardHistory;
struct SoulArmoryTuning;

class CardExtraction {
public:
    using ItemRef = std::shared_ptr<Item>;

    static constexpr const char* SoulPowerSprite = "<sprite name=\"SoulPowerIcon\">";
    static constexpr const char* GoldSprite = "<sprite name=\"goldcoin_0\">";

    class Host {
    public:
        virtual const SoulArmoryTuning& ArmoryTuning() const = 0;
        // the cards
        virtual const std::vector<ItemRef>& InventoryItems() const = 0;
        virtual const CardLoadouts& Loadouts() const = 0;
        virtual int GetCurrentEquippedSlotIndex(const ItemRef& card) const = 0;
        virtual bool IsItemEquippedInAnyLoadout(const ItemRef& card) const = 0;
        virtual bool InventoryContainsItemByIdentity(const ItemRef& card) const = 0;
        virtual bool RemoveItemFromInventoryByIdentity(const ItemRef& card) = 0;
        virtual void RemoveItemFromAllLoadouts(const ItemRef& card, bool removeActiveStats) = 0;
        virtual void SaveAllCardLoadouts() = 0;
        virtual const engine::BigDouble& TotalSoulPower() const = 0;
        virtual void UpdateSoulPowerText(const engine::BigDouble& total) = 0;
        // the deleted-card history
        virtual void RecordDeletedCard(const ItemRef& item, const engine::BigDouble& soulPowerRefund,
                                       const engine::BigDouble& goldRefund, bool eternalReward,
                                       bool saveImmediately) = 0;
        virtual const DeletedCardHistory& DeletedCards() const = 0;
        virtual void SaveDeletedCardHistory() = 0;
        // the screen
        virtual ItemRef SelectedCard() const = 0;
        virtual void SelectCard(const ItemRef& card) = 0;
        virtual void EndLockSelectMode(bool apply) = 0;
        virtual void ClearPreview() = 0;
        virtual void CloseCardPreview() = 0;
        virtual void SetCardViewVisible(bool visible) = 0;
        virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
        virtual void UpdateExtractAllButtonState() = 0;
        virtual const ArmoryButtons& Buttons() const = 0;
        virtual const CardViewTemplates& Templates() const = 0;
        virtual ArmoryDetailView& Detail() = 0;
        virtual engine::GameObject* GetPreviewCardView() const = 0;
        virtual ArmoryExtractionScreen& ExtractionScreen() = 0;
        // Runs on the armory's component (ends with it).
        virtual void StartArmoryRoutine(engine::Routine routine) = 0;
        // the Lvl Up mode
        virtual ArmoryLvlUpScreen& LvlUp() = 0;
        virtual void ShowUpgradePreviewCard(const ItemRef& base) = 0;
        virtual void UpdateUpgradeCostText() = 0;
        virtual void OnAbortUpgradeClicked() = 0;

    protected:
        ~Host() = default;
    };

    // --- what a card pays ---
    // Worn now or held by any loadout.
    static bool IsProtected(const Host& host, const ItemRef& card);
    // A levelled card pays its soul power; a level-1 card its base, times the eternal multiplier.
    static engine::BigDouble FinalSoulPower(const ItemRef& card);
    // The flask's minutes for the rarity, or the armory's own table without a flask.
    static int GoldMinutesForRarity(Rarity rarity);
    static engine::BigDouble GoldRewardForRarity(Rarity rarity);
    // "0min", "45min", "2h", "1h 30min" (or the flask's wording).
    static std::string FormatGoldMinutes(int minutes);
    // The inventory's unlocked, unprotected cards, in inventory order.
    static std::vector<ItemRef> Extractable(const Host& host);

    // --- extracting ---
    // deferUI: no history write and no grid refresh (the caller does both once).
    static void ExtractInventoryCard(Host& host, const ItemRef& card, bool deferUI);
    // The yes of the single extraction: the shown card flies out and is extracted.
    static void ExtractSelected(Host& host);
    static void ExtractAll(Host& host);

    // --- the buttons: each asks first ---
    static void OnExtractButtonClicked(Host& host);
    static void OnExtractAllButtonClicked(Host& host);

private:
    static void ExtractWithFx(Host& host, const ItemRef& card);
    static void RefreshLvlUpViewAfterExtractAll(Host& host);
};
