#pragma once
// The shared random source. Seedable, and replaceable so a test can script
// the exact draws a behaviour sees.
#include <cstdint>
#include <deque>
#include <memory>
#include <random>

namespace engine {

class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual float Value01() = 0;             // [0, 1], both ends included
    virtual int IntRange(int min, int max) = 0;  // [min, max)
};

class SeededRandom final : public IRandomSource {
public:
    explicit SeededRandom(uint32_t seed) : rng_(seed) {}
    float Value01() override;
    int IntRange(int min, int max) override;

private:
    std::mt19937 rng_;
};

// Hands out queued values, then falls back to a seeded stream.
class ScriptedRandom final : public IRandomSource {
public:
    ScriptedRandom& Values(std::initializer_list<float> v) {
        values_.insert(values_.end(), v);
        return *this;
    }
    ScriptedRandom& Ints(std::initializer_list<int> v) {
        ints_.insert(ints_.end(), v);
        return *this;
    }
    float Value01() override;
    int IntRange(int min, int max) override;
    size_t PendingValues() const { return values_.size(); }

private:
    std::deque<float> values_;
    std::deque<int> ints_;
    SeededRandom fallback_{12345};
};

class Random {
public:
    static float value() { return Source().Value01(); }
    static float Range(float min, float max) { return min + (max - min) * Source().Value01(); }
    static int Range(int min, int max) { return max <= min ? min : Source().IntRange(min, max); }
    static void InitState(uint32_t seed);
    // Replaces the source (tests); nullptr restores a seeded default.
    static void SetSource(std::shared_ptr<IRandomSource> source);
    static IRandomSource& Source();
};

}  // namespace engine
