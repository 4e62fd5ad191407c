#include "combat/enemy/EnemyMath.h"

#include <algorithm>

using engine::BigDouble;

BigDouble EnemyMath::PredictBossHp(int world, const BigDouble& baseBossHealth) {
    BigDouble value = baseBossHealth;
    int previous = 0;
    for (const Segment& s : HealthSegments) {
        const int steps = std::min(world, s.cap) - previous;
        if (steps > 0) {
            value *= BigDouble::Pow(BigDouble(static_cast<double>(s.factor)), steps);
            previous = s.cap;
        }
        if (s.cap >= world) break;
    }
    return value;
}

BigDouble EnemyMath::PredictBossDamage(int world) {
    BigDouble value = BossDamageAtWorldOne;
    int previous = 1;
    for (const Segment& s : BossDamageSegments) {
        const int steps = std::max(0, std::min(world, s.cap) - previous);
        if (steps > 0) value *= BigDouble::Pow(BigDouble(static_cast<double>(s.factor)), steps);
        if (s.cap >= world) break;
        previous = s.cap;
    }
    return BigDouble::Max(BigDouble(1), value);
}
