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
    const size_t want = static_cast<size_t>(std::max(0, desiredSlots));
    if (!statSlots) statSlots = std::make_shared<std::vector<PetStatSlot>>();
    statSlots->resize(want);
}

void PetInstance::EnsurePassiveCollections() {
    if (!threeStarPassives) threeStarPassives = std::make_shared<std::vector<PetPassiveStackEntry>>();
    if (!fiveStarPassives) fiveStarPassives = std::make_shared<std::vector<PetPassiveStackEntry>>();
}

PetStatSlotData PetStatSlotData::FromSlot(const PetStatSlot* slot) {
    PetStatSlotData d;
    if (!slot) return d;
    d.isUnlocked = slot->isUnlocked;
    d.isLocked = slot->isLocked;
    d.hasValue = slot->hasValue;
    d.statType = slot->statType;
    d.value = slot->value;
    d.displayValue = slot->displayValue;
    d.rating = slot->rating;
    d.templateIndex = slot->templateIndex;
    return d;
}

void PetStatSlotData::ApplyTo(PetStatSlot* slot) const {
    if (!slot) return;
    slot->isUnlocked = isUnlocked;
    slot->isLocked = isLocked;
    slot->hasValue = hasValue;
    slot->statType = statType;
    slot->value = value;
    slot->displayValue = displayValue;
    slot->rating = rating;
    slot->templateIndex = templateIndex;
}

bool PetPassiveInstanceData::IsValid() const {
    return passiveName.find_first_not_of(" \t\r\n") != std::string::npos && stacks > 0;
}
