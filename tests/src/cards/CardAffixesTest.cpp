// A card's legendary prefixes as they count: the older single prefix joins the list once
// (with its own rating, else "SS"), each prefix counts once with its highest value at the
// place it first appeared, and empty entries count for nothing.
#include <gtest/gtest.h>

#include <vector>

#include "cards/CardAffixes.h"
#include "cards/Item.h"

using engine::BigDouble;

namespace {

// The older single prefix is left alone here; a test that needs it sets it on the returned card.
Item Legendary(std::vector<AppliedLegendaryAffix> affixes = {}) {
    Item card(0, 0, 0, 0, 0, Rarity::Legendary, BigDouble(1.0), CardType::Bow, 1);
    card.legendaryAffixes = std::move(affixes);
    return card;
}

TEST(CardAffixesTest, EachPrefixCountsOnceWithItsHighestValueWhereItFirstAppeared) {
    // The value decides, not the rating: ArrowHaste takes 0.3 with its "S", while GlacialAura
    // stays at 3 with "B" although a later entry is rated "SS" at 1. The None entry is dropped
    // even with the highest value of all, 9.
    Item card = Legendary({{LegendaryPrefix::ArrowHaste, 0.2f, "A"},
                           {LegendaryPrefix::None, 9.0f, "SS"},
                           {LegendaryPrefix::GlacialAura, 3.0f, "B"},
                           {LegendaryPrefix::ArrowHaste, 0.3f, "S"},
                           {LegendaryPrefix::GlacialAura, 1.0f, "SS"}});
    const std::vector<AppliedLegendaryAffix> applied = CardAffixes::Applied(&card);
    EXPECT_EQ(applied, (std::vector<AppliedLegendaryAffix>{{LegendaryPrefix::ArrowHaste, 0.3f, "S"},
                                                         {LegendaryPrefix::GlacialAura, 3.0f, "B"}}));
    EXPECT_EQ(card.legendaryAffixes.size(), 5u) << "the card's own list is left as it is";
    EXPECT_TRUE(CardAffixes::Applied(nullptr).empty());
}

TEST(CardAffixesTest, TheOlderSinglePrefixJoinsTheListOnce) {
    Item older = Legendary();
    older.legendaryPrefix = LegendaryPrefix::GlacialAura;
    older.legendaryPrefixValue = 4;
    // Asking for the applied prefixes also writes the single one into the card's own list. The
    // second call below must find it there and not add another.
    const auto applied = CardAffixes::Applied(&older);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], (AppliedLegendaryAffix{LegendaryPrefix::GlacialAura, 4.0f, "SS"})) << "no rating: SS";
    EXPECT_EQ(CardAffixes::Applied(&older).size(), 1u) << "asked again, still once";
    EXPECT_EQ(older.legendaryAffixes.size(), 1u);

    // The single prefix goes behind the entries already listed, so it lands at index 1 and brings
    // its own rating along.
    Item rated = Legendary({{LegendaryPrefix::ArrowHaste, 0.2f, "A"}});
    rated.legendaryPrefix = LegendaryPrefix::GlacialAura;
    rated.legendaryPrefixValue = 2;
    rated.ratingLegendaryPrefix = "B";
    CardAffixes::EnsureListFromLegacy(rated);
    ASSERT_EQ(rated.legendaryAffixes.size(), 2u);
    EXPECT_EQ(rated.legendaryAffixes[1].rating, "B");

    // The listed entry wins whole: the single prefix's value of 1 neither replaces the 5 nor makes
    // a second entry.
    Item listed = Legendary({{LegendaryPrefix::GlacialAura, 5.0f, "S"}});
    listed.legendaryPrefix = LegendaryPrefix::GlacialAura;
    listed.legendaryPrefixValue = 1;
    CardAffixes::EnsureListFromLegacy(listed);
    EXPECT_EQ(listed.legendaryAffixes, (std::vector<AppliedLegendaryAffix>{{LegendaryPrefix::GlacialAura, 5.0f, "S"}}))
        << "a prefix already listed is not added again";

    // With no single prefix set, the list stays empty and gains no None entry.
    Item plain = Legendary();
    CardAffixes::EnsureListFromLegacy(plain);
    EXPECT_TRUE(plain.legendaryAffixes.empty());
}

}  // namespace
