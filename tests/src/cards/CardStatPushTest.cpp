// The worn cards' rows in the stat ledger: the worn loadout goes in once, from a clean
// share (rows an earlier armory left go first), comes out only when it is in, and a spell
// unlock card states nothing; every push restates the mythic sums.
#include <gtest/gtest.h>

#include <memory>

#include "cards/CardLedgerSource.h"
#include "cards/CardStatPush.h"
#include "cards/Item.h"
#include "state/StatLedger.h"

namespace {

using ItemRef = CardStatPush::ItemRef;

// Stands in for the owner of the loadout. The refresh count shows how often the mythic sums were
// restated, and so whether a call pushed anything.
class FakeHost final : public CardStatPush::Host {
public:
    CardLoadouts::Loadout worn;
    int refreshes = 0;
    const CardLoadouts::Loadout& WornCards() const override { return worn; }
    void RefreshEternalMythicDerivedBonuses() override { ++refreshes; }
};

ItemRef Bow(const char* id, int attack) {
    auto card = std::make_shared<Item>(attack, 0, 0, 0, 0, Rarity::Rare, engine::BigDouble(1.0), CardType::Bow, 1);
    card->itemId = id;
    return card;
}

float Attack(const ItemRef& card) {
    // Reads the row of this one card only, so two cards in the ledger can be checked apart.
    return StatLedger::Game().Value(Stat::AttackFlat, {SourceKind::SoulCards, CardLedgerSource(card.get())});
}

class CardStatPushTest : public ::testing::Test {
protected:
    // The ledger is shared by the whole process; rows from another test would otherwise be taken
    // for this one's.
    void SetUp() override { StatLedger::Game().Clear(); }
    void TearDown() override { StatLedger::Game().Clear(); }
};

TEST_F(CardStatPushTest, TheWornLoadoutGoesInOnceFromACleanShareAndComesOutOnce) {
    const ItemRef left = Bow("left-by-an-earlier-armory", 9), worn = Bow("worn", 5);
    FakeHost host;
    // The static Apply writes rows without any push object knowing, so no push counts as applied.
    CardStatPush::Apply(host, left);  // a row nobody took back
    ASSERT_EQ(Attack(left), 9.0f);

    host.worn[0] = worn;
    CardStatPush push;
    push.ApplyOnce(host);
    EXPECT_TRUE(push.Applied());
    EXPECT_EQ(Attack(worn), 5.0f);
    EXPECT_EQ(Attack(left), 0.0f) << "the cards' earlier rows go before the loadout goes in";

    const int refreshes = host.refreshes;
    push.ApplyOnce(host);
    EXPECT_EQ(host.refreshes, refreshes) << "in already: nothing is pushed again";

    push.RemoveIfApplied(host);
    EXPECT_FALSE(push.Applied());
    EXPECT_EQ(Attack(worn), 0.0f);
    // The row is put back directly, so the push still counts as not applied. Its removal must
    // therefore leave these 5 alone.
    CardStatPush::Apply(host, worn);
    const int before = host.refreshes;
    push.RemoveIfApplied(host);
    EXPECT_EQ(Attack(worn), 5.0f) << "not in: a second removal takes nothing";
    EXPECT_EQ(host.refreshes, before);
}

TEST_F(CardStatPushTest, ASpellUnlockCardAndAnEmptySlotStateNothing) {
    FakeHost host;
    const ItemRef unlock = Bow("unlock", 7);
    unlock->isSpellUnlockCard = true;
    host.worn = {unlock, nullptr, nullptr};
    CardStatPush push;
    push.ApplyOnce(host);
    EXPECT_EQ(Attack(unlock), 0.0f);
    EXPECT_EQ(host.refreshes, 0) << "nothing pushed, nothing restated";
    // The push counts as applied even with nothing stated, so a further ApplyOnce would do nothing
    // until it is removed.
    EXPECT_TRUE(push.Applied());
}

TEST_F(CardStatPushTest, AGrowthDeltaLeavesTheArcherRowsToItsTarget) {
    FakeHost host;
    const ItemRef delta = Bow("delta", 3);
    // Without the archer rows the attack is held back, but the mythic sums are still restated
    // once.
    CardStatPush::Apply(host, delta, /*archerRows=*/false);
    EXPECT_EQ(Attack(delta), 0.0f);
    EXPECT_EQ(host.refreshes, 1);
    CardStatPush::StateArcherRows(*delta);
    EXPECT_EQ(Attack(delta), 3.0f);
    // Remove also takes back the archer rows that were stated separately.
    CardStatPush::Remove(host, delta);
    EXPECT_EQ(Attack(delta), 0.0f);
}

}  // namespace
