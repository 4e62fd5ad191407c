#pragma once
// An enemy kind's designer numbers and templates: what the catalogue reads from
// the enemy and boss data files. The catalogue assigns the record whole to a
// kind's template; spawns copy it. The health fields are also the live spawn's
// scaled values (set when its health is set up).
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
}

struct EnemyTuning {
    // --- life and rewards ---
    engine::BigDouble maxHealth = 5;
    engine::BigDouble bossHealth = 50;
    engine::BigDouble eliteHealth = 20;
    engine::BigDouble eventHealth = 20;
    engine::BigDouble splitEnemyHealth = 10;
    engine::BigDouble specialEnemyHealth = 15;
    int deathSoulShardReward = 0;
    int specialEnemyCurrencyAmount = 25;
    float bossLifeRegenDebuffPerHitPercent = 1;
    int essenceCount = 10;
    int dragonEssenceReward = 3;
    bool playDeathParticles = true;
    bool useDeathAnimationSequence = false;
    bool useBossDeathSequence = true;
    float baseDeathParticleChance = 0.2f;
    float maxDeathParticleChance = 1;

    // --- movement and attacks ---
    float speed = 2;
    float bossSpeed = 3;
    float attackRate = 1;
    int meleeHitsPerAttackCycle = 1;
    float meleeExtraEngageRangeMax = 0.1f;
    float bossDamagePercent = 100;
    float projectileSpeed = 10;
    float explosionDamagePercent = 5;
    bool useSpawnSoundCooldown = false;
    float spawnSoundCooldownSeconds = 0.5f;
    bool initiallyFacingRight = true;

    // --- splitting ---
    int splitCount = 5;

    // --- bosses and the dragon ---
    float bossInitialInvincibilityDuration = 0.5f;
    float unverwundbarkeitsRegenProzent = 5;  // percent of the maximum per second while invincible
    float dragonStartShieldDuration = 2;
    float dragonDamageReductionThreshold = 0.66f;
    float dragonDamageReductionPercent = 0.25f;
    float dragonDamageReductionDuration = 5;
    float dragonHealThreshold = 0.33f;
    float dragonHealPercentPerSecond = 2;
    float dragonHealDuration = 5;
    float dragonHealCapHealthPercent = 0.4f;
    engine::Color dragonHealEffectTint{1, 0.18f, 0.12f, 1};
    engine::Vector3 dragonHealEffectLocalOffset{};
    float dragonHealEffectScaleMultiplier = 1.35f;
    engine::Color bossTimerEnrageTint{1, 0.35f, 0.35f, 1};

    // --- eternal boss intermission and add shields ---
    float eternalPhaseThreshold = 2.0f / 3.0f;
    float eternalSecondPhaseThreshold = 1.0f / 3.0f;
    bool eternalSecondPhaseReturnWithAdds = true;
    int eternalAddCount = 2;
    bool eternalAddCountScalesByWorld = false;
    int eternalAddStartCount = 4;
    int eternalAddCountPerWorldInterval = 4;
    int eternalAddWorldInterval = 10;
    int eternalAddMaxCount = 20;
    float eternalAddSpawnDelay = 2;
    float eternalAddStaggerDelay = 0;
    float eternalFirstPhaseReturnRemainingAddFraction = 1.0f / 3.0f;
    float eternalAddShieldPercentPerAdd = 0.07f;
    std::string eternalReturnStateName = "Entry";
    bool showEternalAddShieldLinks = true;
    engine::Color eternalAddShieldLinkColor{0.36f, 0.88f, 1, 0.62f};
    engine::Color eternalAddShieldLinkPulseColor{0.9f, 1, 1, 0.95f};
    float eternalAddShieldLinkWidth = 0.045f;
    float eternalAddShieldLinkPulseWidth = 0.025f;
    float eternalAddShieldLinkPulseSpeed = 5;
    engine::Vector3 eternalAddShieldLinkBossOffset{0, 0.35f, 0};
    engine::Vector3 eternalAddShieldLinkAddOffset{0, 0.15f, 0};
    std::string eternalAddShieldLinkSortingLayer = "layer1";
    int eternalAddShieldLinkSortingOrderOffset = 8;

    // --- templates the kind spawns (shared, never remapped on a copy) ---
    engine::Ref<engine::GameObject> floatingTextPrefab;  // UI text template of the "+n" shard gain
    engine::Ref<engine::GameObject> essenceDropAggregatorPrefab;
    engine::Ref<engine::GameObject> smallerEnemyPrefab;
    engine::Ref<engine::GameObject> invincibilityEffectPrefab;
    engine::Ref<engine::GameObject> dragonHealEffectPrefab;
    engine::Ref<engine::GameObject> bodenRissPrefab;
    std::vector<engine::Ref<engine::GameObject>> eternalAddPrefabs;
};
