// The deer: what sets a charge off, whom it rams and how, and the wall figure around it.
#include "combat/pets/DeerChargePassive.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "src/combat/pets/PetFieldTestSupport.h"

namespace {

// Puts a deer passive on the field's pet. A charge needs three things together: the cooldown over,
// a recent loss of castle life, and an enemy near the castle. The tests therefore place enemies by
// their offset from the castle and time their calls to HurtCastle.
class DeerCharge : public vtest::PetField {
protected:
    void SetUp() override {
        PetField::SetUp();
        int layer = engine::LayerMask::NameToLayer("Enemy");
        // The layer table may already hold the name. A number is assigned only when the lookup
        // answers below zero.
        if (layer < 0) {
            layer = 20;
            engine::LayerMask::SetLayerName(layer, "Enemy");
        }
        walker->SetLayer(layer);
        deer = std::make_shared<DeerChargePassiveSO>();
        deer->name = "Deer";
        deer->enemyLayer = {"Enemy"};
        deer->fallbackSprite = "circle";
        MakePets(deer);
    }
    // Speed and position are set again after the first frame, so nothing that frame did to them
    // remains. The huge life keeps the enemy standing through the hits of a whole test.
    EnemyBody* Enemy(engine::Vector3 offsetFromCastle) {
        EnemyBody* e = SpawnAt(walker, 1, castleObject->transform().position() + offsetFromCastle);
        e->speed = 0;  // the pool was filled before the fixture stilled the template
        Frame();
        e->speed = 0;
        e->transform().SetPosition(castleObject->transform().position() + offsetFromCastle);
        Frame();
        e->gameObject()->SetLayer(engine::LayerMask::NameToLayer("Enemy"));
        e->currentHealth = 1e12;
        e->maxHealth = 1e12;
        return e;
    }
    // The castle loses a little life now.
    void HurtCastle() { life->ApplyTrueSelfDamagePercent(0.01f); }
    const DeerChargePassiveSO::State* State() const { return deer->Find(Context()); }
    std::shared_ptr<DeerChargePassiveSO> deer;
};

TEST_F(DeerCharge, ItChargesOnlyWhenTheCastleWasHurtLatelyAndAnEnemyIsNear) {
    Enemy({2.6f, 0, 0});
    Equip();
    HurtCastle();  // before the first cooldown ends: not seen
    // The cooldown ends at 15 s, so this leaves 0.6 s in which a loss remembered from the start
    // would show as a charge.
    Seconds(15.6f);
    ASSERT_NE(State(), nullptr);
    EXPECT_EQ(State()->charges, 0);
    life->LifeChanged.Raise(life->currentHealth + engine::BigDouble(5));  // regeneration: never a loss
    Seconds(0.6f);
    EXPECT_EQ(State()->charges, 0);
    HurtCastle();
    Seconds(0.6f);
    EXPECT_EQ(State()->charges, 0) << "2.6 from the castle is too far";
    // 2.4 is near enough where 2.6 was not, so the reach ends between the two. The castle is hurt
    // again to make the loss a recent one.
    Enemy({2.4f, 0, 0});
    HurtCastle();
    Seconds(0.6f);
    EXPECT_EQ(State()->charges, 1);
}

TEST_F(DeerCharge, AnEnemyTouchedOnManyFramesIsRammedOnceInFourPulses) {
    EnemyBody* e = Enemy({1.0f, 0, 0});
    Equip();
    Seconds(15.1f);
    HurtCastle();
    const engine::BigDouble hit = archer->CalculateFinalDamage();
    // Every step of the deer's damage as it lands.
    std::vector<double> steps;
    double last = 0;
    // The meter holds a running total, so the growth from one frame to the next is one pulse. The
    // last total is kept outside, which lets a second call carry on where the first stopped.
    auto watch = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Frame();
            const double total = meter->TotalFor("Deer Charge").ToDouble();
            if (total > last) steps.push_back(total - last);
            last = total;
        }
    };
    watch(1.0f);
    ASSERT_NE(State(), nullptr);
    ASSERT_EQ(State()->charges, 1);
    EXPECT_EQ(State()->rams, 1);
    watch(2.5f);
    EXPECT_EQ(State()->rams, 1) << "once per charge";
    const PetPassiveContext ctx = Context();
    // The charge is worth 100 percent of the archer's hit, and the four pulses share it: a quarter
    // of the whole each.
    const double whole = pets->CalculatePetPassiveDamage(ctx, 100, hit).ToDouble();
    EXPECT_NEAR(last, whole, 1e-3);
    ASSERT_EQ(steps.size(), 4u) << "four pushes";
    for (double step : steps) EXPECT_NEAR(step, whole / 4, 1e-3);
    (void)e;
}

TEST_F(DeerCharge, BossesAndPortalsAreNeitherTargetsNorRammed) {
    EnemyBody* boss = Enemy({1.0f, 0, 0});
    boss->isBoss = true;
    EnemyBody* portal = Enemy({1.2f, 0, 0});
    portal->isPortal = true;
    Equip();
    Seconds(15.1f);
    HurtCastle();
    Seconds(1);
    ASSERT_NE(State(), nullptr);
    EXPECT_EQ(State()->charges, 0);
    // It stands farther out on the same line, so the run towards it passes through the boss at 1.0
    // and the portal at 1.2.
    Enemy({2.0f, 0, 0});
    HurtCastle();
    Seconds(3.5f);
    EXPECT_EQ(State()->charges, 1);
    EXPECT_EQ(State()->rams, 1) << "the walker, not the boss or the portal it ran through";
}

TEST_F(DeerCharge, AChargeBelowTheCastleRunsDownAndSwitchingOffMidRunBringsTheDeerBack) {
    Enemy({0, -1.0f, 0});
    Equip();
    engine::GameObject* figure = Figure();
    ASSERT_NE(figure, nullptr);
    Seconds(15.1f);
    HurtCastle();
    Seconds(0.6f);
    ASSERT_NE(State(), nullptr);
    ASSERT_TRUE(State()->Agent);
    const float y0 = State()->SpawnPosition.y;
    EXPECT_LT(State()->Agent->transform().position().y, y0) << "downwards, never above its start";
    EXPECT_FALSE(figure->activeSelf()) << "the wall figure is hidden during the run";
    // A handle of its own lets the test ask about the agent after the pet is taken off, without
    // going through the passive's state.
    engine::Ref<engine::GameObject> agent = State()->Agent;
    pets->TryUnequipPet(0);
    EXPECT_TRUE(figure->activeSelf());
    // The agent's removal shows after a frame, while the figure is back within the call itself.
    Frame();
    EXPECT_FALSE(agent) << "the agent is gone";
}

TEST_F(DeerCharge, APassiveCooldownOfAQuarterSpacesChargesAtLeastElevenAndAQuarterSecondsApart) {
    Enemy({1.0f, 0, 0});
    Equip();
    // The pet is taken off so that the passive can be started by hand with a context that has no
    // copy and reads the faked stats. A quarter off 15 s gives 11.25 s.
    pets->TryUnequipPet(0);
    pets->push.FakeStatedForTests(pet, {.PassiveCooldown = 0.25});
    const PetPassiveContext ctx(pets->gameObject(), pet, 0, nullptr, pets, PetPassiveTier::ThreeStar, 0, 1);
    deer->OnEquip(ctx);
    std::vector<float> starts;
    int seen = 0;
    for (int i = 0; i < 60 * 40; ++i) {
        // Hurt twice a second, the castle has a recent loss at any time, which leaves the cooldown
        // as the thing that spaces the charges.
        if (i % 30 == 0) HurtCastle();
        Frame();
        const auto* s = deer->Find(ctx);
        if (s && s->charges > seen) {
            seen = s->charges;
            starts.push_back(engine::Time::time());
        }
    }
    ASSERT_GE(starts.size(), 2u);
    // The tolerance leaves room for the half second that may pass between the end of the cooldown
    // and the next loss.
    EXPECT_NEAR(starts[0], 11.25f, 0.6f);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 11.25f);
    deer->OnUnequip(ctx);
}

TEST_F(DeerCharge, TheDescriptionNamesCooldownAndDamage) {
    // An empty context has no manager to read bonuses from, so the text shows the base values.
    EXPECT_EQ(deer->GetDescription(PetPassiveContext()),
              "Knockbacks enemies every <color=#66FF66>15s</color> and deals <color=#66FF66>100%</color> damage split "
              "across the knockback pulses.");
}

}  // namespace
