#pragma once
// Plain data of the pets: kinds, the catalogue entry, an owned copy with its four stat
// slots and the configuration rows the pet manager holds. The saved JSON records are in
// pets/PetSaveRecords.h, the passive asset in pets/passives/PetPassiveBehaviour.h.
// Every enumeration is saved as its number: never renumber.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cards/SoulCardTypes.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "eternal/UnlockablePetSlot.h"
#include "armory/PetRarity.h"
#include "pets/passives/PetPassiveBehaviour.h"
#include "state/LedgerInstance.h"

enum class PetType : int32_t { Offensive = 0, Defensive = 1, Utility = 2 };
enum class PetStatGrade : int32_t { E = 0, D = 1, C = 2, B = 3, A = 4, S = 5, SPlus = 6, SPlusPlus = 7 };
enum class PetPassiveTier : int32_t { None = 0, Legacy = 1, ThreeStar = 2, FiveStar = 3 };
enum class PetWorldSpawnAnchor : int32_t { Default = 0, Left = 1, Right = 2 };

using PetPassiveRef = std::shared_ptr<PetPassiveBehaviourSO>;

struct PetPassiveStackEntry {
    PetPassiveRef passive;
    int stacks = 1;
};

struct PetTypeStatOverride {
    StatType statType = StatType::None;
    bool useCustomGrowth = false;
    float baseValue = 0;
    float perLevel = 0;
};

struct PetWorldSpawnSettings {
    std::string prefab;  // template name; empty: a placeholder figure
    engine::Color tint{1, 1, 1, 1};
    // Placement under the pet's parent object.
    engine::Vector3 localPosition{0, 0, 0};
    engine::Vector3 localEulerAngles{0, 0, 0};
    engine::Vector3 localScale{1, 1, 1};
    PetWorldSpawnAnchor anchor = PetWorldSpawnAnchor::Default;
    bool isWisp = false;
    bool HasPrefab() const { return !prefab.empty(); }
    // The scale to apply: one that is (nearly) zero would hide the pet, so it counts as 1.
    engine::Vector3 EffectiveLocalScale() const {
        return localScale.SqrMagnitude() < 1e-10f ? engine::Vector3{1, 1, 1} : localScale;
    }
};

struct PetDefinition {
    std::string petName;
    std::string icon;  // sprite name
    std::string iconPlaceholder;
    PetRarity rarity = PetRarity::Common;
    std::string description;
    PetType petType = PetType::Offensive;
    std::vector<std::shared_ptr<PetTypeStatOverride>> typeStatOverrides;  // entry i: stat slot i
    PetPassiveRef passiveBehaviour;
    std::vector<PetPassiveRef> threeStarPassives;
    std::vector<PetPassiveRef> fiveStarPassives;
    std::shared_ptr<PetWorldSpawnSettings> worldSpawn;
    // The pet's rows in the stat ledger (one source per pet).
    LedgerInstance ledger;
};
using PetRef = std::shared_ptr<PetDefinition>;

struct PetStatSlot {
    bool isUnlocked = false;
    bool isLocked = false;
    bool hasValue = false;
    StatType statType = StatType::None;
    float value = 0;  // applied to gameplay
    std::string displayValue;
    std::string rating;
    int templateIndex = -1;

    void ClearForReroll() {
        statType = StatType::None;
        value = 0;
        hasValue = false;
        displayValue.clear();
        rating.clear();
        templateIndex = -1;
    }
};
// One list object per pet: every copy of the pet points at the same list.
using PetStatSlotList = std::shared_ptr<std::vector<PetStatSlot>>;

struct PetInstance {
    PetRef pet;
    int progress = 0;
    int level = 0;
    int maxProgress = 0;
    bool isNewlyAcquired = false;
    int starLevel = 1;
    int bondLevel = 0;
    int awakenedUnlockedSlotCount = 0;
    PetStatSlotList statSlots;
    std::shared_ptr<std::vector<PetPassiveStackEntry>> threeStarPassives;
    std::shared_ptr<std::vector<PetPassiveStackEntry>> fiveStarPassives;

    PetInstance() = default;
    PetInstance(PetRef pet, int progress, int level, int maxProgress, int starLevel, int bondLevel,
                int awakenedUnlockedSlotCount);
    // Pads with new slots or drops the surplus from the end; a negative count is 0.
    void EnsureStatSlotCapacity(int desiredSlots);
    void EnsurePassiveCollections();
};
using PetInstanceRef = std::shared_ptr<PetInstance>;

struct PetStatTemplate {
    std::string label;
    StatType statType = StatType::None;
    float minValue = 0;
    float maxValue = 1;
    float baseGrowthPerBond = 0;
    bool roundToInt = false;
    float valueMultiplier = 1;
    int decimalPlaces = 2;
    std::string displayFormat;
    std::string displaySuffix;
    bool prefixPlusSign = true;
    bool useThousandsSeparator = false;
    int weight = 1;
};
using PetStatTemplateRef = std::shared_ptr<PetStatTemplate>;

struct PetTypeStatPreset {
    PetType petType = PetType::Offensive;
    std::vector<StatType> slotStats = std::vector<StatType>(4, StatType::None);
};

struct PetBondGrowthTier {
    int startBondLevel = 0;
    float growthMultiplier = 1;
};

struct PetStarUnlockEntry {
    int starLevel = 1;
    int unlockedSlotCount = 0;
};

struct PetStatGradeWeight {
    PetStatGrade grade = PetStatGrade::E;
    float weight = 0;
};

struct PetRaritySpawnChance {
    PetRarity rarity = PetRarity::Common;
    float chance = 0;
};

struct PetSpawnConfiguration {
    PetRarity rarity = PetRarity::Common;
    std::vector<PetRaritySpawnChance> spawnChances;
};

struct PetRarityBondingStoneReward {
    PetRarity rarity = PetRarity::Common;
    int baseAmount = 5;
};

struct PetEquipmentSlot {
    bool isUnlocked = false;
    PetRef equippedPet;
    bool IsOccupied() const { return isUnlocked && equippedPet != nullptr; }
};

struct PetSlotUnlockRequirement {
    std::string requirementText;
};

// Removes missing entries, last to first.
template <class T>
void RemoveNullEntries(std::vector<std::shared_ptr<T>>& list) {
    for (size_t i = list.size(); i-- > 0;)
        if (!list[i]) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}
