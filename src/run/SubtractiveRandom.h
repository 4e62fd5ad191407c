#pragma once
// Knuth's subtractive generator (the ran3 form, modulus 2^31 - 1). Its draws
// depend on the seed alone, so anything built from it can be rebuilt from a
// stored seed on any machine.
#include <cstdint>

class SubtractiveRandom {
public:
    explicit SubtractiveRandom(int32_t seed);

    // A fraction in [0, 1).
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
