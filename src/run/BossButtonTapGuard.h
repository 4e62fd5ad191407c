#pragma once
// A tap on the boss button right after it appears is taken for a tap meant for what stood
// there before: for bossButtonTapGuardSeconds (unscaled time) after the button shows, it
// does nothing. The spawner tells it every frame whether the button shows. Included only
// by the run's own sources (and their tests).
#include <cmath>
#include <limits>

class BossButtonTapGuard {
public:
    // `force`: start over from what shows now (waking, a restored button).
    void Track(bool visible, bool force, float unscaledNow) {
        if (visible && (!visibleLastFrame_ || force)) visibleSince_ = unscaledNow;
        else if (!visible && force) visibleSince_ = -std::numeric_limits<float>::infinity();
        visibleLastFrame_ = visible;
    }
    bool Active(float guardSeconds, float unscaledNow) const {
        if (guardSeconds <= 0 || !std::isfinite(visibleSince_)) return false;
        return unscaledNow - visibleSince_ < guardSeconds;
    }

private:
    bool visibleLastFrame_ = false;
    float visibleSince_ = -std::numeric_limits<float>::infinity();
};
