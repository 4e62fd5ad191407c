#pragma once
// A copy's passive stacks: one entry per passive its pet lists for a tier, with the stack
// count the save kept for it (read in order, so two entries of one asset keep theirs),
// and the saved form of the entries. No state of its own. Included only by the pets' own
// sources (and their tests).
//
//   PetPassiveStacks::Initialize(copy, &saved.threeStarPassives, &saved.fiveStarPassives);
//   d.threeStarPassives = PetPassiveStacks::Extract(copy->threeStarPassives.get(), PetPassiveTier::ThreeStar);
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pets/PetSaveRecords.h"

class PetPassiveStacks {
public:
    // The copy's lists from its pet's, with the stacks the save kept (1 without).
    static void Initialize(const PetInstanceRef& instance, const std::vector<PetPassiveInstanceData>* storedThreeStar,
                           const std::vector<PetPassiveInstanceData>* storedFiveStar);
    // The copy's lists rebuilt from its pet's, keeping their stacks; a copy without a pet
    // only loses its empty entries.
    static void Ensure(const PetInstanceRef& instance);
    static void Populate(std::vector<PetPassiveStackEntry>& target, const std::vector<PetPassiveInstanceData>* source,
                         PetPassiveTier tier, const PetRef& definition);
    static const std::vector<PetPassiveRef>* DefinitionPassives(const PetDefinition* definition, PetPassiveTier tier);
    static int SavedStackCount(const std::vector<PetPassiveInstanceData>* source, const std::string& passiveName,
                               std::map<std::string, size_t>* sourceCursors);
    static std::optional<PetPassiveInstanceData> Snapshot(const PetPassiveStackEntry& entry, PetPassiveTier tier);
    static void Cleanup(std::vector<PetPassiveStackEntry>& list);
    static std::vector<PetPassiveInstanceData> Extract(const std::vector<PetPassiveStackEntry>* source, PetPassiveTier tier);
};
