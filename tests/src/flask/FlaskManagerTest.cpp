/*
 * Runs a real flask against a real soul bank and checks the path from world and level to souls and
 * draw charges. World and level give the capacity of one charge, the level's extra charges give
 * the number of slots, and the product of the two bounds the bank's total. The tests make the bank
 * before the flask, because the flask takes the scene's bank when it wakes. World number, save
 * slot and stored level are shared state that the flask reads, so they are set before the call
 * that depends on them. After a retune, UpdateSliderMaxValueForLevel carries a fixed capacity over
 * to the bank.
 */
#include "flask/FlaskManagerBody.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/Item.h"
#include "cards/SoulArmoryManagerBody.h"
#include "engine/core/GameObject.h"
#include "flask/FlaskBuff.h"
#include "flask/SoulBank.h"
#include "progression/PassiveSkill.h"
#include "progression/SkillTreeManager.h"
#include "state/RunSaves.h"
#include "src/flask/FlaskTestSupport.h"

namespace {

using flasktest::DefaultLevels;

class FlaskCapacity : public flasktest::FlaskTest {};

TEST_F(FlaskCapacity, OneChargeFillsInTheLevelsMinutesOfExpectedPlay) {
    struct Case {
        int world, level, capacity;
    } cases[] = {{1, 1, 2}, {1, 2, 12}, {1, 3, 190}, {50, 1, 10}};
    MakeBank();
    FlaskManagerBody* flask = MakeFlask(DefaultLevels());
    for (const Case& c : cases) {
        RunSaves::WorldNumber.Set(c.world);
        // The capacity is asked for by zero-based level index, so level 1 is index 0. The flask's
        // own level stays where it is, and only the world changes between cases.
        EXPECT_EQ(flask->GetSoulChargeCapacityForLevelIndex(c.level - 1), c.capacity)
            << "world " << c.world << " level " << c.level;
    }
    RunSaves::WorldNumber.Set(1);
    EXPECT_FLOAT_EQ(flask->GetExpectedEnemyKillsPerMinute(1), 15.4375f);
    EXPECT_EQ(flask->GetExpectedWaveEnemyKillCount(50, 4), 38) << "wave 4 loses 3 per ten worlds";
}

TEST_F(FlaskCapacity, CapacitiesRoundUpToTheirStep) {
    MakeBank();
    FlaskManagerBody* flask = MakeFlask(DefaultLevels());
    // The result is at least 2, and the step grows with the size: 1000.5 goes to 1050, 10000.5 to
    // 10100 and 123001 to 124000. A value already on a step stays, as 100 does. The last case is
    // held to two billion, which still fits an int.
    struct Case {
        double raw;
        int capacity;
    } cases[] = {{0.3, 2}, {7.2, 8}, {99.2, 100}, {100.0, 100}, {1000.5, 1050}, {9999.5, 10000},
                 {10000.5, 10100}, {123001, 124000}, {1e30, 2000000000}};
    for (const Case& c : cases) EXPECT_EQ(flask->RoundSoulChargeCapacity(c.raw), c.capacity) << c.raw;
}

TEST_F(FlaskCapacity, ALevelsExtraChargesAddUpButNeverPassTheSliders) {
    SoulBank* bank = MakeBank();
    // Three side sliders and the first one make four, which is the upper bound for the charges.
    FlaskManagerBody* flask = MakeFlask(DefaultLevels({0, 1, 0, 1, 1, 1, 1}), 3);
    // One charge plus the running sum of the extras: level 4 has 1+0+1+0+1 = 3 and level 5 has 4.
    // Levels 6 and 7 would reach 5 and 6 but stay at the four sliders.
    const int expected[] = {1, 2, 2, 3, 4, 4, 4};
    for (int level = 1; level <= 7; ++level) {
        flask->level.Set(level, 0);
        flask->ApplyChargesForCurrentLevel(true, true);
        EXPECT_EQ(bank->MaxSlots, expected[level - 1]) << "level " << level;
    }
}

TEST_F(FlaskCapacity, TheCapacityFollowsTheWorldAndCutsTheTotalOnlyWhenItDrops) {
    SoulBank* bank = MakeBank();
    RunSaves::WorldNumber.Set(1);
    FlaskManagerBody* flask = MakeFlask(DefaultLevels());
    flask->level.Set(3, 0);
    flask->RefreshDynamicSoulCapacityIfNeeded(true);
    ASSERT_EQ(bank->CapacityPerSlider, 190);
    // 150 souls fit the 190 of level 3 but not the 12 of level 2, so the next refresh has
    // something to cut.
    bank->SetTotal(150);
    flask->level.Set(2, 0);
    flask->RefreshDynamicSoulCapacityIfNeeded(false);
    EXPECT_EQ(bank->CapacityPerSlider, 12);
    EXPECT_EQ(bank->Total, 12) << "a drop cuts the total to capacity x charges";
    flask->level.Set(3, 0);
    flask->RefreshDynamicSoulCapacityIfNeeded(false);
    EXPECT_EQ(bank->Total, 12) << "a raise keeps the souls";
    // Same world, level and minutes: nothing to do, even when the bank was changed by hand.
    bank->CapacityPerSlider = 7;
    flask->RefreshDynamicSoulCapacityIfNeeded(false);
    EXPECT_EQ(bank->CapacityPerSlider, 7);
    // The forced refresh skips the comparison with the last inputs and writes the capacity again,
    // which replaces the 7.
    flask->RefreshDynamicSoulCapacityIfNeeded(true);
    EXPECT_EQ(bank->CapacityPerSlider, 190);
}

TEST_F(FlaskCapacity, WithoutLevelsTheFlaskTakesNoSouls) {
    SoulBank* bank = MakeBank();
    // With an empty level list there is no config to index and no capacity to fill, so both ways
    // of granting souls must cope with a charge of zero.
    FlaskManagerBody* flask = MakeFlask({});
    flask->AddSoul();
    flask->GrantFullDrawChargeReward();
    EXPECT_EQ(bank->Total, 0);
    EXPECT_EQ(bank->CapacityPerSlider, 0);
    EXPECT_FALSE(flask->IsGambleCardUnlocked());
}

TEST_F(FlaskCapacity, AStoredLevelIsHeldToTheConfigs) {
    MakeBank();
    // The level has to be in the store before the flask is made, because it is read while the
    // flask wakes. Thirteen configs hold 40 down to 13.
    MyGame::PPAdapter::SetInt("PlayerLevel", 40);
    EXPECT_EQ(MakeFlask(DefaultLevels())->level.Current(), 13);
}

// --- souls in ---

class FlaskSouls : public flasktest::FlaskTest {};

TEST_F(FlaskSouls, EachGrantIsOneSoulUntilTheBankIsFull) {
    SoulBank* bank = MakeBank();
    RunSaves::WorldNumber.Set(1);
    FlaskManagerBody* flask = MakeFlask(DefaultLevels());
    ASSERT_EQ(bank->CapacityPerSlider, 2);
    flask->AddSoul();
    EXPECT_EQ(bank->Total, 1);
    flask->AddSoul();
    // The third soul finds the bank at its bound of 2 x 1 and is dropped, not kept for later.
    flask->AddSoul();
    EXPECT_EQ(bank->Total, 2) << "one charge of two souls, then full";
    EXPECT_TRUE(flask->HasAvailableDrawCharge());
}

TEST_F(FlaskSouls, ASoulEventSpreadsOneChargeOverItsExpectedDrops) {
    SoulBank* bank = MakeBank();
    // Dynamic capacity is switched off while the flask is still inactive, so the config's
    // sliderMaxValue decides the charge and not the world.
    FlaskManagerBody* flask = MakeFlask(DefaultLevels(), 0, [](FlaskManagerBody& f) { Retune(f, [](FlaskTuning& t) { t.useDynamicSoulChargeCapacity = false; }); });
    Retune(*flask, [&](FlaskTuning& t) { t.levelConfigs[0].sliderMaxValue = 20; });
    flask->UpdateSliderMaxValueForLevel();
    ASSERT_EQ(bank->CapacityPerSlider, 20);
    FlaskManager::SetHook(&FlaskManager::Hooks::soulEventScalingActive, [] { return true; });
    FlaskManager::SetHook(&FlaskManager::Hooks::expectedSoulEventDrops, [] { return 60; });
    // A charge of 20 over 60 expected drops is a third of a soul per call. Whole souls go to the
    // bank and the fraction is carried to the next call; the tolerance of one allows for float
    // error in the carry.
    for (int i = 0; i < 60; ++i) flask->AddSoul();
    EXPECT_NEAR(bank->Total, 20, 1) << "sixty particles of a third of a soul";
    // Without the hook the event counts as over. The next soul is a plain one and clears the
    // carried fraction.
    FlaskManager::SetHook(&FlaskManager::Hooks::soulEventScalingActive, nullptr);
    flask->AddSoul();
    EXPECT_FLOAT_EQ(flask->soulEventCarry.Carried(), 0);
}

TEST_F(FlaskSouls, TheEternalSlotTakesNoSoulsFromKillsBossesOrTimeAway) {
    SoulBank* bank = MakeBank();
    // The slot is chosen before the flask is made, so the flask already wakes in the eternal slot.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    FlaskManagerBody* flask = MakeFlask(DefaultLevels());
    // The total is compared with what the bank held after waking, so the test does not depend on
    // the starting amount.
    const int before = bank->Total;
    flask->AddSoul();
    flask->AddSoulsFromBoss();
    EXPECT_EQ(flask->GetBossSoulRewardForCurrentWorld(), 0);
    EXPECT_EQ(flask->CalculateOfflineSoulsForMinutes(120, 1, 0), 0);
    EXPECT_EQ(bank->Total, before);
}

TEST_F(FlaskSouls, BossSoulsArePartOfAChargeFallingWithTheWorld) {
    // 49 of 100 at world 2 and 0.01 at world 50 fit a share that falls by one point per world.
    // World 10 then has 41%, and 1.64 souls of a charge of 4 become 2. At world 80 even 1% of 30
    // is only 0.3, yet the boss still pays one soul.
    struct Case {
        int world, capacity, souls;
    } cases[] = {{1, 2, 1}, {10, 4, 2}, {80, 30, 1}, {2, 100, 49}};
    MakeBank();
    FlaskManagerBody* flask = MakeFlask(DefaultLevels(), 0, [](FlaskManagerBody& f) { Retune(f, [](FlaskTuning& t) { t.useDynamicSoulChargeCapacity = false; }); });
    for (const Case& c : cases) {
        RunSaves::WorldNumber.Set(c.world);
        Retune(*flask, [&](FlaskTuning& t) { t.levelConfigs[0].sliderMaxValue = static_cast<float>(c.capacity); });
        // The boss reward is a share of the current capacity, so each retuned charge has to be
        // applied before the reward is read.
        flask->UpdateSliderMaxValueForLevel();
        EXPECT_EQ(flask->GetBossSoulRewardForCurrentWorld(), c.souls) << "world " << c.world;
    }
    EXPECT_FLOAT_EQ(flask->GetBossSoulRewardPercent01ForWorld(50), 0.01f);
}

TEST_F(FlaskSouls, AFlaggedEnemyGivesOneWholeChargeWithinTheBound) {
    SoulBank* bank = MakeBank();
    RunSaves::WorldNumber.Set(1);
    FlaskManagerBody* flask = MakeFlask(DefaultLevels({2}), 2);
    ASSERT_EQ(bank->MaxSlots, 3);
    // Level 1 has two extra charges, so the bound is 3 x 2 = 6. From 5 a whole charge would give
    // 7, and the grant stops at 6.
    bank->SetTotal(5);
    flask->GrantFullDrawChargeReward();
    EXPECT_EQ(bank->Total, 6) << "2 souls per charge, at most 3 charges";
}

// --- the drop chance ---

class SoulChance : public flasktest::FlaskTest {};

TEST_F(SoulChance, SkillPointsRaiseTheBaseToTheMaximumTheBuffMultipliesAndCardsAddOnTop) {
    PassiveSkill haunting;
    haunting.skillName = "Haunting Vellisk";
    // The chance function is static and is handed neither the tree nor the armory; having both in
    // the scene is enough for their bonuses to count.
    auto* tree = engine::GameObject::Create("SkillTree")->AddComponent<SkillTreeManager>();
    tree->unlockedSkills = {{&haunting, 25}};
    auto* armory = engine::GameObject::Create("SoulArmory")->AddComponent<SoulArmoryManagerBody>();
    auto card = std::make_shared<Item>(0, 0, 0, 0, 0, Rarity::Rare, engine::BigDouble(1.0), CardType::Bow, 1);
    card->soulPowerChance = 0.05f;
    armory->Loadouts().SetWorn(0, card);
    // 25 points lift the base from 0.3 to the maximum 0.5, the buff makes it 0.5 x 1.6 = 0.8, and
    // the card adds 0.05. The order matters: adding the card before the buff would give 0.88.
    EXPECT_NEAR(FlaskManagerBody::CalculateEffectiveSoulParticleChance(0.3f, 0.5f, 1.6f), 0.85f, 1e-5f);

    tree->unlockedSkills.clear();
    armory->Loadouts().SetWorn(0, nullptr);
    // With the skill and the card gone, 0.9 x 1.5 = 1.35 is held to a chance of 1.
    EXPECT_FLOAT_EQ(FlaskManagerBody::CalculateEffectiveSoulParticleChance(0.9f, 1.0f, 1.5f), 1.0f);
    EXPECT_FLOAT_EQ(FlaskManagerBody::CalculateEffectiveSoulParticleChance(0.2f, 1.0f, std::nullopt), 0.2f)
        << "no buffs: the base";
}

// --- time away ---

class OfflineSouls : public flasktest::FlaskTest {
protected:
    // World 2 expects 20 kills a minute at 4 waves a minute: a chance of one half pays 10
    // souls a minute, 15 with the soul buff running.
    FlaskManagerBody* Flask() {
        RunSaves::WorldNumber.Set(2);
        MakeBank();
        buffs = engine::GameObject::Create("FlaskBuff")->AddComponent<FlaskBuff>();
        buffs->buffs[FlaskBuff::SoulChance].active = true;
        // Enough time for the buff to cover the whole three-minute fill in the last test, which
        // counts on the buffed rate throughout.
        buffs->buffs[FlaskBuff::SoulChance].timeLeft = 600;
        return MakeFlask(DefaultLevels(), 0, [](FlaskManagerBody& f) {
            Retune(f, [&](FlaskTuning& t) {
                t.expectedWavesPerMinute = 4;
                t.expectedSoulDropChance = 0.5f;
            });
        });
    }
    FlaskBuff* buffs = nullptr;
};

TEST_F(OfflineSouls, TheBuffedMinutesPayTheBuffedRate) {
    FlaskManagerBody* flask = Flask();
    EXPECT_DOUBLE_EQ(flask->GetExpectedOfflineSoulIncomePerMinute(false), 10.0);
    EXPECT_DOUBLE_EQ(flask->GetExpectedOfflineSoulIncomePerMinute(true), 15.0);
    // The 30 buffed minutes pay 30 x 15 = 450 and the other 90 pay 90 x 10 = 900. Half of the 1350
    // is 675.
    EXPECT_EQ(flask->CalculateOfflineSoulsForMinutes(120, 0.5f, 30), 675);
    EXPECT_EQ(flask->CalculateOfflineSoulsForMinutes(0, 1, 0), 0);
    EXPECT_EQ(flask->CalculateOfflineSoulsForMinutes(-5, 1, 0), 0);
    // The sum is far beyond an int, so it is held to the largest int and does not wrap.
    EXPECT_EQ(flask->CalculateOfflineSoulsForMinutes(1e12, 1, 0), 2147483647);
}

TEST_F(OfflineSouls, TheTimeUntilFullIsTheMissingSoulsOverTheRate) {
    FlaskManagerBody* flask = Flask();
    SoulBank* bank = SoulBank::Instance;
    Retune(*flask, [&](FlaskTuning& t) {
        // A fixed charge of 45 makes the missing amount known; with dynamic capacity the world and
        // level would decide it.
        t.useDynamicSoulChargeCapacity = false;
        t.levelConfigs[0].sliderMaxValue = 45;
    });
    flask->UpdateSliderMaxValueForLevel();
    engine::TimeSpan left;
    ASSERT_TRUE(flask->TryGetTimeUntilDrawChargesFull(left));
    EXPECT_NEAR(left.TotalMinutes(), 3.0, 1e-6) << "45 souls at 15 a minute";
    bank->SetTotal(45);
    // A full bank is reported by the false return, not by a time of zero, so callers must check
    // the result before they use the time.
    EXPECT_FALSE(flask->TryGetTimeUntilDrawChargesFull(left)) << "nothing missing";
}

}  // namespace
