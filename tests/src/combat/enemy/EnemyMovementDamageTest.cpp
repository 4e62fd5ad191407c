/*
 * Checks what happens between a hit and an enemy's health: dodge, damage multipliers, the extra
 * shield, death, and what is reported along the way to the damage meter, the gold, the floating
 * numbers and the health bar. Hits go in through TakeDamage, or TakeDamageNoText for hits that
 * show no number, with a source name that also decides some of the effects. Script supplies fixed
 * random draws where the outcome depends on chance. The meter records the damage dealt before the
 * shield takes its share, so it can differ from the loss of health.
 */
#include <gtest/gtest.h>

#include "state/ArcherStats.h"

#include "combat/enemy/StatusIndicatorManager.h"
#include "engine/ui/Image.h"
#include "eternal/EternalRunModifierService.h"
#include "pets/passives/PetPassiveRuntime.h"
#include "progression/SkillTreeManager.h"
#include "spells/SpellManagerBody.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"
#include "src/eternal/EternalTestRun.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

class DamageIntake : public vtest::CombatField {
protected:
    // Health is raised after the spawn, so the figures in the tests start from 1000 whatever the
    // world gives, and small hits don't kill.
    EnemyBody* Tough(int world = 1) {
        EnemyBody* e = ReadyWalker(world);
        e->currentHealth = 1000;
        e->maxHealth = 1000;
        return e;
    }
};

TEST_F(DamageIntake, DodgeChanceFollowsWorldCapsAndAccuracy) {
    struct Case {
        int world;
        bool bossOrElite;
        int accuracy;
        float expected;
    };
    // At world 1000 the chance is 0.12, or 0.18 for an elite. At world 200, 1000 accuracy takes
    // off 0.03, from 0.056 to 0.026; the last row has more than enough accuracy to use up the
    // rest, and the chance stops at 0 instead of going negative.
    const Case cases[] = {
        {200, false, 0, 0.056f}, {1000, false, 0, 0.12f}, {1000, true, 0, 0.18f},
        {200, false, 1000, 0.026f}, {200, false, 3000, 0.0f},
    };
    EnemyBody* e = Tough();
    for (const auto& c : cases) {
        // The world is changed on the spawner while the enemy stays the same, so the chance is
        // worked out at each call and not fixed at the spawn.
        spawnerprobe::SetWorldNumber(spawner, c.world);
        e->isElite = c.bossOrElite;
        // The rows with accuracy come last, so accuracy that stays in ArcherStats can't reach the
        // rows that expect none.
        ArcherStats::AddCardAccuracy(1, c.accuracy);
        EXPECT_NEAR(e->CurrentDodgeChance(), c.expected, 1e-6) << "world " << c.world;
    }
}

TEST_F(DamageIntake, DodgeSucceedsOnlyStrictlyBelowItsChance) {
    EnemyBody* e = Tough();
    EnemyBody::showDamageText = false;  // numbers draw random jitter of their own
    spawnerprobe::SetWorldNumber(spawner, 200);  // chance 0.056
    const float chance = e->CurrentDodgeChance();
    // nextafter gives the largest float below the chance, so the two draws sit directly on either
    // side of the limit.
    Script({chance, std::nextafter(chance, 0.0f)});
    e->TakeDamage(10, "Arrow");  // a draw equal to the chance lands
    EXPECT_NEAR(e->currentHealth.ToDouble(), 990, 1e-9);
    e->TakeDamage(10, "Arrow");  // a draw just below is a dodge: nothing dealt, shown or metered
    EXPECT_NEAR(e->currentHealth.ToDouble(), 990, 1e-9);
    EXPECT_EQ(meter->EventCount(), 1);

    // Without a text the hit can't be dodged at all.
    Script({0.0f});
    // A draw of 0 would dodge at any chance above 0, so the lost health shows that no dodge
    // applies here.
    e->TakeDamageNoText(10, "Burn");
    EXPECT_NEAR(e->currentHealth.ToDouble(), 980, 1e-9);
}

TEST_F(DamageIntake, MultipliersApplyInTheirOrderAndTheMeterSeesTheDealtDamage) {
    auto* tree = engine::GameObject::Create("Tree")->AddComponent<SkillTreeManager>();
    auto* t = MakeEnemyTemplate("Boss");
    t->GetComponent<EnemyBody>()->isBoss = true;
    t->GetComponent<EnemyBody>()->bossInitialInvincibilityDuration = 0;  // hit before the spawn shield ends
    EnemyBody* boss = SpawnAt(t, 0);
    Frame();
    tree->totalBossDamageBonusFromSkillTree = 0.5f;  // after its first load, which recalculates
    boss->currentHealth = 10000;
    archer->armorPenetrationBonus = 0.1f;
    boss->AddArmorPenetration(0.2f);
    // Only the address matters, as the key of the registration; static keeps it valid for as long
    // as the program runs.
    static const int mark = 0;
    PetPassiveRuntime::RegisterDamageMultiplier(boss, &mark, 2.0f);

    boss->TakeDamage(100, "Fireball", SpellRarity::Epic);
    // The pet gives 2.0 and the skill tree 1 + 0.5. The two armour penetrations are added before
    // they multiply, 1 + 0.1 + 0.2 = 1.3, for 390 in all; multiplied one by one, 1.1 x 1.2 would
    // give 396.
    const double dealt = 100 * 2.0 * 1.5 * 1.3;  // single-precision factors
    EXPECT_NEAR(boss->currentHealth.ToDouble(), 10000 - dealt, 1e-3);
    EXPECT_NEAR(meter->TotalFor("Fireball").ToDouble(), dealt, 1e-3);
    EXPECT_EQ(boss->lastDamageSourceId, "Fireball");

    // A pet multiplier of 0 cancels the hit entirely.
    PetPassiveRuntime::RegisterDamageMultiplier(boss, &mark, 0.0f);
    boss->TakeDamage(100, "Arrow");
    EXPECT_NEAR(boss->currentHealth.ToDouble(), 10000 - dealt, 1e-3);
    // Still the one event of the first hit: a cancelled hit doesn't reach the meter either.
    EXPECT_EQ(meter->EventCount(), 1);
}

TEST_F(DamageIntake, AddShieldTakesItsShareAfterTheShownDamageIsFixed) {
    EnemyBody* e = Tough();
    e->eternalAddShieldActive = true;
    e->eternalAddShield = 40;
    e->TakeDamage(25, "Arrow");
    EXPECT_NEAR(e->currentHealth.ToDouble(), 1000, 1e-9);  // all absorbed
    // The meter gets the full 25 although no health was lost, because the damage is reported
    // before the shield absorbs it.
    EXPECT_NEAR(meter->TotalFor("Arrow").ToDouble(), 25, 1e-9);
    // A fully absorbed hit still shows its number.
    ASSERT_EQ(DamageText::ActiveCount(), 1);
    e->TakeDamage(25, "Arrow");  // 15 left in the shield, 10 reach health
    EXPECT_NEAR(e->currentHealth.ToDouble(), 990, 1e-9);
    EXPECT_NEAR(meter->TotalFor("Arrow").ToDouble(), 50, 1e-9);
    EXPECT_TRUE(e->eternalAddShield.IsZero());
}

TEST_F(DamageIntake, BossArrowHitsPayGoldAtMostTwicePerSecond) {
    auto* t = MakeEnemyTemplate("Boss");
    t->GetComponent<EnemyBody>()->isBoss = true;
    t->GetComponent<EnemyBody>()->bossInitialInvincibilityDuration = 0;  // hit before the spawn shield ends
    EnemyBody* boss = SpawnAt(t, 1);
    Frame();
    boss->currentHealth = 1e6;
    gold->currentGold = 0;
    // All three hits fall in the same frame, so the third goes over the limit of two and pays
    // nothing.
    for (int i = 0; i < 3; ++i) boss->TakeDamage(1, "Arrow");
    EXPECT_NEAR(gold->currentGold.ToDouble(), 2 * 2, 1e-9);  // two normal kills' gold at world 1
    boss->TakeDamage(1, "Split Arrow");
    boss->TakeDamage(0, "Arrow");
    EXPECT_NEAR(gold->currentGold.ToDouble(), 4, 1e-9);
    // 61 frames are just over a second, enough for the limit to free up; the next hit pays 2
    // again, for a total of 6.
    Frames(61);
    boss->TakeDamage(1, "Arrow");
    EXPECT_NEAR(gold->currentGold.ToDouble(), 6, 1e-9);
}

TEST_F(DamageIntake, NumbersRespectTheVisibleCapAndTheOption) {
    EnemyBody* e = Tough();
    DamageText::MaxVisible = 3;
    for (int i = 0; i < 6; ++i) e->TakeDamage(1, "Arrow");
    EXPECT_EQ(DamageText::ActiveCount(), 3);
    EXPECT_NEAR(e->currentHealth.ToDouble(), 994, 1e-9);  // the hits land regardless
    Frames(70);                                            // the numbers return after their lifetime
    EXPECT_EQ(DamageText::ActiveCount(), 0);

    EnemyBody::showDamageText = false;
    spawnerprobe::SetWorldNumber(spawner, 200);
    // World 200 gives a dodge chance of 0.056, so a draw of 0 is a certain dodge.
    Script({0.0f});
    e->TakeDamage(1, "Arrow");  // dodged, and no dodge text either
    EXPECT_EQ(DamageText::ActiveCount(), 0);
}

TEST_F(DamageIntake, NumbersShowTheirKind) {
    EnemyBody* e = Tough();
    // Keeps the enemy alive through the 1234 hit, so that both numbers come from ordinary hits.
    e->currentHealth = 1e6;
    e->TakeDamage(1234, "Arrow", std::nullopt, true);
    e->TakeDamage(5, "Thorns");
    std::vector<DamageText*> shown;
    for (auto* t : engine::FindObjectsOfType<DamageText>()) shown.push_back(t);
    ASSERT_EQ(shown.size(), 2u);
    // The search promises no order here, so the two numbers are told apart by their display kind.
    DamageText* crit = shown[0]->display() == DamageText::Display::Crit ? shown[0] : shown[1];
    DamageText* thorns = crit == shown[0] ? shown[1] : shown[0];
    EXPECT_EQ(crit->text().rfind(crit->critPrefix, 0), 0u);
    // The tolerances leave room for the random jitter of the numbers: up to 0.06 in the red of a
    // crit and 0.04 in the green of thorns, plus a little for rounding.
    EXPECT_NEAR(crit->color().r, 168.0f / 255, 0.06f + 1e-6f);
    EXPECT_NEAR(thorns->color().g, 252.0f / 255, 0.04f + 1e-6f);
    EXPECT_EQ(engine::GameObject::FindWithTag("MainCanvas")->transform().GetChild(0)->gameObject()->name(),
              "DamageTextLayer");
}

TEST_F(DamageIntake, HitsRefreshTheBarAndDeathEndsAtZero) {
    // A bar with its fill and trailing images, as the game's bars have.
    auto* t = MakeEnemyTemplate("Barred");
    // The images are attached to the template's bar, so the spawned enemy must come with its own
    // copies; the checks below read the bar of the spawned enemy.
    FloatingHealthBar* templateBar = t->GetComponent<EnemyBody>()->healthBar.get();
    for (const char* name : {"Fill", "Trail"}) {
        auto* child = engine::GameObject::CreateTemplate(name);
        child->transform().SetParent(&templateBar->transform(), false);
        auto* image = child->AddComponent<engine::Image>();
        image->type = engine::Image::Type::Filled;
        (std::string(name) == "Fill" ? templateBar->fillImage : templateBar->trailingFillImage) = image;
    }
    EnemyBody* e = SpawnAt(t, 1);  // 5 health
    Frame();
    FloatingHealthBar* bar = e->healthBar.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    e->TakeDamage(2, "Arrow");
    // 3 of 5 health are left, which is 0.6. The main fill jumps there at once, while the trailing
    // one needs the 120 frames below.
    EXPECT_NEAR(bar->fillAmount(), 0.6f, 1e-6);
    EXPECT_TRUE(bar->IsFlashing());
    EXPECT_GT(bar->trailingValue(), bar->fillAmount());  // the trailing fill catches up over frames
    Frames(120);
    EXPECT_NEAR(bar->trailingValue(), 0.6f, 1e-3);
    int updates = bar->updates();
    e->RefreshHealthBar(false);  // nothing changed: nothing pushed
    EXPECT_EQ(bar->updates(), updates);

    int deaths = 0;
    auto sub = e->OnEnemyDeath.Subscribe([&](engine::GameObject*) { ++deaths; });
    // Takes exactly the last 3 health: reaching zero is already death.
    e->TakeDamage(3, "Arrow");
    EXPECT_TRUE(e->isDead);
    EXPECT_EQ(deaths, 1);
    e->TakeDamage(3, "Arrow");  // after death: ignored
    EXPECT_EQ(meter->EventCount(), 2);
}

TEST_F(DamageIntake, ArmorPenetrationKeepsOneIconAndClampsAtZero) {
    EnemyBody* e = Tough();
    e->AddArmorPenetration(0.2f);
    e->AddArmorPenetration(0.2f);
    EXPECT_NEAR(e->armorPenDebuff, 0.4f, 1e-6);
    // Removing more than is there, 0.5 from 0.4, ends at 0 and not at -0.1.
    e->RemoveArmorPenetration(0.5f);
    EXPECT_FLOAT_EQ(e->armorPenDebuff, 0);
    // The global contribution is a value that is set, not added: after 0.3 and then 0.1 the debuff
    // is 0.1, not 0.4.
    e->SetGlobalArmorPenContribution(0.3f);
    e->SetGlobalArmorPenContribution(0.1f);
    EXPECT_NEAR(e->armorPenDebuff, 0.1f, 1e-6);
}

TEST_F(DamageIntake, SpellCritOfTheRunModifierAlsoReachesHitsWithoutText) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    auto fireball = std::make_shared<Spell>();
    // The name matches the source of the hit below, which ties that hit to a spell.
    fireball->spellName = "Fireball";
    { SpellTuning tuning = spells->Tuning(); tuning.spells.push_back(fireball); spells->SetTuning(tuning); }
    ArcherStats::IncreaseCriticalChance(1.0f);
    eternaltest::BeginModifierRun(EternalRunModifierId::SpellCritOverload);
    EnemyBody* e = Tough();
    Script({0.1f});
    // A hit without text can't be dodged, so it is sure to land and only the crit changes the
    // figure: 10 x 4 = 40 off 1000.
    e->TakeDamageNoText(10, "Fireball");
    EXPECT_NEAR(e->currentHealth.ToDouble(), 960, 1e-9);  // x4
    EXPECT_EQ(DamageText::ActiveCount(), 0);
}

}  // namespace
