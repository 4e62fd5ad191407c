/*
 * Spreads a seed over table slots 1 to 55, then makes each draw from the difference of two slots
 * and writes it back over the first.
 */
#include "engine/core/SubtractiveRandom.h"

#include <cstdlib>
#include <limits>

namespace {
// The generator's arithmetic wraps around in 32 bits, as published.
int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
}  // namespace

namespace engine {

SubtractiveRandom::SubtractiveRandom(int32_t seed) {
    // The lowest int32 has no positive counterpart. Seeds 5 and -5 give the same sequence.
    int32_t d = seed == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(seed);
    int32_t j = WrapSub(Seed, d);
    table_[55] = j;
    int32_t k = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so slots 1 to 54 are each filled once; i = 3 lands in slot 8.
        int ii = (21 * i) % 55;
        table_[ii] = k;
        k = WrapSub(j, k);
        if (k < 0) k = WrapAdd(k, M);
        j = table_[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i < 56; ++i) {
            table_[i] = WrapSub(table_[i], table_[1 + (i + 30) % 55]);
            if (table_[i] < 0) table_[i] = WrapAdd(table_[i], M);
        }
    }
    p_ = 0;
    q_ = 21;
}

int32_t SubtractiveRandom::NextRaw() {
    if (++p_ >= 56) p_ = 1;
    if (++q_ >= 56) q_ = 1;
    int32_t v = WrapSub(table_[p_], table_[q_]);
    // Keeps NextDouble below 1.
    if (v == M) --v;
    if (v < 0) v = WrapAdd(v, M);
    table_[p_] = v;
    return v;
}

double SubtractiveRandom::NextDouble() { return NextRaw() * (1.0 / M); }

int SubtractiveRandom::Next(int minValue, int maxValue) {
    if (maxValue <= minValue) return minValue;
    // Widened, since the span of two ints can exceed an int.
    long long range = static_cast<long long>(maxValue) - minValue;
    return static_cast<int>(minValue + static_cast<long long>(NextDouble() * static_cast<double>(range)));
}

}  // namespace engine
