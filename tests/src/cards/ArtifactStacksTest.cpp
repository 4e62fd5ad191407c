// Artifact stacks: which artifact cards stack (and that no other card does), what a merge
// keeps, the pool's form of an artifact card, and the free cards' clamp with its budget.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "cards/ArtifactStacks.h"
#include "cards/Item.h"

namespace {

using ItemRef = ArtifactStacks::ItemRef;

// The non-artifact card of this suite, used where the artifact-only rule has to turn a card away.
// Each call makes a new object, so two calls never share state.
ItemRef Bow() { return std::make_shared<Item>(10, 0, 0, 0, 0, Rarity::Rare, engine::BigDouble(50.0), CardType::Bow, 1); }

// The default value of 100 is also the top of the allowed range and the value an effect-less card
// is given. That lets a plain Artifact(n) merge with a card the pool has just put in form.
ItemRef Artifact(int stack, float value = 100) {
    auto a = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Epic, engine::BigDouble(0.0), CardType::Artifact, 1);
    a->artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
    a->artifactEffectValue = value;
    a->stackCount = stack;
    return a;
}

TEST(ArtifactStacksTest, StackingRules) {
    struct Case {
        const char* what;
        std::function<void(Item&, Item&)> make;
        bool stacks;
    };
    const Case cases[] = {
        {"alike", [](Item&, Item&) {}, true},
        {"values 50 and 50.5", [](Item& a, Item& b) { a.artifactEffectValue = 50, b.artifactEffectValue = 50.5f; },
         false},
        {"premium and ordinary", [](Item& a, Item&) { a.isPremiumArtifact = true; }, false},
        {"rarities differ", [](Item& a, Item&) { a.rarity = Rarity::Rare; }, false},
        {"custom and generated name", [](Item& a, Item&) { a.name = "Artifact Card"; }, true},
        {"two custom names", [](Item& a, Item& b) { a.name = "Artifact Card", b.name = "Relic"; }, false},
        {"lock and level do not matter", [](Item& a, Item&) { a.isLocked = true, a.cLvl = 7; }, true},
    };
    for (const Case& c : cases) {
        // Each row starts from two new cards that would stack, so the one change made by the row
        // alone decides the result.
        ItemRef a = Artifact(1), b = Artifact(1);
        c.make(*a, *b);
        EXPECT_EQ(ArtifactStacks::CanStackTogether(a.get(), b.get()), c.stacks) << c.what;
    }
    // The temporaries live until the whole call has returned, so the raw pointers taken from them
    // stay valid while the cards are compared.
    EXPECT_FALSE(ArtifactStacks::CanStackTogether(Bow().get(), Bow().get())) << "only artifacts stack";
    EXPECT_FALSE(ArtifactStacks::CanStackTogether(Artifact(1).get(), nullptr));

    // The merged stack keeps the specific name and joins the locks.
    ItemRef named = Artifact(1), generated = Artifact(2);
    named->name = "Artifact Card";
    named->isLocked = true;
    // The first card is the target and the second the source: 2 + 1 gives 3 on the target. The
    // name and the lock sit on the source here, so both have to be carried over.
    ArtifactStacks::MergeStack(*generated, *named);
    EXPECT_EQ(generated->stackCount, 3);
    EXPECT_EQ(generated->name, "Artifact Card");
    EXPECT_TRUE(generated->isLocked);
}

TEST(ArtifactStacksTest, ThePoolTakesArtifactsInItsFormAndMergesThem) {
    ItemRef bare = Artifact(0, 140);
    bare->artifactEffectType = ArtifactEffectType::None;
    bare->artifactEffectValue = 0;
    std::vector<ItemRef> pool;
    // The card is put in form in place: the checks below read the caller's own pointer, not a copy
    // out of the pool.
    ArtifactStacks::AddOrMergeArtifactItem(&pool, bare);
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(bare->artifactEffectType, ArtifactEffectType::SoulRefillCurrentSlider) << "an effect-less card refills";
    EXPECT_EQ(bare->artifactEffectValue, 100.0f);
    EXPECT_EQ(bare->stackCount, 1) << "a count below one is one";

    const ItemRef over = Artifact(2, 140);
    EXPECT_TRUE(ArtifactStacks::TryNormalizeArtifactForSharedStorage(over.get()));
    EXPECT_EQ(over->artifactEffectValue, 100.0f) << "a value is kept within 0..100";

    // This joins only because the bare card now has the refill effect at 100, just like
    // Artifact(4). The counts add up to 1 + 4 = 5. The null pool after the bow must be accepted
    // without effect.
    ArtifactStacks::AddOrMergeArtifactItem(&pool, Artifact(4));
    ArtifactStacks::AddOrMergeArtifactItem(&pool, Bow());
    ArtifactStacks::AddOrMergeArtifactItem(nullptr, Artifact(1));
    ASSERT_EQ(pool.size(), 1u) << "the alike card joins the stack, the bow stays out";
    EXPECT_EQ(pool[0]->stackCount, 5);
}

TEST(ArtifactStacksTest, TheClampKeepsFreeCardsUpToItsBudgetInOrderAndLeavesPremiumOnes) {
    ItemRef premium = Artifact(9);
    premium->isPremiumArtifact = true;
    // The free stacks hold 20 + 15 + 10 = 45 cards; the premium 9 are not counted. With a budget
    // of 30, the first stack leaves 10, the second is cut from 15 to 10, and the last finds
    // nothing left.
    std::vector<ItemRef> list = {Artifact(20), premium, Artifact(15, 50), Artifact(10, 25)};
    // Starting at -1, a value no count can have, shows that the clamp really wrote both results.
    int before = -1, after = -1;
    EXPECT_TRUE(ArtifactStacks::ClampFreeArtifactCards(list, 30, &before, &after));
    EXPECT_EQ(before, 45);
    EXPECT_EQ(after, 30);
    ASSERT_EQ(list.size(), 3u) << "the stack past the budget is dropped";
    EXPECT_EQ(list[0]->stackCount, 20);
    EXPECT_EQ(list[1], premium);
    EXPECT_EQ(list[1]->stackCount, 9);
    EXPECT_EQ(list[2]->stackCount, 10) << "the stack the budget ends in is cut";

    // The list now holds 20 + 10 free cards, exactly the budget, and an exact fit counts as no
    // change. Both result pointers may be null.
    EXPECT_FALSE(ArtifactStacks::ClampFreeArtifactCards(list, 30, nullptr, nullptr)) << "within the budget: unchanged";
    // A budget of -3 acts as zero, so the remaining count is reported as 0 and not as a negative
    // number.
    EXPECT_TRUE(ArtifactStacks::ClampFreeArtifactCards(list, -3, &before, &after)) << "a negative budget keeps none";
    EXPECT_EQ(after, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], premium);
}

}  // namespace
