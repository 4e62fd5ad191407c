#pragma once
// Boss fights won in a row in the normal slot: the next world starts that many waves in
// (1 … 4), so a player who keeps winning skips the early waves. Lost or stopped fights start
// it over. The eternal slot has no streak: its worlds start at wave 1 and nothing is saved.
// Saved as "NormalBossWinStreak". Included only by the run's own sources (and their tests).
#include <algorithm>

#include "state/RunSaves.h"

class BossWinStreak {
public:
    static constexpr int kDefault = 1;
    static constexpr int kMaxStartWave = 4;

    int Value() const { return streak_; }
    void Set(int streak) { streak_ = streak; }

    // A saved streak below the default reads as the default.
    void Load(bool normalSlot) {
        streak_ = normalSlot ? std::max(kDefault, RunSaves::NormalBossWinStreak.Get()) : kDefault;
    }
    void Save(bool normalSlot) const {
        if (normalSlot) RunSaves::NormalBossWinStreak.Set(std::max(kDefault, streak_));
    }
    void Increment(bool normalSlot) {
        if (normalSlot) streak_ = std::max(kDefault, std::min(streak_ + 1, kMaxStartWave));
    }
    // True when the streak started over (the normal slot).
    bool Reset(bool normalSlot) {
        if (!normalSlot) return false;
        streak_ = kDefault;
        return true;
    }
    // The wave the next world starts at.
    int StartWave(bool normalSlot) const { return normalSlot ? std::clamp(streak_, kDefault, kMaxStartWave) : 1; }

private:
    int streak_ = kDefault;
};
