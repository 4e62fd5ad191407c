#pragma once
// Where the run stood when a manual event interrupted it: the wave, whether it was
// fighting the boss and whether the boss button showed, taken back once when the event
// ends (a boss wave comes back as farming with the button). Included only by the run's
// own sources (and their tests).
#include <algorithm>
#include <optional>

class PreEventRun {
public:
    struct Place {
        int wave = 1;
        bool battleBoss = false;
        bool bossButtonVisible = false;
    };

    void Remember(int wave, bool bossButtonVisible, bool battleBoss) {
        wave_ = std::max(1, wave);
        bossButtonVisible_ = bossButtonVisible;
        battleBoss_ = battleBoss;
    }
    // The place to go back to, once; none when no event interrupted the run.
    std::optional<Place> Take() {
        std::optional<Place> place;
        if (wave_ > 0) place = Place{wave_, battleBoss_, bossButtonVisible_};
        wave_ = -1;
        return place;
    }
    void Forget() { wave_ = -1; }

private:
    int wave_ = -1;
    bool bossButtonVisible_ = false;
    bool battleBoss_ = false;
};
