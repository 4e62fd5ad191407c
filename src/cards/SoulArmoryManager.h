#pragma once
// The soul armory: the three equipped card slots, the soul power total, the card record
// conversions and the read-only questions other parts ask about the equipped cards.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "cards/Item.h"
#include "cards/ItemData.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"

struct EquippedCardStatTotals {
    int BowAttack = 0;
    int BowAttackSpeed = 0;
    float BowCritChance = 0.0f;
    float BowCritDamage = 0.0f;
    float BowFinalDamagePercent = 0.0f;
    int BowAccuracy = 0;
    float BowAttackDamagePercent = 0.0f;
    engine::BigDouble ArmorFlatHP;
    float ArmorMaxHPPercent = 0.0f;
    engine::BigDouble ArmorLifeRegenFlat;
    float ArmorLifeRegenPercent = 0.0f;
    engine::BigDouble ArmorLifeOnHit;
    float ArmorThornsDamagePercent = 0.0f;
    int ArmorAccuracy = 0;
    float SoulPowerChancePercent = 0.0f;  // a fraction: 0.01 is 1 %
    float SpellDamageGlobal = 0.0f;
    float SpellDamageGlobalPrimary = 0.0f;
    float SpellDamageGlobalSecondary = 0.0f;
    float AbilityHaste = 0.0f;
    float SpellPenetration = 0.0f;
    int SpellAccuracy = 0;
    int MythicBoomerangExtraBounces = 0;
    int MythicPiercingExtraArrows = 0;
    float MythicGrenadeSizePercent = 0.0f;
    std::map<LegendaryPrefix, float> LegendaryPrefixValues;
};

class SoulArmoryManager : public SingletonBehaviour<SoulArmoryManager> {
public:
    using ItemRef = std::shared_ptr<Item>;

    // Bow 0, armour 1, spell 2; empty slots allowed.
    std::array<ItemRef, 3> equippedItems;
    engine::BigDouble totalSoulPower;
    // The sum of the equipped FutureEternalSouls mythic values (eternal slot only).
    float eternalMythicFutureSoulsPercentBonus = 0.0f;
    engine::Event<const engine::BigDouble&> OnSoulPowerChanged;

    void Awake() override;
    void OnDestroy() override;

    // Equipped cards.
    EquippedCardStatTotals GetEquippedCardTotals() const;
    float GetEquippedSoulPowerChanceSum() const;
    float GetEquippedArmorSoulPowerChanceSum() const;
    float GetFutureEternalSoulsMultiplier() const;
    // Adds to the total and refreshes the labels; saving is the caller's.
    void AddSoulPower(const engine::BigDouble& amount);
    void UpdateSoulPowerText(const engine::BigDouble& total);

    // Card records.
    static ItemData CreateItemData(Item& item, int slotIndex);
    static Item CreateItemFromData(const ItemData& data);
    static void EnsureBaseSoulPowerInitialized(Item& item);
    static void EnsureItemIdAssigned(Item& item);
    static engine::BigDouble EstimateBaseSoulPowerFromCurrent(const engine::BigDouble& current, int upgradeCount);
    static engine::BigDouble ResolveStoredBaseSoulPower(const ItemData& data, const engine::BigDouble& current,
                                                        int startLevel);
    static bool LooksLikeLegacyPremiumArtifactData(const ItemData& data);
    static bool IsArtifactItemData(const ItemData& data);
    static engine::BigDouble ParseBigDoubleOrZero(const std::string& text);
    static void SanitizeLegacyEternalMythicData(Item& item);
    // The soul power the card's next level costs.
    static engine::BigDouble CalculateUpgradeCost(const Item* item);

    // Legendary prefixes of a card: each prefix once, with its highest value.
    static void EnsureLegendaryAffixListFromLegacy(Item& item);
    static std::vector<AppliedLegendaryAffix> GetAppliedLegendaryAffixes(Item* item);

    // Extra charges per spell, merged by exact name in order of first appearance.
    using ExtraChargeMap = std::vector<SingleSpellExtraChargeEntry>;
    static void AddSingleSpellExtraChargeEntry(ExtraChargeMap* map, const std::string& spellName, int count);
    static std::vector<SingleSpellExtraChargeEntry> CreateSingleSpellExtraChargeEntryList(const Item* item);
    static std::vector<SingleSpellExtraChargeEntry> CreateSingleSpellExtraChargeEntryList(const ItemData* data);
    static void SyncLegacySingleSpellExtraChargeFields(Item& item);
};
