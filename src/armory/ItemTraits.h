#pragma once
// What differs between the bow and the armour (cape) collection; ItemCollection,
// ItemButton and DrawItemButton are written once over these.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "armory/Armor.h"
#include "armory/ArmorySaveKeys.h"
#include "armory/Bow.h"
#include "armory/ItemRarity.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"

class ArmoryManager;
class ArmorManager;
class BowManager;
class CurrencyManager;
class LevelManager;
class PlayerStats;

struct BowTraits {
    using Item = Bow;
    using Rarity = BowRarity;
    using Manager = BowManager;

    static const std::string& Name(const Item& i) { return i.bowName; }
    static void SetName(Item& i, std::string n) { i.bowName = std::move(n); }
    static void SetBonus(Item& i, int b) { i.damageBonusPercentage = b; }
    static int Bonus(const Item& i) { return i.damageBonusPercentage; }
    // The list's strength of an owned bow is its damage factor (percent / 100).
    static constexpr float StrengthScale = 0.01f;

    static constexpr const MyGame::SaveKey<std::string_view>& InventoryKey = ArmorySaveKeys::PlayerInventory;
    static constexpr std::string_view ListField = "bowInstances";
    static constexpr std::string_view NameField = "bowName";
    static constexpr std::string_view BonusField = "damageBonusPercentage";
    static constexpr std::string_view CatalogueFile = "bows.json";
    static constexpr std::string_view PityPrefix = ArmorySaveKeys::BowPityPrefix;
    static constexpr std::string_view LevelLabelFormat = "Bow Level {}";
    static constexpr std::string_view DrawTilePoolTag = "BowDrawButton";
    static constexpr std::string_view KindName = "bow";
    // A save written before an item joined the catalogue gets it appended on load.
    static constexpr bool CompletesInventoryOnLoad = false;
    // A draw level whose chances hold no unlocked rarity still gives an item of the
    // highest unlocked rarity.
    static constexpr bool EmptyPoolTakesHighestUnlocked = false;
    // Pity forces a rarity only when the catalogue holds an item of it (its counter could
    // never clear otherwise). Capes skip the check: the forced rarity steps down and stays
    // forced.
    static constexpr bool PityNeedsHeldRarity = true;
    // The draw tile's reveal: capes keep alternating shake sides across reveals and stop
    // the tile's own motion whenever a step is shown.
    static constexpr bool RevealResetKeepsShakeSide = false;
    // A count-up step's colour; false: none in the table (the tile's base rarity colour).
    static bool StepColor(Rarity step, Rarity own, engine::Color& out);

    static int DrawLevel(const LevelManager& levels);
    static int DrawPoints(const LevelManager& levels);
    static int LevelRowCount(const LevelManager& levels);
    static int RequiredPoints(const LevelManager& levels, int rowIndex);
    static std::vector<Rarity> UnlockedForLevel(const LevelManager& levels, int level);
    static void AddPoints(LevelManager& levels, int points);
    static engine::Event<int>& LevelUpEvent(LevelManager& levels);

    static void AdvanceSpawnQuests(CurrencyManager& book, int count);

    static std::shared_ptr<const Item> Equipped(const PlayerStats& stats);
    static void Equip(PlayerStats& stats, std::shared_ptr<const Item> item);
    static void Unequip(PlayerStats& stats);
    static void ShowOnCard(ArmoryManager& armory, std::shared_ptr<const Item> item, int progress);
    static bool TryEquipSelected(ArmoryManager& armory);
    static void SetPing(ArmoryManager& armory, bool better, bool upgradable);
    static void ListRebuilt(ArmoryManager& armory);
};

struct ArmorTraits {
    using Item = Armor;
    using Rarity = ArmorRarity;
    using Manager = ArmorManager;

    static const std::string& Name(const Item& i) { return i.armorName; }
    static void SetName(Item& i, std::string n) { i.armorName = std::move(n); }
    static void SetBonus(Item& i, int b) { i.hpBonus = b; }
    static int Bonus(const Item& i) { return i.hpBonus; }
    static constexpr float StrengthScale = 1.0f;

    static constexpr const MyGame::SaveKey<std::string_view>& InventoryKey = ArmorySaveKeys::PlayerArmorInventory;
    static constexpr std::string_view ListField = "armorInstances";
    static constexpr std::string_view NameField = "armorName";
    static constexpr std::string_view BonusField = "hpBonus";
    static constexpr std::string_view CatalogueFile = "armors.json";
    static constexpr std::string_view PityPrefix = ArmorySaveKeys::ArmorPityPrefix;
    static constexpr std::string_view LevelLabelFormat = "Level: {}";
    static constexpr std::string_view DrawTilePoolTag = "ArmorDrawButton";
    static constexpr std::string_view KindName = "armor";
    static constexpr bool CompletesInventoryOnLoad = true;
    static constexpr bool EmptyPoolTakesHighestUnlocked = true;
    static constexpr bool PityNeedsHeldRarity = false;
    static constexpr bool RevealResetKeepsShakeSide = true;
    static bool StepColor(Rarity step, Rarity own, engine::Color& out);

    static int DrawLevel(const LevelManager& levels);
    static int DrawPoints(const LevelManager& levels);
    static int LevelRowCount(const LevelManager& levels);
    static int RequiredPoints(const LevelManager& levels, int rowIndex);
    static std::vector<Rarity> UnlockedForLevel(const LevelManager& levels, int level);
    static void AddPoints(LevelManager& levels, int points);
    static engine::Event<int>& LevelUpEvent(LevelManager& levels);

    static void AdvanceSpawnQuests(CurrencyManager& book, int count);

    static std::shared_ptr<const Item> Equipped(const PlayerStats& stats);
    static void Equip(PlayerStats& stats, std::shared_ptr<const Item> item);
    static void Unequip(PlayerStats& stats);
    static void ShowOnCard(ArmoryManager& armory, std::shared_ptr<const Item> item, int progress);
    static bool TryEquipSelected(ArmoryManager& armory);
    static void SetPing(ArmoryManager& armory, bool better, bool upgradable);
    static void ListRebuilt(ArmoryManager& armory);
};
