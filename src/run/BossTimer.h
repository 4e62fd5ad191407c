#pragma once
// The boss fight's clock: the seconds left and the fight's length, whether it runs, whether
// the eternal boss was enraged when it ran out, and the extra seconds the skill tree bought
// (saved as "AdditionalBossTimer"). The spawner reads the world's base time and shows the
// clock. Included only by the run's own sources (and their tests).
#include <algorithm>

class BossTimer {
public:
    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    float Seconds() const { return seconds_; }
    float Length() const { return length_; }

    // The skill tree's extra seconds, added to every fight's base time.
    float Bonus() const { return bonus_; }
    void SetBonus(float seconds) { bonus_ = seconds; }
    void AddBonus(float seconds) { bonus_ += seconds; }

    // A fight's clock starts from the world's base time and the bonus.
    void Start(float baseSeconds) {
        seconds_ = bonus_ + baseSeconds;
        length_ = seconds_;
    }
    // One frame off the clock; true while it stands at zero.
    bool Tick(float deltaTime) {
        seconds_ -= deltaTime;
        if (seconds_ > 0) return false;
        seconds_ = 0;
        return true;
    }
    bool TimeLeft() const { return seconds_ > 0; }
    // The fill of the clock's bar, 1 when the fight began and 0 when the time is up.
    float Fill() const { return std::clamp(seconds_ / std::max(length_, 1e-6f), 0.0f, 1.0f); }

    bool Enraged() const { return enraged_; }
    // True the first time only: the bosses are enraged once a fight.
    bool TryEnrage() {
        if (enraged_) return false;
        enraged_ = true;
        return true;
    }
    void ClearEnrage() { enraged_ = false; }

    // A fight given up for a retry: stopped and empty.
    void Clear() {
        active_ = false;
        seconds_ = 0;
        length_ = 1;
    }

private:
    float seconds_ = 30;
    float length_ = 1;
    float bonus_ = 0;
    bool active_ = false;
    bool enraged_ = false;
};
