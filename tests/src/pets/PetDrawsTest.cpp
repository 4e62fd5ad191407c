// A draw's state on its own: a begun draw runs unskipped with its save change open, an
// ended one leaves the change open until it is committed, and the last draw is kept.
#include <gtest/gtest.h>

#include "app/save/SaveChange.h"
#include "pets/PetDraws.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

class PetDrawsTest : public PetsTest {};

TEST_F(PetDrawsTest, TheChangeStaysOpenFromTheBeginToTheCommit) {
    PetDraws draws;
    EXPECT_FALSE(draws.Running());
    EXPECT_EQ(draws.Active(), nullptr);
    draws.SetSkipping(true);
    {
        MyGame::SaveChange change;
        draws.Begin(10, {PetRarity::Common, PetRarity::Rare}, std::move(change));
    }
    EXPECT_TRUE(MyGame::SaveChange::AnyOpen()) << "the draw holds it";
    ASSERT_TRUE(draws.Running());
    EXPECT_FALSE(draws.Skipping()) << "a new draw is shown";
    EXPECT_EQ(draws.Active()->total, 10);
    EXPECT_EQ(draws.Active()->unlockedRarities.size(), 2u);
    draws.Active()->resolved = 10;
    draws.Active()->legendaryFound = true;

    PetDraws::State done = draws.TakeActive();
    EXPECT_FALSE(draws.Running());
    EXPECT_TRUE(draws.HoldsChange()) << "the inventory is saved before the commit";
    EXPECT_TRUE(MyGame::SaveChange::AnyOpen());
    draws.CommitChange();
    EXPECT_FALSE(draws.HoldsChange());
    EXPECT_FALSE(MyGame::SaveChange::AnyOpen());
    draws.SetLast(std::move(done));
    ASSERT_TRUE(draws.Last().has_value());
    EXPECT_EQ(draws.Last()->resolved, 10);
    EXPECT_TRUE(draws.Last()->legendaryFound);
}

}  // namespace
