// Summoning: the gate at the eternal wave's world, the rarity roll with Legendary pity,
// stone results, mythic awakening stones and the draw itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "economy/EconomySaveKeys.h"
#include "pets/PetSaveKeys.h"
#include "state/RunSaves.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;
using R = PetRarity;

// The tests take two routes: some ask SummonRoll() for a single reward and look at the roll alone,
// others go through TryDrawPets, which also checks the gate, takes the price and hands out the
// results. Most tests open the gate through the prestige flag, so the world number does not matter
// to them.
class PetSummon : public PetsTest {
protected:
    // All ten levels list the same five rarities, so moving a test to another level changes which
    // spawn row serves it, not which rarities may appear.
    LevelManager* MakeLevels(int mythicLevel) {
        auto* levels = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        for (int level = 1; level <= 10; ++level)
            levels->petLevels.push_back({level, 1000000, {R::Common, R::Uncommon, R::Rare, R::Epic, R::Legendary}});
        levels->CompleteLoad();
        // MakeDrawing passes 99 unless told otherwise, which lies above the ten levels built here
        // and so keeps mythic stones out of the ordinary draws.
        levels->awakeningMythicUnlockPetLevel = mythicLevel;
        return levels;
    }
    // The first field is Common in every row; tests vary only the chances, and the row's position
    // in the list.
    static PetSpawnConfiguration Row(std::vector<PetRaritySpawnChance> chances) { return {R::Common, std::move(chances)}; }
    // A started manager over one pool, with the draw levels.
    PetManagerBody* MakeDrawing(std::vector<PetSpawnConfiguration> rows, int petLevel = 1, int mythicLevel = 99) {
        LevelManager* levels = MakeLevels(mythicLevel);
        // The callback takes the manager rather than the designer record, so MakeManager runs it
        // on the manager while its object is still inactive. Both the rows and the level link are
        // therefore in place before it wakes. The rows are moved out of the parameter, which is
        // fine because the callback runs once.
        PetManagerBody* m = MakeManager([&](PetManagerBody& p) {
            Tune(p, [&](PetTuning& t) { t.spawnConfigurations = std::move(rows); });
            p.links.SetLevels(levels);
        });
        Frames(5);  // both started; the levels' start reads the store
        // Set after the frames on purpose: a level written before the start could be replaced by
        // what the start reads from the store.
        levels->currentPetLevel = petLevel;
        return m;
    }
    // Reads the pool the reward carries, which holds the chances the roll used after any cap and
    // not the ones in the table. The reward must have a DropPool, as it is dereferenced unchecked.
    // A result of -1 means the rarity has no entry, which keeps it apart from a chance of 0.
    static float ChanceOf(const PetManager::DrawReward& r, R rarity) {
        for (const auto& e : *r.DropPool)
            if (e.rarity == rarity) return e.chance;
        return -1;
    }
};

TEST_F(PetSummon, SummoningOpensAtTheEternalWavesWorld) {
    PetManagerBody* m = MakeManager();
    EXPECT_EQ(m->PetSummoningUnlockWorldNumber(), 30);
    EXPECT_EQ(m->PetSummoningUnlockDisplayWorld(), 4);
    RunSaves::WorldNumber.Set(29);
    EXPECT_FALSE(m->IsPetSummoningUnlocked());
    // The price of 0 leaves the closed gate as the only reason for the refusal.
    EXPECT_FALSE(m->TryDrawPets(1, 0));
    RunSaves::WorldNumber.Set(30);
    EXPECT_TRUE(m->IsPetSummoningUnlocked());
    // Back to a world well below 30, so that only the prestige flag can be what opens the gate in
    // the next checks.
    RunSaves::WorldNumber.Set(1);
    RunSaves::PrestigeSystemUnlocked.Set(true);
    EXPECT_TRUE(m->IsPetSummoningUnlocked());
    EXPECT_TRUE(PetManagerBody::IsPetSummoningUnlockedStatic());
}

TEST_F(PetSummon, LegendaryPityForcesTheHundredthSummon) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    PetManagerBody* m = MakeDrawing({Row({{R::Common, 70}, {R::Rare, 29}, {R::Legendary, 1}})});
    const std::vector<PetRaritySpawnChance> pool = {{R::Common, 70}, {R::Rare, 29}, {R::Legendary, 1}};
    // The cap follows from the pool: a total of 100 over a Legendary chance of 1 gives 100
    // summons.
    EXPECT_EQ(PetSummonRoll::GetPityCapForRarity(R::Legendary, pool), 100);
    auto script = std::make_shared<engine::ScriptedRandom>();
    engine::Random::SetSource(script);
    script->Values({0.0f}).Ints({0});  // a roll of 0 lands on Common
    // A miss moves the counter by exactly one, here from 5 to 6.
    m->pity.Set(R::Legendary, 5);
    EXPECT_EQ(m->SummonRoll().GetRandomReward({}).Rarity, R::Common);
    EXPECT_EQ(m->pity.Counter(R::Legendary), 6);

    // With 99 misses counted, this summon is the hundredth and reaches the cap. The script repeats
    // the roll that gave Common above, so the Legendary can only come from pity. Sun Drake is the
    // catalogue's only Legendary, which makes the pet certain too.
    m->pity.Set(R::Legendary, 99);
    script->Values({0.0f}).Ints({0});
    PetManager::DrawReward forced = m->SummonRoll().GetRandomReward({});
    EXPECT_EQ(forced.Rarity, R::Legendary);
    EXPECT_EQ(forced.Pet, Pet("Sun Drake"));
    EXPECT_EQ(m->pity.Counter(R::Legendary), 0);
    // The reset is written to the store as well as to memory. The default of -1 tells a saved 0
    // from a key that was never written.
    EXPECT_EQ(MyGame::PPAdapter::GetInt("pet_pity_Legendary", -1), 0);

    // A pool without a Legendary entry neither forces nor advances it.
    Tune(*m, [](PetTuning& t) { t.spawnConfigurations = {Row({{R::Common, 70}, {R::Rare, 30}})}; });
    // The counter starts one short of the earlier cap, where a forced Legendary would show at
    // once. It stays at 99 instead of becoming 100 or 0, so the count is held until a pool with a
    // Legendary comes back.
    m->pity.Set(R::Legendary, 99);
    EXPECT_NE(m->SummonRoll().GetRandomReward({}).Rarity, R::Legendary);
    EXPECT_EQ(m->pity.Counter(R::Legendary), 99);
}

TEST_F(PetSummon, TheLastTableCapsTheLegendaryChanceAtTwo) {
    // The two rows are equal on purpose: any difference in the chance must come from being the
    // last row, not from the data. Level 1 reads the first row and keeps 5, while the last row has
    // its 5 lowered to 2.
    const std::vector<PetSpawnConfiguration> rows = {Row({{R::Common, 95}, {R::Legendary, 5}}),
                                                     Row({{R::Common, 95}, {R::Legendary, 5}})};
    PetManagerBody* m = MakeDrawing(rows, 1);
    EXPECT_FLOAT_EQ(ChanceOf(m->SummonRoll().GetRandomReward({}), R::Legendary), 5);
    m->links.Levels()->currentPetLevel = 9;  // past the last row: the last one serves
    EXPECT_FLOAT_EQ(ChanceOf(m->SummonRoll().GetRandomReward({}), R::Legendary), 2);
}

// The shipped last table (Legendary 4 held at 2 of 98) guarantees the 49th summon.
TEST_F(PetSummon, TheShippedLastTableForcesThe49thSummon) {
    // The chances add up to 100; holding Legendary at 2 leaves a total of 98, and 98 / 2 = 49. A
    // single row is also the last one, so the cap already applies at level 1.
    const std::vector<PetSpawnConfiguration> rows = {
        Row({{R::Common, 30}, {R::Uncommon, 30}, {R::Rare, 24}, {R::Epic, 12}, {R::Legendary, 4}})};
    RunSaves::PrestigeSystemUnlocked.Set(true);
    PetManagerBody* m = MakeDrawing(rows, 1);
    auto script = std::make_shared<engine::ScriptedRandom>();
    engine::Random::SetSource(script);
    // 48 misses plus this summon make 49. The scripted roll of 0 would otherwise land on the first
    // entry, Common.
    m->pity.Set(R::Legendary, 48);
    script->Values({0.0f}).Ints({0});
    EXPECT_EQ(m->SummonRoll().GetRandomReward({}).Rarity, R::Legendary) << "the 49th summon without one";
}

TEST_F(PetSummon, AtTheMythicLevelACapOfOneGivesMythicStonesEverySummon) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    // The draw level equals the mythic unlock level, so this also checks that the unlock includes
    // the level itself.
    PetManagerBody* m = MakeDrawing({Row({{R::Common, 100}})}, 7, 7);
    Tune(*m, [](PetTuning& t) { t.awakeningMythicPityCapSummons = 1; });
    // The seed makes the run repeatable; the checks rely only on the range and the sum of the
    // amounts, not on particular values.
    engine::Random::InitState(3);
    ASSERT_TRUE(m->TryDrawPets(20, 0));
    ASSERT_TRUE(m->draws.Last().has_value());
    ASSERT_EQ(m->draws.Last()->results.size(), 20u);
    // Comparing the summed results with the balance catches a reward that is credited twice or not
    // at all.
    int total = 0;
    for (const auto& r : m->draws.Last()->results) {
        EXPECT_EQ(r.Kind, PetManager::DrawRewardKind::AwakeningStones);
        EXPECT_GE(r.AwakeningStoneAmount, 1);
        EXPECT_LE(r.AwakeningStoneAmount, 10);
        total += r.AwakeningStoneAmount;
    }
    EXPECT_EQ(m->AwakeningStones(), total);
    EXPECT_TRUE(m->OwnedPets().empty());
    // No Legendary pet was drawn, yet the flag is set: mythic stones count as a legendary find for
    // the draw.
    EXPECT_TRUE(m->draws.Last()->legendaryFound);
}

TEST_F(PetSummon, AFiveStarPetsDuplicateBecomesBondingStones) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    PetManagerBody* m = MakeDrawing({Row({{R::Common, 100}})});
    // The catalogue has two Common pets; with only Ember Kit left in the tuning, every summon is
    // certain to be a duplicate.
    Tune(*m, [&](PetTuning& t) { t.allPets = {Pet("Ember Kit")}; });
    PetInstanceRef c = Summon(m, "Ember Kit");
    c->starLevel = 4;
    ASSERT_TRUE(m->TryDrawPets(1, 0));
    EXPECT_EQ(CopiesOf(m, "Ember Kit"), 2);  // four stars: a copy
    // The copy just drawn is the last in the list. Removing it leaves the first copy, whose stars
    // the test raises next, as the only one owned.
    m->inventory.Remove(m->OwnedPets().back());
    c->starLevel = 5;
    ASSERT_TRUE(m->TryDrawPets(1, 0));
    EXPECT_EQ(CopiesOf(m, "Ember Kit"), 1);
    // The fifth star changes the outcome: the number of copies stays at 1 and the balance equals
    // what this one result reports.
    ASSERT_EQ(m->draws.Last()->results.size(), 1u);
    EXPECT_EQ(m->draws.Last()->results[0].Kind, PetManager::DrawRewardKind::BondingStones);
    EXPECT_EQ(m->BondingStones(), m->draws.Last()->results[0].BondingStoneAmount);
    EXPECT_GE(m->BondingStones(), 2);
}

TEST_F(PetSummon, ADrawIsPaidInSoulShardsUnlessItIsFree) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    PetManagerBody* m = MakeDrawing({Row({{R::Common, 100}})});
    auto* book = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    // The balance goes 15, 15 after the free draw, then 5 after paying 10. The next draw at 10 is
    // refused because 5 does not cover it, and a draw of zero pets is refused even when free.
    // Neither refusal adds a pet or a draw point, hence 2 of each at the end.
    book->soulShards = 15;
    EXPECT_TRUE(m->TryDrawPets(1, 0));
    EXPECT_EQ(book->soulShards, 15);
    EXPECT_TRUE(m->TryDrawPets(1, 10));
    EXPECT_EQ(book->soulShards, 5);
    EXPECT_FALSE(m->TryDrawPets(1, 10));
    EXPECT_FALSE(m->TryDrawPets(0, 0));
    EXPECT_EQ(m->OwnedPets().size(), 2u);
    EXPECT_EQ(m->links.Levels()->currentPetPoints, 2);  // one draw point per summon
}

TEST_F(PetSummon, ADrawStartedWhileOneShowsGrantsTheFirstInFull) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    PetManagerBody* m = MakeDrawing({Row({{R::Common, 100}})});
    // The test support sets the interval to 0, which lets a draw finish within TryDrawPets. A real
    // interval is needed here to have a draw still running when the second one starts.
    Tune(*m, [](PetTuning& t) { t.drawRevealInterval = 0.5f; });
    ASSERT_TRUE(m->TryDrawPets(5, 0));
    EXPECT_TRUE(m->draws.Running());
    EXPECT_EQ(m->draws.ActiveDraw()->resolved, 1);  // the first shows at once
    ASSERT_TRUE(m->TryDrawPets(1, 0));
    // The first draw's five are owned and saved before the second starts.
    EXPECT_EQ(m->draws.Last()->results.size(), 5u);
    // Enough frames for the second draw to end as well; the total is then 5 + 1 = 6.
    Frames(120);
    EXPECT_FALSE(m->draws.Running());
    EXPECT_EQ(m->OwnedPets().size(), 6u);
    EXPECT_NE(MyGame::PPAdapter::GetString("petInventory").find("petName"), std::string::npos);
}

TEST_F(PetSummon, SkippingResolvesTheRestAtOnce) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    PetManagerBody* m = MakeDrawing({Row({{R::Common, 100}})});
    Tune(*m, [](PetTuning& t) { t.drawRevealInterval = 0.5f; });
    int reports = 0;
    // Subscribed before the draw starts, so the count also covers the pet that shows at once:
    // neither that one nor the nine resolved by the skip sends a report of its own.
    auto sub = m->PetsChanged().Subscribe([&] { ++reports; });
    ASSERT_TRUE(m->TryDrawPets(10, 0));
    m->CompleteRunningDraw();
    EXPECT_FALSE(m->draws.Running());
    EXPECT_EQ(m->OwnedPets().size(), 10u);
    EXPECT_EQ(reports, 1);  // one report at the end
}

}  // namespace

namespace {

// One unreadable copy in the store never costs the summons after it: they are saved, the
// shards are spent once, and the copy that did not read is still stored as it was.
TEST_F(PetSummon, SummonsAfterAnUnreadableSavedCopyAreSavedAndTheCopyKept) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    PetSaves::ProgressionV2Migrated.Set(1);
    // Written to the store before the currency manager exists, so the 120 shards arrive by
    // loading, as in a real start.
    MyGame::PPAdapter::SetInt(EconomySaveKeys::SoulShards, 120);
    // The text where progress data belongs makes this entry unreadable as a copy, though it is
    // valid JSON and can be stored again unchanged.
    const auto broken = nlohmann::ordered_json::parse(R"({"petName":"Rune Owl","progress":"broken"})");
    nlohmann::ordered_json stored = {{"petInstances", {{{"petName", "Sun Drake"}, {"starLevel", 2}}, broken}},
                                     {"slotStates", nlohmann::ordered_json::array()}};
    PetSaves::Inventory.Set(stored.dump());
    auto* book = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    PetManagerBody* m = MakeDrawing({Row({{R::Common, 100}})});
    ASSERT_EQ(m->OwnedPets().size(), 1u);
    ASSERT_TRUE(m->TryDrawPets(10, 100));
    EXPECT_EQ(book->soulShards, 20);
    // One copy that was read plus ten summoned; the broken one is not counted among the owned
    // pets.
    EXPECT_EQ(m->OwnedPets().size(), 11u);

    // The old manager saves as it goes and the new one reads that store, so from here on the
    // checks see only what was really written.
    PetManagerBody* n = Restart();
    EXPECT_EQ(n->OwnedPets().size(), 11u);
    EXPECT_EQ(CopiesOf(n, "Sun Drake"), 1);
    // Both pets are Common and the draws are not scripted, so only their sum is certain.
    EXPECT_EQ(CopiesOf(n, "Ember Kit") + CopiesOf(n, "Moss Turtle"), 10);
    ASSERT_EQ(n->inventory.Kept().size(), 1u);
    EXPECT_EQ(n->inventory.Kept()[0], broken);
    const auto saved = nlohmann::ordered_json::parse(PetSaves::Inventory.Get())["petInstances"];
    // The eleven owned copies and the kept one share a single stored list, which makes 12.
    EXPECT_EQ(saved.size(), 12u);
    EXPECT_EQ(MyGame::PPAdapter::GetInt(EconomySaveKeys::SoulShards, -1), 20) << "spent once";
}

}  // namespace
