/*
 * Checks the castle's life: the path of a hit, shields, the health maximum, the fall and the
 * wiring done on waking. The fixture records health and shield events as text in one list, so a
 * test can compare their order as well as their values. An ordinary hit goes through DeductLife,
 * where invulnerability, a reactive spell, damage reduction and the shield each act before health
 * does; true self damage goes around them. Counters on LifeManager show which side effects were
 * tried. Reaching zero hands over to the spawner, which ends the normal run or shows the revive
 * panel.
 */
#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include <string>
#include <vector>

#include "combat/castle/CastleHealthBar.h"
#include "combat/spells/SpellFieldBridge.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/ThornsStackVisuals.h"
#include "eternal/EternalRunModifierService.h"
#include "cards/LegendaryCodexManager.h"
#include "run/EnemySpawner.h"
#include "spells/SpellManagerBody.h"
#include "src/combat/CombatTestField.h"
#include "src/combat/enemy/EnemyProbe.h"
#include "src/run/SpawnerProbe.h"
#include "src/eternal/EternalTestRun.h"

using engine::BigDouble;

namespace {

class CastleLife : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        // The subscriptions are kept as members so that both listeners last for the whole test and
        // not just for SetUp.
        lifeSub = life->LifeChanged.Subscribe([this](BigDouble v) { events.push_back("life " + v.ToString()); });
        shieldSub = life->ShieldChanged.Subscribe([this](BigDouble c, BigDouble m) {
            events.push_back("shield " + c.ToString() + "/" + m.ToString());
        });
    }
    EnemyMovement* Boss() {
        auto* t = MakeEnemyTemplate("Boss");
        // The flag is set on the template before spawning, so the enemy is a boss from its first
        // frame.
        t->GetComponent<EnemyMovement>()->isBoss = true;
        EnemyMovement* b = enemyprobe::Face(SpawnAt(t, 1, {5, 0, 0}));
        Frame();
        return b;
    }
    std::vector<std::string> events;
    engine::Subscription lifeSub, shieldSub;
};

// Sends hits through DeductLife while one defence after another is switched on, so each stage is
// seen to stop or change the hit before the next one runs.
TEST_F(CastleLife, HitsPassTheStepsInOrder) {
    EXPECT_NEAR(life->currentHealth.ToDouble(), 75, 1e-9);
    EnemyMovement* boss = Boss();

    // 2. Invulnerable: dropped, the bulwark answers, nothing else happens.
    life->isInvulnerable = true;
    life->DeductLife(10, boss);
    // The reflection is tried even though the hit is dropped, while no flash is played.
    EXPECT_EQ(life->bulwarkReflectionsTried, 1);
    EXPECT_EQ(life->hitFlashesPlayed, 0);
    life->isInvulnerable = false;

    // 3. An armed reactive defence swallows one hit.
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    auto ward = std::make_shared<Spell>();
    ward->spellName = "Ward";
    ward->isReactiveDefense = true;
    // The pending flag marks the spell as armed; the hit it swallows clears the flag and uses up
    // its charge.
    auto armed = std::make_shared<SpellInstance>(ward, 0, 1, 4);
    armed->isPendingCast = true;
    spells->loadouts.SetActiveSlotForTests(0, armed);
    life->DeductLife(10, boss);
    EXPECT_FALSE(armed->isPendingCast);
    EXPECT_EQ(armed->currentCharges, 0);
    EXPECT_EQ(life->bulwarkReflectionsTried, 2);
    EXPECT_TRUE(events.empty());

    // 4-8. Through: flash and boss debuff, then the multiplier, then the shield.
    CastleStats::SetArmorReductionFromSkillTree(0.5f);
    CastleStats::SetBossDamageReductionFromSkillTree(0.5f);
    life->ApplyShield(3, false);
    // Applying the shield raises an event of its own, which must not appear in the comparison
    // below.
    events.clear();
    life->DeductLife(20, boss);  // 20 x 0.5 x 0.5 = 5: 3 to the shield, 2 to health
    EXPECT_EQ(life->hitFlashesPlayed, 1);
    // Three boss hits were sent but the debuff stands at one hit's worth, since the two dropped
    // ones added nothing.
    EXPECT_FLOAT_EQ(life->eternalBossRegenDebuffPercent, 1.0f);
    EXPECT_NEAR(life->currentHealth.ToDouble(), 73, 1e-6);
    EXPECT_TRUE(life->currentShield.IsZero());
    // The shield's event comes before the life event, and the drained shield still reports its
    // capacity of 3.
    EXPECT_EQ(events, (std::vector<std::string>{"shield 0/3", "life 73"}));
    // 10. Thorns answer the attacker.
    EXPECT_EQ(life->thornsTriggersTried, 1);
}

TEST_F(CastleLife, ShieldAbsorbedHitRaisesOnlyTheShieldEvent) {
    life->ApplyShield(10, false);
    events.clear();
    life->DeductLife(4, nullptr);
    // 10 - 4 = 6 remain, and no life event follows because health was not touched.
    EXPECT_EQ(events, (std::vector<std::string>{"shield 6/10"}));
    EXPECT_EQ(life->hitFlashesPlayed, 1);
    EXPECT_EQ(life->thornsTriggersTried, 0);

    // A full boss reduction deals nothing, but the flash and the debuff still happen.
    EnemyMovement* boss = Boss();
    // A reduction of 1 leaves a damage factor of 0, so the shield stays at 6 as well.
    CastleStats::SetBossDamageReductionFromSkillTree(1.0f);
    life->DeductLife(50, boss);
    EXPECT_NEAR(life->currentShield.ToDouble(), 6, 1e-9);
    EXPECT_EQ(life->hitFlashesPlayed, 2);
    EXPECT_FLOAT_EQ(life->eternalBossRegenDebuffPercent, 1.0f);
}

TEST_F(CastleLife, TheRunModifierWindowsDropOrRaiseHits) {
    eternaltest::BeginModifierRun(EternalRunModifierId::Phasenfenster);
    // Starts the modifier's clock from zero, so the frame counts below place each hit in the
    // intended window.
    EternalRunModifierService::ResetRuntimeStateForCurrentRun();
    Frames(60 * 10 + 30);  // 10.5 s: inside the invulnerable window
    life->DeductLife(10, nullptr);
    EXPECT_EQ(life->hitFlashesPlayed, 0);
    Frames(60 * 2);  // 12.5 s: incoming damage x1.6
    life->DeductLife(10, nullptr);
    // The first hit was dropped; the second costs 10 x 1.6 = 16.
    EXPECT_NEAR(life->currentHealth.ToDouble(), 75 - 16, 1e-4);
}

TEST_F(CastleLife, AShortCircuitCastTakesFivePercentPastShieldsAndThePhaseWindow) {
    auto* field = engine::GameObject::Create("SpellField")->AddComponent<SpellFieldBridge>();
    field->life = life;
    eternaltest::BeginModifierRun(EternalRunModifierId::Kurzschluss);
    life->ApplyShield(50, false);
    life->isInvulnerable = true;
    EternalRunModifierService::OnSpellCast();
    // 75 x 0.95 = 71.25, although the castle is invulnerable and holds a shield larger than the
    // loss.
    EXPECT_NEAR(life->currentHealth.ToDouble(), 75 * 0.95, 1e-5);
    EXPECT_NEAR(life->currentShield.ToDouble(), 50, 1e-9) << "the shield takes none of it";
    EternalRunModifierService::OnSpellCast();
    // The second cast takes its share of current health and not of the maximum: 71.25 x 0.95 =
    // 67.6875.
    EXPECT_NEAR(life->currentHealth.ToDouble(), 75 * 0.95 * 0.95, 1e-5) << "5 % of what is left";
    eternaltest::EndModifierRun();
    EternalRunModifierService::OnSpellCast();
    EXPECT_NEAR(life->currentHealth.ToDouble(), 75 * 0.95 * 0.95, 1e-5) << "nothing in the normal run";
}

// A new maximum keeps the filled share: 50 of 100 becomes 100 of 200, and 150 of 200 becomes 75 of
// 100. An overfull 150 of 100 would scale to 300 and is held at the new maximum of 200.
TEST_F(CastleLife, MaximumChangesKeepTheHealthRatio) {
    struct Case {
        double oldMax, current, newMax, expected;
    };
    const Case cases[] = {{100, 50, 200, 100}, {200, 150, 100, 75}, {100, 150, 200, 200}};
    for (const auto& c : cases) {
        life->baseMaxHealth = c.oldMax;
        life->RecalculateMaxHealth();
        life->currentHealth = c.current;
        life->baseMaxHealth = c.newMax;
        // Clears whatever the setup raised, so the count below covers the one recalculation under
        // test: a single event each time.
        events.clear();
        life->RecalculateMaxHealth();
        EXPECT_NEAR(life->currentHealth.ToDouble(), c.expected, 1e-9) << c.oldMax << " -> " << c.newMax;
        EXPECT_EQ(events.size(), 1u);
    }
    // The pushes multiply into the maximum.
    life->baseMaxHealth = 100;
    CastleStats::SetArmorMultiplier(2);
    CastleStats::SetHealthMultiplierFromSkillTree(1.5);
    CastleStats::ApplyArmorCardStats(1, 50, 0.1f, 0, 0, 0, 0, 0);
    CastleStats::SetExternalMythicMaxHealthPercent(10);
    CastleStats::SetFlaskMaxHealthTemporaryBonus(0.5f);
    life->SyncStats();
    // Flat health joins the base first: 100 + 50 = 150. The factors are the temporary flask at
    // 1.5, armour at 2, the skill tree at 1.5 and the percentages, which add up before
    // multiplying: 1 + 0.1 + 0.1 = 1.2. That makes 810.
    EXPECT_NEAR(life->maxHealth.ToDouble(), 150 * 1.5 * 2 * 1.5 * 1.2, 1e-3);
    // The same product without the temporary flask bonus: 810 / 1.5 = 540.
    EXPECT_NEAR(life->UnbuffedMaxHealth().ToDouble(), 150 * 1.5 * 2 * 1.2, 1e-3);
    CastleStats::RemoveArmorCardStats(1);
    EXPECT_TRUE(CastleStats::ArmorTermBig(Stat::HealthFlat).IsZero());
    EXPECT_FLOAT_EQ(CastleStats::ArmorTerm(Stat::HealthPercent), 0);
}

// The uncapped values fit armor / (armor + 4285.7): 1000 / 5285.7 = 0.189. At 10000 this reaches
// 0.7, where the cap holds it; 20000 would otherwise give about 0.82. Negative armour counts as
// none.
TEST_F(CastleLife, ArmourReductionFormulaAndCap) {
    struct Case {
        int armor;
        float expected;
    };
    for (Case c : {Case{0, 0}, Case{1000, 0.18918917f}, Case{4286, 0.50003f}, Case{10000, 0.7f}, Case{20000, 0.7f},
                   Case{-5000, 0}}) {
        EXPECT_NEAR(LifeManager::CalculateDamageReduction(c.armor), c.expected, 1e-4) << c.armor;
    }
    // Armour from both sources is summed before the formula is applied: 4000 + 6000 = 10000 gives
    // a reduction of 0.7, which leaves a factor of 0.3.
    CastleStats::SetArmorFromLevels(4000);
    CastleStats::SetArmorFromSkillTree(6000);
    life->SyncStats();
    EXPECT_NEAR(life->finalDamageMultiplier, 0.3f, 1e-6);
}

// One fatal hit runs the whole chain inside DeductLife: the game over is raised, the field cleared
// and the castle refilled and made invulnerable before the call returns, so the checks need no
// frame in between.
TEST_F(CastleLife, FallingToZeroEndsTheFightAndRefillsTheCastle) {
    EnemyMovement* walkerOnField = enemyprobe::Face(ReadyWalker());
    int gameOvers = 0;
    auto sub = EnemySpawner::OnGameOverTriggered().Subscribe([&] { ++gameOvers; });
    life->DeductLife(1000, walkerOnField);
    EXPECT_EQ(gameOvers, 1);
    EXPECT_EQ(life->deathsHandled, 1);
    EXPECT_EQ(life->currentHealth, life->maxHealth);  // refilled at once on the normal run
    EXPECT_TRUE(life->isInvulnerable);
    EXPECT_EQ(spawnerprobe::CurrentEnemyCount(spawner), 0);
    EXPECT_FALSE(walkerOnField->gameObject()->activeSelf());
    EXPECT_EQ(life->thornsTriggersTried, 1);  // the thorns answer still comes after the refill
    // 40 frames are about 0.67 s, just past the recovery; the invulnerability has run out by 140
    // frames, about 2.3 s.
    Frames(40);
    EXPECT_FALSE(spawner->IsGameOver());  // recovered after half a second
    Frames(100);
    EXPECT_FALSE(life->isInvulnerable);

    // The eternal run hands the fall to the revive flow instead.
    spawnerprobe::SetPrestigeBoost(spawner, true);
    // A share of 1 takes all the health there is. Here it must stay at zero, with no refill, while
    // the revive panel is up.
    life->ApplyTrueSelfDamagePercent(1);
    EXPECT_EQ(spawnerprobe::RevivePanelsShown(spawner), 1);
    EXPECT_TRUE(life->currentHealth.IsZero());
}

// Heal takes negative amounts as a loss: 10 - 4 = 6. A loss that reaches zero goes through the
// same fall as a fatal hit, which ends with a full castle.
TEST_F(CastleLife, NegativeHealsStayWithinBoundsAndZeroIsAFall) {
    life->currentHealth = 10;
    life->Heal(-4);
    EXPECT_NEAR(life->currentHealth.ToDouble(), 6, 1e-9);
    life->Heal(-100);  // would go below 0: the castle falls instead
    EXPECT_EQ(life->deathsHandled, 1);
    EXPECT_EQ(life->currentHealth, life->maxHealth);
    life->Heal(50);  // full: nothing
    EXPECT_EQ(life->currentHealth, life->maxHealth);
}

// The flag chooses between stacking onto the present shield and refreshing it. The return value
// tells whether anything changed.
TEST_F(CastleLife, ShieldsStackOrRefreshAndConsume) {
    EXPECT_FALSE(life->ApplyShield(0, true));
    EXPECT_TRUE(life->ApplyShield(10, false));
    EXPECT_FALSE(life->ApplyShield(8, false));  // not larger than either: nothing
    // Leaves 4 of 10, so the next shield of 8 is larger than what remains and is accepted.
    life->ConsumeShield(6);
    EXPECT_TRUE(life->ApplyShield(8, false));  // refills to the amount, capacity stays
    EXPECT_NEAR(life->currentShield.ToDouble(), 8, 1e-9);
    EXPECT_NEAR(life->maxShield.ToDouble(), 10, 1e-9);
    // Stacking raises both numbers by the amount: 8 + 5 = 13 held and 10 + 5 = 15 capacity.
    EXPECT_TRUE(life->ApplyShield(5, true));
    EXPECT_NEAR(life->currentShield.ToDouble(), 13, 1e-9);
    EXPECT_NEAR(life->maxShield.ToDouble(), 15, 1e-9);
    EXPECT_FALSE(life->ConsumeShield(-1));
    life->ClearShield(true);
    EXPECT_TRUE(life->maxShield.IsZero());
    // Clearing a shield that is already empty must stay silent, so the list is emptied between the
    // two calls.
    events.clear();
    life->ClearShield(true);
    EXPECT_TRUE(events.empty());
}

TEST_F(CastleLife, WakeFindsItsBarThornsAndTheCodexRow) {
    auto* codex = engine::GameObject::Create("Codex")->AddComponent<LegendaryCodexManager>();
    codex->progressData[LegendaryPrefix::Chainlightning] = {LegendaryPrefix::Chainlightning, 2, 0};
    codex->OnPrefixProgressChanged.Raise(LegendaryPrefix::Chainlightning);  // +50 flat
    auto* wall = engine::GameObject::Create("ThornsWall");
    // Kept inactive while it is put together, so the visuals wake with their collider already in
    // place.
    wall->SetActive(false);
    wall->AddComponent<engine::BoxCollider2D>();
    auto* visuals = wall->AddComponent<ThornsStackVisuals>();
    wall->SetActive(true);

    auto* castle = engine::GameObject::Create("SecondCastle");
    // Waking must wait until the bar is parented and the base maximum is set, since the castle
    // looks for its bar and fills its health at that moment.
    castle->SetActive(false);
    auto* barObject = engine::GameObject::Create("Bar");
    barObject->transform().SetParent(&castle->transform(), false);
    auto* bar = barObject->AddComponent<CastleHealthBar>();
    auto* second = castle->AddComponent<LifeManager>();
    second->baseMaxHealth = 100;
    castle->SetActive(true);
    EXPECT_EQ(second->HealthBar(), bar);
    EXPECT_EQ(bar->lifeManager.get(), second);
    EXPECT_EQ(second->thornsVisuals.get(), visuals);
    // The codex's row is in from the wake, and the full castle is full.
    EXPECT_NEAR(second->maxHealth.ToDouble(), 150, 1e-9);
    EXPECT_NEAR(second->currentHealth.ToDouble(), 150, 1e-9);
    Frame();
    codex->progressData[LegendaryPrefix::Chainlightning] = {LegendaryPrefix::Chainlightning, 4, 0};
    codex->OnPrefixProgressChanged.Raise(LegendaryPrefix::Chainlightning);
    Frame();
    // The codex now gives 100 flat health: 100 + 100 = 200. The castle was full before, so keeping
    // its ratio leaves it full.
    EXPECT_NEAR(second->maxHealth.ToDouble(), 200, 1e-9);
    EXPECT_NEAR(second->currentHealth.ToDouble(), 200, 1e-9);

    engine::Destroy(castle);
    // Lets the destruction take effect before the codex raises again; a subscription left over
    // would then call into a castle that no longer exists.
    Frame();
    codex->progressData[LegendaryPrefix::Chainlightning] = {LegendaryPrefix::Chainlightning, 1, 0};
    codex->OnPrefixProgressChanged.Raise(LegendaryPrefix::Chainlightning);  // no listener left behind
}

TEST_F(CastleLife, TrueSelfDamageIgnoresEverythingButTheCap) {
    life->isInvulnerable = true;
    life->ApplyShield(100, false);
    life->ApplyTrueSelfDamagePercent(0.2f);
    // 75 x (1 - 0.2) = 60, past both the invulnerability and the shield of 100.
    EXPECT_NEAR(life->currentHealth.ToDouble(), 60, 1e-4);
    // Zero and negative shares change nothing, so this way of losing health can never heal.
    life->ApplyTrueSelfDamagePercent(0);
    life->ApplyTrueSelfDamagePercent(-1);
    EXPECT_NEAR(life->currentHealth.ToDouble(), 60, 1e-4);
}

}  // namespace
