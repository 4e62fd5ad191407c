#pragma once
// The seed hashes of an eternal run: 32-bit polynomial hashes (31, 961, 29791) that wrap
// on overflow, the smallest 32-bit integer replaced by the largest. Offers, rerolls, wave
// and boss plans are replayed from stored seeds through these, so they never change.
#include <cstdint>
#include <limits>

namespace EternalSeeds {

constexpr int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
constexpr int32_t Mark(int32_t v) { return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : v; }
constexpr int32_t Mul(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) * b); }
constexpr int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) + b); }

// 17·31³ + 31²a + 31b + c.
constexpr int32_t CombineSeed(int32_t a, int32_t b, int32_t c) {
    return Mark(Add(Add(Add(506447, Mul(961, a)), Mul(31, b)), c));
}
// 17·31⁴ + 31³a + 31²b + 31c + d.
constexpr int32_t CombineSeed(int32_t a, int32_t b, int32_t c, int32_t d) {
    return Mark(Add(Add(Add(Add(15699857, Mul(29791, a)), Mul(961, b)), Mul(31, c)), d));
}

// The run-modifier offers after `rollIndex` rerolls.
constexpr int32_t OfferSeed(int32_t runSeed, int32_t rollIndex) { return CombineSeed(runSeed, rollIndex, 747502897); }
// The reroll of offer slot `slot` once the reroll counter was raised to `rollIndex`.
constexpr int32_t RerollSeed(int32_t runSeed, int32_t rollIndex, int32_t slot) {
    return CombineSeed(runSeed, rollIndex, Mark(Add(Mul(slot, 961), 498870035)));
}
// The plan of one wave, and of one world's boss.
constexpr int32_t WavePlanSeed(int32_t runSeed, int32_t world, int32_t wave) {
    return CombineSeed(runSeed, world, wave, 1324432039);
}
constexpr int32_t BossPlanSeed(int32_t runSeed, int32_t world) { return CombineSeed(runSeed, world, 0, 2024067972); }
// The generator that redraws the right-hand boss of a pair naming one template twice.
constexpr int32_t BossRepairSeed(int32_t runSeed, int32_t world) {
    const int32_t v = (Mul(Mul(runSeed, 397) ^ world, 397) & 0x7fffffff) ^ 1373821279;
    return v < 1 ? 1 : v;
}

}  // namespace EternalSeeds
