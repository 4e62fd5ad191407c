#include "combat/enemy/EnemyMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "engine/math/Mathf.h"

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

// A BigDouble quotient goes through its decimal digits on the way to a float, a few
// hundred instructions. The plain double quotient lies within a few ulps of the double
// those digits give; when every double that near rounds to the same float, that float is
// the answer, and the rare one beside a float's rounding edge takes the long way.
float EnemyMath::Share01(const BigDouble& part, const BigDouble& whole) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                        1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    constexpr uint64_t kSlack = 16;  // ulps either side
    const double pm = part.Mantissa(), wm = whole.Mantissa();
    const int64_t pe = part.Exponent(), we = whole.Exponent();
    if (pm > 0 && wm > 0 && std::isfinite(pm) && std::isfinite(wm) && pe <= we &&
        static_cast<uint64_t>(we) - static_cast<uint64_t>(pe) < std::size(kPow10)) {
        const double q = pm / wm / kPow10[static_cast<uint64_t>(we) - static_cast<uint64_t>(pe)];
        const uint64_t bits = std::bit_cast<uint64_t>(q);
        const float low = static_cast<float>(std::bit_cast<double>(bits - kSlack));
        if (low == static_cast<float>(std::bit_cast<double>(bits + kSlack))) return engine::Mathf::Clamp01(low);
    }
    return engine::Mathf::Clamp01((part / whole).ToFloat());
}
