/*
 * Holds the run's numbers, texts and template references as plain data, with no logic of its own.
 * A default-made record already has a value for each single number and text, while its lists and
 * object references start empty. SpawnerTuningRecord takes it over by copying it whole, and
 * RunTexts reads its formats, texts, colours and banner times through Host::DesignerRecord. A copy
 * duplicates the lists and references, not the game objects they point to.
 */
#pragma once
// The run loop's designer numbers, texts and enemy templates: what the game
// scene's run part reads from data and hands the spawner.
#include <limits>
#include <string>
#include <vector>

#include "app/ui/GuidePointer.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
// Declared only, as the record just holds references to it; a source that works with the templates
// needs engine/core/GameObject.h itself.
class GameObject;
}

// A new field needs no change in SpawnerTuningRecord, which assigns the whole struct. Give it a
// default, or a record that never sets it holds an undefined number.
struct SpawnerTuning {
    using TemplateList = std::vector<engine::Ref<engine::GameObject>>;

    // --- what spawns ---
    TemplateList enemyPrefabs;
    TemplateList bigEnemyPrefabs;
    TemplateList elitePrefabs;
    TemplateList bossPrefabs;
    TemplateList specialBossPrefabs;
    TemplateList midBossPrefabs;
    TemplateList prestigeBossPrefabs;
    engine::Ref<engine::GameObject> eventBigGoblinEnemyPrefab;
    engine::Ref<engine::GameObject> eventChaosTrollPrefab;
    engine::Ref<engine::GameObject> overflowPortalSpawnEnemyPrefab;
    engine::Ref<engine::GameObject> eventEliteSkullbreakerPrefab;
    engine::Ref<engine::GameObject> eventEldrynoxPrefab;
    engine::Ref<engine::GameObject> eventSmallEvilLootboxPrefab;
    engine::Ref<engine::GameObject> goblinPrefab;
    engine::Ref<engine::GameObject> eventNormalEnemyPrefab;
    engine::Ref<engine::GameObject> eventBigEnemyPrefab;

    // --- manual events and the bonus goblin ---
    int treasureChestImmediateLootboxCount = 6;
    // The default pairs put the lower end in x and the upper end in y.
    engine::Vector2 treasureChestLootboxSpawnDelayRange{0.08f, 0.18f};
    engine::Vector2 treasureChestLootboxMoveSpeedMultiplierRange{0.92f, 1.12f};
    float eventMultiplier = 1;
    float eventDuration = 30;
    engine::Color eventColor{0.85f, 0.35f, 1.0f, 1.0f};
    int eventToggleIndex = 0;  // the bottom bar's toggle switched on when an event begins
    float goblinCheckInterval = 10;
    float goblinChanceIncreaseInterval = 10;

    // --- start-up ---
    bool autoStartGameOnSceneStart = true;
    bool waitForCloudPrefsSnapshotOnStartup = true;
    float startupCloudPrefsWaitTimeout = 2.0f;
    bool prewarmEnemyPoolsOnStartup = true;
    int startupPrewarmInstantiatesPerFrame = 6;
    // --- waves ---
    int baseEnemies = 3;
    float betweenEnemies = 0.5f;
    float waveInterval = 3.0f;
    float bossWaveInterval = 0.5f;
    float eternalWaveInterval = 0.5f;
    int normalEnemyVariety = 2;
    int bigEnemyVariety = 2;
    bool enableWaveFourSpawnRamp = true;
    float waveFourSpawnRampPower = 2.0f;
    float waveFourSpawnRampEndDelayMultiplier = 0.35f;
    // --- boss timer display ---
    engine::Color bossTimerEnrageFillColor{1.0f, 0.2f, 0.2f, 1.0f};
    // --- register and unlocks ---
    int maxConcurrentNonBossEnemies = 20;
    // Even around 1, from 8% slower to 8% faster, unlike the lootbox range above, whose middle is
    // 1.02.
    engine::Vector2 nonBossSpawnSpeedMultiplierRange{0.92f, 1.08f};
    bool gateEnemyPrefabsByWorldNumber = true;
    std::vector<int> normalEnemyUnlockWorlds;
    std::vector<int> bigEnemyUnlockWorlds;
    std::vector<int> eliteEnemyUnlockWorlds;
    int normalEnemyUnlockIntervalWorlds = 10;
    int firstBigEnemyUnlockWorldNumber = 10;
    int bigEnemyUnlockIntervalWorlds = 20;
    int firstEliteEnemyUnlockWorldNumber = 5;
    int eliteEnemyUnlockIntervalWorlds = 25;
    int enemyPrewarmLookaheadWorlds = 0;
    // --- crowd pressure ---
    bool enableCrowdPressureSpeedup = true;
    // Has the same default as maxConcurrentNonBossEnemies but is a number of its own: changing one
    // leaves the other as it was.
    int crowdPressureStartCount = 20;
    int crowdPressureEnemiesPerStage = 10;
    int overflowStacksPerStage = 6;
    // With 6 stacks to a stage, 8 stages come to 48 stacks.
    int maxOverflowStages = 8;
    float overflowStackIntervalSeconds = 0.2f;
    float overflowMoveSpeedPerStage = 0.12f;
    float overflowAnimationSpeedPerStage = 0.12f;
    float overflowSpawnDelayReductionPerStage = 0.1f;
    float minOverflowSpawnDelayMultiplier = 0.35f;
    float overflowStackDecayPerSecond = 3.0f;
    int overflowStacksRecoveredPerSpawn = 1;
    // --- overflow portal ---
    bool enableOverflowPortals = true;
    // The switch above starts on while this reference starts empty, so the portal template has to
    // be handed in with the record.
    engine::Ref<engine::GameObject> overflowPortalPrefab;
    int overflowPortalPressureStacksToOpen = 6;
    float overflowPortalOpenChance = 0.33f;
    float overflowPortalCooldownSeconds = 12;
    float overflowPortalPulseIntervalSeconds = 12;
    int overflowPortalBaseEnemiesPerPulse = 1;
    float overflowPortalBurstDurationSeconds = 1.5f;
    float overflowPortalEnemyEliteHealthFraction = 0.5f;
    float overflowPortalHealthSpawnEnemyFraction = 0.5f;
    float overflowPortalSpawnFadeSeconds = 0.18f;
    bool overflowPortalUseSpawnParticles = true;
    float overflowPortalSpawnRadius = 0.45f;
    float overflowPortalSpawnMinCastleDistance = 0.85f;
    engine::Vector3 overflowPortalTimerLocalOffset{0, 1.05f, 0};
    float overflowPortalTimerScale = 0.08f;
    float overflowPortalTimerFontSize = 3;
    engine::Color overflowPortalTimerColor{1.0f, 0.86f, 0.24f, 1.0f};
    std::string overflowPortalTimerSortingLayer = "layer1";
    int overflowPortalTimerSortingOrder = 35;
    // --- elites and their portals ---
    // Where an enemy comes in through a spawn portal; none: no effect.
    engine::Ref<engine::GameObject> portalPrefab;
    float elitePortalSpawnIntervalSeconds = 12;
    bool enableEliteBadLuckProtection = true;
    // The three blue numbers belong together: six increases of 0.015 lead from 0.03 to the maximum
    // of 0.12. Keep the base at or below the maximum when changing them.
    float blueEliteBaseWaveChance = 0.03f;
    float blueEliteWaveChanceIncrease = 0.015f;
    float blueEliteMaxWaveChance = 0.12f;
    // Here five increases of 0.03 lead from 0.05 to 0.2; in the floor set below, eight of 0.005
    // lead from 0.01 to 0.05.
    float yellowEliteBaseWaveChance = 0.05f;
    float yellowEliteWaveChanceIncrease = 0.03f;
    float yellowEliteMaxWaveChance = 0.2f;
    float yellowEliteFloorWaveChance = 0.01f;
    float yellowEliteFloorWaveChanceIncrease = 0.005f;
    float yellowEliteFloorMaxWaveChance = 0.05f;
    int yellowEliteDailyDecayRewardDrops = 5;
    // Hour and minute are separate fields; the defaults together mean 08:00 UTC.
    int sandglassEliteResetHourUtc = 8;
    int sandglassEliteResetMinuteUtc = 0;
    // --- elite portal flights ---
    bool enableElitePortalBurstFx = true;
    float elitePortalBurstTravelDuration = 0.26f;
    float elitePortalBurstArcHeight = 0.18f;
    float elitePortalBurstJitter = 0.03f;
    float elitePortalBurstScale = 1;
    engine::Color elitePortalBurstStartColor{1.0f, 0.95f, 0.8f, 1.0f};
    engine::Color elitePortalBurstEndColor{1.0f, 0.55f, 0.12f, 1.0f};
    int elitePortalBurstSortingOrderOffset = 4;
    engine::Ref<engine::GameObject> elitePortalBurstProjectilePrefab;
    engine::Ref<engine::GameObject> elitePortalBurstStartPrefab;
    engine::Ref<engine::GameObject> elitePortalBurstImpactPrefab;
    // --- portal placement ---
    float elitePortalMinEdgeGap = 0.02f;
    float elitePortalFallbackRadius = 0.3f;
    int elitePortalSpawnSearchAttempts = 24;
    // --- texts ---
    std::string worldStageFormat = "<b>World {0} \u2013 {1}</b>";
    std::string eternalWorldStageFormat = "<b>Eternal Wave</b>\n<size=60%>{0} \u2013 {1}</size>";
    std::string bossTimeoutText = "Time's Up!";
    engine::Color bossTimeoutTextColor{0.86f, 0.34f, 0.34f, 1.0f};
    // ShowStatus raises anything below 0.1 s to 0.1 s.
    float bossTimeoutTextDuration = 3.0f;
    std::string eternalDeathFailText = "Try Again";
    std::string eternalTimerFailText = "Get Stronger";
    engine::Color eternalFailTextColor{0.93f, 0.43f, 0.43f, 1.0f};
    float eternalFailTextDuration = 2.5f;
    // The banner takes 1.69 + 4.2 + 1.69 = 7.58 s in all. RunTexts reads a negative time as 0, and
    // a fade of 0 sets the alpha at once.
    float waveBannerFadeIn = 1.69f;
    float waveBannerHold = 4.2f;
    float waveBannerFadeOut = 1.69f;
    // --- boss button, auto-continue, first-boss guide ---
    float bossButtonTapGuardSeconds = 0.2f;
    std::string autoProgressTooltipTextOn = "Auto Continue: ON";
    std::string autoProgressTooltipTextOff = "Auto Continue: OFF";
    float autoProgressTooltipDuration = 2.5f;
    engine::Color autoProgressTooltipBackground{0.1f, 0.1f, 0.1f, 0.85f};
    engine::Color autoProgressTooltipTextColor = engine::Color::White();
    engine::Vector2 firstBossPointerOffset{0, -60};
    using PointDirection = GuidePointer::PointDirection;
    // The type is nested in GuidePointer, so this header includes that class whole; a nested type
    // cannot be declared ahead from outside.
    PointDirection firstBossPointerDirection = PointDirection::Down;
    int firstBossPointerRequiredAttackLevel = 30;
    bool useLegacyFirstBossPointer = false;
};
