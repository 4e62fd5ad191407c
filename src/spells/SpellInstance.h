#pragma once
// The player's copy of one spell. The inventory owns it; the active slots and every
// stored loadout point at the same object, and its recharge is keyed by it.
#include <cstdint>
#include <memory>

#include "spells/Spell.h"

// A copy's countdown in seconds. Every time one is set above zero the count of starts
// moves, so the manager's per-frame countdown can pass over all the copies while it
// knows none of them has time left (most frames of a long run).
class SpellTimer {
public:
    SpellTimer() = default;
    SpellTimer(float seconds) : seconds_(seconds) { Noted(); }
    SpellTimer(const SpellTimer& other) : seconds_(other.seconds_) { Noted(); }
    SpellTimer& operator=(const SpellTimer& other) {
        seconds_ = other.seconds_;
        Noted();
        return *this;
    }
    SpellTimer& operator=(float seconds) {
        seconds_ = seconds;
        Noted();
        return *this;
    }
    operator float() const { return seconds_; }

    // Moves whenever any copy's timer is set above zero.
    static uint64_t Starts() { return starts_; }

private:
    void Noted() {
        if (seconds_ > 0) ++starts_;
    }

    float seconds_ = 0;
    static inline uint64_t starts_ = 0;
};

struct SpellInstance {
    SpellRef spell;
    SpellTimer currentCooldown;  // seconds until the next charge
    bool isPendingCast = false;
    int level = 0;  // 0: known, not owned
    int progress = 0;
    int maxProgress = 4;
    bool isNewlyAcquired = false;
    int maxCharges = 1;
    int currentCharges = 1;
    SpellTimer castLockTimer;
    float castLockDuration = 1;

    SpellInstance() = default;
    // A copy not owned yet (level 0).
    explicit SpellInstance(SpellRef s);
    SpellInstance(SpellRef s, int progress, int level, int maxProgress);

    const std::string& Name() const;
    // The charges the spell holds at a level (the skill tree's extra Fire Trap charges included).
    static int ChargesAtLevel(const Spell* spell, int level);
};

using SpellInstanceRef = std::shared_ptr<SpellInstance>;
