#pragma once
// The soul armory, as the other rooms see it: the owner of every soul card, its card
// loadouts with the one marked for bosses, the soul power total, the artifact cards the
// flask may use, and the soul chance the equipped cards add. Its designer numbers are one
// record (SoulArmoryTuning), assigned whole by the cards' scene part.
//
// The component itself is SoulArmoryManagerBody (cards/SoulArmoryManagerBody.h): the
// screen, the grid, selection, level-up, extraction and the deleted-card history are
// private to the soul cards' own sources. Add a call here only when another room needs it.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "cards/Item.h"
#include "cards/ItemData.h"
#include "cards/SoulArmoryTuning.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
}  // namespace engine
class InventoryCardUI;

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

class SoulArmoryManager : public engine::Component, public SingletonSlot<SoulArmoryManager> {
public:
    using ItemRef = std::shared_ptr<Item>;
    using Loadout = std::array<ItemRef, 3>;

    // Raised after the active loadout or the boss loadout changed.
    static engine::Event<>& OnCardLoadoutChanged();
    static engine::Event<>& OnBossCardLoadoutChanged();
    // The run's "boss fight ended" event; filled by the "RunHooks" scene part (src/run/RunHooksScenePart.cpp).
    static void SetBossFightEndedSource(engine::Event<>& (*source)()) { bossFightEnded_ = source; }
    static auto BossFightEndedSource() { return bossFightEnded_; }

    // Later screens fill these; unset ones do nothing. The filter row's redraw: the cards'
    // scene part; the artifact offer panel (true: open whatever the flask's charges): the
    // flask's "ArtifactOffer" scene part (src/flask/ArtifactOfferScenePart.cpp).
    virtual void SetFilterButtonsRefresh(std::function<void()> refresh) = 0;
    virtual void SetArtifactOfferPanel(std::function<void(bool ignoreCharges)> show) = 0;

    static bool IsEternalWaveActive();

    // --- the cards ---
    // Every owned card once, loadout cards included (the same objects).
    virtual const std::vector<ItemRef>& InventoryItems() const = 0;
    virtual void AddItemToInventory(const ItemRef& card, bool allowAutoActivate) = 0;
    virtual void AddSoulPower(const engine::BigDouble& amount) = 0;
    virtual void AddAllLegendariesToCodex() = 0;
    virtual bool EnsureActiveSaveSlotLoadedForWrite(const std::string& reason) = 0;
    virtual void ReloadFromActiveSaveSlot() = 0;
    virtual void ResetForPrestige() = 0;
    virtual void UpdateInventoryDisplay(bool keepSelection) = 0;
    // A card's saved record and back.
    static ItemData CreateItemData(Item& item, int slotIndex);
    static Item CreateItemFromData(const ItemData& data);
    static int GetGoldMinutesForRarity(Rarity rarity);

    // --- loadouts ---
    // Bow 0, armour 1, spell 2: the active loadout's cards; empty slots allowed.
    virtual const Loadout& GetEquippedItems() const = 0;
    virtual int CurrentCardLoadoutIndex() const = 0;
    virtual int BossCardLoadoutIndex() const = 0;
    bool IsEquippedSlotOccupied(int slot) const { return slot >= 0 && slot < 3 && GetEquippedItems()[static_cast<size_t>(slot)]; }
    virtual int GetCurrentEquippedSlotIndex(const ItemRef& card) const = 0;
    virtual void EnsureLoadoutCapacity(int count) = 0;
    virtual void SwitchCardLoadout(int index) = 0;
    virtual bool IsCurrentCardLoadoutMarkedForBoss() const = 0;
    virtual void SetBossCardLoadoutIndex(int index) = 0;
    virtual void SaveAllCardLoadouts() = 0;
    virtual void LoadAllCardLoadouts() = 0;

    // --- artifact and eternal cards ---
    virtual bool HasPendingSpellUnlockCard(const std::string& spellName) const = 0;
    virtual int GetArtifactCardCountInInventory() const = 0;
    virtual float GetArtifactDropSaturationWeight(float premiumArtifactWeightMultiplier) const = 0;
    virtual bool CanUseAnyArtifactCardFromInventory() const = 0;
    virtual bool TryUseAnyArtifactCardFromInventory() = 0;

    // --- what the equipped cards add ---
    virtual EquippedCardStatTotals GetEquippedCardTotals() const = 0;
    virtual float GetEquippedSoulPowerChanceSum() const = 0;
    virtual float GetEquippedArmorSoulPowerChanceSum() const = 0;
    virtual float GetFutureEternalSoulsMultiplier() const = 0;

    // --- the screen as the onboarding reads it (null or empty where the scene built none) ---
    virtual bool IsCardViewVisible() const = 0;
    virtual bool IsInUpgradeMode() const = 0;
    virtual ItemRef SelectedCard() const = 0;
    virtual const std::vector<InventoryCardUI*>& InventoryCells() const = 0;
    virtual engine::RectTransform* InventoryContent() const = 0;
    // The equipped card's view in the slot, and the slot's holder.
    virtual bool HasEquippedSlotView(int slot) const = 0;
    virtual engine::RectTransform* GetEquippedSlotRectTransform(int slot) const = 0;
    virtual engine::Button* EquipButton() const = 0;
    virtual engine::Button* UpgradeButton() const = 0;
    virtual engine::Button* LvlUpButton() const = 0;

    // --- the designer record as a whole ---
    const SoulArmoryTuning& Tuning() const { return tuning_; }
    void SetTuning(const SoulArmoryTuning& tuning) { tuning_ = tuning; }

protected:
    SoulArmoryManager() = default;
    SoulArmoryManager(const SoulArmoryManager&) = default;
    static inline engine::Event<>& (*bossFightEnded_)() = nullptr;

private:
    SoulArmoryTuning tuning_;
};
