// The stat slot list a pet's copies share: one list per pet, four slots, a list of its own
// for a copy without a pet, and a new list once the pet's was dropped.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pets/PetSharedStatSlots.h"

namespace {

PetInstanceRef CopyOf(const PetRef& pet) {
    auto copy = std::make_shared<PetInstance>();
    copy->pet = pet;
    return copy;
}

TEST(PetSharedStatSlots, EveryCopyOfAPetReadsOneListOfFourSlots) {
    auto owl = std::make_shared<PetDefinition>(), hawk = std::make_shared<PetDefinition>();
    const std::vector<PetInstanceRef> owned = {CopyOf(owl), CopyOf(hawk), CopyOf(owl), nullptr, CopyOf(nullptr)};
    PetSharedStatSlots lists;
    lists.BindAll(owl, owned);
    ASSERT_TRUE(owned[0]->statSlots);
    EXPECT_EQ(owned[0]->statSlots, owned[2]->statSlots);
    EXPECT_EQ(owned[0]->statSlots->size(), 4u);
    EXPECT_FALSE(owned[1]->statSlots) << "another pet's copy is left alone";
    lists.Bind(owned[1]);
    EXPECT_NE(owned[1]->statSlots, owned[0]->statSlots);
    lists.Bind(owned[4]);
    EXPECT_FALSE(owned[4]->statSlots) << "a copy without a pet gets nothing";
    EXPECT_EQ(lists.Count(), 2u);

    // A list that lost slots gets its four back; one without a pet is its own.
    owned[0]->statSlots->resize(2);
    EXPECT_EQ(lists.GetOrCreate(owl)->size(), 4u);
    const PetStatSlotList loose = lists.GetOrCreate(nullptr);
    EXPECT_EQ(loose->size(), 4u);
    EXPECT_NE(loose, lists.GetOrCreate(nullptr));
    EXPECT_EQ(lists.Count(), 2u);
}

TEST(PetSharedStatSlots, ADroppedPetStartsANewList) {
    auto owl = std::make_shared<PetDefinition>();
    PetSharedStatSlots lists;
    const PetStatSlotList first = lists.GetOrCreate(owl);
    (*first)[0].value = 7;
    lists.Drop(owl);
    const PetStatSlotList second = lists.GetOrCreate(owl);
    EXPECT_NE(first, second);
    EXPECT_EQ((*second)[0].value, 0);
    lists.Clear();
    EXPECT_EQ(lists.Count(), 0u);
}

}  // namespace
