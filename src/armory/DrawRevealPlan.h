#pragma once
// What a staged draw reveal will do, before any tile moves: the timing profile of a
// rarity tier, the tease decision and the count-up ladder with its step timings.
// The routine that plays it is in armory/DrawReveal.h.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace DrawReveal {

struct Profile {
    float focusScale, dimmedAlpha, introDelay, stepAfterShakePause, legendarySecondShakePause,
        legendaryPostShakeDelay, startStepDelay, endStepDelay, fakeoutDelay, fakeoutHold, revealDuration,
        postRevealHold, iconPunchScale, pitchStart, pitchEnd, fakeoutPitch;
};

// Tier 0: Legendary and below; 1: the next two rarities; 2: the two after; 3: the rest.
Profile ForTier(int tier);

// The tier of a rarity counted in steps above Legendary (0 or less: Legendary and below).
constexpr int TierOfStepsAboveLegendary(int steps) {
    return steps <= 0 ? 0 : steps <= 2 ? 1 : steps <= 4 ? 2 : 3;
}

template <class R>
struct Decision {
    bool playIntroShakes = false;
    bool playFakeout = false;
    R fakeoutRarity{};
};

// The share of the pool's positive weights above `rarity`, 0 … 1.
template <class R, class Chance>
float HigherRarityChance(R rarity, const std::vector<Chance>& pool) {
    float sum = 0, higher = 0;
    for (const Chance& c : pool) {
        if (!(c.chance > 0)) continue;
        sum += c.chance;
        if (static_cast<int>(c.rarity) > static_cast<int>(rarity)) higher += c.chance;
    }
    if (!(sum > 0)) return 0;
    return std::clamp(higher / sum, 0.0f, 1.0f);
}

// The tease's target share: capped, and a little above what the pool already gives.
inline float TeaseTargetChance(bool aboveLegendary, float higherChance) {
    return std::min(aboveLegendary ? 0.22f : 0.16f, (aboveLegendary ? 1.30f : 1.18f) * higherChance);
}

// How often a draw teases so the higher rarities seem to come up the target share of the time.
inline float TeaseChance(float higherChance, float target) {
    if (!(target > higherChance)) return 0;
    return std::clamp((target - higherChance) / std::max(1.0f - higherChance, 0.0001f), 0.0f, 1.0f);
}

// A higher rarity by weight; roll01 is uniform in [0, 1].
template <class R, class Chance>
std::optional<R> PickWeightedHigherRarity(R rarity, const std::vector<Chance>& pool, float roll01) {
    float sum = 0;
    for (const Chance& c : pool)
        if (c.chance > 0 && static_cast<int>(c.rarity) > static_cast<int>(rarity)) sum += c.chance;
    if (!(sum > 0)) return std::nullopt;
    const float roll = std::clamp(roll01, 0.0f, 1.0f) * sum;
    float running = 0;
    for (const Chance& c : pool) {
        if (!(c.chance > 0) || static_cast<int>(c.rarity) <= static_cast<int>(rarity)) continue;
        running += c.chance;
        if (running >= roll) return c.rarity;
    }
    return std::nullopt;
}

// Legendary and up may tease; above Legendary the count-up always opens with two shakes.
// `random` gives uniform numbers in [0, 1] (injected so tests can fix the rolls).
template <class R, class Chance>
Decision<R> BuildDecision(R rarity, const std::vector<Chance>* pool, const std::function<float()>& random) {
    const bool above = static_cast<int>(rarity) > static_cast<int>(R::Legendary);
    Decision<R> d;
    d.playIntroShakes = above;
    d.fakeoutRarity = rarity;
    if (static_cast<int>(rarity) < static_cast<int>(R::Legendary) || !pool || pool->empty() || !random) return d;
    const float h = HigherRarityChance(rarity, *pool);
    if (h <= 0) return d;
    const float p = TeaseChance(h, TeaseTargetChance(above, h));
    if (p <= 0 || random() > p) return d;
    const std::optional<R> picked = PickWeightedHigherRarity(rarity, *pool, random());
    if (!picked) return d;
    d.playIntroShakes = true;
    d.playFakeout = true;
    d.fakeoutRarity = *picked;
    return d;
}

// Legendary, the next, … up to `target`; just `target` below Legendary.
template <class R>
std::vector<R> CountUpLadder(R target) {
    const int from = static_cast<int>(R::Legendary), to = static_cast<int>(target);
    if (to < from) return {target};
    std::vector<R> ladder;
    for (int v = from; v <= to; ++v) ladder.push_back(static_cast<R>(v));
    return ladder;
}

// The wait before step k of `steps`: from the start delay to the end delay along 1 − (1 − t)².
inline float StepDelay(const Profile& p, int k, int steps) {
    const float t = steps >= 2 ? std::clamp(static_cast<float>(k) / static_cast<float>(steps - 1), 0.0f, 1.0f) : 0.0f;
    const float e = 1 - (1 - t) * (1 - t);
    return p.startStepDelay + (p.endStepDelay - p.startStepDelay) * e;
}

// How far along the ladder step k has come, 0 … 1.
inline float StepFraction(int k, int steps) {
    return std::clamp(static_cast<float>(k + 1) / static_cast<float>(std::max(steps, 1)), 0.0f, 1.0f);
}
inline float StepRevealPitch(int k, int steps) { return 1.08f + 0.34f * StepFraction(k, steps); }

}  // namespace DrawReveal
