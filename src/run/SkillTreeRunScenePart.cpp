// Connects the skill tree's push to the field and the run of the game scene.
#include "app/boot/SceneParts.h"
#include "engine/core/Startup.h"
#include "combat/archer/Archer.h"
#include "combat/archer/TargetManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "progression/SkillTreeManager.h"
#include "run/EnemySpawner.h"
#include "state/SkillEffectTarget.h"

namespace {

// After the castle, the archer and the run exist.
MyGame::ScenePart skillTreeTargets("TD", 205, "SkillTreeTargets", [](engine::Scene&) {
    // Looked up once, when this part runs, and kept as a Ref copied into the lambda below. The
    // archer and the targeting are read from their Instance at each call instead, so they may
    // change later.
    engine::Ref<LifeManager> castle = engine::FindObjectOfType<LifeManager>();
    SkillEffectTarget::archer = [] { return static_cast<SkillArcherStats*>(Archer::Instance); };
    SkillEffectTarget::castle = [castle] { return static_cast<SkillCastleStats*>(castle.get()); };
    SkillEffectTarget::targeting = [] { return static_cast<SkillTargetingStats*>(TargetManager::Instance); };
    SkillEffectTarget::setEnemySpeedBonus = [](float bonus) { EnemyMovement::SetGlobalSpeedBonus(bonus); };

    SkillTreeManager::ReceiverHooks& hooks = SkillTreeManager::Hooks;
    // Each hook asks for the running spawner when it is called, not now; without one the call does
    // nothing, so the skill tree may push at a time when no run exists.
    hooks.resetGoblinSpawnChance = [] {
        if (EnemySpawner* run = EnemySpawner::Instance) run->ResetGoblinSpawnChance();
    };
    hooks.increaseGoblinSpawnChance = [](float amount) {
        if (EnemySpawner* run = EnemySpawner::Instance) run->IncreaseGoblinSpawnChance(amount);
    };
    hooks.resetBossTimer = [] {
        if (EnemySpawner* run = EnemySpawner::Instance) run->ResetBossTimerVariables();
    };
    hooks.increaseBossTimer = [](float seconds) {
        if (EnemySpawner* run = EnemySpawner::Instance) run->IncreaseBossTimer(seconds);
    };
    // Without a run the answer is 0 extra seconds, which leaves a sum unchanged.
    hooks.additionalBossTimer = [] { return EnemySpawner::Instance ? EnemySpawner::Instance->additionalBossTimer : 0.0f; };
});

// Drops the lambdas set above at subsystem registration, among them the one that holds the castle
// of an earlier scene.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SkillEffectTarget.Reset",
                              [] { SkillEffectTarget::Clear(); });

}  // namespace
