#pragma once
// Growth by world of the enemies' health and of a boss's hit, in one place: the
// live enemies scale with these tables and the boss preview predicts with them.
// Each segment multiplies by its factor once per world inside it; the factors
// are single precision, as the numbers were tuned on them.
#include "engine/data/BigDouble.h"

class EnemyMath {
public:
    struct Segment {
        int cap;       // last world of the segment
        float factor;  // per world inside it
    };
    // Health, from the base value at world 0: worlds 1-8 x1.6, 9-20 x1.25, ...
    static constexpr Segment HealthSegments[] = {
        {8, 1.6f}, {20, 1.25f}, {35, 1.15f}, {50, 1.1f}, {80, 1.07f}, {2147483647, 1.042f},
    };
    // A boss's hit, from 42 at world 1: worlds 2-35 x1.15, 36-70 x1.042, ...
    static constexpr Segment BossDamageSegments[] = {
        {35, 1.15f}, {70, 1.042f}, {90, 1.03f}, {150, 1.02f}, {2147483647, 1.0069f},
    };
    static constexpr double BossDamageAtWorldOne = 42;

    // base x the health growth up to the world; base itself at world 0 or below.
    static engine::BigDouble PredictBossHp(int world, const engine::BigDouble& baseBossHealth);
    // One boss hit at the world before its own percentage and the run modifiers; at least 1.
    static engine::BigDouble PredictBossDamage(int world);

    // Clamp01((part / whole).ToFloat()) to the bit, for the health shares read on every
    // hit, without the quotient's decimal round trips.
    static float Share01(const engine::BigDouble& part, const engine::BigDouble& whole);
};
