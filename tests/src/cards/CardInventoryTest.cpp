// The owned cards: the same card is found and removed by id, or by object while it has no
// id; a removal survives being handed one of its own entries; the sort keeps ties in place;
// artifact cards gather on their earliest stack; stored entries that did not read stay as
// they were.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cards/CardInventory.h"
#include "cards/Item.h"

namespace {

using ItemRef = CardInventory::ItemRef;

// An empty id makes a card that can only be recognised as an object; attack serves as the key in
// the sorting test.
ItemRef Card(const std::string& id, int attack = 0) {
    auto card = std::make_shared<Item>();
    card->itemId = id;
    card->attack = attack;
    return card;
}

TEST(CardInventoryTest, TheSameCardIsItsIdOrWithoutOneItsObject) {
    CardInventory inventory;
    const ItemRef saved = Card("a1"), blank = Card("");
    inventory.Assign({saved, blank});
    // Probes are fresh objects or the stored ones, which separates the two ways of matching. An id
    // of one space counts as blank, so that probe is compared by object and matches neither entry.
    struct Case {
        const char* what;
        ItemRef probe;
        bool found;
    } cases[] = {
        {"the object", saved, true},
        {"a copy read again from the save (same id)", Card("a1"), true},
        {"another id", Card("b2"), false},
        {"the blank card's object", blank, true},
        {"another blank card", Card(""), false},
        {"a blank copy of an id'd card", Card(" "), false},
        {"none", nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(inventory.Contains(c.probe.get()), c.found) << c.what;
}

TEST(CardInventoryTest, RemovingTakesEveryEntryOfTheCardEvenWhenHandedOneOfThem) {
    CardInventory inventory;
    // Two separate objects share the id x, so a single removal has to take both and leave only y.
    const ItemRef first = Card("x"), other = Card("y"), again = Card("x");
    inventory.Assign({first, other, again});
    // The reference is the list's own entry: the removal must not read it after erasing it.
    EXPECT_TRUE(inventory.RemoveSameCard(inventory.At(0)));
    ASSERT_EQ(inventory.Count(), 1u);
    EXPECT_EQ(inventory.At(0), other);
    // The return value tells whether an entry went. The object still exists here, but no entry
    // carries its id any more.
    EXPECT_FALSE(inventory.RemoveSameCard(first)) << "nothing left to remove";
    EXPECT_FALSE(inventory.RemoveSameCard(nullptr));
    EXPECT_EQ(inventory.Count(), 1u);
}

TEST(CardInventoryTest, SortingKeepsCardsThatCompareEqualInTheirOrder) {
    CardInventory inventory;
    // Attack alternates 2, 1, 2, 1, so each key occurs twice with another card between. Sorted
    // from high to low, the pairs must come out as a before c and b before d.
    const ItemRef a = Card("a", 2), b = Card("b", 1), c = Card("c", 2), d = Card("d", 1);
    inventory.Assign({a, b, c, d});
    // The comparison is strict: equal cards are not before each other in either direction, which a
    // sort needs in order to treat them as ties.
    inventory.StableSort([](const ItemRef& l, const ItemRef& r) { return l->attack > r->attack; });
    EXPECT_EQ(inventory.Items(), (std::vector<ItemRef>{a, c, b, d}));
}

// The same rarity, effect and value each time, so these cards share a stack until a test changes
// one of them.
ItemRef Artifact(int stack) {
    auto a = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Epic, engine::BigDouble(0.0), CardType::Artifact, 1);
    a->artifactEffectType = ArtifactEffectType::SoulRefillCurrentSlider;
    a->artifactEffectValue = 100;
    a->stackCount = stack;
    return a;
}

TEST(CardInventoryTest, ConsolidationCollapsesEachStackIntoItsEarliestEntry) {
    CardInventory inventory;
    const ItemRef a2 = Artifact(2), bow = Card("bow"), zero = Artifact(0);
    zero->rarity = Rarity::Rare;  // a stack of its own
    // The stacks of 2, 1 and 3 lie apart, with a null entry, a bow and a rare artifact between
    // them. They gather in the first one as 2 + 1 + 3 = 6, while the rare one stays apart and has
    // its count raised from 0 to 1.
    inventory.Assign({a2, nullptr, bow, Artifact(1), zero, Artifact(3)});
    inventory.ConsolidateStacks();
    EXPECT_EQ(inventory.Items(), (std::vector<ItemRef>{a2, bow, zero})) << "empty entries go, order stays";
    EXPECT_EQ(a2->stackCount, 6);
    EXPECT_EQ(zero->stackCount, 1) << "every count is at least one";
}

TEST(CardInventoryTest, AnArrivingArtifactJoinsTheFirstStackItFits) {
    CardInventory inventory;
    const ItemRef stack = Artifact(2), bow = Card("bow");
    inventory.Assign({bow, stack});
    const ItemRef incoming = Artifact(3);
    // The result is the entry that took the units, here 2 + 3 = 5, or null when the card joined
    // none. The incoming object itself does not become an entry.
    EXPECT_EQ(inventory.MergeIntoStack(incoming), stack);
    EXPECT_EQ(stack->stackCount, 5);
    // The stack would match itself on every property, so it has to be ruled out by identity, or
    // its own count would be added to it.
    EXPECT_EQ(inventory.MergeIntoStack(stack), nullptr) << "a stack never joins itself";
    EXPECT_EQ(inventory.MergeIntoStack(Card("other")), nullptr) << "only artifacts stack";
    EXPECT_EQ(inventory.MergeIntoStack(nullptr), nullptr);
    EXPECT_EQ(inventory.Count(), 2u) << "the caller adds what joined no stack";
}

TEST(CardInventoryTest, EntriesThatDidNotReadAreKeptAsStoredUntilCleared) {
    CardInventory inventory;
    // Each kept entry is a pair of list name and stored value, in the order of keeping. One value
    // is an object and the other a bare string, so the stored value need not have the shape of a
    // card.
    inventory.Keep("inventoryItems", engine::json::Json{{"rarity", "unknown"}});
    inventory.Keep("equippedItems", engine::json::Json("junk"));
    inventory.Add(Card("a"));
    ASSERT_EQ(inventory.Kept().size(), 2u);
    EXPECT_EQ(inventory.Kept()[0].first, "inventoryItems");
    EXPECT_EQ(inventory.Kept()[0].second, (engine::json::Json{{"rarity", "unknown"}}));
    EXPECT_EQ(inventory.Kept()[1].first, "equippedItems");
    // Cards and kept entries are emptied by separate calls, so a caller that wants both gone has
    // to make both.
    inventory.Clear();
    EXPECT_EQ(inventory.Kept().size(), 2u) << "clearing the cards leaves the stored entries";
    inventory.ClearKept();
    EXPECT_TRUE(inventory.Kept().empty());
}

}  // namespace
