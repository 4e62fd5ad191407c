/*
 * Checks how artifact cards are rationed, whether they come from a direct grant, a chest or a
 * sandglass picked up on the field. The Artifacts fixture builds the manager and the armory on a
 * synced clock, and two further fixtures add chests and field pickups to it. All the routes share
 * two limits: the day's counter in artifactDropsToday, kept in the prefs as well, and the number
 * of cards the armory already holds. A field sandglass uses up its share of the day when it drops,
 * is saved where it lies, and puts its card in the armory only after a tap and a short flight.
 */
#include "rewards/SandglassManager.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

#include <cmath>
#include <memory>
#include <vector>

#include "app/save/PPAdapter.h"
#include "cards/Item.h"
#include "cards/SoulArmoryManagerBody.h"
#include "rewards/LootBox.h"
#include "rewards/LootBoxManager.h"
#include "rewards/SandglassPickup.h"
#include "engine/ui/UiFactory.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

using Tier = LootBox::LootBoxTier;
using Kind = LootBox::LootBoxRewardType;
using MyGame::PPAdapter;

// The clock is synced before the manager is created, so its daily counters start on a known day.
// The time is 09:00 UTC, one hour past the daily reset, which leaves 23 hours until the next.
class Artifacts : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        SyncAt("Tue, 10 Mar 2026 09:00:00 GMT");
        book = MakeBook();
        armory = engine::GameObject::Create("SoulArmory")->AddComponent<SoulArmoryManagerBody>();
        sandglass = engine::GameObject::Create("SandglassManager")->AddComponent<SandglassManager>();
        Frame();
    }
    void TearDown() override {
        // Takes out any scripted source a test installed, so its remaining values are not drawn by
        // the next test.
        engine::Random::SetSource(nullptr);
        EconomyTest::TearDown();
    }
    // Puts one stack of the given size straight into the inventory. This raises the number of held
    // cards without touching the day's counter, so a test can move one limit and leave the other
    // still. Stacks add up: Hold(1) and then Hold(8) count as nine.
    void Hold(int cards, Rarity rarity = Rarity::Legendary) {
        auto card = std::make_shared<Item>(0, 0, 0.0f, 0.0f, 0.0f, rarity, engine::BigDouble(0), CardType::Artifact, 1);
        card->isArtifactCard = true;
        card->stackCount = cards;
        armory->Inventory().Add(card);
    }
    CurrencyManager* book = nullptr;
    SoulArmoryManagerBody* armory = nullptr;
    SandglassManager* sandglass = nullptr;
};

TEST_F(Artifacts, TheDropChanceFallsThroughTheDayAndWithEveryHeldArtifact) {
    // The chance by attempt number, counted from 0, with no artifact held. It levels out at 0.01
    // from the fifth attempt on.
    const float curve[] = {1, 0.8f, 0.6f, 0.4f, 0.01f, 0.01f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(sandglass->GetChanceForAttempt(i), curve[i], 1e-6f) << i;
    Hold(1);  // one legendary: weight 8
    EXPECT_NEAR(sandglass->GetChanceForAttempt(0), std::pow(0.85f, 8.0f), 1e-5f);
    EXPECT_NEAR(std::pow(0.85f, 8.0f), 0.2725f, 1e-3f);
    Hold(8);  // nine held: the weighted chance would be far below the floor
    // Nine legendaries weigh 9 x 8 = 72, and 0.85 to the power 72 is about 0.000008 even before
    // the 0.01 of this attempt comes in. The result is raised to the floor of 0.005.
    EXPECT_NEAR(sandglass->GetChanceForAttempt(4), 0.005f, 1e-7f);
    Hold(1);  // ten: no card can be granted, so nothing drops
    EXPECT_EQ(sandglass->GetChanceForAttempt(0), 0);
    EXPECT_EQ(sandglass->GetGrantableArtifactCardRewardAmount(1), 0);
}

// Two numbers limit a day: the daily limit decides whether a grant may start, and the overflow cap
// decides how far a started grant may go.
TEST_F(Artifacts, GrantsStopAtFiveADayAndAStartedGrantMayRunToTheOverflowCap) {
    int granted = 0;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(sandglass->TryGrantArtifactCardRewardDirect(1, granted)) << i;
    EXPECT_EQ(SandglassManager::GetArtifactCardCountInInventory(armory), 5);
    // Five held cards are well below the ten that close the armory, so it is the day's count that
    // refuses here.
    EXPECT_EQ(sandglass->GetGrantableArtifactCardRewardAmount(1), 0);
    EXPECT_FALSE(sandglass->TryGrantArtifactCardRewardDirect(1, granted));
    EXPECT_EQ(PPAdapter::GetInt("Sandglass_DailyArtifactDrops"), 5);
    // The next 08:00 UTC frees the day again.
    Pass(23 * 3600);
    // Counted from 09:00, 23 hours lead to 08:00 on the next day. The five cards from the day
    // before are still held, so only the daily count has been freed.
    EXPECT_EQ(sandglass->GetGrantableArtifactCardRewardAmount(1), 1);

    sandglass->maxArtifactDropsPerDayWithOverflow = 7;
    sandglass->maxArtifactCardsPerRewardGrant = 3;
    // Four is one short of the daily limit of five, so a grant may still start. The overflow cap
    // of 7 then leaves 7 - 4 = 3, which the limit of 3 per grant also allows.
    sandglass->artifactDropsToday = 4;
    EXPECT_EQ(sandglass->GetGrantableArtifactCardRewardAmount(3), 3);
    ASSERT_TRUE(sandglass->TryGrantArtifactCardRewardDirect(3, granted));
    EXPECT_EQ(granted, 3);
    EXPECT_EQ(sandglass->artifactDropsToday, 7);
    // Five from the first day and three from this grant.
    EXPECT_EQ(SandglassManager::GetArtifactCardCountInInventory(armory), 8);
    // At 7 the count is past the daily limit, so no further grant may start.
    EXPECT_EQ(sandglass->GetGrantableArtifactCardRewardAmount(3), 0);
}

TEST_F(Artifacts, TheFirstGrantOfTheDayStampsItAndTheCardIsTheChronoArtifact) {
    // The stamp is removed from the prefs and from the manager's own field, so neither can supply
    // a date and the grant has to write one.
    PPAdapter::DeleteKey("Sandglass_LastResetUtc");
    sandglass->lastDropResetUtc = engine::DateTime::MinValue;
    sandglass->artifactDropsToday = 2;
    ASSERT_TRUE(sandglass->TryGrantArtifactCardRewardDirect(1));
    // Going from 2 to 3, and not to 1, shows that a missing stamp is filled in without being
    // treated as a change of day.
    EXPECT_EQ(sandglass->artifactDropsToday, 3);  // the counters are kept
    EXPECT_FALSE(PPAdapter::GetString("Sandglass_LastResetUtc").empty());
    ASSERT_FALSE(armory->InventoryItems().empty());
    const Item& card = *armory->InventoryItems().back();
    EXPECT_EQ(card.name, "Chrono Artifact");
    EXPECT_EQ(card.rarity, Rarity::Legendary);
    EXPECT_TRUE(card.IsArtifact());
    EXPECT_EQ(card.artifactEffectType, ArtifactEffectType::SoulRefillCurrentSlider);
    EXPECT_EQ(card.artifactEffectValue, 100);
}

// Adds a chest manager whose template carries only a sprite renderer and a LootBox, enough to
// spawn chests and question them without opening one on screen.
class ChestsWithArtifacts : public Artifacts {
protected:
    void SetUp() override {
        Artifacts::SetUp();
        manager = engine::GameObject::Create("LootBoxManager")->AddComponent<LootBoxManager>();
        auto* t = engine::GameObject::CreateTemplate("Chest");
        t->AddComponent<engine::SpriteRenderer>();
        t->AddComponent<LootBox>();
        manager->lootBoxPrefab = t;
        Frame();
    }
    // Runs a frame after the spawn so that the chest has started before it is used. The newest
    // chest is the last in the list, so each call returns its own even when earlier chests are
    // still there.
    LootBox* Place(Tier tier) {
        manager->SpawnLootBox({0, 0, 0}, tier);
        Frame();
        return manager->activeLootBoxInstances.back()->GetComponent<LootBox>();
    }
    // Finds the chest's own row for a kind of reward. With no such row it returns the first one,
    // so slotRewards must not be empty, and a missing kind shows up as a wrong amount in the test.
    static const LootBox::SlotRewardEntry& Row(LootBox* box, Kind kind) {
        for (const auto& r : box->slotRewards)
            if (r.rewardType == kind) return r;
        return box->slotRewards.front();
    }
    LootBoxManager* manager = nullptr;
};

TEST_F(ChestsWithArtifacts, OpenPetsLetStonesInAndAGrantableCardLetsArtifactsIntoGoldChests) {
    LootBox* silver = Place(Tier::Silver);
    LootBox* gold = Place(Tier::Gold);
    // Only the soul power row remains while pets are locked.
    EXPECT_EQ(silver->BuildEligibleRewardList().size(), 1u);  // pets still locked at world 1
    // The world number is changed under chests that already exist: the list is built anew at each
    // call, so they need not be placed again.
    PPAdapter::SetInt("WorldNumber", 1000);
    const auto list = silver->BuildEligibleRewardList();
    ASSERT_EQ(list.size(), 3u);
    const Kind kinds[] = {Kind::SoulPower, Kind::BondingStones, Kind::AwakeningStones};
    const int weights[] = {40, 25, 10};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->rewardType, kinds[i]);
        EXPECT_EQ(silver->GetEffectiveRewardWeight(*list[i]), weights[i]);
    }
    EXPECT_EQ(gold->BuildEligibleRewardList().size(), 5u);
    // Setting the counter to the daily limit closes the day without granting anything. The
    // artifact row then leaves the gold chest's list, and the other four stay.
    sandglass->artifactDropsToday = 5;
    EXPECT_EQ(gold->BuildEligibleRewardList().size(), 4u);  // no card to give today
}

// Walks one forced opening by hand in the order of choosing, limiting the multiplier, granting and
// recording.
TEST_F(ChestsWithArtifacts, TheTwelfthGoldOpeningAfterElevenMissesGivesAnArtifactCard) {
    PPAdapter::SetInt("LootBoxGoldArtifactPity_MissedOpens_Normal", 11);
    LootBox* gold = Place(Tier::Gold);
    const auto list = gold->BuildEligibleRewardList();
    const LootBox::SlotRewardEntry* forced = gold->ChooseGoldArtifactPityReward(list);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->rewardType, Kind::ArtifactCard);
    // A multiplier of 10 is cut to 1, so a lucky multiplier cannot hand out several cards.
    EXPECT_EQ(gold->ClampSelectedRewardMultiplier(*forced, 10), 1);
    ASSERT_TRUE(gold->GrantSelectedRewardOrFallback(*forced, 1));
    gold->RecordGoldArtifactPityResult(list, forced, true);
    EXPECT_EQ(SandglassManager::GetArtifactCardCountInInventory(armory), 1);
    // Recording the win sets the stored run of misses from 11 back to 0, which starts the count
    // afresh.
    EXPECT_EQ(PPAdapter::GetInt("LootBoxGoldArtifactPity_MissedOpens_Normal"), 0);
    // The eleventh opening, after ten misses, forces nothing.
    PPAdapter::SetInt("LootBoxGoldArtifactPity_MissedOpens_Normal", 10);
    // The count is read at each choice, so changing the pref is enough and the same chest can be
    // asked again.
    EXPECT_EQ(gold->ChooseGoldArtifactPityReward(gold->BuildEligibleRewardList()), nullptr);
}

TEST_F(ChestsWithArtifacts, FourAwakeningStonesTodayLeaveOneWhateverTheMultiplier) {
    PPAdapter::SetInt("WorldNumber", 1000);
    LootBox* gold = Place(Tier::Gold);
    auto script = std::make_shared<engine::ScriptedRandom>();
    engine::Random::SetSource(script);
    script->Ints({2, 1, 1});  // the rolled amounts (1..2 a stone)
    // Amounts are compared with this starting balance, so the test does not depend on what the
    // player begins with.
    const int before = PPAdapter::GetInt("petAwakeningStones");
    ASSERT_TRUE(gold->GrantSlotReward(Row(gold, Kind::AwakeningStones), 2));
    // The roll of 2 times the multiplier 2 gives 4, one short of the five a day allows.
    EXPECT_EQ(PPAdapter::GetInt("petAwakeningStones") - before, 4);
    ASSERT_TRUE(gold->GrantSlotReward(Row(gold, Kind::AwakeningStones), 10));  // x10 of 1, cut to the day's last
    EXPECT_EQ(PPAdapter::GetInt("petAwakeningStones") - before, 5);
    // With the day's five handed out the grant reports failure and pays nothing, so the caller can
    // tell that another reward is needed.
    EXPECT_FALSE(gold->GrantSlotReward(Row(gold, Kind::AwakeningStones), 10));
    EXPECT_EQ(PPAdapter::GetInt("petAwakeningStones") - before, 5);
}

// Sandglasses lying on the field: placed by a drop, saved where they lie, collected by a touch.
class FieldSandglasses : public Artifacts {
protected:
    // Builds a template with the picture on a child object, as the pickup's sprite is not on its
    // root. The sprite is registered before SetSprite asks for it by name, and the manager gets
    // the template last, when it is complete.
    void SetUp() override {
        Artifacts::SetUp();
        prefab = engine::GameObject::CreateTemplate("Sandglass");
        auto* glass = engine::GameObject::CreateTemplate("Glass");
        glass->transform().SetParent(&prefab->transform(), false);
        engine::SpriteRegistry::RegisterGenerated("glass", engine::ShapeSpec::Circle(engine::Color::White(), 16));
        glass->AddComponent<engine::SpriteRenderer>()->SetSprite("glass");
        prefab->AddComponent<SandglassPickup>();
        sandglass->SetSandglassTemplate(prefab);
    }
    // Positions of the sandglasses still on the field, in the manager's order with the oldest
    // first. Empty references are skipped, so the size is the number that can really be seen.
    std::vector<engine::Vector3> Live() const {
        std::vector<engine::Vector3> out;
        for (const auto& p : sandglass->activePickups)
            if (p) out.push_back(p->transform().position());
        return out;
    }
    engine::GameObject* prefab = nullptr;
};

TEST_F(FieldSandglasses, ADropCountsItsCardAtOnceAndASixthSandglassEvictsTheOldest) {
    ASSERT_TRUE(sandglass->TrySpawnSandglassDrop({0.5f, 1, 0}));  // the day's first attempt is certain
    EXPECT_EQ(sandglass->dropAttemptsToday, 1);
    // The day's share is taken at the drop, so sandglasses left lying cannot add up to more cards
    // than the day allows.
    EXPECT_EQ(sandglass->artifactDropsToday, 1);
    EXPECT_EQ(SandglassManager::GetArtifactCardCountInInventory(armory), 0);  // the card waits for the tap
    // Five more are placed at heights 2 to 6 without counting as attempts. With the first at
    // height 1 that makes six, one over the limit of five, so the one at height 1 goes and height
    // 2 becomes the oldest.
    for (int i = 1; i <= 5; ++i) sandglass->SpawnSandglass({0.5f, 1.0f + i, 0});
    const auto live = Live();
    ASSERT_EQ(live.size(), 5u);
    EXPECT_FLOAT_EQ(live.front().y, 2);
    ASSERT_EQ(sandglass->sandglassDataList.size(), 5u);
    EXPECT_FLOAT_EQ(sandglass->sandglassDataList.front().posY, 2);
    // Compares only the start of the stored text. It ends right after the 2, so it matches whether
    // the number is written as 2 or 2.0.
    EXPECT_EQ(PPAdapter::GetString("SandglassData").rfind("{\"items\":[{\"posX\":0.5,\"posY\":2", 0), 0u);
    // A full armory refuses the attempt without counting it.
    Hold(10);
    EXPECT_FALSE(sandglass->TrySpawnSandglassDrop({0, 0, 0}));
    // Still 1: an attempt that could not have given a card does not use up the good chances early
    // in the day.
    EXPECT_EQ(sandglass->dropAttemptsToday, 1);
}

TEST_F(FieldSandglasses, SavedSandglassesComeBackWhereTheyLayAndABrokenListReadsEmpty) {
    struct Case {
        const char* saved;
        size_t expected;
    };
    const Case cases[] = {
        {R"({"items":[{"posX":1,"posY":2,"posZ":0},{"posX":-1,"posY":3,"posZ":0}]})", 2},
        {"{}", 0},
        {"{not json", 0},  // a damaged list loses only the sandglasses
    };
    for (const Case& c : cases) {
        // The list is stored first and the manager replaced afterwards, since a new manager is
        // what reads it. The frame after Destroy lets the old one go before its successor is made.
        PPAdapter::SetString("SandglassData", c.saved);
        PPAdapter::SetInt("Sandglass_DailyArtifactDrops", 3);
        engine::Destroy(sandglass->gameObject());
        Frame();
        sandglass = engine::GameObject::Create("SandglassManager")->AddComponent<SandglassManager>();
        sandglass->SetSandglassTemplate(prefab);
        Frame();
        EXPECT_EQ(Live().size(), c.expected) << c.saved;
        // The day's counter has its own key, so it survives even when the list cannot be read.
        EXPECT_EQ(sandglass->artifactDropsToday, 3) << c.saved;
        // Clears the field, so the next case counts only the sandglasses from its own list.
        sandglass->DespawnActiveSandglasses();
    }
    PPAdapter::SetString("SandglassData", cases[0].saved);
    engine::Destroy(sandglass->gameObject());
    Frame();
    sandglass = engine::GameObject::Create("SandglassManager")->AddComponent<SandglassManager>();
    sandglass->SetSandglassTemplate(prefab);
    // No frame runs between setting the template and this read, so the saved sandglasses are
    // already placed by then, in the order they were stored.
    const auto live = Live();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_FLOAT_EQ(live[1].x, -1);
    EXPECT_FLOAT_EQ(live[1].y, 3);
}

// One stored sandglass that did not read once emptied the whole list, and the next save
// wrote the empty list over every sandglass.
TEST_F(FieldSandglasses, AStoredSandglassThatDoesNotReadIsKeptAsStoredAndCostsNoOther) {
    // The middle entry has a null, an array where a number belongs and no posZ, between two
    // entries that read well.
    PPAdapter::SetString("SandglassData", R"({"items":[{"posX":1,"posY":2,"posZ":0},{"posX":null,"posY":[]},)"
                                          R"({"posX":-1,"posY":3,"posZ":0}]})");
    // Has to exist before the manager is replaced, as the message is logged while the list is
    // read.
    engine::LogCapture log;
    engine::Destroy(sandglass->gameObject());
    Frame();
    sandglass = engine::GameObject::Create("SandglassManager")->AddComponent<SandglassManager>();
    sandglass->SetSandglassTemplate(prefab);
    Frame();
    EXPECT_EQ(Live().size(), 2u);
    EXPECT_EQ(log.Count("kept unchanged"), 1);
    sandglass->SpawnSandglass({0.5f, 4, 0});
    const std::string stored = PPAdapter::GetString("SandglassData");
    // The next save writes the readable sandglasses, then the new one, and puts the unread entry
    // last exactly as it was stored, with its null and its empty array.
    EXPECT_NE(stored.find(R"({"posX":0.5,"posY":4.0,"posZ":0.0},{"posX":null,"posY":[]}]})"), std::string::npos) << stored;
}

TEST_F(FieldSandglasses, ATappedSandglassFliesToTheInventoryAndAddsOneCardOnce) {
    auto* canvas = engine::UiFactory::CreateCanvas("MainCanvas");
    canvas->gameObject()->SetTag("MainCanvas");
    sandglass->SpawnSandglass({0.5f, 1, 0});
    SandglassPickup* pickup = sandglass->activePickups.front().get();
    // This reference turns empty once the object is destroyed, so the test can tell when the
    // pickup is gone; the plain pointer above cannot show that.
    engine::Ref<engine::GameObject> object = pickup->gameObject();
    pickup->Collect();
    pickup->Collect();  // a second touch (or the collector after the tap) gives nothing more
    EXPECT_TRUE(pickup->IsCollected());
    EXPECT_TRUE(sandglass->sandglassDataList.empty());  // no longer saved from the tap on
    EXPECT_TRUE(sandglass->activePickups.empty());
    Frame();
    EXPECT_NE(engine::GameObject::Find("SandglassDropProxy"), nullptr);
    ASSERT_TRUE(object);
    // During the flight the pickup lives on with its own sprite hidden, so the sandglass is not
    // seen twice beside the flying picture.
    EXPECT_FALSE(pickup->Sprite()->enabled());
    EXPECT_EQ(SandglassManager::GetArtifactCardCountInInventory(armory), 0);  // the card lands with the picture
    Frames(100);
    EXPECT_EQ(engine::GameObject::Find("SandglassDropProxy"), nullptr);
    // One card for two calls to Collect, added when the flight has ended and both the picture and
    // the pickup are gone.
    EXPECT_EQ(SandglassManager::GetArtifactCardCountInInventory(armory), 1);
    EXPECT_FALSE(object);
}

}  // namespace
