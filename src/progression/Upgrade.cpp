/*
 * Computes the price of one level or of a run of levels from a growth curve and two multipliers,
 * and raises the level without passing the cap.
 */
#include "progression/Upgrade.h"

#include <algorithm>
#include <cmath>

using engine::BigDouble;

double Upgrade::GetEarlyReliefMultiplier(int lvl) const {
    if (earlyReliefEndLevel < 1 || earlyReliefStrength <= 0) return 1.0;
    // With end level 50 and strength 0.1, level 25 gives t = 0.5, a smoothstep of 0.5 and a factor
    // of 0.9 + 0.5 * 0.1 = 0.95.
    double t = std::min(1.0, static_cast<double>(lvl) / std::max(1, earlyReliefEndLevel));
    double a = 1.0 - std::clamp(static_cast<double>(earlyReliefStrength), 0.0, 1.0);
    return a + t * t * (3.0 - 2.0 * t) * (1.0 - a);
}

double Upgrade::GetFlattenMultiplier(int lvl) const {
    if (lvl <= flattenStartLevel || flattenStrength <= 0) return 1.0;
    double a = std::max(1, flattenStartLevel);
    // Zero at one and a half times the start level: for 220 and strength 0.15, level 330 gives 1 -
    // 0.15 / 2 = 0.925.
    double x = ((lvl - a) / a - 0.5) * -6.0;
    return 1.0 - std::clamp(static_cast<double>(flattenStrength), 0.0, 1.0) / (1.0 + std::exp(x));
}

BigDouble Upgrade::GetCostAtLevel(int lvl) const {
    int l = std::max(0, lvl);
    BigDouble growth = BigDouble::Pow(BigDouble(scalingFactor), l);
    return baseCost * growth * BigDouble(GetEarlyReliefMultiplier(l) * GetFlattenMultiplier(l));
}

BigDouble Upgrade::GetTotalCost(int levels) const {
    BigDouble total = BigDouble::Zero;
    // Widened so a row near the int cap never overflows the level counter.
    for (long long k = 1; k <= levels; ++k)
        total += GetCostAtLevel(static_cast<int>(std::min<long long>(level + k, NoCap)));
    return total;
}

void Upgrade::UpgradeLevel(int levels) {
    long long next = static_cast<long long>(level) + levels;
    level = static_cast<int>(std::min<long long>(next, maxLevel));
}

float DiminishingReturns::CritIncrementFactor(int lvl, int halfPointLevels) {
    return static_cast<float>(halfPointLevels) / static_cast<float>(lvl + halfPointLevels);
}
