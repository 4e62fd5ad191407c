/*
 * Remembers one loadout between a boss's arrival and the end of the fight, then hands it back once
 * and forgets it.
 */
#include "cards/BossLoadoutReturn.h"

std::optional<int> BossLoadoutReturn::OnBossSpawned(int boss, int current) {
    if (boss == current) {
        before_ = -1;
        active_ = false;
        return std::nullopt;
    }
    before_ = current;
    active_ = true;
    return boss;
}

std::optional<int> BossLoadoutReturn::OnBossFightEnded() {
    if (!active_) {
        before_ = -1;
        return std::nullopt;
    }
    active_ = false;
    const int back = before_;
    before_ = -1;
    return back;
}
