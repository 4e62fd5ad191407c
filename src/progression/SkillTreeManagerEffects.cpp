// The full recalculation of the tree's effects and their push into the other rooms.
#include <algorithm>
#include <climits>
#include <cmath>

#include "economy/GoldManager.h"
#include "engine/math/Mathf.h"
#include "progression/SkillTreeManager.h"
#include "state/ArcherStats.h"
#include "state/RunRequests.h"
#include "state/CastleStats.h"
#include "state/SpellStats.h"

namespace {

// Cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2. Casting a float that int cannot hold is
// undefined, so amounts of 2e9 and beyond become half the int limit, and two of those still add up
// without overflow. The negated comparison also catches NaN, which gives 0.
int Truncate(float amount) {
    if (!(std::fabs(amount) < 2.0e9f)) return amount > 0 ? INT_MAX / 2 : (amount < 0 ? INT_MIN / 2 : 0);
    return static_cast<int>(amount);
}

int RoundEven(float amount) {
    double r = engine::Mathf::RoundHalfToEven(static_cast<double>(amount));
    if (!(std::fabs(r) < 2.0e9)) return r > 0 ? INT_MAX / 2 : (r < 0 ? INT_MIN / 2 : 0);
    return static_cast<int>(r);
}

}  // namespace

// With 0.5 seconds per level, level 3 gives 5 - 1.5 = 3.5 and level 12 would give -1, which is
// clamped to 0. A negative level or reduction counts as 0, so the cooldown does not rise above the
// base.
float SkillTreeManager::CalculateAutoCastCooldownSeconds(int level, float reductionPerLevel) {
    float s = AutoCastBaseCooldown - std::max(reductionPerLevel, 0.0f) * static_cast<float>(std::max(level, 0));
    return std::clamp(s, 0.0f, AutoCastBaseCooldown);
}

void SkillTreeManager::RecalculateAllSkillEffects() {
    // ApplySkillEffects adds to most of these fields, so a total left out of this block would grow
    // by the tree's whole share with each recalculation. A new total needs its reset here.
    chainLightningTriggerProbability = 0;
    isAutoCastUnlocked = true;
    autoCastCooldown = AutoCastBaseCooldown;
    burnChance = 0;
    totalBossDamageBonusFromSkillTree = 0;
    thornsCooldownReductionSeconds = 0;
    hasThornsPassive = false;
    totalBossDamageReductionFromSkillTree = 0;
    isManualTargetingUnlocked = true;
    flaskBuffDurationBonus = 0;
    targetHopDepth = 0;
    markedTargetASBonus = 0;
    fireTrapAdditionalCharges = 0;
    boomerangAdditionalBounces = 0;
    chainLightningAdditionalChains = 0;

    // These sums are needed just for the pushes below, so they are locals handed through the loop
    // by reference; the totals other rooms read are fields.
    double damage = 0, health = 0;
    float crit = 0, fireRate = 0, armorReduction = 0, armorPenetration = 0, abilityHaste = 0, accuracy = 0;
    int flatArmor = 0;

    // Goblin chance, boss timer and offline time are summed by their receivers, not here. They
    // must be reset before the loop, which adds to them directly; a reset afterwards would wipe
    // the new bonuses.
    if (RunRequests* run = RunRequests::Current()) run->ResetGoblinSpawnChance();
    if (RunRequests* run = RunRequests::Current()) run->ResetBossTimerVariables();
    if (Hooks.resetMaxOfflineTime) Hooks.resetMaxOfflineTime();

    for (size_t i = 0; i < unlockedSkills.size(); ++i)
        damage += ApplySkillEffects(unlockedSkills[i].skill, crit, fireRate, health, armorReduction, armorPenetration,
                                    abilityHaste, accuracy, flatArmor);

    // Nodes add up and do not compound: damage bonuses of 0.2 and 0.3 give a multiplier of 1.5,
    // not 1.56. An empty tree gives the neutral 1.
    ArcherStats::SetDamageMultiplierFromSkillTree(static_cast<float>(1.0 + damage));
    ArcherStats::SetCriticalChanceBonusFromSkillTree(crit);
    ArcherStats::SetFireRateBonusFromSkillTree(fireRate);
    ArcherStats::SetAccuracyFromSkillTree(accuracy);
    ArcherStats::SetArmorPenetrationBonusFromSkillTree(armorPenetration);
    CastleStats::SetHealthMultiplierFromSkillTree(engine::BigDouble(1.0 + health));
    CastleStats::SetArmorReductionFromSkillTree(armorReduction);
    CastleStats::SetArmorFromSkillTree(flatArmor);
    CastleStats::SetThornsCooldownReduction(thornsCooldownReductionSeconds);
    CastleStats::SetThornsActive(hasThornsPassive);
    SpellStats::ApplySkillTreeHaste(abilityHaste);
    // Looked up again because the gold holder may not have existed yet in Awake.
    if (!goldManager) goldManager = GoldManager::Instance;
    if (goldManager) goldManager->SetGoldBonusMultiplier(1.0f);
    if (Hooks.updateAutoCastStatus) Hooks.updateAutoCastStatus();
    CastleStats::SetManualTargetingUnlocked(isManualTargetingUnlocked);
    if (Hooks.setFlaskBuffDurationBonus) Hooks.setFlaskBuffDurationBonus(flaskBuffDurationBonus);
    CastleStats::SetTargetHopDepth(targetHopDepth);
    ArcherStats::SetMarkedTargetAttackSpeedBonusFromSkillTree(markedTargetASBonus);
    SpellStats::ApplySkillTreeSpellBonuses(fireTrapAdditionalCharges, boomerangAdditionalBounces,
                                           chainLightningAdditionalChains);

    // Subscribers run after the pushes above, but before the boss damage reduction and the enemy
    // values go to the castle. The manager's own total fields are already final here.
    OnSkillTreeUpdated.Raise();

    // (The archer reads the tree's chain-lightning and burn chances itself when they change.)
    CastleStats::SetBossDamageReductionFromSkillTree(totalBossDamageReductionFromSkillTree);
    ApplyEnemyHasteAndPacify();
}

double SkillTreeManager::ApplySkillEffects(const PassiveSkill* skill, float& crit, float& fireRate, double& health,
                                           float& armorReduction, float& armorPenetration, float& abilityHaste,
                                           float& accuracy, int& flatArmor) {
    // Null or a node without an entry adds nothing. The level comes from the entry found here, so
    // the caller passes just the node.
    const UnlockedSkill* entry = skill ? FindEntry(skill) : nullptr;
    if (!entry) return 0;
    double damage = 0;
    for (const SkillEffect& e : skill->effects) {
        // Numbers outside the known effect types are skipped before the switch.
        int kind = static_cast<int>(e.effectType);
        if (kind < 0 || kind >= EffectTypeCount) continue;
        const float amount = e.value * static_cast<float>(entry->level);
        switch (e.effectType) {
            case EffectType::IncreaseDamage: damage += static_cast<double>(amount); break;
            case EffectType::IncreaseCrit: crit += amount; break;
            case EffectType::IncreaseAttackSpeed: fireRate += amount; break;
            case EffectType::IncreaseArmor: armorReduction += amount; break;
            case EffectType::IncreaseArmorPenetration: armorPenetration += amount; break;
            case EffectType::IncreaseAbilityHaste: abilityHaste += amount; break;
            case EffectType::IncreaseAccuracy: accuracy += amount; break;
            case EffectType::IncreaseHealth: health += static_cast<double>(amount); break;
            // Cut per effect, before adding, so fractions of two nodes do not combine: 1.5 and 1.5
            // add 2, not 3.
            case EffectType::IncreaseFlatArmor: flatArmor += Truncate(amount); break;
            case EffectType::IncreaseChainLightningTriggerProbability:
                // Held between 0 and 1 after each addition: 0.7 plus 0.6 stays at 1.
                chainLightningTriggerProbability = engine::Mathf::Clamp01(chainLightningTriggerProbability + amount);
                break;
            case EffectType::IncreaseBurnChance: burnChance = engine::Mathf::Clamp01(burnChance + amount); break;
            case EffectType::IncreaseGoblinSpawnChance:
                // Goes straight to the current run; without one the bonus is dropped, and no total
                // is kept here.
                if (RunRequests* run = RunRequests::Current()) run->IncreaseGoblinSpawnChance(amount);
                break;
            case EffectType::IncreaseMaxOfflineTime:
                if (Hooks.increaseMaxOfflineTime) Hooks.increaseMaxOfflineTime(amount);
                break;
            case EffectType::IncreaseBossTimer:
                if (RunRequests* run = RunRequests::Current()) run->IncreaseBossTimer(amount);
                break;
            case EffectType::UnlockAutoCast:
                isAutoCastUnlocked = true;
                // Takes the value per level, not amount, because the helper multiplies by the
                // level itself. The cooldown is assigned, not summed, so with several such nodes
                // the last one in the list decides.
                autoCastCooldown = CalculateAutoCastCooldownSeconds(entry->level, e.value);
                break;
            case EffectType::IncreaseBossDamage: totalBossDamageBonusFromSkillTree += amount; break;
            case EffectType::ReduceBossDamageTaken: totalBossDamageReductionFromSkillTree += amount; break;
            case EffectType::IncreaseFlaskBuffDuration: flaskBuffDurationBonus += amount; break;
            case EffectType::IncreaseMarkedTargetAttackSpeed: markedTargetASBonus += amount; break;
            case EffectType::ReduceThornsCooldown:
                thornsCooldownReductionSeconds += Truncate(amount);
                // Having the effect is enough to turn thorns on, even when the reduction is cut to
                // 0.
                hasThornsPassive = true;
                break;
            case EffectType::IncreaseTargetHopDepth: targetHopDepth += Truncate(amount); break;
            case EffectType::UnlockTargeting: isManualTargetingUnlocked = true; break;
            // Rounded where flat armor is cut: 0.5 per level at level 3 is 1.5 and gives 2
            // charges.
            case EffectType::IncreaseFireTrapCharges: fireTrapAdditionalCharges += RoundEven(amount); break;
            case EffectType::IncreaseBoomerangBounces: boomerangAdditionalBounces += RoundEven(amount); break;
            case EffectType::IncreaseChainLightningChains: chainLightningAdditionalChains += RoundEven(amount); break;
            // Effects without a case are read elsewhere or ignored: enemy speed and damage in
            // ApplyEnemyHasteAndPacify, goblin gold in GoblinGoldFactor.
            default: break;
        }
    }
    return damage;
}

void SkillTreeManager::ApplyEnemyHasteAndPacify() {
    float speed = 0, reduction = 0;
    for (const UnlockedSkill& u : unlockedSkills) {
        if (!u.skill) continue;
        for (const SkillEffect& e : u.skill->effects) {
            if (e.effectType == EffectType::IncreaseEnemySpeed) speed += e.value * static_cast<float>(u.level);
            else if (e.effectType == EffectType::ReduceEnemyDamageDealt) reduction += e.value * static_cast<float>(u.level);
        }
    }
    // The by-name fallback applies just when neither effect gave anything positive; one positive
    // total is enough to skip it for both. With the default rates, 4 points give a speed of 0.04
    // and a reduction of 0.02.
    if (!(speed > 0) && !(reduction > 0)) {
        int points = GetSkillPoints(enemyHastePacifySkillName);
        if (points >= 1) {
            speed = enemySpeedPerPoint * static_cast<float>(points);
            reduction = enemyDamageDownPerPoint * static_cast<float>(points);
        }
    }
    // Pushed even when both are 0, so a reset tree clears the bonuses of the former one.
    CastleStats::SetEnemySpeedBonus(speed);
    CastleStats::SetEnemyDamageOutputReductionFromSkillTree(reduction);
}
