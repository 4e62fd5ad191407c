/*
 * Rebuilds a copy's two passive lists from those its pet defines and takes only the stack counts
 * from elsewhere: from the save in Initialize, from the copy's own entries in Ensure. Both go
 * through Populate, which asks SavedStackCount for each defined passive. A saved passive the pet
 * does not list is therefore dropped, and a listed one without a saved count begins at 1.
 */
#include "pets/PetPassiveStacks.h"

#include <algorithm>
#include <map>

#include "app/data/TextTrim.h"

void PetPassiveStacks::Ensure(const PetInstanceRef& instance) {
    if (!instance) return;
    instance->EnsurePassiveCollections();
    // Populate would empty both lists here, since without a pet there is no definition to read;
    // cleaning up keeps the entries that are still usable.
    if (!instance->pet) {
        Cleanup(*instance->threeStarPassives);
        Cleanup(*instance->fiveStarPassives);
        return;
    }
    // The counts must be copied out first, because Populate clears the very list they come from.
    const auto three = Extract(instance->threeStarPassives.get(), PetPassiveTier::ThreeStar);
    Populate(*instance->threeStarPassives, &three, PetPassiveTier::ThreeStar, instance->pet);
    const auto five = Extract(instance->fiveStarPassives.get(), PetPassiveTier::FiveStar);
    Populate(*instance->fiveStarPassives, &five, PetPassiveTier::FiveStar, instance->pet);
}

void PetPassiveStacks::Initialize(const PetInstanceRef& instance,
                                       const std::vector<PetPassiveInstanceData>* storedThreeStar,
                                       const std::vector<PetPassiveInstanceData>* storedFiveStar) {
    if (!instance) return;
    instance->EnsurePassiveCollections();
    Populate(*instance->threeStarPassives, storedThreeStar, PetPassiveTier::ThreeStar, instance->pet);
    Populate(*instance->fiveStarPassives, storedFiveStar, PetPassiveTier::FiveStar, instance->pet);
}

void PetPassiveStacks::Populate(std::vector<PetPassiveStackEntry>& target,
                                        const std::vector<PetPassiveInstanceData>* source, PetPassiveTier tier,
                                        const PetRef& definition) {
    // Cleared before the definition is looked up, so a missing pet or an unknown tier leaves an
    // empty list and no stale entries.
    target.clear();
    const std::vector<PetPassiveRef>* list = DefinitionPassives(definition.get(), tier);
    if (!list) return;
    std::map<std::string, size_t> cursors;
    const bool useCursors = source && !source->empty();
    for (const PetPassiveRef& passive : *list) {
        if (!passive) continue;
        target.push_back({passive, SavedStackCount(source, passive->name, useCursors ? &cursors : nullptr)});
    }
}

const std::vector<PetPassiveRef>* PetPassiveStacks::DefinitionPassives(const PetDefinition* definition,
                                                                           PetPassiveTier tier) {
    if (!definition) return nullptr;
    if (tier == PetPassiveTier::ThreeStar) return &definition->threeStarPassives;
    if (tier == PetPassiveTier::FiveStar) return &definition->fiveStarPassives;
    return nullptr;
}

// Finds the next saved entry of that name, ignoring case, and moves the name's cursor past it.
// With A:3, B:2, A:5 saved and A listed three times, the calls return 3, 5 and 1. Without cursors
// the first match answers every time.
int PetPassiveStacks::SavedStackCount(const std::vector<PetPassiveInstanceData>* source, const std::string& passiveName,
                                          std::map<std::string, size_t>* sourceCursors) {
    if (!source || source->empty() || passiveName.empty()) return 1;
    const std::string key = MyGame::text::Lowered(passiveName);
    size_t start = 0;
    if (sourceCursors)
        if (auto it = sourceCursors->find(key); it != sourceCursors->end()) start = std::min(it->second, source->size());
    for (size_t i = start; i < source->size(); ++i) {
        const PetPassiveInstanceData& d = (*source)[i];
        if (d.IsValid() && MyGame::text::Lowered(d.passiveName) == key) {
            if (sourceCursors) (*sourceCursors)[key] = i + 1;
            return std::max(1, d.stacks);
        }
    }
    // Puts the cursor at the end, so further entries of this name skip the search and get 1.
    if (sourceCursors) (*sourceCursors)[key] = source->size();
    return 1;
}

// An entry without a passive or with less than one stack has no saved form. If the pet still lists
// that passive, Ensure brings it back with a count of 1.
std::optional<PetPassiveInstanceData> PetPassiveStacks::Snapshot(const PetPassiveStackEntry& entry,
                                                                            PetPassiveTier tier) {
    if (!entry.passive || entry.stacks < 1) return std::nullopt;
    return PetPassiveInstanceData{entry.passive->name, std::max(1, entry.stacks), tier};
}

void PetPassiveStacks::Cleanup(std::vector<PetPassiveStackEntry>& list) {
    std::erase_if(list, [](const PetPassiveStackEntry& e) { return !e.passive || e.stacks < 1; });
}

// Keeps the order of the entries, which the cursors rely on to give duplicates their own counts.
std::vector<PetPassiveInstanceData> PetPassiveStacks::Extract(const std::vector<PetPassiveStackEntry>* source,
                                                                   PetPassiveTier tier) {
    std::vector<PetPassiveInstanceData> out;
    if (!source) return out;
    for (const PetPassiveStackEntry& e : *source)
        if (auto snapshot = Snapshot(e, tier)) out.push_back(*snapshot);
    return out;
}
