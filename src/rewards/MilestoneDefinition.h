#pragma once
// One goal of the milestone track, as the designers write it, and its saved state.
#include <string>

#include "app/ui/GuidePointer.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class RectTransform;
}

enum class MilestoneType {
    ReachAttackLevel = 0,
    ReachHealthLevel = 1,
    ReachHealthRegenLevel = 2,
    SpawnBow = 3,
    SpawnArmor = 4,
    SpawnSpell = 5,
    SpawnPet = 6,
    CompleteEventPortal = 7,
    ReleaseSouls = 8,
    KillEnemies = 9,
    KillBoss = 10,
    EquipSoulCard = 11,
    ReachWorld = 12,
};

// Kinds whose progress only the hooks count, and only while the milestone is current.
constexpr bool IsCountedMilestoneType(MilestoneType t) {
    return static_cast<int>(t) >= static_cast<int>(MilestoneType::SpawnBow) &&
           static_cast<int>(t) <= static_cast<int>(MilestoneType::EquipSoulCard);
}

struct MilestoneDefinition {
    MilestoneType type = MilestoneType::ReachAttackLevel;
    int targetValue = 1;              // below 1 counts as 1
    int targetIncreasePerRepeat = 0;  // per earlier claim; below 0 counts as 0
    int rewardSoulShards = 0;
    bool repeatInLoops = true;
    int reachWorldLoopInterval = 1;  // a ReachWorld loop milestone plays every k-th loop
    std::string titleOverride;
    bool enableGuidePointer = true;
    engine::Ref<engine::RectTransform> pointerAnchor;
    engine::Vector2 pointerOffset{};
    GuidePointer::PointDirection pointerDirection = GuidePointer::PointDirection::Up;
    // Where the scene finds pointerAnchor (a scene object's name); empty: none.
    std::string pointerAnchorName;
};

struct MilestoneState {
    int currentProgress = 0;
    bool isCompleted = false;
    bool isClaimed = false;
    int timesClaimed = 0;
    int activatedForTimesClaimed = -1;  // equal to timesClaimed: activated for this cycle
};
