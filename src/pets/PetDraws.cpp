/*
 * Opens a draw with its save change held and the skip cleared; TakeActive needs a running draw and
 * leaves that change held.
 */
#include "pets/PetDraws.h"

#include <utility>

void PetDraws::Begin(int total, std::vector<PetRarity> unlockedRarities, MyGame::SaveChange change) {
    change_.Hold(std::move(change));
    State draw;
    draw.total = total;
    draw.unlockedRarities = std::move(unlockedRarities);
    active_ = std::move(draw);
    skip_ = false;
}

PetDraws::State PetDraws::TakeActive() {
    State done = std::move(*active_);
    active_.reset();
    return done;
}
