#pragma once
// The eternal run's modifiers as the combat field asks them. Every query answers
// a neutral value unless a modifier run is active (an eternal session with a
// chosen modifier).
#include <functional>
#include <optional>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "eternal/EternalRunModifierDefinition.h"
#include "eternal/EternalRunModifierId.h"

// How a chain lightning strikes: each strike's share of the chain's damage, and
// whether the chain keeps its count (it never runs out of jumps).
struct ChainLightningConfig {
    float DamageFraction = 0.15f;
    bool NeverEnding = false;
};

class EternalRunModifierService {
public:
    static EternalRunModifierId GetSelectedModifierId();
    static bool IsModifierRunActive();
    static engine::Event<EternalRunModifierId>& ModifierSelected();

    // Run state, driven by the eternal session.
    static void SetRunActive(bool active);
    static bool TrySelectModifier(EternalRunModifierId id);
    static void SetDefinition(const EternalRunModifierDefinition& definition);
    static const EternalRunModifierDefinition& GetDefinition(EternalRunModifierId id);
    // The run loop marks the start of each world; some modifiers work on the time since.
    static void NotifyWorldStarted();
    static float SecondsInCurrentWorld();
    static void SetKillStacks(int stacks);
    static void SetMomentumStacks(int stacks);
    static int MomentumStacks();

    // 0.15 + the eternal stat "chain_lightning_damage" (0.10 + it under ZeusLightning,
    // which also makes the chain never-ending), never below 0.
    static ChainLightningConfig GetChainLightningConfig();

    // Archer side.
    static float GetArcherAttackSpeedMultiplier(float rawFireRate);
    static float GetArcherCriticalChanceCap();
    static float GetArcherRangeMultiplier();
    static engine::BigDouble ApplySpellCrit(std::string_view sourceId, const engine::BigDouble& damage,
                                            float archerCriticalChance, bool& isCritical);
    // Whether a damage source names one of the player's spells (the spells fill this in).
    static inline std::function<bool(std::string_view sourceId)> isSpellSource;

    // Enemy side.
    // The enemy is known by its health ratio (none: no enemy).
    static float GetOutgoingDamageMultiplier(std::optional<float> enemyHealthRatio01, std::string_view sourceId);
    static float GetEnemyHealthMultiplier(bool isBoss);
    static float GetEnemyMoveSpeedMultiplier();
    static float GetEnemyDamageMultiplier();
    static bool IsTwinThreatActive();
    static float GetGoldRewardMultiplier();

    // Castle side.
    static bool IsPlayerInvulnerableWindowActive();
    static float GetPlayerIncomingDamageMultiplier();
    static void OnPlayerHpDamageTaken();

    static void Reset();
};
