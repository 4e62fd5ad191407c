// The soul shards summons are paid in: spent from the currency manager when it runs, else
// from the store with the handed label following, and older scrolls moved over once.
#include <gtest/gtest.h>

#include "economy/CurrencyManager.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "pets/PetSaveKeys.h"
#include "pets/PetSoulShardPurse.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

class PetSoulShardPurseTest : public PetsTest {};

// No CurrencyManager exists in the first half, so the purse works on the stored balance; creating
// one halfway through switches the same purse over to it.
TEST_F(PetSoulShardPurseTest, SoulShardsAreSpentFromTheBookOrTheStore) {
    EconomySaveKeys::SoulShards.Set(9);
    auto* label = engine::GameObject::Create("Shards")->AddComponent<engine::Label>();
    PetSoulShardPurse purse;
    purse.SetLabel(label);
    EXPECT_TRUE(purse.TrySpend(0));
    // A spend above the balance is refused whole: 10 against 9 takes nothing, while 9 against 9
    // passes and leaves 0.
    EXPECT_FALSE(purse.TrySpend(10));
    EXPECT_EQ(EconomySaveKeys::SoulShards.Get(), 9);
    EXPECT_TRUE(purse.TrySpend(9));
    EXPECT_EQ(EconomySaveKeys::SoulShards.Get(), 0);
    EXPECT_EQ(label->text(), "0") << "without a book the label follows the store";
    purse.Add(3);
    EXPECT_EQ(PetSoulShardPurse::Balance(), 3);
    EXPECT_EQ(label->text(), "3");

    auto* book = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    // The store was left at 3, so a balance of 9 can only come from the manager.
    book->soulShards = 9;
    EXPECT_EQ(PetSoulShardPurse::Balance(), 9);
    EXPECT_FALSE(purse.TrySpend(10));
    EXPECT_EQ(book->soulShards, 9);
    EXPECT_TRUE(purse.TrySpend(4));
    EXPECT_EQ(book->soulShards, 5);
}

TEST_F(PetSoulShardPurseTest, OldSummoningScrollsBecomeSoulShardsOnce) {
    PetSaves::LegacySummoningScrolls.Set(6);
    // The negative balance is raised to 0 before the 6 scrolls are added, giving 6 and not 4.
    // Making the manager is enough to run the move.
    EconomySaveKeys::SoulShards.Set(-2);
    MakeManager();
    EXPECT_FALSE(PetSaves::LegacySummoningScrolls.Has());
    EXPECT_EQ(EconomySaveKeys::SoulShards.Get(), 6) << "a balance below 0 counts as 0";
    // The first move removed the scroll key, so a second one finds nothing to add and the balance
    // stays 6 instead of reaching 12.
    PetSoulShardPurse().MigrateLegacyScrolls();
    EXPECT_EQ(EconomySaveKeys::SoulShards.Get(), 6);
}

}  // namespace
