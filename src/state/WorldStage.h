#pragma once
// A linear world number as the player reads it, "World 3 - Stage 3" for 23: ten stages a
// world. Numbers below 1 read as 1. On the state floor so that texts outside the run (the
// save summaries) read it as the run does; the spawner forwards to it.
#include <algorithm>

namespace WorldStage {

inline void GetWorldAndStage(int linearWorldNumber, int& world, int& stage) {
    const int n = std::max(1, linearWorldNumber);
    world = (n - 1) / 10 + 1;
    stage = (n - 1) % 10 + 1;
}

}  // namespace WorldStage
