// Connects the skill tree's push to the field of the game scene.
#include "app/boot/SceneParts.h"
#include "combat/archer/TargetManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "state/SkillEffectTarget.h"

namespace {

// After the castle and the archer exist.
MyGame::ScenePart skillTreeTargets("TD", 205, "SkillTreeTargets", [](engine::Scene&) {
    engine::Ref<LifeManager> castle = engine::FindObjectOfType<LifeManager>();
    SkillEffectTarget::castle = [castle] { return static_cast<SkillCastleStats*>(castle.get()); };
    SkillEffectTarget::targeting = [] { return static_cast<SkillTargetingStats*>(TargetManager::Instance); };
    SkillEffectTarget::setEnemySpeedBonus = [](float bonus) { EnemyMovement::SetGlobalSpeedBonus(bonus); };
});

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SkillEffectTarget.Reset",
                              [] { SkillEffectTarget::Clear(); });

}  // namespace
