#pragma once
// A flag the run's live-enemy count reads (boss, portal, dead). Every write, and
// every enable or disable of an enemy (EnemyBody calls Touch), is noted in one
// shared log by the enemy's object id, so the count can keep its total and
// look again at only the enemies that changed instead of walking the register
// on every spawn and kill. A flag of a record that belongs to no enemy (a
// catalogue kind, a copy not yet woken) notes an unknown change: the next count
// walks everything.
#include <cstdint>

// The changes since the log was last taken. A reader keeps the epoch it took
// the log in: another reader taking it in between moves the epoch.
struct LiveFlagLog {
    static constexpr int kCapacity = 16;
    uint64_t epoch = 1;
    int ids[kCapacity] = {};
    int count = 0;
    bool unknown = false;  // a change by no known enemy, or too many to list
};

class LiveFlag {
public:
    LiveFlag(bool value = false) : value_(value) {}  // NOLINT: reads and writes as a bool
    // A copy belongs to no enemy until its owner claims it.
    LiveFlag(const LiveFlag& other) : value_(other.value_) { Note(0); }
    LiveFlag& operator=(const LiveFlag& other) {
        value_ = other.value_;
        Note(owner_);
        return *this;
    }
    LiveFlag& operator=(bool value) {
        value_ = value;
        Note(owner_);
        return *this;
    }
    operator bool() const { return value_; }  // NOLINT

    void SetOwner(int objectId) { owner_ = objectId; }
    // The enemy on this object was enabled or disabled.
    static void Touch(int objectId) { Note(objectId); }

    using Log = LiveFlagLog;
    static const Log& Changes() { return log_; }
    // Starts a fresh log; returns its epoch.
    static uint64_t TakeChanges() {
        log_.count = 0;
        log_.unknown = false;
        return ++log_.epoch;
    }

private:
    static void Note(int id) {
        Log& l = log_;
        if (id == 0 || l.count == Log::kCapacity) {
            l.unknown = true;
            return;
        }
        if (l.count > 0 && l.ids[l.count - 1] == id) return;
        l.ids[l.count++] = id;
    }
    bool value_;
    int owner_ = 0;
    static inline Log log_;
};
