/*
 * Keeps the one current random source, a seeded one until InitState or SetSource replaces it. The
 * scripted source takes queued values first, floats and ints from separate queues, and then draws
 * from its seeded fallback.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {

std::shared_ptr<IRandomSource>& Current() {
    static std::shared_ptr<IRandomSource> source = std::make_shared<SeededRandom>(0x5eedu);
    return source;
}

}  // namespace

float SeededRandom::Value01() {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    return static_cast<float>(rng_() >> 8) / 16777215.0f;
}

int SeededRandom::IntRange(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1: (0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(rng_);
}

float ScriptedRandom::Value01() {
    if (values_.empty()) return fallback_.Value01();
    float v = values_.front();
    values_.pop_front();
    return v;
}

int ScriptedRandom::IntRange(int min, int max) {
    if (ints_.empty()) return fallback_.IntRange(min, max);
    int v = ints_.front();
    ints_.pop_front();
    if (max <= min) return min;
    // Clamps the queued value into [min, max): 7 for (0, 3) gives 2.
    return v < min ? min : (v >= max ? max - 1 : v);
}

void Random::InitState(uint32_t seed) { Current() = std::make_shared<SeededRandom>(seed); }

void Random::SetSource(std::shared_ptr<IRandomSource> source) {
    Current() = source ? std::move(source) : std::make_shared<SeededRandom>(0x5eedu);
}

IRandomSource& Random::Source() { return *Current(); }

}  // namespace engine
