#pragma once
// Knuth's subtractive generator (the ran3 form, modulus 2^31 - 1). Its draws
// depend on the seed alone, so anything built from it can be rebuilt from a
// stored seed on any machine: saved offers and spawn plans are replayed from
// their seeds, so the sequence below must never change.
//
//   engine::SubtractiveRandom rng(seed);
//   int raw = rng.NextRaw();        // 0 .. 2^31 - 2
//   double f = rng.NextDouble();    // raw / (2^31 - 1), in [0, 1)
//   int i = rng.Next(0, count);     // lo + f * (hi - lo), truncated
#include <cstdint>

namespace engine {

class SubtractiveRandom {
public:
    explicit SubtractiveRandom(int32_t seed);

    // The next raw draw, in [0, 2^31 - 1).
    int32_t NextRaw();
    // A fraction in [0, 1): the raw draw times 1 / (2^31 - 1).
    double NextDouble();
    // An integer in [minValue, maxValue); minValue when the range is empty.
    int Next(int minValue, int maxValue);

private:
    static constexpr int32_t M = 2147483647;
    static constexpr int32_t Seed = 161803398;
    int32_t table_[56] = {};
    int p_ = 0;
    int q_ = 21;
};

}  // namespace engine
