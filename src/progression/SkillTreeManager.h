#pragma once
// The essence skill tree, as far as the combat field reads its effects.
#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class SkillTreeManager : public SingletonBehaviour<SkillTreeManager> {
public:

    // Raised after every recalculation of the skill effects and after each unlock or upgrade.
    engine::Event<> OnSkillTreeUpdated;

    float burnChance = 0.0f;                          // fraction 0..1
    float chainLightningTriggerProbability = 0.0f;    // fraction 0..1
    bool isManualTargetingUnlocked = false;
    float totalBossDamageBonusFromSkillTree = 0.0f;   // 0.25 = +25 % against bosses

    void Awake() override;
    void OnDestroy() override;
};
