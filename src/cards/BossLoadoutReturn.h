#pragma once
// The card loadout a boss fight switched away from, so its end switches back: set when a
// boss arrives with another loadout marked for bosses, cleared when the fight ends. Owned
// by the soul armory, which checks the marks are in range and does the switching; included
// only by the soul cards' own sources (and their tests).
//
//   if (auto to = bossReturn.OnBossSpawned(boss, current)) SwitchCardLoadout(*to);
//   if (auto back = bossReturn.OnBossFightEnded()) ...switch back when still in range...
#include <optional>

class BossLoadoutReturn {
public:
    // The loadout to wear for the fight; none when the marked one is already worn.
    std::optional<int> OnBossSpawned(int boss, int current);
    // The loadout worn before the fight; none when the fight switched nothing.
    std::optional<int> OnBossFightEnded();
    bool Active() const { return active_; }

private:
    int before_ = -1;
    bool active_ = false;
};
