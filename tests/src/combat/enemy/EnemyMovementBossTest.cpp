/*
 * Follows a boss through its timed phases: the opening invincibility, the regeneration windows,
 * the dragon's shield, damage reduction and heal, the timer enrage, and twins sharing one health
 * pool. Boss configures a template, spawns it and runs a frame so that its start code has run. The
 * tests then set a health fraction, cross a threshold with a real hit, and step game time in 0.05
 * s frames to just before or after a phase should end. The eternal tests also depend on the static
 * save slot and run modifier, which must be set before the behaviour they switch on is triggered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "eternal/EternalRunModifierService.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"
#include "src/eternal/EternalTestRun.h"

using engine::BigDouble;

namespace {

class BossMechanics : public vtest::CombatField {
protected:
    // A boss standing still at x = 2, its health set up (80 in world 1).
    EnemyBody* Boss(const std::function<void(EnemyBody&)>& configure = {}, engine::Vector3 at = {2, 0, 0}) {
        auto* t = MakeEnemyTemplate("Boss");
        auto* e = t->GetComponent<EnemyBody>();
        e->isBoss = true;
        e->bossSpeed = 0;
        // Applied to the template before the spawn, so the copy already has these settings when
        // its start code runs.
        if (configure) configure(*e);
        EnemyBody* boss = SpawnAt(t, 1, at);
        Frame();
        return boss;
    }
    double Fraction(const EnemyBody* e) const { return (e->currentHealth / e->bossHealth).ToDouble(); }
    // Writes the health field without going through TakeDamageNoText. The dragon tests use it to
    // stand just above a threshold and then cross it with a hit.
    void SetFraction(EnemyBody* e, double f) { e->currentHealth = e->bossHealth * BigDouble(f); }
    // Game time, stepped in 0.05 s frames.
    void Run(float seconds) { Frames(static_cast<int>(seconds / 0.05f + 0.5f), 0.05f); }

    // Passing false starts the same run with the twin pairing switched off, which isolates the
    // modifier from the eternal slot.
    void EnterEternalTwinRun(bool twinModifier = true) {
        EternalRunModifierDefinition twins;
        twins.Id = EternalRunModifierId::TwinThreat;
        twins.ForceTwinThreatPair = twinModifier;
        EternalRunModifierService::SetDefinition(twins);
        eternaltest::BeginModifierRun(EternalRunModifierId::TwinThreat);
    }
};

TEST_F(BossMechanics, InitialInvincibilityHidesTheBossForHalfASecond) {
    EnemyBody* boss = Boss();
    EXPECT_TRUE(boss->isInvincible);
    EXPECT_FALSE(boss->IsTargetable());
    EXPECT_EQ(boss->gameObject()->tag(), "Untagged");
    // A hit during the invincibility is dropped, not stored up for later.
    boss->TakeDamageNoText(10, "Arrow");
    EXPECT_EQ(boss->currentHealth, boss->bossHealth);
    Run(0.55f);
    EXPECT_FALSE(boss->isInvincible);
    EXPECT_TRUE(boss->IsTargetable());
    EXPECT_EQ(boss->gameObject()->tag(), "Enemy");
}

TEST_F(BossMechanics, ThreeRandomWindowsRegenerateAboutTenPercentEachAndNeverPastTheMaximum) {
    EnemyBody* boss = Boss([](EnemyBody& e) { e.enableInvincibilityBuff = true; });
    Run(1);
    SetFraction(boss, 0.5);
    // One invincible phase: when it began and ended, and the health fraction just before and just
    // after it.
    struct Window {
        float start = -1, end = -1;
        double before = 0, after = 0;
    };
    std::vector<Window> windows;
    bool was = false;
    // Starts at 1 because Run(1) has already passed that much of the boss's time.
    for (float t = 1; t < 42; t += 0.05f) {
        // Set between the second and third windows: 0.95 plus a full 0.10 would reach 1.05, so the
        // clamp at the maximum has to act.
        if (t > 34 && t < 34.1f) SetFraction(boss, 0.95);  // the last window would pass the top
        // Sampled before the frame, because the frame that opens a window may already regenerate
        // some health.
        double before = Fraction(boss);
        Frame(0.05f);
        if (boss->isInvincible && !was) windows.push_back({t, -1, before, 0});
        if (!boss->isInvincible && was) {
            windows.back().end = t;
            windows.back().after = Fraction(boss);
        }
        was = boss->isInvincible;
    }
    ASSERT_EQ(windows.size(), 3u);
    // Earliest and latest start of each window, in seconds of the boss's life. The 0.1 s of slack
    // below covers two frames.
    const float lo[] = {7, 13, 35}, hi[] = {9, 15, 40};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(windows[i].start, lo[i] - 0.1f);
        EXPECT_LE(windows[i].start, hi[i] + 0.1f);
        EXPECT_NEAR(windows[i].end - windows[i].start, 2.0f, 0.11f);
    }
    EXPECT_NEAR(windows[0].after - windows[0].before, 0.10, 0.006);
    EXPECT_NEAR(windows[1].after - windows[1].before, 0.10, 0.006);
    EXPECT_DOUBLE_EQ(windows[2].after, 1.0);
}

TEST_F(BossMechanics, DragonShieldsItselfThenReducesDamageAndHealsOncePerLife) {
    EnemyBody* dragon = Boss([](EnemyBody& e) {
        e.isDragonBoss = true;
        e.enableInvincibilityBuff = true;
    });
    EXPECT_TRUE(dragon->isInvincible);
    SetFraction(dragon, 0.7);
    // The dragon's shield lasts 2 s, so checks at 1.9 s and 2.1 s stand on either side of its end.
    Run(1.9f);
    EXPECT_TRUE(dragon->isInvincible);
    EXPECT_DOUBLE_EQ(Fraction(dragon), 0.7);  // no regeneration under the start shield
    Run(0.2f);
    EXPECT_FALSE(dragon->isInvincible);

    dragon->TakeDamageNoText(dragon->bossHealth * BigDouble(0.1), "Arrow");  // 70 % -> 60 %
    EXPECT_TRUE(dragon->dragonDamageReductionActive);
    EXPECT_FLOAT_EQ(dragon->dragonDamageTakenMultiplier, 0.75f);
    dragon->TakeDamageNoText(8, "Arrow");
    // The hit that set off the reduction took its full 10 %, and only later hits are reduced: 8 x
    // 0.75 = 6 of the 80 health.
    EXPECT_NEAR(Fraction(dragon), 0.6 - 6.0 / 80, 1e-6);
    Run(5.05f);
    EXPECT_FLOAT_EQ(dragon->dragonDamageTakenMultiplier, 1.0f);

    SetFraction(dragon, 0.37);
    dragon->TakeDamageNoText(dragon->bossHealth * BigDouble(0.05), "Arrow");  // 37 % -> 32 %
    Run(1);
    // The heal gives 2 % of the maximum per second, so 32 % is 34 % after one second.
    EXPECT_NEAR(Fraction(dragon), 0.34, 0.002);
    Run(5);
    EXPECT_NEAR(Fraction(dragon), 0.40, 1e-6);  // capped below the 42 % five seconds would give

    // Neither event a second time in this life.
    SetFraction(dragon, 0.9);
    // Falls from 90 % to 20 %, past both thresholds. The heal would show as 22 % a second later if
    // it could start again.
    dragon->TakeDamageNoText(dragon->bossHealth * BigDouble(0.7), "Arrow");
    EXPECT_FALSE(dragon->dragonDamageReductionActive);
    Run(1);
    EXPECT_NEAR(Fraction(dragon), 0.2, 1e-6);
}

// Active children of an object whose name holds the text.
std::vector<engine::GameObject*> ActiveChildrenNamed(engine::GameObject* parent, const std::string& text) {
    std::vector<engine::GameObject*> out;
    for (int i = 0; i < parent->transform().childCount(); ++i) {
        engine::GameObject* c = parent->transform().GetChild(i)->gameObject();
        if (c->activeSelf() && c->name().find(text) != std::string::npos) out.push_back(c);
    }
    return out;
}

TEST_F(BossMechanics, DragonEffectsSitOnTheAnchorTintedAndLeaveWithTheirPhase) {
    auto* shield = engine::GameObject::CreateTemplate("ShieldFx");
    shield->transform().SetLocalScale({0.1f, 0.2f, 1});
    auto* heal = engine::GameObject::CreateTemplate("HealFx");
    heal->transform().SetLocalScale({2, 2, 1});
    auto* outer = heal->AddComponent<engine::ParticleSystem>();
    outer->colorOverLifetime.enabled = true;
    outer->trails.enabled = true;
    // A second system on a child object, so the tint and the material must reach the whole effect
    // and not just its root.
    auto* sparks = engine::GameObject::Create("Sparks");
    sparks->transform().SetParent(&heal->transform(), false);
    sparks->AddComponent<engine::ParticleSystem>();
    auto red = engine::Material::Create("HealRed");

    EnemyBody* dragon = Boss([&](EnemyBody& e) {
        e.isDragonBoss = true;
        e.enableInvincibilityBuff = true;
        e.invincibilityEffectPrefab = shield;
        e.dragonHealEffectPrefab = heal;
        e.dragonHealEffectMaterialOverride = red;
        e.dragonHealEffectLocalOffset = {0, 0.5f, 0};
    });
    // One shield: the pool's warm-up of this copy must not have left one behind.
    auto shields = ActiveChildrenNamed(dragon->gameObject(), "ShieldFx");
    ASSERT_EQ(shields.size(), 1u);
    engine::Vector3 scale = shields[0]->transform().localScale();
    EXPECT_NEAR(scale.x, 1.0f, 1e-5);  // ten times the template's
    EXPECT_NEAR(scale.y, 2.0f, 1e-5);
    engine::Vector3 local = shields[0]->transform().localPosition();
    EXPECT_NEAR(local.x, 0, 1e-5);
    EXPECT_NEAR(local.y, 0, 1e-5);
    Run(2.1f);
    EXPECT_TRUE(ActiveChildrenNamed(dragon->gameObject(), "ShieldFx").empty());

    SetFraction(dragon, 0.37);
    dragon->TakeDamageNoText(dragon->bossHealth * BigDouble(0.05), "Arrow");  // heal starts
    auto heals = ActiveChildrenNamed(dragon->gameObject(), "HealFx");
    ASSERT_EQ(heals.size(), 1u);
    EXPECT_NEAR(heals[0]->transform().localPosition().y, 0.5f, 1e-5);
    // The heal effect is enlarged by 1.35 on top of the template's own scale: 2 becomes 2.7.
    EXPECT_NEAR(heals[0]->transform().localScale().x, 2 * 1.35f, 1e-5);
    const engine::Color tint = dragon->dragonHealEffectTint;
    auto systems = heals[0]->GetComponentsInChildren<engine::ParticleSystem>(true);
    ASSERT_EQ(systems.size(), 2u);
    for (engine::ParticleSystem* ps : systems) {
        EXPECT_EQ(ps->main.startColor.a, tint);
        EXPECT_EQ(ps->material, red);
    }
    // The first system is taken to be the outer one, whose two modules were switched on above.
    // Both gradients must keep the tint's colour along their length while alpha runs from the
    // tint's own value down to 0.
    for (const engine::Gradient* g : {&systems[0]->colorOverLifetime.color, &systems[0]->trails.colorOverTrail}) {
        engine::Color head = g->Evaluate(0), tail = g->Evaluate(1);
        EXPECT_NEAR(head.g, tint.g, 1e-5);
        EXPECT_NEAR(tail.g, tint.g, 1e-5);
        EXPECT_NEAR(head.a, tint.a, 1e-5);
        EXPECT_NEAR(tail.a, 0, 1e-5);
    }
    Run(5.1f);
    EXPECT_TRUE(ActiveChildrenNamed(dragon->gameObject(), "HealFx").empty());
}

TEST_F(BossMechanics, OneDeepHitStartsBothDragonEvents) {
    EnemyBody* dragon = Boss([](EnemyBody& e) {
        e.isDragonBoss = true;
        e.enableInvincibilityBuff = true;
    });
    Run(2.1f);
    SetFraction(dragon, 0.9);
    // One hit from 90 % to 20 % passes both thresholds, and neither event may swallow the other. A
    // second of healing then gives 22 %.
    dragon->TakeDamageNoText(dragon->bossHealth * BigDouble(0.7), "Arrow");
    EXPECT_TRUE(dragon->dragonDamageReductionActive);
    EXPECT_TRUE(dragon->dragonLowHealthHealTriggered);
    Run(1);
    EXPECT_NEAR(Fraction(dragon), 0.22, 0.002);
}

TEST_F(BossMechanics, TimerEnrageStacksFivePercentASecondOnlyInTheEternalSlot) {
    EnemyBody* normalRun = Boss();
    // In the normal slot the call is accepted but has no effect.
    normalRun->StartBossTimerEnrage();
    EXPECT_FALSE(normalRun->IsBossTimerEnraged());

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EnemyBody* boss = Boss({}, {2, 1, 0});
    boss->attackRate = boss->baseAttackRate = 2;
    // Snared first, to show that the start of the enrage frees the boss from a hold it already
    // has.
    boss->ApplySnare(10);
    boss->StartBossTimerEnrage();
    EXPECT_TRUE(boss->IsBossTimerEnraged());
    EXPECT_FALSE(boss->isSnaredOrStunned);
    EXPECT_NEAR(boss->BossTimerEnrageAttackSpeedBonusPercent(), 5, 1e-4);
    // The rate is divided by the bonus, so it acts as the time between attacks: 2 becomes about
    // 1.905.
    EXPECT_FLOAT_EQ(boss->attackRate, 2 / 1.05f);
    Run(1);
    EXPECT_NEAR(boss->BossTimerEnrageAttackSpeedBonusPercent(), 10, 1e-4);
    Run(19);
    // The first 5 % comes at once and another 5 % after each second: 5 + 20 x 5 = 105.
    EXPECT_NEAR(boss->BossTimerEnrageAttackSpeedBonusPercent(), 105, 1e-3);
    EXPECT_FALSE(boss->TryApplyStun(1));  // enraged bosses refuse crowd control
    boss->StartBossTimerEnrage();         // a second start changes nothing
    EXPECT_NEAR(boss->BossTimerEnrageAttackSpeedBonusPercent(), 105, 1e-3);

    // Deactivating the boss must clear the enrage, or a reused copy would start its next life with
    // it.
    boss->gameObject()->SetActive(false);
    EXPECT_FALSE(boss->IsBossTimerEnraged());
    EXPECT_FLOAT_EQ(boss->eternalEnrageMultiplier, 1);
}

TEST_F(BossMechanics, TwinsShareOneHealthPoolAndDieTogether) {
    EnterEternalTwinRun();
    auto* t = MakeEnemyTemplate("Twin");
    t->GetComponent<EnemyBody>()->isBoss = true;
    // Without this the twins would be invincible at first and the hits below would be dropped.
    t->GetComponent<EnemyBody>()->bossInitialInvincibilityDuration = 0;
    EnemyBody* a = SpawnAt(t, 1, {2, 0, 0});
    EnemyBody* b = SpawnAt(t, 1, {2, 1, 0});
    a->ConfigureTwinThreatLinkedBoss(b);
    b->ConfigureTwinThreatLinkedBoss(a);
    // Health as the run loop would have scaled it per kind: 1,000 and 3,000.
    Frame();
    ASSERT_TRUE(a->twinThreatSharedHealthInitialized);
    a->bossHealth = a->currentHealth = 1000;
    b->bossHealth = b->currentHealth = 3000;
    // The frame above has already merged the pools. Clearing the flag on both lets the merge run
    // again on known numbers: 1000 + 3000 = 4000 for each twin.
    a->twinThreatSharedHealthInitialized = b->twinThreatSharedHealthInitialized = false;
    b->TryInitializeTwinThreatSharedHealth();
    EXPECT_EQ(a->bossHealth, BigDouble(4000));
    EXPECT_EQ(b->currentHealth, BigDouble(4000));

    a->TakeDamageNoText(500, "Arrow");
    EXPECT_EQ(a->currentHealth, BigDouble(3500));
    EXPECT_EQ(b->currentHealth, BigDouble(3500));
    b->TakeDamageNoText(500, "Arrow");
    EXPECT_EQ(a->currentHealth, BigDouble(3000));

    // 5000 is more than the 3000 left in the shared pool, so the hit on one twin has to kill the
    // other as well.
    b->TakeDamageNoText(5000, "Arrow");
    EXPECT_TRUE(b->isDead);
    EXPECT_TRUE(a->isDead);
}

TEST_F(BossMechanics, TwinLinksAreIgnoredUnlessMutualInTheEternalSlotWithTheModifier) {
    struct Case {
        const char* name;
        bool eternal, modifier, linkBack;
    };
    // Each row breaks just one of the three conditions and keeps the other two, so each condition
    // is shown to be needed by itself.
    const Case cases[] = {
        {"one-sided link", true, true, false},
        {"normal slot", false, true, true},
        {"no twin modifier", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slot and modifier are static and outlast a row, so each pass starts from the normal slot
        // with the definitions reset.
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        EternalRunModifierService::Reset();
        EnterEternalTwinRun(c.modifier);
        // Must come after the run has been entered, so that the normal slot is the one in force
        // when the twins spawn.
        if (!c.eternal) SaveSlotManager::UseSlot(SaveSlot::Normal, false);
        auto* t = MakeEnemyTemplate(std::string("Twin") + c.name);
        t->GetComponent<EnemyBody>()->isBoss = true;
        t->GetComponent<EnemyBody>()->bossInitialInvincibilityDuration = 0;
        EnemyBody* a = SpawnAt(t, 1, {2, 0, 0});
        EnemyBody* b = SpawnAt(t, 1, {2, 1, 0});
        a->ConfigureTwinThreatLinkedBoss(b);
        if (c.linkBack) b->ConfigureTwinThreatLinkedBoss(a);
        Frame();
        EnemyBody* twin = nullptr;
        EXPECT_FALSE(a->TryGetTwinThreatLinkedBoss(twin));
        a->TakeDamageNoText(10, "Arrow");
        // With the link ignored, the 10 damage stays with the boss that was hit.
        EXPECT_EQ(b->currentHealth, b->bossHealth);
        EXPECT_EQ(a->currentHealth, a->bossHealth - BigDouble(10));
    }
}

TEST_F(BossMechanics, ALinkToItselfCountsAsNone) {
    EnemyBody* boss = Boss();
    boss->ConfigureTwinThreatLinkedBoss(boss);
    EXPECT_FALSE(boss->twinThreatLinkConfigured);
}

}  // namespace
