/*
 * Tests the phases an eternal boss enters when a hit takes its health across two thirds and one
 * third of the maximum. The fixture spawns a stationary boss, and HitTo sets its health and lands
 * one blow that crosses a threshold. Frames then advances time until the adds arrive, about two
 * seconds later. From there the tests kill adds or the boss and check the boss's return, its
 * shield, its sounds and which adds die with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "app/audio/DualVolumeControl.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"

#include "engine/physics/Collider2D.h"
#include "engine/render/LineRenderer.h"
#include "combat/enemy/EnemyBody.h"
#include "src/combat/CombatTestField.h"
#include "src/run/SpawnerProbe.h"

using engine::BigDouble;

namespace {

class EternalIntermission : public vtest::CombatField {
protected:
    // The fields are set on the template before SpawnAt, so the spawned boss starts with them.
    // With bossSpeed at 0 it stays put, and the 40 frames of 0.02 s give it 0.8 s to settle; a hit
    // during its initial invincibility would not count.
    EnemyBody* EternalBoss(int adds, float stagger = 0, int world = 1) {
        auto* t = MakeEnemyTemplate("EternalBoss");
        auto* e = t->GetComponent<EnemyBody>();
        e->isBoss = true;
        e->isEternalBoss = true;
        e->bossSpeed = 0;
        e->eternalAddCount = adds;
        e->eternalAddStaggerDelay = stagger;
        e->eternalAddPrefabs = {walker};
        EnemyBody* boss = SpawnAt(t, world);
        Frames(40, 0.02f);  // health set, initial invincibility over
        return boss;
    }
    double Fraction(const EnemyBody* e) const { return (e->currentHealth / e->bossHealth).ToDouble(); }
    // Health is written directly to the starting fraction, which triggers no phase by itself; the
    // damage call does. HitTo(boss, 0.4, 0.3) therefore crosses one third without ever crossing
    // two thirds. The boss may end above `to`, because a phase start holds its health at the
    // threshold.
    void HitTo(EnemyBody* e, double from, double to) {
        e->currentHealth = e->bossHealth * BigDouble(from);
        e->TakeDamageNoText(e->bossHealth * BigDouble(from - to), "Arrow");
    }
    static void Kill(EnemyBody* e) { e->TakeDamageNoText(BigDouble(1e9), "Arrow"); }
    // Filters out null handles but not dead enemies, so a killed add can still be counted here.
    std::vector<EnemyBody*> Adds(EnemyBody* boss) {
        std::vector<EnemyBody*> out;
        for (auto& a : boss->eternalSpawnedAdds)
            if (a) out.push_back(a.get());
        return out;
    }
};

TEST_F(EternalIntermission, BossLeavesAtTheFirstThresholdAndReturnsWhenItsAddsThinOut) {
    EnemyBody* boss = EternalBoss(2);
    ASSERT_FALSE(boss->isInvincible);
    HitTo(boss, 0.8, 0.1);  // one deep hit starts only the first phase
    EXPECT_TRUE(boss->IsInEternalIntermission());
    EXPECT_NEAR(Fraction(boss), 2.0 / 3.0, 1e-6);
    EXPECT_FALSE(boss->isDead);
    EXPECT_FALSE(boss->IsTargetable());
    EXPECT_FALSE(boss->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_FALSE(boss->eternalSecondPhaseTriggered);
    // A hit while the boss is away must leave its health at the threshold.
    boss->TakeDamageNoText(100, "Arrow");
    EXPECT_NEAR(Fraction(boss), 2.0 / 3.0, 1e-6);

    // 95 frames are 1.9 s, just before the adds arrive; the next 10 bring it to 2.1 s, just after.
    Frames(95, 0.02f);
    EXPECT_TRUE(Adds(boss).empty());
    Frames(10, 0.02f);
    auto adds = Adds(boss);
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(boss->eternalIntermissionReturnAddThreshold, 1);
    Frame(0.02f);
    Kill(adds[0]);
    // The return happens inside the Kill call, with no frame in between.
    EXPECT_FALSE(boss->IsInEternalIntermission());
    EXPECT_TRUE(boss->GetComponent<engine::Collider2D>()->enabled());
    EXPECT_EQ(boss->lastPlayedAnimatorState, "Entry");
    EXPECT_TRUE(boss->isInvincible);  // back with its half second of invincibility
    Frames(30, 0.02f);
    EXPECT_FALSE(boss->isInvincible);
    EXPECT_EQ(boss->gameObject()->tag(), "Enemy");

    // The boss's death takes the add it still tracks along.
    ASSERT_EQ(Adds(boss).size(), 2u);
    boss->eternalSecondPhaseTriggered = true;  // so the killing blow starts no phase
    Kill(boss);
    EXPECT_TRUE(boss->isDead);
    EXPECT_TRUE(adds[1]->isDead);
}

TEST_F(EternalIntermission, AddCountScalesByWorldWithItsCap) {
    struct Case {
        int world, adds, returnThreshold;
    };
    // The rows fit 4 adds per full ten worlds, with at least 4 and at most 20: world 45 gives 16,
    // world 90 stays at 20. The return thresholds fit 30 % rounded to nearest: 12 adds give 3.6,
    // so 4. The boss's own count of 2 plays no part once scaling is on.
    const Case cases[] = {{1, 4, 1}, {19, 4, 1}, {20, 8, 2}, {29, 8, 2}, {30, 12, 4}, {45, 16, 5}, {50, 20, 6}, {90, 20, 6}};
    EnemyBody* boss = EternalBoss(2);
    boss->eternalAddCountScalesByWorld = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        // One boss serves all rows, so the count has to follow the spawner's current world, not
        // the world it spawned in.
        spawnerprobe::SetWorldNumber(spawner, c.world);
        EXPECT_EQ(boss->EternalAddCountForWave(), c.adds);
        EXPECT_EQ(boss->EternalReturnThresholdFor(c.adds), c.returnThreshold);
    }
}

TEST_F(EternalIntermission, ShieldingWaveLendsSevenPercentPerLivingAdd) {
    EnemyBody* boss = EternalBoss(3, 0.5f);
    const BigDouble max = boss->bossHealth;
    HitTo(boss, 0.4, 0.3);
    EXPECT_FALSE(boss->IsInEternalIntermission());
    EXPECT_NEAR(Fraction(boss), 1.0 / 3.0, 1e-6);
    EXPECT_TRUE(boss->IsTargetable());  // it stays on the field
    // 2.02 s brings the first add. With a stagger of 0.5 s, the two 26-frame steps (0.52 s) bring
    // one more each, at about 2.54 s and 3.06 s.
    Frames(101, 0.02f);
    EXPECT_NEAR((boss->eternalAddShield / max).ToDouble(), 0.07, 1e-6);
    Frames(26, 0.02f);
    EXPECT_NEAR((boss->eternalAddShield / max).ToDouble(), 0.14, 1e-6);
    Frames(26, 0.02f);
    auto adds = Adds(boss);
    ASSERT_EQ(adds.size(), 3u);
    EXPECT_NEAR((boss->eternalAddShield / max).ToDouble(), 0.21, 1e-6);
    EXPECT_NEAR((boss->GetHealthBarShieldAmount() / max).ToDouble(), 0.21, 1e-6);
    Frames(4, 0.02f);
    ASSERT_EQ(boss->eternalAddShieldLinks.size(), 3u);
    for (auto& link : boss->eternalAddShieldLinks) {
        ASSERT_TRUE(link.Renderer);
        EXPECT_TRUE(link.Renderer->enabled());
        EXPECT_EQ(link.Renderer->gameObject()->name(), "EternalAddShieldLink");
        engine::Vector3 end = link.Renderer->GetPosition(1);
        EXPECT_NEAR(end.y, boss->transform().position().y + 0.35f, 1e-5);
    }

    // Two living adds cap the shield at 2 x 7 %, so it drops from 0.21 to 0.14.
    Kill(adds[0]);
    EXPECT_NEAR((boss->eternalAddShield / max).ToDouble(), 0.14, 1e-6);
    EXPECT_EQ(boss->eternalAddShieldLinks.size(), 2u);
    // Worn down to 5 %.
    boss->TakeDamageNoText(max * BigDouble(0.09), "Arrow");
    EXPECT_NEAR((boss->eternalAddShield / max).ToDouble(), 0.05, 1e-6);
    EXPECT_NEAR(Fraction(boss), 1.0 / 3.0, 1e-6);
    // One living add allows 0.07. The worn shield of 0.05 is below that, so it is neither cut nor
    // refilled.
    Kill(adds[1]);
    EXPECT_NEAR((boss->eternalAddShield / max).ToDouble(), 0.05, 1e-6);  // under the cap of one add
    // The shield absorbs 0.05 of the 0.08 and health loses the remaining 0.03.
    boss->TakeDamageNoText(max * BigDouble(0.08), "Arrow");
    EXPECT_NEAR(Fraction(boss), 1.0 / 3.0 - 0.03, 1e-6);  // the rest gets through
    Kill(adds[2]);
    EXPECT_FALSE(boss->eternalAddShieldActive);
    EXPECT_TRUE(boss->eternalAddShieldLinks.empty());
    EXPECT_EQ(boss->eternalAddShield, BigDouble::Zero);
}

TEST_F(EternalIntermission, NoAddTemplatesEndsTheIntermissionAtOnce) {
    EnemyBody* boss = EternalBoss(2);
    // Cleared after the spawn, so the phase itself meets the empty list. It still counts as
    // triggered, but the boss must not wait for adds that cannot come.
    boss->eternalAddPrefabs.clear();
    HitTo(boss, 0.7, 0.6);
    EXPECT_FALSE(boss->IsInEternalIntermission());
    EXPECT_TRUE(boss->eternalFirstPhaseTriggered);
    EXPECT_TRUE(boss->GetComponent<engine::Collider2D>()->enabled());
}

TEST_F(EternalIntermission, AppearanceSoundPlaysOnSpawnOnLeavingAndOnReturn) {
    // Recording has to start before the boss spawns, or its first appearance sound would be
    // missed.
    engine::Audio::Record();
    DualVolumeControl::Create();
    auto appearances = [] {
        int n = 0;
        for (const auto& e : engine::Audio::Recording()->entries()) {
            std::string clip = e.clip;
            // Lowercased so the match ignores the clip name's case; the unsigned char parameter
            // keeps tolower defined for negative char values.
            std::transform(clip.begin(), clip.end(), clip.begin(), [](unsigned char c) { return std::tolower(c); });
            if (e.kind == engine::RecordingAudioBackend::Kind::Play && clip.find("eternalbossappearance") != std::string::npos) ++n;
        }
        return n;
    };
    EnemyBody* boss = EternalBoss(2);
    ASSERT_TRUE(boss->soundPlayer);
    // Later counts are relative to this one, so the spawn may play the sound more than once.
    const int atSpawn = appearances();
    ASSERT_GE(atSpawn, 1);
    HitTo(boss, 0.7, 0.6);
    ASSERT_TRUE(boss->IsInEternalIntermission());
    EXPECT_EQ(appearances(), atSpawn + 1);
    Frames(105, 0.02f);
    auto adds = Adds(boss);
    ASSERT_EQ(adds.size(), 2u);
    Kill(adds[0]);
    ASSERT_FALSE(boss->IsInEternalIntermission());
    EXPECT_EQ(appearances(), atSpawn + 2);
}

TEST_F(EternalIntermission, BossStandsStillThroughTheIntermission) {
    EnemyBody* boss = EternalBoss(2);
    // The helper set bossSpeed to 0, so the boss is given a speed here. Seeing it walk first
    // proves that the later standstill comes from the intermission.
    boss->bossSpeed = boss->speed = 1;
    boss->RecalculateSpeed();
    const float start = boss->transform().position().x;
    Frames(10, 0.02f);
    ASSERT_LT(boss->transform().position().x, start);  // walking to the castle
    HitTo(boss, 0.7, 0.6);
    ASSERT_TRUE(boss->IsInEternalIntermission());
    const float x = boss->transform().position().x;
    Frames(50, 0.02f);
    EXPECT_NEAR(boss->transform().position().x, x, 1e-4);
}

TEST_F(EternalIntermission, AwayTheBossRegeneratesAsAnyInvincibleBoss) {
    EnemyBody* boss = EternalBoss(2);
    HitTo(boss, 0.7, 0.6);
    ASSERT_TRUE(boss->IsInEternalIntermission());
    // 50 frames are 1 s, so health climbs from 0.667 to about 0.717, before any add arrives.
    Frames(50, 0.02f);  // 5 % of the maximum per second
    EXPECT_NEAR(Fraction(boss), 2.0 / 3.0 + 0.05, 1e-3);
}

TEST_F(EternalIntermission, BossDeathTakesOnlyTheAddsItStillTracks) {
    EnemyBody* boss = EternalBoss(2);
    HitTo(boss, 0.7, 0.6);
    Frames(105, 0.02f);
    auto first = Adds(boss);
    ASSERT_EQ(first.size(), 2u);
    Kill(first[0]);
    ASSERT_FALSE(boss->IsInEternalIntermission());
    // 0.6 s outlasts the half second of invincibility after the return, so the next hit can land.
    Frames(30, 0.02f);
    // The shielding wave forgets the survivor of the first wave, then brings its own.
    HitTo(boss, 0.4, 0.3);
    Frames(105, 0.02f);
    auto second = Adds(boss);
    ASSERT_EQ(second.size(), 2u);
    for (EnemyBody* add : second) ASSERT_NE(add, first[1]);
    // Both phases have already been triggered, so this blow kills without setting a flag by hand.
    Kill(boss);
    EXPECT_TRUE(boss->isDead);
    for (EnemyBody* add : second) {
        EXPECT_TRUE(add->isDead);
        EXPECT_TRUE(add->suppressSplitChildrenForCurrentDeath);
    }
    // The first wave's survivor is no longer in the boss's list, so the boss's death must leave it
    // alive.
    EXPECT_FALSE(first[1]->isDead);
}

}  // namespace
