/*
 * These tests drive a SkillTreeManager through the fixture's fake receivers and compare the
 * numbers that arrive there. A test creates its nodes and the essence holder first and then the
 * tree, because the tree works from what exists when it loads. Many tests write unlockedSkills by
 * hand to set levels without paying, then call RecalculateAllSkillEffects, which turns the list
 * into totals and pushes them to the archer, castle, targeting, spells and run values. The
 * purchase, reset and save tests go through the public calls instead and check the essence, points
 * and stored data they leave behind.
 */
#include "progression/SkillTreeManager.h"

#include <gtest/gtest.h>

#include "economy/GoldManager.h"
#include "app/save/PPAdapter.h"
#include "flask/FlaskManager.h"
#include "src/progression/SkillTreeTestSupport.h"

using skilltest::SkillTreeTest;

namespace {

using Kind = EffectType;

// Passing false to MakeTree leaves the manager at its field defaults, so the first checks see the
// state before any load. The chain chance of 0.1 is such a default: no node grants it, so the
// first recalculation overwrites it with the empty total, 0.
TEST_F(SkillTreeTest, ANewManagerStartsWithAutoCastTargetingAndTheChainChanceUntilItsFirstRecalculation) {
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree(false);
    EXPECT_TRUE(tree->isManualTargetingUnlocked);
    EXPECT_TRUE(tree->isAutoCastUnlocked);
    EXPECT_FLOAT_EQ(tree->autoCastCooldown, 5);
    EXPECT_FLOAT_EQ(tree->chainLightningTriggerProbability, 0.1f);
    EXPECT_EQ(tree->availablePoints, 10);
    // The load has happened by the end of these frames, and it includes a recalculation.
    Frames(3);
    EXPECT_TRUE(tree->HasLoaded());
    EXPECT_FLOAT_EQ(tree->chainLightningTriggerProbability, 0);
}

// Node A exists but is not bought, so its 0.1 must not leak into the damage. Multipliers rest at 1
// and bonuses at 0, while values with a base of their own keep it: goblin chance 0.0069, offline
// cap 6 hours, auto-cast cooldown 5 seconds.
TEST_F(SkillTreeTest, AnEmptyTreePushesNeutralValues) {
    Node("A", 10, 3, {{Kind::IncreaseDamage, 0.1f}});
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    EXPECT_FLOAT_EQ(archer.damage(), 1);
    EXPECT_FLOAT_EQ(archer.crit(), 0);
    EXPECT_FLOAT_EQ(archer.fireRate(), 0);
    EXPECT_FLOAT_EQ(archer.accuracy(), 0);
    EXPECT_FLOAT_EQ(archer.armorPen(), 0);
    EXPECT_FLOAT_EQ(archer.markedCap(), 0);
    EXPECT_DOUBLE_EQ(castle.health(), 1);
    EXPECT_FLOAT_EQ(castle.armorReduction(), 0);
    EXPECT_EQ(castle.flatArmor(), 0);
    EXPECT_FALSE(castle.thorns());
    EXPECT_FLOAT_EQ(castle.bossReduction(), 0);
    EXPECT_FLOAT_EQ(castle.enemyDamageDown(), 0);
    EXPECT_EQ(targeting.manual(), 1);
    EXPECT_EQ(targeting.hops(), 0);
    EXPECT_FLOAT_EQ(enemySpeed(), 0);
    EXPECT_FLOAT_EQ(run.goblinChance, 0.0069f);
    EXPECT_FLOAT_EQ(run.bossTimer, 0);
    EXPECT_FLOAT_EQ(run.offlineCapHours, 6);
    EXPECT_EQ(spells.fireTraps(), 0);
    EXPECT_TRUE(tree->isAutoCastUnlocked);
    EXPECT_FLOAT_EQ(tree->autoCastCooldown, 5);
}

// One node carries many effect kinds, so a kind wired to the wrong receiver shows up as a wrong
// number. At level 2 each effect counts as value x 2: damage is 1 + 0.1 x 2 = 1.2, goblin chance
// 0.0069 + 0.0005 x 2 = 0.0079, and the offline cap 6 + 1 x 2 = 8 hours.
TEST_F(SkillTreeTest, EachKindReachesItsReceiver) {
    PassiveSkill* n = Node("All", 0, 10,
                           {{Kind::IncreaseDamage, 0.1f},          {Kind::IncreaseCrit, 0.01f},
                            {Kind::IncreaseAttackSpeed, 0.2f},     {Kind::IncreaseHealth, 0.05f},
                            {Kind::IncreaseArmor, 0.02f},          {Kind::IncreaseArmorPenetration, 0.03f},
                            {Kind::IncreaseAccuracy, 100},         {Kind::IncreaseFlatArmor, 150},
                            {Kind::ReduceThornsCooldown, 2},       {Kind::ReduceBossDamageTaken, 0.04f},
                            {Kind::IncreaseBossDamage, 0.1f},      {Kind::IncreaseGoblinSpawnChance, 0.0005f},
                            {Kind::IncreaseBossTimer, 2},          {Kind::IncreaseMaxOfflineTime, 1},
                            {Kind::IncreaseTargetHopDepth, 1},     {Kind::IncreaseMarkedTargetAttackSpeed, 0.1f},
                            {Kind::IncreaseFlaskBuffDuration, 5},  {Kind::IncreaseBurnChance, 0.03f},
                            {Kind::IncreaseBoomerangBounces, 1},   {Kind::IncreaseChainLightningChains, 1},
                            {Kind::Regeneration, 9}});
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    // This sets the level without a purchase, and the test then asks for the recalculation itself
    // before it reads the receivers.
    tree->EnsureSkillUnlockedAtLevel(n, 2);
    tree->RecalculateAllSkillEffects();
    EXPECT_FLOAT_EQ(archer.damage(), 1.2f);
    EXPECT_FLOAT_EQ(archer.crit(), 0.02f);
    EXPECT_FLOAT_EQ(archer.fireRate(), 0.4f);
    EXPECT_FLOAT_EQ(archer.armorPen(), 0.06f);
    EXPECT_FLOAT_EQ(archer.accuracy(), 200);
    EXPECT_FLOAT_EQ(archer.markedCap(), 0.2f);
    EXPECT_NEAR(castle.health(), 1.1, 1e-6);
    EXPECT_FLOAT_EQ(castle.armorReduction(), 0.04f);
    EXPECT_EQ(castle.flatArmor(), 300);
    EXPECT_EQ(castle.thornsReduction(), 4);
    // Thorns have no effect kind of their own in this node: the cooldown reduction of 4 comes
    // together with thorns being on, while the empty tree leaves them off.
    EXPECT_TRUE(castle.thorns());
    EXPECT_FLOAT_EQ(castle.bossReduction(), 0.08f);
    EXPECT_FLOAT_EQ(tree->totalBossDamageBonusFromSkillTree, 0.2f);
    EXPECT_NEAR(run.goblinChance, 0.0079f, 1e-7);
    EXPECT_FLOAT_EQ(run.bossTimer, 4);
    EXPECT_FLOAT_EQ(run.offlineCapHours, 8);
    EXPECT_FLOAT_EQ(tree->GetTotalMaxOfflineTimeBonusHours(), 2);
    EXPECT_EQ(targeting.hops(), 2);
    EXPECT_FLOAT_EQ(run.flaskBonus, 10);
    EXPECT_FLOAT_EQ(tree->burnChance, 0.06f);
    EXPECT_EQ(spells.bounces(), 2);
    EXPECT_EQ(spells.chains(), 2);
}

// The two kinds turn fractions into whole numbers differently. Fire trap charges round half to
// even: levels 1, 2 and 3 give 0.5, 1.0 and 1.5, which become 0, 1 and 2. Flat armor drops the
// fraction: 0.9, 1.8 and 2.7 become 0, 1 and 2. Swapping the two conversions would break the level
// 1 armor case, since 0.9 would round to 1.
TEST_F(SkillTreeTest, WholeNumberKindsTruncateOrRoundHalfToEvenPerEffect) {
    PassiveSkill* traps = Node("Traps", 0, 5, {{Kind::IncreaseFireTrapCharges, 0.5f}});
    PassiveSkill* armor = Node("Armor", 0, 5, {{Kind::IncreaseFlatArmor, 0.9f}});
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    struct Case {
        int level, charges, flatArmor;
    } cases[] = {{1, 0, 0}, {2, 1, 1}, {3, 2, 2}};
    for (const Case& c : cases) {
        // Assigning the list replaces the previous case completely, so levels do not add up across
        // the loop.
        tree->unlockedSkills = {{traps, c.level}, {armor, c.level}};
        tree->RecalculateAllSkillEffects();
        EXPECT_EQ(spells.fireTraps(), c.charges) << "level " << c.level;
        EXPECT_EQ(castle.flatArmor(), c.flatArmor) << "level " << c.level;
    }
}

// Chain chances add up before the clamp: 0.6 x 1 + 0.6 x 2 = 1.8, which is held at 1. Auto-cast
// effects do not add up; each one replaces the cooldown set by the one before it in
// unlockedSkills.
TEST_F(SkillTreeTest, ChancesClampAndTheLastAutoCastEffectWins) {
    PassiveSkill* a = Node("A", 0, 1, {{Kind::IncreaseChainLightningTriggerProbability, 0.6f}, {Kind::UnlockAutoCast, 1}});
    PassiveSkill* b = Node("B", 0, 5, {{Kind::IncreaseChainLightningTriggerProbability, 0.6f}, {Kind::UnlockAutoCast, 0.5f}});
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    tree->unlockedSkills = {{a, 1}, {b, 2}};
    tree->RecalculateAllSkillEffects();
    EXPECT_FLOAT_EQ(tree->chainLightningTriggerProbability, 1);
    EXPECT_FLOAT_EQ(tree->autoCastCooldown, 4);  // b's: 5 - 0.5 * 2, not a's 4 nor a sum
    tree->unlockedSkills = {{b, 2}, {a, 1}};
    tree->RecalculateAllSkillEffects();
    EXPECT_FLOAT_EQ(tree->autoCastCooldown, 4);  // a's: 5 - 1 * 1
    // The helper keeps its result between 0 and 5. A reduction of 9 would give -4 and stops at 0;
    // a negative value or a negative level must not lengthen the cooldown past 5.
    EXPECT_FLOAT_EQ(SkillTreeManager::CalculateAutoCastCooldownSeconds(9, 1), 0);
    EXPECT_FLOAT_EQ(SkillTreeManager::CalculateAutoCastCooldownSeconds(-3, 1), 5);
    EXPECT_FLOAT_EQ(SkillTreeManager::CalculateAutoCastCooldownSeconds(2, -1), 5);
}

// The node named "Haste & Pacify" has an effect value of 0, so its contribution comes from its
// name and level: level 4 gives 0.04 enemy speed and 0.02 less enemy damage, that is 0.01 and
// 0.005 per level. This test therefore depends on the exact skillName.
TEST_F(SkillTreeTest, HasteAndPacifyFallsBackToTheNamedNodeOnlyWithoutOwnTotals) {
    PassiveSkill* pacify = Node("HastePacify", 0, 5, {{Kind::IncreaseEnemySpeed, 0}});
    pacify->skillName = "Haste & Pacify";
    PassiveSkill* haste = Node("Haste", 0, 5, {{Kind::IncreaseEnemySpeed, 0.05f}});
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    tree->unlockedSkills = {{pacify, 4}};
    tree->RecalculateAllSkillEffects();
    EXPECT_FLOAT_EQ(enemySpeed(), 0.04f);
    EXPECT_FLOAT_EQ(castle.enemyDamageDown(), 0.02f);
    // Haste now supplies a total of its own, 0.05 x 2 = 0.1, so the fallback is dropped entirely.
    // It is not added on top, which would give 0.14, and the damage reduction goes back to 0.
    tree->unlockedSkills = {{pacify, 4}, {haste, 2}};
    tree->RecalculateAllSkillEffects();
    EXPECT_FLOAT_EQ(enemySpeed(), 0.1f);
    EXPECT_FLOAT_EQ(castle.enemyDamageDown(), 0);
}

// Each entry contributes, but the level is looked up by node and the first match wins. Both
// entries count as level 2, giving 1 + 0.1 x 2 + 0.1 x 2 = 1.4; using each entry's own level would
// give 1.7.
TEST_F(SkillTreeTest, ANodeListedTwiceCountsTwiceAtItsFirstEntrysLevel) {
    PassiveSkill* a = Node("A", 0, 5, {{Kind::IncreaseDamage, 0.1f}});
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    tree->unlockedSkills = {{a, 2}, {a, 5}};
    tree->RecalculateAllSkillEffects();
    EXPECT_FLOAT_EQ(archer.damage(), 1.4f);
}

// C costs 10, has a cap of 2 and lists A (cap 2) and B (cap 1) as prerequisites. One of them at
// its cap is enough, but a partly bought one does not count.
TEST_F(SkillTreeTest, PurchaseRuleNeedsEssenceOnePrerequisiteAtItsCapRoomBelowTheCapAndPoints) {
    PassiveSkill* a = Node("A", 0, 2);
    PassiveSkill* b = Node("B", 0, 1);
    PassiveSkill* c = Node("C", 10, 2, {}, {a, b});
    EssenceText* essence = MakeEssence(100);
    SkillTreeManager* tree = MakeTree();
    struct Case {
        int a, b, c, essence, points;
        bool can;
        const char* why;
    } cases[] = {
        {2, 0, 0, 100, 10, true, "A at its cap, B never bought"},
        {1, 1, 0, 100, 10, true, "A short of its cap, B at its cap"},
        {1, 0, 0, 100, 10, false, "neither prerequisite at its cap"},
        {2, 0, 2, 100, 10, false, "the node at its own cap"},
        {2, 0, 0, 9, 10, false, "one essence short"},
        {2, 0, 0, 10, 10, true, "exactly enough essence"},
    };
    // Each case rebuilds the list, the essence and the points, so no case depends on the one
    // before. A level of 0 is expressed by having no entry, as in a tree where the node was never
    // bought.
    for (const Case& k : cases) {
        tree->unlockedSkills.clear();
        if (k.a) tree->unlockedSkills.push_back({a, k.a});
        if (k.b) tree->unlockedSkills.push_back({b, k.b});
        if (k.c) tree->unlockedSkills.push_back({c, k.c});
        essence->essenceCount = k.essence;
        tree->availablePoints = k.points;
        EXPECT_EQ(tree->CanUnlockOrUpgrade(c), k.can) << k.why;
    }
    // The frame after Destroy lets the removal take effect before the rule is asked again. The
    // prerequisite stays met, so the missing holder is what makes the answer false.
    engine::Destroy(essence->gameObject());
    Frame();
    tree->unlockedSkills = {{a, 2}};
    EXPECT_FALSE(tree->CanUnlockOrUpgrade(c)) << "no essence holder";
}

// Each level costs 40, so 100 essence falls to 60 and then to 20. Listeners are expected to be
// called twice for a single purchase, so a handler must tolerate running again on the same state.
TEST_F(SkillTreeTest, APurchaseSpendsRecalculatesSavesAndTellsListenersTwice) {
    PassiveSkill* a = Node("A", 40, 2, {{Kind::IncreaseDamage, 0.1f}});
    EssenceText* essence = MakeEssence(100);
    SkillTreeManager* tree = MakeTree();
    int updates = 0;
    auto sub = tree->OnSkillTreeUpdated.Subscribe([&] { ++updates; });
    ASSERT_TRUE(tree->UnlockOrUpgradeSkill(a));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(essence->essenceCount, 60);
    EXPECT_EQ(tree->GetSkillLevel(a), 1);
    EXPECT_FLOAT_EQ(archer.damage(), 1.1f);
    EXPECT_NE(MyGame::PPAdapter::GetString(SkillTreeManager::SaveKey, ""), "");
    EXPECT_TRUE(FileExists("skillTreeSave.json"));
    ASSERT_TRUE(tree->UnlockOrUpgradeSkill(a));
    EXPECT_FALSE(tree->CanUnlockOrUpgrade(a)) << "the last level turns the rule false";
    EXPECT_FALSE(tree->UnlockOrUpgradeSkill(a));
    EXPECT_EQ(essence->essenceCount, 20);
    // The second purchase raised the level of the existing entry instead of adding another one,
    // which would have counted the node twice.
    EXPECT_EQ(tree->unlockedSkills.size(), 1u);
}

// Essence is plentiful at a price of 1, so points are the limit: three purchases of 3 leave 10 - 9
// = 1, too few for the fourth node.
TEST_F(SkillTreeTest, PointsRunOutAfterThreePurchasesOfThreeAndAResetRestoresThem) {
    std::vector<PassiveSkill*> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(Node("N" + std::to_string(i), 1, 1));
        nodes.back()->requiredPoints = 3;
    }
    MakeEssence(100);
    SkillTreeManager* tree = MakeTree();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tree->UnlockOrUpgradeSkill(nodes[static_cast<size_t>(i)]));
    EXPECT_EQ(tree->availablePoints, 1);
    EXPECT_FALSE(tree->UnlockOrUpgradeSkill(nodes[3]));
    tree->ResetSkillTree();
    EXPECT_EQ(tree->availablePoints, 10);
}

// A display name takes precedence over an asset name. "Goblins Greed" is a's display name and b's
// asset name, and the lookup must return a; an asset name such as "AssetA" still works when no
// display name matches. Case matters, and blank or unknown names give 0 or null instead of
// failing.
TEST_F(SkillTreeTest, ByNameLookUpsAreExactAndTolerateBlanks) {
    PassiveSkill* a = Node("AssetA", 0, 5);
    a->skillName = "Goblins Greed";
    PassiveSkill* b = Node("Goblins Greed", 0, 5);  // an asset name equal to another node's display name
    b->skillName = "Other";
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    tree->unlockedSkills = {{a, 3}};
    EXPECT_EQ(tree->GetSkillPoints("Goblins Greed"), 3);
    for (const char* name : {"", "   ", "goblins greed", "Missing"}) EXPECT_EQ(tree->GetSkillPoints(name), 0) << name;
    EXPECT_EQ(tree->FindSkillByName("Goblins Greed"), a);
    EXPECT_EQ(tree->FindSkillByName("Other"), b);
    EXPECT_EQ(tree->FindSkillByName("AssetA"), a);
    EXPECT_EQ(tree->FindSkillByName(" "), nullptr);
}

TEST_F(SkillTreeTest, AResetPaysEveryBoughtLevelBackAndThePrestigeResetNothing) {
    PassiveSkill* a = Node("A", 40, 5);
    EssenceText* essence = MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    tree->unlockedSkills = {{a, 3}};
    // The timer is set to a non-zero value by hand so that the 0 after the reset proves that
    // effects were pushed again.
    run.bossTimer = 8;
    EXPECT_EQ(tree->CalculateResetRefundEssences(), 120);
    tree->ResetSkillTree();
    EXPECT_EQ(essence->essenceCount, 120);
    EXPECT_TRUE(tree->unlockedSkills.empty());
    EXPECT_FLOAT_EQ(run.bossTimer, 0);
    tree->unlockedSkills = {{a, 3}};
    // The prestige reset empties the list like the normal one, but the balance stays at the 120
    // (40 x 3) paid out earlier.
    tree->ResetForPrestige();
    EXPECT_EQ(essence->essenceCount, 120);
    EXPECT_TRUE(tree->unlockedSkills.empty());
}

// On this slot the load itself grants "Unlock Targeting" at level 1 and "Eternal Flow" at level 5,
// matched by display name and without touching the 50 essence. Flow at level 5 takes the cooldown
// to 5 - 1 x 5 = 0.
TEST_F(SkillTreeTest, TheEternalSlotGrantsItsTwoNodesAndARefundPaysTheirLevelsToo) {
    PassiveSkill* targeting = Node("UnlockTargeting", 5, 1);
    targeting->skillName = "Unlock Targeting";
    PassiveSkill* flow = Node("EternalFlow", 30, 5, {{Kind::UnlockAutoCast, 1}});
    flow->skillName = "Eternal Flow";
    PassiveSkill* other = Node("Other", 10, 3);
    // The slot is chosen before the tree is made, because the free nodes are granted while it
    // loads.
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EssenceText* essence = MakeEssence(50);
    SkillTreeManager* tree = MakeTree();
    EXPECT_EQ(tree->GetSkillLevel(targeting), 1);
    EXPECT_EQ(tree->GetSkillLevel(flow), 5);
    EXPECT_FLOAT_EQ(tree->autoCastCooldown, 0);
    EXPECT_EQ(essence->essenceCount, 50);
    // Every entry is refunded at cost x level, the free ones included: 5 x 1 + 30 x 5.
    EXPECT_EQ(tree->CalculateResetRefundEssences(), 155);
    ASSERT_TRUE(tree->UnlockOrUpgradeSkill(other));
    EXPECT_EQ(MyGame::PPAdapter::GetString(SkillTreeManager::SaveKey, ""), "") << "the eternal slot stores no tree";
    EXPECT_FALSE(FileExists("skillTreeSave.json"));
    EXPECT_EQ(tree->CalculateResetRefundEssences(), 165);
    tree->ResetSkillTree();
    // The purchase of Other left 50 - 10 = 40, and the refund adds 155 + 10 x 1 = 165, for a total
    // of 205.
    EXPECT_EQ(essence->essenceCount, 40 + 165);
    EXPECT_EQ(tree->GetSkillLevel(targeting), 0) << "the free nodes stay removed until the next load";
}

// The factor is 1 + 0.1 x level, held between 1 and 2: level 3 gives 1.3, level 10 reaches 2, and
// level 20 would give 3 but stays at 2.
TEST_F(SkillTreeTest, GoblinsGreedRaisesGoblinGoldUpToDouble) {
    GoldManager::goblinGoldFactor = &SkillTreeManager::GoblinGoldFactor;  // as the tree's scene part wires it
    PassiveSkill* greed = Node("GoblinsGreed", 0, 20, {{Kind::IncreaseGoblinGoldReward, 0.1f}});
    greed->skillName = "Goblins Greed";
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    auto* gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
    struct Case {
        int level;
        float factor;
    } cases[] = {{0, 1}, {3, 1.3f}, {10, 2}, {20, 2}};
    for (const Case& c : cases) {
        tree->unlockedSkills.clear();
        if (c.level) tree->unlockedSkills.push_back({greed, c.level});
        tree->RecalculateAllSkillEffects();
        EXPECT_FLOAT_EQ(gold->goblinGoldMultiplier, c.factor) << c.level;
    }
    // Greed is still at level 20 from the last case, so the raw factor would be 1 - 0.5 x 20 = -9;
    // the lower bound keeps goblin gold at its normal amount.
    greed->effects[0].value = -0.5f;
    tree->RecalculateAllSkillEffects();
    EXPECT_FLOAT_EQ(gold->goblinGoldMultiplier, 1);
    // The hook is static and outlives this test, so it is cleared here to keep later tests from
    // calling into the tree.
    GoldManager::goblinGoldFactor = nullptr;
}

// No recalculation is needed between the list change and the check: the chance follows the tree's
// current level when it is calculated. Level 3 adds 0.03 to the base of 0.05.
TEST_F(SkillTreeTest, HauntingVelliskAddsOnePercentSoulChancePerLevel) {
    PassiveSkill* haunt = Node("HauntingVellisk", 0, 5, {{Kind::IncreaseDeathParticleChance, 1}});
    haunt->skillName = "Haunting Vellisk";
    MakeEssence(0);
    SkillTreeManager* tree = MakeTree();
    EXPECT_FLOAT_EQ(FlaskManager::CalculateEffectiveSoulParticleChance(0.05f, 0.2f, std::nullopt), 0.05f);
    tree->unlockedSkills = {{haunt, 3}};
    EXPECT_FLOAT_EQ(FlaskManager::CalculateEffectiveSoulParticleChance(0.05f, 0.2f, std::nullopt), 0.08f);
    // The multiplier applies after the bonus is added: (0.05 + 0.03) x 2 = 0.16, not 0.05 x 2 +
    // 0.03 = 0.13.
    EXPECT_FLOAT_EQ(FlaskManager::CalculateEffectiveSoulParticleChance(0.05f, 0.2f, 2.0f), 0.16f);
}

}  // namespace
