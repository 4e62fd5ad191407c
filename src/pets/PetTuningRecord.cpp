/*
 * Strips null references from the record's pet list and its two global passive lists.
 */
#include "pets/PetTuningRecord.h"

#include "pets/PetRecords.h"

void PetTuningRecord::RemoveMissingEntries() {
    RemoveNullEntries(record_.allPets);
    RemoveNullEntries(record_.globalThreeStarPassives);
    RemoveNullEntries(record_.globalFiveStarPassives);
}
