#pragma once
// A flag the run's live-enemy count reads (boss, portal, dead). Every write, and
// every enable or disable of an enemy (EnemyBody calls Touch), moves one shared
// stamp, so the count keeps its total until something it reads may have changed
// and a crowd's spawns and kills do not each walk the whole register.
#include <cstdint>

class LiveFlag {
public:
    LiveFlag(bool value = false) : value_(value) {}  // NOLINT: reads and writes as a bool
    LiveFlag(const LiveFlag& other) : value_(other.value_) { ++stamp_; }
    LiveFlag& operator=(const LiveFlag& other) {
        value_ = other.value_;
        ++stamp_;
        return *this;
    }
    LiveFlag& operator=(bool value) {
        value_ = value;
        ++stamp_;
        return *this;
    }
    operator bool() const { return value_; }  // NOLINT

    static uint64_t Stamp() { return stamp_; }
    static void Touch() { ++stamp_; }

private:
    bool value_;
    static inline uint64_t stamp_ = 0;
};
