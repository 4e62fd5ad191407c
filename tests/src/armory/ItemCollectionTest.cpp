// Both collections, bows and capes, from one set of cases; where the twins differ the
// case says so.
#include "armory/ItemCollection.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyQuests.h"
#include "src/armory/ArmoryTestSupport.h"

namespace {

using MyGame::PPAdapter;

template <class M>
class Collection : public armorytest::CollectionTest<M> {};
using Twins = ::testing::Types<BowManager, ArmorManager>;
// Each case below is compiled and run once per manager. The fixture is a dependent base there, so
// its members need this-> and its types need TestFixture::.
TYPED_TEST_SUITE(Collection, Twins);

// The cap follows from the share of the pool: 1 of 100 gives 100, and 5 of 5 gives 1. A counter
// rises by one with each draw that gives another rarity, so after 99 Commons it stands at 99 and
// the next draw has to be the Legendary, which sets it back to 0.
TYPED_TEST(Collection, PityForcesALegendaryOnTheHundredthDrawWhenItHoldsOnePercent) {
    using R = typename TestFixture::Rarity;
    auto common = this->AddItem("Plain", R::Common);
    auto legend = this->AddItem("Star", R::Legendary);
    this->Chances({{R::Common, 99}, {R::Legendary, 1}});
    const auto pool = this->manager->spawnConfigurations[0].spawnChances;
    EXPECT_EQ(this->manager->GetPityCapForRarity(R::Legendary, pool), 100);
    this->manager->InitPityCounters();

    // A roll of 0 falls in the first entry with weight, so this relies on Common being listed
    // first in the pool.
    this->Rolls(99, 0.0f);  // every free roll lands on Common
    for (int i = 0; i < 99; ++i) EXPECT_EQ(this->manager->GetRandom(), common) << i;
    EXPECT_EQ(this->manager->GetPityCounter(R::Legendary), 99);
    // GetRandom stores the counters itself: nothing here calls SavePityCounters, yet the count is
    // already in the preferences.
    EXPECT_EQ(PPAdapter::GetInt(std::string(TestFixture::K::Pity) + "Legendary"), 99);
    this->random->Ints({0});
    EXPECT_EQ(this->manager->GetRandom(), legend) << "the 100th is forced";
    EXPECT_EQ(this->manager->GetPityCounter(R::Legendary), 0);

    // A pool holding only Legendary has cap 1: every draw is Legendary.
    this->Chances({{R::Legendary, 5}});
    EXPECT_EQ(this->manager->GetPityCapForRarity(R::Legendary, this->manager->spawnConfigurations[0].spawnChances), 1);
}

// A weight of 5 in 100 gives a cap of 20, so both counters at 40 are overdue. The first draw gives
// the Mythic, resets its counter to 0 and moves Legendary from 40 to 41. On the second draw Mythic
// is no longer due, which leaves Legendary as the one to force.
TYPED_TEST(Collection, TheHigherOfTwoDueRaritiesIsForcedAndTheLowerKeepsCounting) {
    using R = typename TestFixture::Rarity;
    this->AddItem("Plain", R::Common);
    auto legend = this->AddItem("Star", R::Legendary);
    auto myth = this->AddItem("Void", R::Mythic);
    this->Chances({{R::Common, 90}, {R::Legendary, 5}, {R::Mythic, 5}});
    this->manager->SetPityCounter(R::Legendary, 40);
    this->manager->SetPityCounter(R::Mythic, 40);
    this->random->Ints({0, 0});
    EXPECT_EQ(this->manager->GetRandom(), myth);
    EXPECT_EQ(this->manager->GetPityCounter(R::Mythic), 0);
    EXPECT_EQ(this->manager->GetPityCounter(R::Legendary), 41);
    EXPECT_EQ(this->manager->GetRandom(), legend) << "forced on the next draw";
}

// Bows never force a rarity no bow has, so its counter cannot stay due for ever; capes make
// no such check: the forced rarity steps down to the best lower cape and stays forced.
TYPED_TEST(Collection, ARarityWithoutItemsIsForcedOnlyForCapes) {
    using R = typename TestFixture::Rarity;
    constexpr bool capes = std::is_same_v<TypeParam, ArmorManager>;
    auto common = this->AddItem("Plain", R::Common);
    auto epic = this->AddItem("Bright", R::Epic);
    this->Chances({{R::Common, 50}, {R::Legendary, 50}});
    // Half the pool gives a cap of 2, so 500 is far past due and only the check for existing items
    // can keep the rarity from being forced.
    this->manager->SetPityCounter(R::Legendary, 500);
    const auto forced = this->manager->GetForcedRarityByPity(this->manager->spawnConfigurations[0].spawnChances);
    EXPECT_EQ(forced.has_value(), capes);
    // A roll of 1 lands on the last entry, Legendary, which has no item. The step down looks at
    // the catalogue and not at the pool: Epic is given although the pool does not list it.
    this->random->Values({1.0f}).Ints({0});  // rolls Legendary: steps down to Epic, not unlocked-checked
    EXPECT_EQ(this->manager->GetRandom(), epic);
    // Pity counts what the player received, not what was rolled, so a Legendary that turned into
    // an Epic still adds one.
    EXPECT_EQ(this->manager->GetPityCounter(R::Legendary), 501) << "the rarity given was Epic";
    this->random->Values({0.0f}).Ints({0});  // a free roll would land on Common
    // At 501 the capes are still forced to Legendary and step down to Epic again, whatever the
    // roll; bows use the roll of 0 and get Common.
    EXPECT_EQ(this->manager->GetRandom(), capes ? epic : common);
}

// No entry of this pool can be rolled: Epic has weight but is not unlocked, and Common is unlocked
// but has weight 0. Capes then ignore the pool and take Rare, the best unlocked rarity that has an
// item.
TYPED_TEST(Collection, AnEmptyPoolGivesNothingForBowsAndTheHighestUnlockedCapeForArmours) {
    using R = typename TestFixture::Rarity;
    this->AddItem("Plain", R::Common);
    auto rare = this->AddItem("Fine", R::Rare);
    this->Unlock({R::Common, R::Rare});
    this->Chances({{R::Epic, 10}, {R::Common, 0}});
    this->manager->SetPityCounter(R::Legendary, 3);
    this->random->Ints({0});
    auto got = this->manager->GetRandom();
    if constexpr (std::is_same_v<TypeParam, ArmorManager>)
        EXPECT_EQ(got, rare);
    else
        EXPECT_EQ(got, nullptr);
    // This holds for capes too, although they did hand out an item: the fallback does not count as
    // a draw for pity.
    EXPECT_EQ(this->manager->GetPityCounter(R::Legendary), 3) << "no pity change";
}

// The braces fill item, progress, level and maxProgress in that order. First starts at level 1
// with 9 of 4: 9 - 4 leaves 5 at level 2, which needs 5, and 5 - 5 leaves 0 at level 3, which
// needs 6. Its two levels give Second 2 progress, too few for a level of its own, so Last gets
// nothing from it. Last goes from 7 of 4 to 3 at level 2.
TYPED_TEST(Collection, UpgradeAllCascadesLevelsAndGivesTheNextItemProgress) {
    using R = typename TestFixture::Rarity;
    auto first = this->AddItem("First", R::Common);
    auto second = this->AddItem("Second", R::Common);
    auto last = this->AddItem("Last", R::Rare);
    this->manager->InitializeInventory();
    *this->Record(first) = {first, 9, 1, 4};
    this->Record(last)->progress = 7;
    this->Record(last)->level = 1;
    int changes = 0;
    auto sub = this->manager->LevelsChanged.Subscribe([&] { ++changes; });

    EXPECT_TRUE(this->manager->UpgradeAll());
    auto* r = this->Record(first);
    EXPECT_EQ(r->level, 3);
    EXPECT_EQ(r->progress, 0);
    EXPECT_EQ(r->maxProgress, 6);
    EXPECT_EQ(this->Record(second)->progress, 2) << "one per level gained";
    EXPECT_EQ(this->Record(second)->level, 1) << "unlocked by the first";
    EXPECT_TRUE(this->Record(second)->isNewlyAcquired);
    EXPECT_EQ(this->Record(last)->level, 2) << "the last item levels without giving anything";
    EXPECT_EQ(this->Record(last)->progress, 3);
    // One notice covers the whole run, however many levels were gained.
    EXPECT_EQ(changes, 1);
    // This matches the stored text with its spacing, so writing the JSON in compact form would
    // fail here even with correct levels.
    EXPECT_NE(PPAdapter::GetString(TestFixture::K::Key).find("\"level\": 3"), std::string::npos) << "saved";

    // Nothing upgradable: nothing changes, not even the new marks.
    PPAdapter::DeleteKey(TestFixture::K::Key);
    // The records now stand at 0 of 6, 2 of 4 and 3 of 5, so none can level. The key was deleted
    // just before to show that such a call does not save either.
    EXPECT_FALSE(this->manager->UpgradeAll());
    EXPECT_TRUE(this->Record(second)->isNewlyAcquired);
    EXPECT_FALSE(PPAdapter::HasKey(TestFixture::K::Key));
}

TYPED_TEST(Collection, LoadRepairsRecordsAndOnlyCapesTakeItemsNewToTheCatalogue) {
    using R = typename TestFixture::Rarity;
    auto plain = this->AddItem("Plain", R::Common);
    auto added = this->AddItem("Added Later", R::Rare);
    const std::string list = std::is_same_v<TypeParam, BowManager> ? "bowInstances" : "armorInstances";
    const std::string name = std::is_same_v<TypeParam, BowManager> ? "bowName" : "armorName";
    nlohmann::json stored;
    // The first entry has a level below 0 and a maxProgress of 0, which load as 0 and 4 while its
    // progress and new mark are kept. The second names an item that is not in the catalogue.
    stored[list] = {{{name, "Plain"}, {"progress", 2}, {"level", -2}, {"maxProgress", 0}, {"isNewlyAcquired", true}},
                    {{name, "Gone"}, {"progress", 1}, {"level", 3}, {"maxProgress", 4}, {"isNewlyAcquired", false}}};
    PPAdapter::SetString(TestFixture::K::Key, stored.dump());

    this->manager->LoadInventory();
    auto* r = this->Record(plain);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->level, 0);
    EXPECT_EQ(r->maxProgress, 4);
    EXPECT_EQ(r->progress, 2);
    EXPECT_TRUE(r->isNewlyAcquired);
    const std::string saved = PPAdapter::GetString(TestFixture::K::Key);
    if constexpr (std::is_same_v<TypeParam, ArmorManager>) {
        ASSERT_NE(this->Record(added), nullptr);
        EXPECT_EQ(this->Record(added)->level, 0);
        EXPECT_NE(saved.find("Added Later"), std::string::npos) << "appended and saved at once";
        EXPECT_NE(saved.find("Gone"), std::string::npos) << "an item the catalogue lacks stays stored";
    } else {
        EXPECT_EQ(this->Record(added), nullptr);
        EXPECT_EQ(this->manager->playerInventory.size(), 1u);
    }

    // Text that is not JSON reads as absent: every item at level 0, saved.
    PPAdapter::SetString(TestFixture::K::Key, "{not json");
    this->manager->LoadInventory();
    // Here bows get a record for Added Later as well, because the inventory is built afresh from
    // the catalogue instead of read from stored entries.
    EXPECT_EQ(this->manager->playerInventory.size(), 2u);
    EXPECT_EQ(this->Record(plain)->level, 0);
    EXPECT_TRUE(nlohmann::json::accept(PPAdapter::GetString(TestFixture::K::Key)));
}

// A catalogue that lost an item (a content change, a mistyped data file) never erases it:
// the stored entry is written back unchanged by every save and reads again, with its level,
// once the catalogue has the item back.
TYPED_TEST(Collection, AnItemTheCatalogueLostKeepsItsRecordAcrossSavesAndRestarts) {
    using R = typename TestFixture::Rarity;
    auto plain = this->AddItem("Plain", R::Common);
    auto standard = this->AddItem("Standard", R::Common);
    this->manager->InitializeInventory();
    this->Record(standard)->level = 6;
    this->Record(standard)->progress = 3;
    this->manager->SaveInventory();
    const std::string list = std::is_same_v<TypeParam, BowManager> ? "bowInstances" : "armorInstances";
    // The ordered type keeps the keys as they were written, where plain json would sort them, so
    // the entry can be compared in its stored form.
    auto stored = nlohmann::ordered_json::parse(PPAdapter::GetString(TestFixture::K::Key));
    stored[list].push_back(42);  // no item record at all
    PPAdapter::SetString(TestFixture::K::Key, stored.dump());
    // The list is now Plain, Standard, 42, which puts Standard at index 1.
    const nlohmann::ordered_json standardEntry = stored[list][1];

    // Next start: the data file lost "Standard"; the player plays on and saves.
    this->Restart();
    // A new component has no memory of the earlier one, so whatever it knows must have come from
    // the stored text.
    auto* lost = engine::GameObject::Create("Collection")->template AddComponent<TypeParam>();
    lost->allItems = {plain};
    lost->LoadInventory();
    ASSERT_EQ(lost->playerInventory.size(), 1u);
    lost->FindRecord(plain.get())->level = 2;
    lost->SaveInventory();
    const auto saved = nlohmann::ordered_json::parse(PPAdapter::GetString(TestFixture::K::Key));
    // One live record is written first, followed by the two entries that could not be matched, in
    // their old order.
    ASSERT_EQ(saved[list].size(), 3u);
    EXPECT_EQ(saved[list][0]["level"], 2);
    EXPECT_EQ(saved[list][1], standardEntry) << "unchanged";
    EXPECT_EQ(saved[list][2], 42);

    // The catalogue is mended: the item is back at its level, once.
    this->Restart();
    auto* mended = engine::GameObject::Create("Collection")->template AddComponent<TypeParam>();
    mended->allItems = {plain, standard};
    mended->LoadInventory();
    ASSERT_NE(mended->FindRecord(standard.get()), nullptr);
    EXPECT_EQ(mended->FindRecord(standard.get())->level, 6);
    EXPECT_EQ(mended->FindRecord(standard.get())->progress, 3);
    EXPECT_EQ(mended->FindRecord(plain.get())->level, 2);
    EXPECT_EQ(mended->playerInventory.size(), 2u);
    mended->SaveInventory();
    // Two live records and the 42 make three. A fourth entry would mean that Standard was written
    // both as a record and as a kept entry.
    EXPECT_EQ(nlohmann::ordered_json::parse(PPAdapter::GetString(TestFixture::K::Key))[list].size(), 3u)
        << "the odd entry stays too";
}

// TryDraw takes the number of items and the price. Both refusals come before anything is spent, so
// the 25 shards are intact; the accepted draw leaves 25 - 20 = 5. The first copy unlocks the item
// at level 1, and each of the two copies adds one progress, one draw point and one quest step. No
// rolls are scripted, as the pool and the catalogue hold a single choice.
TYPED_TEST(Collection, ADrawSpendsShardsAddsItemsPointsAndQuestsAndRefundsWhatItCouldNotGive) {
    using R = typename TestFixture::Rarity;
    auto plain = this->AddItem("Plain", R::Common);
    this->Chances({{R::Common, 100}});
    this->book->AddSoulShards(25);

    this->levels->levelDataLoaded = false;
    EXPECT_FALSE(this->manager->TryDraw(1, 10)) << "draw levels not loaded";
    this->levels->levelDataLoaded = true;
    EXPECT_FALSE(this->manager->TryDraw(10, 90)) << "too few shards";
    EXPECT_EQ(this->book->soulShards, 25);

    EXPECT_TRUE(this->manager->TryDraw(2, 20));
    EXPECT_EQ(this->book->soulShards, 5);
    EXPECT_EQ(this->Record(plain)->level, 1);
    EXPECT_EQ(this->Record(plain)->progress, 2);
    EXPECT_EQ(TestFixture::K::Points(*this->levels), 2);
    auto* quest = TestFixture::K::Quest(*this->book);
    int current = 0, required = 0;
    ASSERT_TRUE(quest && quest->TryGetProgress(current, required));
    EXPECT_EQ(current, 2);

    // Nothing the roll can give: the shards come back and no quest counts.
    this->Chances({{R::Mythic, 100}});
    this->Unlock({R::Mythic});
    this->manager->allItems.clear();
    // True means that the draw was accepted, not that it gave an item: the 5 shards are spent and
    // then returned.
    EXPECT_TRUE(this->manager->TryDraw(1, 5));
    EXPECT_EQ(this->book->soulShards, 5);
    quest->TryGetProgress(current, required);
    EXPECT_EQ(current, 2);
}

// LevelsChanged fires once per item given, so two items and then one more make three notices. The
// price of 0 lets the draws run without adding shards.
TYPED_TEST(Collection, ADrawAskedForDuringADrawRunsAfterIt) {
    using R = typename TestFixture::Rarity;
    auto plain = this->AddItem("Plain", R::Common);
    this->Chances({{R::Common, 100}});
    bool asked = false;
    std::vector<int> progressSeen;
    auto sub = this->manager->LevelsChanged.Subscribe([&] {
        progressSeen.push_back(this->Record(plain)->progress);
        if (!asked) {
            // Set before the call, so the notice raised by the second draw cannot ask for a third.
            asked = true;
            EXPECT_TRUE(this->manager->TryDraw(1, 0));
        }
    });
    EXPECT_TRUE(this->manager->TryDraw(2, 0));
    EXPECT_EQ(progressSeen, (std::vector<int>{1, 2, 3})) << "the second draw waited for the first";

    // Even a free draw needs the currency manager. The global is put back afterwards, so that
    // TearDown finds the world as SetUp left it.
    CurrencyManager::Instance = nullptr;  // no holder, no draw
    EXPECT_FALSE(this->manager->TryDraw(1, 0));
    CurrencyManager::Instance = this->book;
}

TYPED_TEST(Collection, PrestigeResetLocksEveryItemAndClearsPity) {
    using R = typename TestFixture::Rarity;
    auto plain = this->AddItem("Plain", R::Common);
    this->manager->InitializeInventory();
    *this->Record(plain) = {plain, 3, 4, 7};
    this->Record(plain)->isNewlyAcquired = true;
    this->manager->InitPityCounters();
    this->manager->SetPityCounter(R::Mythic, 12);
    this->manager->SavePityCounters();
    // Makes sure the key exists first; otherwise its absence after the reset would prove nothing.
    ASSERT_TRUE(PPAdapter::HasKey(std::string(TestFixture::K::Pity) + "Mythic"));

    // The record stays in the inventory and goes back to its locked state, with maxProgress at the
    // starting 4. The pity keys are removed rather than stored as 0, and that includes a rarity
    // the test never touched.
    this->manager->ResetForPrestige();
    const auto* r = this->Record(plain);
    EXPECT_EQ(r->level, 0);
    EXPECT_EQ(r->progress, 0);
    EXPECT_EQ(r->maxProgress, 4);
    EXPECT_FALSE(r->isNewlyAcquired);
    EXPECT_EQ(this->manager->GetPityCounter(R::Mythic), 0);
    EXPECT_FALSE(PPAdapter::HasKey(std::string(TestFixture::K::Pity) + "Mythic"));
    EXPECT_FALSE(PPAdapter::HasKey(std::string(TestFixture::K::Pity) + "Ultimate"));
}

TYPED_TEST(Collection, RecordsAndPityRoundTripARestartApartPerSlot) {
    using R = typename TestFixture::Rarity;
    auto plain = this->AddItem("Plain", R::Common);
    this->manager->InitializeInventory();
    this->manager->AddToInventory(plain);
    this->manager->SaveInventory();
    this->manager->InitPityCounters();
    this->manager->SetPityCounter(R::Legendary, 7);
    this->manager->SavePityCounters();
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    // The same component is used for both slots, so a load has to replace what is in memory: the
    // level 1 and the counter of 7 from the first slot must not show through.
    this->manager->LoadInventory();
    EXPECT_EQ(this->Record(plain)->level, 0) << "the eternal slot has its own records";
    this->manager->InitPityCounters();
    EXPECT_EQ(this->manager->GetPityCounter(R::Legendary), 0);

    this->Restart();
    auto* again = engine::GameObject::Create("Collection")->template AddComponent<TypeParam>();
    again->allItems = {plain};
    again->LoadInventory();
    again->InitPityCounters();
    // After the restart the first slot is read again, and what was loaded for the eternal slot has
    // not overwritten it.
    EXPECT_EQ(again->FindRecord(plain.get())->level, 1);
    EXPECT_TRUE(again->FindRecord(plain.get())->isNewlyAcquired);
    EXPECT_EQ(again->GetPityCounter(R::Legendary), 7);
}

// The total is 3 + 1 + 0 = 4. At level 3 the bonus is multiplied by 1.2, so 150 becomes 180 for a
// cape and, scaled by 0.01, 1.8 for a bow. C has a bonus of 100 but is still at level 0, so its
// strength is 0.
TYPED_TEST(Collection, TotalLevelsAndStrengthCountOwnedLevelsOnly) {
    using R = typename TestFixture::Rarity;
    auto a = this->AddItem("A", R::Common, 150);
    auto b = this->AddItem("B", R::Common);
    auto c = this->AddItem("C", R::Common);
    this->manager->InitializeInventory();
    this->Record(a)->level = 3;
    this->Record(b)->level = 1;
    EXPECT_EQ(this->manager->GetTotalLevels(), 4);
    const float scale = std::is_same_v<TypeParam, BowManager> ? 0.01f : 1.0f;
    EXPECT_FLOAT_EQ(this->manager->GetItemStrength(a.get()), 1.2f * 150 * scale);
    EXPECT_EQ(this->manager->GetItemStrength(c.get()), 0);
}

}  // namespace
