// The orbiting wisp: its laps, where it may hit, how often, when orbits start, and two
// wisps keeping a shared cycle.
#include "combat/pets/WispOrbitPassive.h"

#include <gtest/gtest.h>

#include "src/combat/pets/PetFieldTestSupport.h"

namespace {

constexpr float kPi = 3.14159265f;

class WispOrbit : public vtest::PetField {
protected:
    void SetUp() override {
        PetField::SetUp();
        orbit = std::make_shared<WispPassiveSO>();
        orbit->name = "Orbit";
        // With the home angle off, the laps count from zero, so three of them end at 6 pi wherever
        // the wisp's home lies.
        orbit->useHomeAngle = false;
        MakePets(orbit);
    }
    std::shared_ptr<WispPassiveSO> orbit;
};

TEST_F(WispOrbit, ThreeLapsOfTwoSecondsRunFromZeroToSixPiAndTheFirstComesAfterTheCooldown) {
    Equip();
    const WispPassiveSO::State* s = orbit->Find(Context());
    ASSERT_NE(s, nullptr);
    // The probes at 14.9 s and 15.1 s bracket the 15 s cooldown: equipping alone does not start an
    // orbit.
    Seconds(14.9f);
    EXPECT_TRUE(s->orbitStarts.empty());
    Seconds(0.2f);
    ASSERT_EQ(s->orbitStarts.size(), 1u);
    EXPECT_NEAR(s->orbitStarts[0], 15.0, 0.05);
    ASSERT_TRUE(s->Agent);
    EXPECT_TRUE(s->Agent->IsOrbiting());
    // This reaches 21.3 s. The orbit began at 15.0, so approach and laps ended at 21.15 and the
    // angle stands at its final value while the wisp is on its way back.
    Seconds(6.2f);  // approach 0.15 + laps 6
    EXPECT_NEAR(s->Agent->LastAngle(), 6 * kPi, 1e-4);
    // At 21.8 s the whole orbit, 0.15 + 6 + 0.35 = 6.5 s from 15.0, is over.
    Seconds(0.5f);
    EXPECT_FALSE(s->Agent->IsOrbiting());
    EXPECT_EQ(orbit->GetOrbitDurationSeconds(), 0.15f + 6 + 0.35f);
}

TEST_F(WispOrbit, TheLargestCooldownStatBringsTheFirstOrbitAtNineSeconds) {
    // A context without a copy reads the pet's pushed stats (stack 1: the slot's own
    // activation, stack 0, keeps its own timing).
    const PetPassiveContext ctx(pets->gameObject(), pet, 0, nullptr, pets, PetPassiveTier::ThreeStar, 1, 2);
    Equip();
    // A stat of 0.4 takes 40 % off the cooldown: 15 * 0.6 = 9 s.
    pets->push.FakeStatedForTests(pet, {.PassiveCooldown = 0.4});
    orbit->OnEquip(ctx);
    Seconds(9.1f);
    const WispPassiveSO::State* s = orbit->Find(ctx);
    ASSERT_TRUE(s && s->orbitStarts.size() == 1u);
    EXPECT_NEAR(s->orbitStarts[0], 9.0, 0.05);
    // This stack was equipped by hand, outside the pet manager, so the test also ends it by hand.
    orbit->OnUnequip(ctx);
}

TEST_F(WispOrbit, HitsComeOnlyLowOnTheScreenAndOncePerRefreshPerEnemy) {
    Equip();
    Seconds(0.1f);
    const WispPassiveSO::State* s = orbit->Find(Context());
    ASSERT_NE(s, nullptr);
    // Drive the agent by hand: configured, flying, an enemy in reach.
    Seconds(15.1f);
    WispAgent* agent = s->Agent.get();
    ASSERT_TRUE(agent && agent->CanApplyEffect());
    EnemyBody* e = ReadyWalker(1, {0, 0, 0});
    auto* collider = e->gameObject()->GetComponent<engine::Collider2D>();
    engine::GameObject* figure = Figure();
    // Only the height matters here, so x and z are kept. Passing frames move the wisp along its
    // orbit, which is why the height is set again before the later tries.
    const engine::Vector3 local = figure->transform().localPosition();
    figure->transform().SetLocalPosition({local.x, -0.29f, local.z});
    EXPECT_FALSE(agent->TryApplyHitEffect(collider)) << "above the ceiling: no hit";
    figure->transform().SetLocalPosition({local.x, -0.3f, local.z});
    // The ceiling itself counts as low enough: -0.29 is refused and -0.3 accepted. The refused try
    // did not use up the enemy's refresh, or this one would fail too.
    EXPECT_TRUE(agent->TryApplyHitEffect(collider));
    EXPECT_FALSE(agent->TryApplyHitEffect(collider)) << "the same enemy within the refresh";
    EnemyBody* other = ReadyWalker(1, {1, 0, 0});
    figure->transform().SetLocalPosition({local.x, -0.3f, local.z});
    EXPECT_TRUE(agent->TryApplyHitEffect(other->gameObject()->GetComponent<engine::Collider2D>())) << "each enemy its own time";
    Frames(6);  // 0.1 s: still within the refresh
    figure->transform().SetLocalPosition({local.x, -0.3f, local.z});
    EXPECT_FALSE(agent->TryApplyHitEffect(collider));
    // With the six frames before, at least 13 frames or about 0.217 s have passed since the first
    // hit. The refused try in between did not restart the wait.
    Frames(7);
    figure->transform().SetLocalPosition({local.x, -0.3f, local.z});
    EXPECT_TRUE(agent->TryApplyHitEffect(collider)) << "past 0.2 s of game clock";
}

TEST_F(WispOrbit, InASharedCycleTheFollowerStartsJustAfterTheLeadersSecondOrbitAndLeadsWhenItGoes) {
    orbit->useSharedCycleSync = true;
    Equip();
    // A second wisp pet with the same passive in slot 1.
    auto second = std::make_shared<PetDefinition>(*pet);
    second->petName = "Second Wisp";
    PetTuning tuning = pets->Tuning();
    tuning.allPets.push_back(second);
    pets->SetTuning(tuning);
    ASSERT_TRUE(pets->UnlockSlot(1));
    bool isNew = false, upgradable = false;
    PetInstanceRef other = pets->AddPetToInventoryInternal(second, isNew, upgradable, false);
    other->starLevel = 3;
    ASSERT_TRUE(pets->TryEquipPet(1, other));
    // This context describes the pet just equipped in slot 1, so that Find returns the follower's
    // state and not the leader's.
    const PetPassiveContext followerCtx(pets->gameObject(), second, 1, other, pets, PetPassiveTier::ThreeStar, 0, 1);
    const WispPassiveSO::State* lead = orbit->Find(Context());
    const WispPassiveSO::State* follow = orbit->Find(followerCtx);
    ASSERT_TRUE(lead && follow);
    // At 36.7 s the leader has started at 15.0 and 36.5, and the follower once, at about 36.62.
    // The follower sits out the leader's first orbit.
    Seconds(15.1f + 21.6f);
    ASSERT_EQ(lead->orbitStarts.size(), 2u);
    EXPECT_NEAR(lead->orbitStarts[0], 15.0, 0.05) << "the first registered leads, after its cooldown";
    EXPECT_NEAR(lead->orbitStarts[1] - lead->orbitStarts[0], 21.5, 0.05) << "15 + 0.15 + 6 + 0.35";
    ASSERT_EQ(follow->orbitStarts.size(), 1u);
    EXPECT_NEAR(follow->orbitStarts[0] - lead->orbitStarts[1], 0.12, 0.03);
    // About 36.5 + 21.5 = 58.0 s. It is worked out before slot 0 is emptied, so the leader's state
    // is not read after its pet has gone.
    const double nextLeaderStart = lead->orbitStarts[1] + 21.5;
    pets->TryUnequipPet(0);  // the leader goes: the follower leads from the stored next start
    // This runs to 58.3 s, just past the stored start. The new leader takes that time itself,
    // without the 0.12 s it trailed by as follower; the 0.05 tolerance tells the two apart.
    Seconds(21.6f);
    WispPassiveSO::SyncGroup* g = WispPassiveSO::GroupOf(pets);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->leader.get(), follow);
    ASSERT_EQ(follow->orbitStarts.size(), 2u);
    EXPECT_NEAR(follow->orbitStarts[1], nextLeaderStart, 0.05);
    pets->TryUnequipPet(1);
    // The group lasts only as long as it has a wisp: once the second one leaves, there is none for
    // these pets.
    EXPECT_EQ(WispPassiveSO::GroupOf(pets), nullptr);
}

TEST_F(WispOrbit, TheDescriptionsNameTheEffect) {
    WispPassiveSO slow;
    EXPECT_EQ(slow.GetDescription(PetPassiveContext()),
              "Orbits around the castle every <color=#66FF66>15s</color> and slows enemies.");
    WispPassiveSO burn;
    burn.hitEffectType = WispAgent::HitEffectType::Burn;
    // Direct damage adds the "hits for" clause, which the slowing wisp's text above lacks.
    burn.directDamagePercentPerHit = 50;
    EXPECT_EQ(burn.GetDescription(PetPassiveContext()),
              "Orbits around the castle every <color=#66FF66>15s</color>, hits for <color=#66FF66>50%</color> and "
              "applies 1 burn stacks.");
}

}  // namespace
