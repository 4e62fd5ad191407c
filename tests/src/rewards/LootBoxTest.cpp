/*
 * Opens loot chests in two settings: a bare economy world, where the tests call the weighing,
 * rolling and paying steps directly, and the real game scene, where a tap on the field starts the
 * opening and frames are stepped until it has run its course. A paid chest destroys itself, so
 * tests hold it through a Ref that turns empty, and compare the armory's soul power and the book's
 * soul shards with values taken beforehand. The scene tests with saved progress run once per
 * screen size.
 */
#include "rewards/LootBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/save/PPAdapter.h"
#include "cards/SoulArmoryManagerBody.h"
#include "combat/enemy/EnemyMovement.h"
#include "economy/CurrencyManager.h"
#include "rewards/LootBoxManager.h"
#include "rewards/SandglassManager.h"
#include "rewards/SandglassPickup.h"
#include "engine/core/Camera.h"
#include "engine/ui/RectTransform.h"
#include "state/RunSaves.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTestDriver.h"
#include "src/combat/QuietGameScene.h"
#include "src/economy/EconomyTestSupport.h"
#include "src/run/SpawnerProbe.h"

namespace {

using engine::BigDouble;
using Tier = LootBox::LootBoxTier;
using Kind = LootBox::LootBoxRewardType;

// A small world with just the holders a reward can go to; there is no sandglass manager, which
// keeps the rows that pay cards out of the eligible list.
class ChestRewards : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // The daily limits turn over at 08:00 UTC, so the clock is set to a known time, one hour
        // after a reset.
        SyncAt("Tue, 10 Mar 2026 09:00:00 GMT");
        book = MakeBook();
        armory = engine::GameObject::Create("SoulArmory")->AddComponent<SoulArmoryManagerBody>();
        manager = engine::GameObject::Create("LootBoxManager")->AddComponent<LootBoxManager>();
        auto* t = engine::GameObject::CreateTemplate("Chest");
        t->AddComponent<engine::SpriteRenderer>();
        t->AddComponent<LootBox>();
        manager->lootBoxPrefab = t;
        Frame();
    }
    // The newest chest is the last in the list. The pointer holds until the chest has been opened
    // and paid.
    LootBox* Place(Tier tier) {
        manager->SpawnLootBox({0, 0, 0}, tier);
        Frame();
        return manager->activeLootBoxInstances.back()->GetComponent<LootBox>();
    }
    // Gives the first row when the kind is missing, so the table must not be empty. The reference
    // points into the chest's own table and lasts no longer than it does.
    static const LootBox::SlotRewardEntry& Row(LootBox* box, Kind kind) {
        for (const auto& r : box->slotRewards)
            if (r.rewardType == kind) return r;
        return box->slotRewards.front();
    }
    CurrencyManager* book = nullptr;
    SoulArmoryManagerBody* armory = nullptr;
    LootBoxManager* manager = nullptr;
};

TEST_F(ChestRewards, GoldAndSilverWeighTheDefaultTableTheirOwnWay) {
    LootBox* gold = Place(Tier::Gold);
    LootBox* silver = Place(Tier::Silver);
    // One weight per table row, in the table's order; a row added to the defaults needs one in
    // both arrays. The columns add up to 108 and 110, so these are relative weights and not
    // percentages.
    const int goldWeights[] = {35, 22, 23, 14, 14};
    const int silverWeights[] = {40, 25, 25, 10, 10};
    for (size_t i = 0; i < gold->slotRewards.size(); ++i) {
        EXPECT_EQ(gold->GetEffectiveRewardWeight(gold->slotRewards[i]), goldWeights[i]) << i;
        EXPECT_EQ(silver->GetEffectiveRewardWeight(silver->slotRewards[i]), silverWeights[i]) << i;
    }
    // With pet summoning still locked (world 1) and no sandglass manager to grant cards, a
    // silver chest can give only soul power, a gold one soul power or soul shards.
    const auto silverList = silver->BuildEligibleRewardList();
    // Stops here on another size, as the next line reads the first entry.
    ASSERT_EQ(silverList.size(), 1u);
    EXPECT_EQ(silverList[0]->rewardType, Kind::SoulPower);
    EXPECT_EQ(gold->BuildEligibleRewardList().size(), 2u);
}

TEST_F(ChestRewards, TheDaysFirstGoldSoulShardRewardPaysExactlySixtyThenLeavesTheTable) {
    LootBox* gold = Place(Tier::Gold);
    const int before = book->soulShards;
    EXPECT_TRUE(gold->GrantSlotReward(Row(gold, Kind::SoulShards), 10));  // 200, cut to the day's 60
    EXPECT_EQ(book->soulShards, before + 60);
    const auto list = gold->BuildEligibleRewardList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->rewardType, Kind::SoulPower);
    // After the next 08:00 UTC the cap is free again.
    Pass(23 * 3600);
    // 23 hours after 09:00 is 08:00 the next day, the moment of the reset itself, so soul shards
    // stand beside soul power again.
    EXPECT_EQ(gold->BuildEligibleRewardList().size(), 2u);
}

TEST_F(ChestRewards, GoldMultipliersAreTenFiveOrThreeByTheirChances) {
    LootBox* gold = Place(Tier::Gold);
    auto random = std::make_shared<engine::ScriptedRandom>();
    engine::Random::SetSource(random);
    // A draw below 0.1 gives ten, and 0.1 itself already gives five; the change from five to three
    // lies between 0.54 and 0.56. The top value, 1.0, still gives three.
    random->Values({0.05f, 0.1f, 0.54f, 0.56f, 1.0f});
    for (int expected : {10, 5, 5, 3, 3}) EXPECT_EQ(gold->RollGoldRewardMultiplier(), expected);
    // Puts the global source back so that later tests do not draw from this script.
    engine::Random::SetSource(nullptr);
}

TEST_F(ChestRewards, ASilverChestOpensOnceOnATapAndPaysSoulPower) {
    LootBox* silver = Place(Tier::Silver);
    // Turns empty when the chest is destroyed, where the plain pointer would be left dangling.
    engine::Ref<LootBox> ref = silver;
    silver->CollectBox();
    // The second call falls in the bounce of the first and must change nothing; the daily count of
    // 1 at the end shows that a single reward was paid.
    silver->CollectBox();
    EXPECT_TRUE(manager->lootBoxDataList.empty() == false);  // still saved during the bounce
    Frames(60);
    EXPECT_FALSE(ref);  // gone once paid
    EXPECT_TRUE(manager->lootBoxDataList.empty());
    EXPECT_GT(armory->TotalSoulPower(), BigDouble(0));
    EXPECT_EQ(MyGame::PPAdapter::GetInt("LootBoxSlotReward_DailyCount_SoulPower", 0), 1);
}

TEST_F(ChestRewards, ASoulShardRewardWithoutItsHolderPaysSoulPowerInstead) {
    LootBox* gold = Place(Tier::Gold);
    // The frame that follows lets the destruction take effect, so the grant below finds no book to
    // pay into.
    engine::Destroy(book->gameObject());
    Frame();
    // False says that the chosen reward was not given, yet the player does not go empty-handed:
    // the soul power checked next was paid in its place.
    EXPECT_FALSE(gold->GrantSelectedRewardOrFallback(Row(gold, Kind::SoulShards), 3));
    EXPECT_GT(armory->TotalSoulPower(), BigDouble(0));
}

TEST(ChestText, BigNumbersReadInThousands) {
    EXPECT_EQ(LootBox::FormatBigNumber(BigDouble(999)), "999");
    // 1234 / 1000 = 1.234, cut to two decimals; below a thousand the number stands without
    // decimals or suffix.
    EXPECT_EQ(LootBox::FormatBigNumber(BigDouble(1234)), "1.23K");
    EXPECT_EQ(LootBox::FormatBigNumber(BigDouble(2.5e6)), "2.50M");
    // Past the last suffix the leading number grows instead.
    EXPECT_EQ(LootBox::FormatBigNumber(BigDouble::ParseOrZero("1e123")), "1000.00Nontg");
    // The last suffix stands for 1e120, so 1e126 leaves 1e6 in front of it.
    EXPECT_EQ(LootBox::FormatBigNumber(BigDouble::ParseOrZero("1e126")), "1000000.00Nontg");
}

}  // namespace

// The chest as the game scene places it: tapped on the field, it bounces, pays and goes.
class FieldChests : public vtest::QuietGameScene {
protected:
    // The size is set first so that the scene is built for it, and the tap and the picture below
    // use the same one.
    void SetUp() override {
        engine::Screen::SetSize(720, 1280);
        QuietGameScene::SetUp();
    }
};

TEST_F(FieldChests, ATapOnAnEliteChestOpensItAndPaysSoulPowerWithItsText) {
    // Switched off before the tap, if the scene has one, so that it cannot stand in front of the
    // field.
    if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
    ASSERT_NE(LootBoxManager::Instance, nullptr);
    ASSERT_NE(SoulArmoryManagerBody::Running(), nullptr);
    const BigDouble before = SoulArmoryManagerBody::Running()->TotalSoulPower();
    LootBoxManager::Instance->SpawnLootBox({0.8f, 2.2f, 0}, Tier::Silver);
    Frames(2);
    ASSERT_EQ(LootBoxManager::Instance->activeLootBoxInstances.size(), 1u);
    // A copy of the reference, because the manager's list changes when the chest goes.
    engine::Ref<engine::GameObject> chest = LootBoxManager::Instance->activeLootBoxInstances[0];
    engine::UiTestDriver::ClickWorld({0.8f, 2.2f});
    Frames(50);
    EXPECT_FALSE(chest);
    EXPECT_GT(SoulArmoryManagerBody::Running()->TotalSoulPower(), before);
    // The text is found by the name of a copy made from a template, hence the ending.
    EXPECT_NE(engine::GameObject::Find("ChestRewardText(Clone)"), nullptr);
    if (const char* keep = std::getenv("VELLISK_SHOT_DIR"))
        engine::SaveScreenshotHeadless(std::string(keep) + "/i32-chest-text-720.png", 720, 1280);
}

// On a save past world 5, the chests an elite leaves, opened by taps at the screen's size.
class FieldChestsPastWorldFive : public vtest::QuietGameScene,
                                 public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // Loads the scene twice: the base brings it up once, then the progress is written and the
    // scene loaded again so that it starts from that save.
    void SetUp() override {
        engine::Screen::SetSize(GetParam().first, GetParam().second);
        QuietGameScene::SetUp();
        // Given again after the base SetUp, so that the test's size holds whatever the base did
        // with it.
        engine::Screen::SetSize(GetParam().first, GetParam().second);
        RunSaves::WorldNumber.Set(6);
        // One saved sandglass, which the last test below taps at nearly this place.
        MyGame::PPAdapter::SetString("SandglassData", R"({"items":[{"posX":-1.6,"posY":1.4,"posZ":0}]})");
        MyGame::PPAdapter::Save();
        engine::SceneManager::LoadSceneImmediate("TD");
        // The reload replaced the spawner, so the inherited pointer has to be renewed before
        // anything uses it.
        spawner = EnemySpawner::Instance;
        // Changed after the load but before the first frame is stepped, so that the run does not
        // start by itself and fill the field with enemies.
        spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
        spawnerprobe::TuningOf(spawner).waitForCloudPrefsSnapshotOnStartup = false;
        // The argument extends the search to inactive objects, so a loading screen that is already
        // hidden is also kept from running.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
            screen->autoRunOnStart = false;
            screen->gameObject()->SetActive(false);
        }
        Frames(2);
    }
    engine::Ref<engine::GameObject> PlaceChest(engine::Vector3 at, Tier tier) {
        LootBoxManager::Instance->SpawnLootBox(at, tier);
        Frames(2);
        return LootBoxManager::Instance->activeLootBoxInstances.back();
    }
    // The width ends the file name, which keeps the pictures of the two sizes apart.
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("VELLISK_SHOT_DIR"))
            engine::SaveScreenshotHeadless(std::string(dir) + "/" + name + "-" + std::to_string(GetParam().first) + ".png",
                                           GetParam().first, GetParam().second);
    }
};

TEST_P(FieldChestsPastWorldFive, AGoldChestSpinsItsReelOverItselfThenPays) {
    ASSERT_EQ(spawner->WorldNumber(), 6);
    SoulArmoryManagerBody* armory = SoulArmoryManagerBody::Running();
    CurrencyManager* book = CurrencyManager::Instance;
    ASSERT_NE(armory, nullptr);
    ASSERT_NE(book, nullptr);
    // Both balances are kept because a gold chest may pay either of them.
    const BigDouble power = armory->TotalSoulPower();
    const int shards = book->soulShards;
    engine::Ref<engine::GameObject> chest = PlaceChest({-0.8f, 2.4f, 0}, Tier::Gold);
    // The copy wears the gold tint itself (not the template it was made from).
    auto* box = chest->GetComponent<LootBox>();
    EXPECT_EQ(chest->GetComponent<engine::SpriteRenderer>()->color, box->goldChestTint);
    engine::UiTestDriver::ClickWorld({-0.8f, 2.4f});
    bool reelSeen = false, paidDuringReel = false, shot = false;
    int reelFrames = 0;
    // Ends as soon as the chest is gone, or after 300 frames if it never goes, in which case the
    // check after the loop fails.
    for (int i = 0; i < 300 && chest; ++i) {
        Frame();
        // Worked out in every frame, but held against the chest only while the reel is on the
        // screen.
        const bool paid = armory->TotalSoulPower() != power || book->soulShards != shards;
        if (engine::GameObject* reel = engine::GameObject::Find("LootBoxSlotReel")) {
            reelSeen = true;
            paidDuringReel |= paid;
            // The reel stands over its chest: higher on the screen, in the same column.
            auto* rect = engine::RectTransform::Of(reel);
            const engine::Vector3 chestOnScreen = engine::Camera::main()->WorldToScreenPoint({-0.8f, 2.4f, 0});
            EXPECT_GT(rect->ScreenCenter().y, chestOnScreen.y);
            EXPECT_NEAR(rect->ScreenCenter().x, chestOnScreen.x, 2);
            // The counter stops once the picture is taken; it is taken at the 26th frame of the
            // reel, with the spin under way.
            if (!shot && ++reelFrames > 25) {
                Shot("i32-gold-reel");
                shot = true;
            }
        }
    }
    EXPECT_FALSE(chest);
    EXPECT_TRUE(reelSeen);
    EXPECT_FALSE(paidDuringReel);
    EXPECT_TRUE(armory->TotalSoulPower() > power || book->soulShards > shards);
    EXPECT_EQ(engine::GameObject::Find("LootBoxSlotReel"), nullptr);
}

TEST_P(FieldChestsPastWorldFive, ARobbedSilverChestLetsTheThiefRunOutInsteadOfPaying) {
    LootBoxManager* chests = LootBoxManager::Instance;
    chests->specialsLeftToday = 3;
    chests->opensSinceLastSpecial = 6;  // a seventh opening without a theft is certain to be robbed
    const BigDouble power = SoulArmoryManagerBody::Running()->TotalSoulPower();
    engine::Ref<engine::GameObject> chest = PlaceChest({0.8f, 2.2f, 0}, Tier::Silver);
    engine::UiTestDriver::ClickWorld({0.8f, 2.2f});
    Frames(50);
    EXPECT_FALSE(chest);
    // Exactly the old amount: a robbed chest pays nothing, not even the usual soul power.
    EXPECT_EQ(SoulArmoryManagerBody::Running()->TotalSoulPower(), power);
    EXPECT_EQ(chests->specialsLeftToday, 2);
    std::vector<EnemyMovement*> field;
    spawner->GetActiveEnemies(&field);
    ASSERT_EQ(field.size(), 1u);
    EnemyMovement* thief = field[0];
    EXPECT_TRUE(thief->isSpecialEnemy);
    const engine::Vector3 start = thief->transform().position();
    Frames(30);
    Shot("i32-thief");
    // It runs away from the castle (below the field), then escapes and lets the walkers out.
    EXPECT_GT(thief->transform().position().y, start.y);
    // Taken while the thief is still there; after the long wait the thief pointer may no longer be
    // valid, so the later search compares objects and does not touch it.
    engine::Ref<engine::GameObject> thiefObject = thief->gameObject();
    Frames(240);
    field.clear();
    spawner->GetActiveEnemies(&field);
    bool thiefStillCounted = false;
    // If the thief's object is destroyed the Ref reads null, which matches no enemy in the fresh
    // list.
    for (EnemyMovement* e : field) thiefStillCounted |= e->gameObject() == thiefObject.get();
    EXPECT_FALSE(thiefStillCounted);
    EXPECT_FALSE(field.empty());  // its escape released a batch
    EXPECT_EQ(chests->specialsLeftToday, 2);     // so the theft is not given back
}

TEST_P(FieldChestsPastWorldFive, ASavedSandglassLiesOnTheFieldAndATapFliesItIntoTheInventory) {
    SandglassManager* glasses = SandglassManager::Instance;
    ASSERT_NE(glasses, nullptr);
    ASSERT_EQ(glasses->activePickups.size(), 1u);
    // The glass may be destroyed or merely put away after its flight; a Ref lets the check further
    // down accept both.
    engine::Ref<SandglassPickup> pickup = glasses->activePickups[0];
    const int before = SandglassManager::GetArtifactCardCountInInventory(SoulArmoryManagerBody::Running());
    Frames(30);
    Shot("i32-sandglass");
    // Slightly above the saved 1.4: the tap need not hit the exact point.
    engine::UiTestDriver::ClickWorld({-1.6f, 1.45f});
    Frame();
    // The record goes with the tap, before the flight is over, so a restart halfway would not lay
    // the same glass on the field again.
    EXPECT_TRUE(glasses->sandglassDataList.empty());
    bool flew = false;
    // The flying copy exists for a short while, so it is looked for after each frame and one
    // sighting is enough.
    for (int i = 0; i < 30; ++i) {
        Frame();
        if (engine::GameObject::Find("SandglassDropProxy")) flew = true;
        if (i == 20) Shot("i32-sandglass-flight");
    }
    EXPECT_TRUE(flew);
    Frames(90);
    EXPECT_TRUE(!pickup || !pickup->gameObject()->activeSelf());  // back in its pool
    EXPECT_EQ(engine::GameObject::Find("SandglassDropProxy"), nullptr);
    EXPECT_EQ(SandglassManager::GetArtifactCardCountInInventory(SoulArmoryManagerBody::Running()), before + 1);
}

// Runs each TEST_P above at both sizes. The width becomes the end of the test's name, so another
// size needs a different width or the names would clash.
INSTANTIATE_TEST_SUITE_P(Sizes, FieldChestsPastWorldFive,
                         ::testing::Values(std::make_pair(720, 1280), std::make_pair(1080, 1920)),
                         [](const auto& info) { return std::to_string(info.param.first); });
