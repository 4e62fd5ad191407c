// A copy's passive stacks: the pet's lists with the stacks the save kept (in order, name
// without case), the saved form, and a copy without a pet keeping only its live entries.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pets/PetPassiveStacks.h"

namespace {

// Each call makes a separate object, so comparing references later tells which passive an entry
// points to, whatever its name.
PetPassiveRef Passive(const char* name) {
    auto p = std::make_shared<PetPassiveBehaviourSO>();
    p->name = name;
    return p;
}

TEST(PetPassiveStacks, EachListedPassiveTakesTheNextSavedStackOfItsName) {
    const PetPassiveRef mark = Passive("Hawk Mark"), shield = Passive("Wisp Shield");
    auto pet = std::make_shared<PetDefinition>();
    pet->threeStarPassives = {mark, nullptr, shield, mark};
    pet->fiveStarPassives = {shield};
    auto copy = std::make_shared<PetInstance>();
    copy->pet = pet;
    const std::vector<PetPassiveInstanceData> three = {
        {"hawk mark", 2, PetPassiveTier::ThreeStar}, {"Unknown", 9, PetPassiveTier::ThreeStar},
        {"Wisp Shield", 0, PetPassiveTier::ThreeStar},  // no stacks: not a saved entry
        {"Hawk Mark", 5, PetPassiveTier::ThreeStar}};
    PetPassiveStacks::Initialize(copy, &three, nullptr);
    ASSERT_EQ(copy->threeStarPassives->size(), 3u) << "the empty entry of the pet's list is skipped";
    // The first mark takes "hawk mark" with 2, whatever its letter case. The shield's saved entry
    // has 0 stacks and does not count, so it starts at 1. The second mark takes the next entry of
    // that name, 5, and "Unknown" matches nothing.
    const int want[] = {2, 1, 5};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*copy->threeStarPassives)[i].stacks, want[i]) << i;
    EXPECT_EQ((*copy->threeStarPassives)[1].passive, shield);
    ASSERT_EQ(copy->fiveStarPassives->size(), 1u);
    EXPECT_EQ((*copy->fiveStarPassives)[0].stacks, 1) << "nothing saved: one stack";

    // Saved again and rebuilt, the stacks stay.
    const std::vector<PetPassiveInstanceData> saved = PetPassiveStacks::Extract(copy->threeStarPassives.get(), PetPassiveTier::ThreeStar);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2].passiveName, "Hawk Mark");
    EXPECT_EQ(saved[2].tier, PetPassiveTier::ThreeStar);
    // Ensure rebuilds from the live lists. The two marks share a name, so only their order keeps 2
    // and 5 from changing places.
    PetPassiveStacks::Ensure(copy);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ((*copy->threeStarPassives)[i].stacks, want[i]) << i;
}

TEST(PetPassiveStacks, ACopyWithoutAPetKeepsOnlyItsLiveEntries) {
    auto copy = std::make_shared<PetInstance>();
    // This creates the lists that the next line writes through.
    copy->EnsurePassiveCollections();
    *copy->threeStarPassives = {{Passive("A"), 2}, {nullptr, 3}, {Passive("B"), 0}};
    PetPassiveStacks::Ensure(copy);
    // The entry without a passive goes despite its 3 stacks, and B goes because it has none.
    ASSERT_EQ(copy->threeStarPassives->size(), 1u);
    EXPECT_EQ((*copy->threeStarPassives)[0].passive->name, "A");
    EXPECT_TRUE(PetPassiveStacks::Extract(nullptr, PetPassiveTier::FiveStar).empty());
    // A missing pet gives a null list here, where Extract gives an empty one, so a caller has to
    // check before reading it.
    EXPECT_EQ(PetPassiveStacks::DefinitionPassives(nullptr, PetPassiveTier::ThreeStar), nullptr);
}

}  // namespace
