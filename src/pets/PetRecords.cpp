/*
 * Builds an owned copy with out-of-range stars, bond and awakened slots pulled into range, then
 * gives it four stat slots and its passive lists.
 */
#include "pets/PetRecords.h"

#include <algorithm>

PetInstance::PetInstance(PetRef pet_, int progress_, int level_, int maxProgress_, int starLevel_, int bondLevel_,
                         int awakened)
    : pet(std::move(pet_)),
      progress(progress_),
      level(level_),
      maxProgress(maxProgress_),
      isNewlyAcquired(false),
      starLevel(starLevel_ < 2 ? 1 : starLevel_),
      bondLevel(std::max(0, bondLevel_)),
      awakenedUnlockedSlotCount(std::clamp(awakened, 0, 3)) {
    EnsureStatSlotCapacity(4);
    EnsurePassiveCollections();
}

void PetInstance::EnsureStatSlotCapacity(int desiredSlots) {
    // The floor at 0 comes before the cast, since a negative int would turn into a huge size_t.
    const size_t want = static_cast<size_t>(std::max(0, desiredSlots));
    if (!statSlots) statSlots = std::make_shared<std::vector<PetStatSlot>>();
    // Resizes the list in place, so whoever shares it sees the new length.
    statSlots->resize(want);
}

void PetInstance::EnsurePassiveCollections() {
    if (!threeStarPassives) threeStarPassives = std::make_shared<std::vector<PetPassiveStackEntry>>();
    if (!fiveStarPassives) fiveStarPassives = std::make_shared<std::vector<PetPassiveStackEntry>>();
}
