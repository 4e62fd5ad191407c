#pragma once
// The equipped bow and armour (one of each), remembered by name in the save slot, and
// the four values they push into the field: the bow's damage factor and the bow
// collection's level factor into the archer, the armour's health factor and the armour
// collection's flat armour into the castle. Every collection level change pushes all
// four again.
#include <memory>
#include <string>

#include "app/boot/SingletonBehaviour.h"
#include "armory/Armor.h"
#include "armory/Bow.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

class ArmorManager;
class BowManager;

// The equipped items with the collection-wide bonuses, for the stats report.
struct BowSnapshot {
    bool HasBowEquipped = false;
    std::string BowName;
    BowRarity Rarity = BowRarity::Common;
    int Level = 0;
    float BaseDamagePercent = 0;
    float LevelMultiplier = 0;
    float FinalDamagePercent = 0;
    int TotalBowLevels = 0;
    float GlobalLevelMultiplier = 1;
};
struct ArmorSnapshot {
    bool HasArmorEquipped = false;
    std::string ArmorName;
    ArmorRarity Rarity = ArmorRarity::Common;
    int Level = 0;
    float BaseHpPercent = 0;
    float LevelMultiplier = 0;
    float FinalHpPercent = 0;
    int TotalArmorLevels = 0;
    int GlobalArmorFlatBonus = 0;
};

class PlayerStats : public SingletonBehaviour<PlayerStats> {
public:
    static constexpr const char* DefaultBowName = "Standard Bow";
    static constexpr const char* DefaultArmorName = "Standard Armor";

    std::shared_ptr<const Bow> equippedBow;
    engine::Ref<BowManager> bowManager;
    engine::Ref<engine::Image> equippedBowIconImage;
    engine::Ref<engine::Label> equippedBowNameText, equippedBowDamageText, equippedBowLevelText;
    std::shared_ptr<const Armor> equippedArmor;
    engine::Ref<ArmorManager> armorManager;
    engine::Ref<engine::Image> equippedArmorIconImage;
    engine::Ref<engine::Label> equippedArmorNameText, equippedArmorHPBonusText, equippedArmorLevelText;
    // Push target; the scene part hands it over (the castle; the archer reads the ledger).
    float globalFinalDamageMult = 1;
    int globalArmorFlat = 0;

    void EquipBow(std::shared_ptr<const Bow> bow);
    void EquipArmor(std::shared_ptr<const Armor> armor);
    void UnequipBow() { EquipBow(nullptr); }
    void UnequipArmor() { EquipArmor(nullptr); }
    void RecalcGlobalBonuses();
    float GetBowMultiplier(const Bow* bow) const;
    float GetArmorMultiplier(const Armor* armor) const;
    void ApplyEquippedBowBonus();
    void ApplyEquippedArmorBonus();
    void UpdateEquippedBowUI();
    void UpdateEquippedArmorUI();
    std::shared_ptr<const Bow> LoadEquippedBow();
    std::shared_ptr<const Armor> LoadEquippedArmor();
    void SaveEquippedBow();
    void SaveEquippedArmor();
    BowSnapshot GetEquippedBowSnapshot() const;
    ArmorSnapshot GetEquippedArmorSnapshot() const;
    // The start-up steps: load and equip both, rebuild both lists, listen, push.
    void StartUp();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ResolveReferences();
    int OwnedBowLevel(const Bow* bow, bool* hasRecord) const;
    int OwnedArmorLevel(const Armor* armor, bool* hasRecord) const;

    bool started_ = false;
    engine::Subscription bowSub_, armorSub_;
};
