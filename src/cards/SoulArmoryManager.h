#pragma once
// The soul armory: the owner of every soul card. It keeps the inventory, the card
// loadouts with the one marked for bosses, the soul power total and the armory save,
// pushes the equipped cards into the field, and stacks and shares artifact cards.
// SoulArmoryManager.cpp: state, identity, records; SoulArmoryLoadouts.cpp: loadouts and
// the save; SoulArmoryStacks.cpp: adding, stacks and the shared artifact pool;
// SoulArmoryPush.cpp: the equipped-card push and the slot views.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "cards/Item.h"
#include "cards/ItemData.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "state/CardStatsTarget.h"
#include "state/UpgradeStatsTarget.h"

namespace engine {
class Label;
class RectTransform;
}  // namespace engine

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
    using Loadout = std::array<ItemRef, 3>;

    static constexpr int StoredCardLoadoutCount = 3;
    static constexpr int CardLoadoutSchemaVersion = 2;
    static constexpr int FreeArtifactClampMaxCards = 30;
    static constexpr const char* LegacyPremiumArtifactDefaultName = "Artifact Card";
    static constexpr const char* SOUL_POWER_SPRITE = "<sprite name=\"SoulPowerIcon\">";
    static constexpr const char* GOLD_SPRITE = "<sprite name=\"goldcoin_0\">";

    // ---- cards ----
    // Every owned card once, loadout cards included (the same objects).
    std::vector<ItemRef> inventoryItems;
    // Bow 0, armour 1, spell 2: the active loadout's cards; empty slots allowed.
    Loadout equippedItems;
    std::vector<Loadout> cardLoadouts;
    int currentCardLoadoutIndex = 0;
    int bossCardLoadoutIndex = -1;
    int cardLoadoutBeforeBossFight = -1;
    bool bossCardLoadoutOverrideActive = false;
    // The equipped cards' stats are in the field.
    bool statsAppliedAfterLoad = false;
    bool eternalAutoActivateEnabled = false;
    SaveSlot loadedSaveSlot = SaveSlot::Normal;
    int nextNewlyAcquiredOrder = 1;
    int activeNewCardGlowOrder = 0;
    engine::BigDouble totalSoulPower;
    // Sums of the equipped eternal mythic effects, whole percents (0 outside the eternal slot).
    float eternalMythicFutureSoulsPercentBonus = 0.0f;
    float eternalMythicDamagePercentBonus = 0.0f;
    float eternalMythicHealthPercentBonus = 0.0f;
    int eternalStarterBowAttack = 100;
    int eternalStarterArmorFlatHp = 100;
    float eternalStarterSpellDamagePercent = 100;

    // ---- screen and field (all optional; the scene parts set them) ----
    std::vector<engine::Ref<engine::RectTransform>> equippedCardSlots;
    std::array<engine::Ref<engine::GameObject>, 3> equippedCardInstances;
    engine::Ref<engine::GameObject> cardStatsPrefab;
    engine::Ref<engine::GameObject> eternalCardStatsPrefab;
    engine::Ref<engine::Label> soulPowerText;
    engine::Ref<engine::Label> currencyText;
    TargetRef<ArcherCardStats> archer;
    TargetRef<CastleCardStats> lifeManager;

    engine::Event<const engine::BigDouble&> OnSoulPowerChanged;
    // Raised after the active loadout or the boss loadout changed.
    static engine::Event<>& OnCardLoadoutChanged();
    static engine::Event<>& OnBossCardLoadoutChanged();
    // The run's "boss fight ended" event (the run's scene part points it there).
    static inline engine::Event<>& (*bossFightEndedEvent)() = nullptr;

    // Later screens and the eternal wave fill these; empty ones answer false or do nothing.
    struct Hooks {
        std::function<void(bool keepSelection)> updateInventoryDisplay;
        std::function<void()> endSelectionModes;
        std::function<bool(ItemRef, bool updateUi)> canApplyEternalInventoryItem;
        std::function<bool(ItemRef, bool updateUi)> tryApplyEternalInventoryItem;
        std::function<void(LegendaryPrefix)> discoverPrefix;
        std::function<void()> refreshCompareButton;
    };
    Hooks hooks;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- state and identity ----
    static bool IsEternalWaveActive();
    static bool AreSameCard(const Item* a, const Item* b);
    static bool AreSameCard(const ItemRef& a, const ItemRef& b) { return AreSameCard(a.get(), b.get()); }
    const Loadout& GetEquippedItems() const { return equippedItems; }
    int CurrentCardLoadoutIndex() const { return currentCardLoadoutIndex; }
    int BossCardLoadoutIndex() const { return bossCardLoadoutIndex; }
    int GetCurrentEquippedSlotIndex(const ItemRef& card) const;
    bool IsItemEquippedInCurrentLoadout(const ItemRef& card) const { return GetCurrentEquippedSlotIndex(card) >= 0; }
    bool InventoryContainsItemByIdentity(const ItemRef& card) const;
    bool RemoveItemFromInventoryByIdentity(const ItemRef& card);
    // Inventory order, then loadout by loadout; each object once.
    std::vector<ItemRef> EnumerateOwnedItemsUnique() const;
    void RebuildNewlyAcquiredOrderCounter();
    int AllocateNewlyAcquiredOrder();
    void MarkItemAsNewlyAcquired(const ItemRef& card);
    int GetLatestNewlyAcquiredOrder() const;
    static bool IsLoadoutMutationBlockedBySlotTransition();
    bool EnsureActiveSaveSlotLoadedForWrite(const std::string& reason);
    void ReloadFromActiveSaveSlot();
    void HandleSaveSlotChanged(SaveSlot slot);
    void UpdateSoulPowerText(const engine::BigDouble& total);
    void AddSoulPower(const engine::BigDouble& amount);
    static int GetSlotIndexFromItem(const Item* card);

    // ---- loadouts and the save ----
    int NumberOfCardLoadouts() const { return IsEternalWaveActive() ? 1 : StoredCardLoadoutCount; }
    int AvailableCardLoadoutCount() const { return NumberOfCardLoadouts(); }
    bool ShouldShowCardLoadoutTabs() const { return !IsEternalWaveActive(); }
    bool ShouldShowInventoryLoadoutUsage() const { return !IsEternalWaveActive(); }
    int GetAvailableCardLoadoutCountForAccess() const;
    void EnsureLoadoutCapacity(int count);
    void SwitchCardLoadout(int index);
    bool IsCurrentCardLoadoutMarkedForBoss() const;
    void SetBossCardLoadoutIndex(int index);
    void LoadBossCardLoadoutPreference();
    void HandleBossSpawned(int worldNumber);
    void HandleBossFightEnded();
    void RestoreCardLoadoutAfterBoss();
    std::vector<int> GetLoadoutIndicesContainingItem(const ItemRef& card) const;
    bool IsItemEquippedInAnyLoadout(const ItemRef& card) const { return !GetLoadoutIndicesContainingItem(card).empty(); }
    int GetInventoryLoadoutUsageRank(const ItemRef& card) const;
    std::string GetInventoryLoadoutUsageLabel(const ItemRef& card) const;
    std::string GetInventoryLoadoutUsageBadgeLabel(const ItemRef& card) const;
    static std::string FormatLoadoutTabList(const std::vector<int>& indices);
    static std::string FormatLoadoutTabBadgeList(const std::vector<int>& indices);
    std::string BuildLoadoutImpactMessageForItem(const ItemRef& card) const;
    std::string BuildLoadoutImpactMessageForItems(const std::vector<ItemRef>& cards) const;
    void RemoveItemFromAllLoadouts(const ItemRef& card, bool removeActiveStats);
    void SaveAllCardLoadouts();
    void LoadAllCardLoadouts();
    void EnsureEternalStarterLoadout();
    void LoadEternalAutoActivatePreference();
    void OnEternalAutoActivateChanged(bool enabled);
    void TryAutoActivateAllEligibleInventoryItems();
    ItemRef CreateEternalStarterItem(CardType type) const;
    void UpdateInventoryDisplay(bool keepSelection);

    // ---- the equipped-card push ----
    void ApplyStatsToSystems(const ItemRef& card);
    void RemoveStatsFromSystems(const ItemRef& card);
    void ApplyStatsForCurrentLoadoutOnce();
    void RemoveCurrentLoadoutStatsIfApplied();
    void ReapplyCardDerivedSpellStatsForCurrentLoadout();
    void RefreshEternalMythicDerivedBonuses();
    void RebuildEquippedSlots(bool applyStats);
    engine::Routine EnsureEternalStarterStatsAppliedNextFrame();
    engine::GameObject* ResolveCardStatsPrefab() const;

    // ---- adding and stacking ----
    void AddItemToInventory(const ItemRef& card, bool allowAutoActivate);
    bool TryMergeIntoExistingStack(const ItemRef& incoming, ItemRef* absorbedBy);
    static bool CanStackTogether(const Item* a, const Item* b);
    static bool AreStackableItemNamesCompatible(const Item& a, const Item& b);
    static void PreferSpecificStackableItemName(Item& target, const Item& source);
    static bool IsLegacyGeneratedItemName(const Item* card);
    static std::string GetDefaultGeneratedItemName(Rarity rarity) { return Item::GenerateName(rarity); }
    // Target absorbs source: counts add, locks and new marks join.
    static void MergeStack(Item& target, const Item& source);
    void ConsolidateStackableInventory();
    bool ConsumeSingleStackUnit(const ItemRef& card);
    static int GetItemStackCount(const Item* card) { return card ? std::max(1, card->stackCount) : 0; }
    static void NormalizeItemStackCount(Item* card) {
        if (card && card->stackCount < 1) card->stackCount = 1;
    }
    static bool IsArtifactItem(const Item* card) { return card && card->IsArtifact(); }
    static bool IsStackableInventoryItem(const Item* card) { return IsArtifactItem(card); }
    bool TryAutoActivateEternalInventoryItem(const ItemRef& card);
    void ClearNewCardState(const ItemRef& card);
    void DismissAllNewCardIndicators();

    // ---- the shared artifact pool ----
    static bool TryNormalizeArtifactForSharedStorage(Item* card);
    static void AddOrMergeArtifactItem(std::vector<ItemRef>* list, const ItemRef& card);
    static std::vector<ItemRef> LoadSharedArtifactInventory();
    static void SaveSharedArtifactInventory(const std::vector<ItemRef>& cards);
    static bool ApplyOneTimeFreeArtifactClamp(std::vector<ItemRef>& pool);
    static bool ClampFreeArtifactCards(std::vector<ItemRef>& list, int maximum, int* countBefore, int* countAfter);
    static void MigrateArtifactsFromKnownSlotKeys(std::vector<ItemRef>& pool, bool& moved);
    static void MigrateArtifactsFromRawSlotSave(const std::string& storedName, std::vector<ItemRef>& pool,
                                                bool& moved);

    // ---- equipped cards ----
    EquippedCardStatTotals GetEquippedCardTotals() const;
    float GetEquippedSoulPowerChanceSum() const;
    float GetEquippedArmorSoulPowerChanceSum() const;
    float GetFutureEternalSoulsMultiplier() const;

    // ---- card records ----
    static ItemData CreateItemData(Item& item, int slotIndex);
    static Item CreateItemFromData(const ItemData& data);
    static void EnsureBaseSoulPowerInitialized(Item& item);
    // True when the card had a blank id and got a fresh one.
    static bool EnsureItemIdAssigned(Item& item);
    static void EnsureItemEffectListsInitialized(Item& item);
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

private:
    struct LoadFlags;
    void RegisterOwnedItem(ItemRef card, std::map<std::string, ItemRef>& byId, std::vector<ItemRef>& pool,
                           LoadFlags& flags);
    ItemRef TakeFromMap(const ItemRef& card, const std::map<std::string, ItemRef>& byId) const;
    void PushLoadout(bool apply);

    engine::Subscription bossSpawned_, bossEnded_, slotChanged_;
};
