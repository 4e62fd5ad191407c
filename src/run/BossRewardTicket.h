#pragma once
// One boss reward per boss pair: a pair (the eternal run from world 100, or the twin
// threat) pays for its first boss only, unless the twins are linked, where each pays.
// Set when a boss or pair is placed, taken by each boss's death. Included only by the
// run's own sources (and their tests).
class BossRewardTicket {
public:
    // `limitToOne`: the fight's bosses share one reward; `bypass`: every boss pays anyway.
    void Configure(bool limitToOne, bool bypass) {
        limitToOne_ = limitToOne;
        claimed_ = false;
        bypass_ = bypass;
    }
    // True when this boss's death pays.
    bool TryConsume() {
        if (!bypass_ && limitToOne_) {
            if (claimed_) return false;
            claimed_ = true;
        }
        return true;
    }

private:
    bool limitToOne_ = false;
    bool bypass_ = false;
    bool claimed_ = false;
};
