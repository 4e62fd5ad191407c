// The hawk: its interval, whom it picks, the mark every hit reads, and its way home.
#include "combat/pets/HawkMarkPassive.h"

#include <gtest/gtest.h>

#include "combat/archer/TargetManager.h"
#include "pets/passives/PetPassiveRuntime.h"
#include "src/combat/pets/PetFieldTestSupport.h"

namespace {

// Puts a hawk passive on the field's pet. The tests follow two things over game time: where the
// wall figure is, since that figure itself flies, and the damage multiplier of the enemies.
class HawkMark : public vtest::PetField {
protected:
    void SetUp() override {
        PetField::SetUp();
        hawk = std::make_shared<HawkMarkPassiveSO>();
        hawk->name = "Hawk";
        MakePets(hawk);
    }
    EnemyBody* Enemy(double health, engine::Vector3 at) {
        EnemyBody* e = ReadyWalker(1, at);
        e->currentHealth = health;
        e->maxHealth = health;
        return e;
    }
    // 1.0 means no mark. One mark gives 1.1.
    static float Mark(const EnemyBody* e) { return PetPassiveRuntime::GetDamageMultiplier(e); }
    std::shared_ptr<HawkMarkPassiveSO> hawk;
};

TEST_F(HawkMark, StrikesTheStrongestOnEachIntervalAndMarksItUntilTheNextStrike) {
    EnemyBody* weak = Enemy(1000, {1, 0, 0});
    EnemyBody* strong = Enemy(5000, {2, 0, 0});
    Equip();
    engine::GameObject* figure = Figure();
    ASSERT_NE(figure, nullptr);
    const engine::Vector3 home = figure->transform().position();
    // With an interval of 15 s the checks fall at 14.9 s at rest, 15.2 s in flight and 15.7 s
    // after the strike.
    Seconds(14.9f);
    EXPECT_FLOAT_EQ(Mark(strong), 1.0f);
    EXPECT_EQ(figure->transform().position(), home) << "resting until the interval ends";
    Seconds(0.3f);
    EXPECT_NE(figure->transform().position(), home) << "in flight";
    EXPECT_FLOAT_EQ(Mark(strong), 1.0f) << "no mark while the hawk flies";
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Mark(strong), 1.1f);
    EXPECT_FLOAT_EQ(Mark(weak), 1.0f);
    EXPECT_LT(strong->currentHealth.ToDouble(), 5000.0) << "the strike landed";
    Seconds(1);
    EXPECT_EQ(figure->transform().position(), home) << "home again";
    const double before = strong->currentHealth.ToDouble();
    // A plain hit of 100 costs 110 life through the 1.1 mark.
    strong->TakeDamageNoText(100, "Arrow");
    EXPECT_NEAR(before - strong->currentHealth.ToDouble(), 110.0, 1e-3) << "every hit reads the mark";
}

TEST_F(HawkMark, APassiveCooldownOfFortyPercentStrikesEveryNineSeconds) {
    EnemyBody* e = Enemy(5000, {2, 0, 0});
    // The pet's pushed stats carry the cap; a context without a copy reads them. With no
    // figure in its slot the mark lands at once, on the interval.
    pets->push.FakeStatedForTests(pet, {.PassiveCooldown = 0.4});
    const PetPassiveContext ctx(pets->gameObject(), pet, 3, nullptr, pets, PetPassiveTier::ThreeStar, 0, 1);
    hawk->OnEquip(ctx);
    // 40 percent off 15 s is 9 s, so the checks at 8.9 s and 9.1 s stand on either side of the
    // strike.
    Seconds(8.9f);
    EXPECT_FLOAT_EQ(Mark(e), 1.0f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(Mark(e), 1.1f);
    EXPECT_NE(hawk->GetDescription(ctx).find("<color=#66FF66>9s</color>"), std::string::npos);
    hawk->OnUnequip(ctx);
    EXPECT_FLOAT_EQ(Mark(e), 1.0f);
}

TEST_F(HawkMark, TwoStacksMarkTheSameEnemyTwiceOver) {
    EnemyBody* e = Enemy(5000, {2, 0, 0});
    // Without a picture the pet gets no figure to fly, so the mark is there at 15.1 s, when a
    // flying hawk would still be on its way.
    pet->icon.clear();
    pet->iconPlaceholder.clear();
    Equip();
    ASSERT_TRUE(copy->threeStarPassives && !copy->threeStarPassives->empty());
    (*copy->threeStarPassives)[0].stacks = 2;
    // The copy's stack count was changed after equipping, and the running passives take it up
    // through this refresh.
    pets->RefreshEquippedPetStats(copy);
    Seconds(15.1f);
    // The stacks multiply: 1.1 * 1.1 = 1.21.
    EXPECT_NEAR(Mark(e), 1.21f, 1e-5);
    pets->TryUnequipPet(0);
    EXPECT_FLOAT_EQ(Mark(e), 1.0f);
}

TEST_F(HawkMark, AManualLockWinsAndTiesGoToTheFirstListed) {
    EnemyBody* first = Enemy(3000, {1, 0, 0});
    EnemyBody* second = Enemy(3000, {2, 0, 0});
    // Equal life, so the one listed first is kept.
    EXPECT_EQ(HawkMarkPassiveSO::FindPreferredTarget(), first);
    EXPECT_FALSE(HawkMarkPassiveSO::ShouldRetarget(first, second)) << "only strictly more health turns the hawk";
    second->currentHealth = 3001;
    EXPECT_TRUE(HawkMarkPassiveSO::ShouldRetarget(first, second));
    auto* tm = engine::GameObject::Create("Targets")->AddComponent<TargetManager>();
    tm->CurrentTarget = first;
    tm->manualTargetLocked = true;
    ASSERT_TRUE(tm->HasManualTargetLock());
    EXPECT_EQ(HawkMarkPassiveSO::FindPreferredTarget(), first) << "the locked enemy, though another has more health";
    // Turning to the locked enemy is right even though it has less life than the current one, 3000
    // against 3001.
    EXPECT_TRUE(HawkMarkPassiveSO::ShouldRetarget(second, first));
    first->isDead = true;
    EXPECT_EQ(HawkMarkPassiveSO::FindPreferredTarget(), second) << "a lock on a dead enemy is ignored";
}

TEST_F(HawkMark, UnequippingMidFlightSendsTheHawkHomeAndTakesTheMarkAway) {
    EnemyBody* e = Enemy(5000, {2, 0, 0});
    Equip();
    engine::GameObject* figure = Figure();
    const engine::Vector3 home = figure->transform().position();
    // 15.9 s is past the first strike. Another 14.3 s makes 30.2 s, just after the second interval
    // ended at 30 s.
    Seconds(15.9f);
    ASSERT_FLOAT_EQ(Mark(e), 1.1f);
    Seconds(14.3f);  // the next strike is under way: its old mark went when it left
    EXPECT_FLOAT_EQ(Mark(e), 1.0f);
    ASSERT_NE(figure->transform().position(), home);
    pets->TryUnequipPet(0);
    EXPECT_EQ(figure->transform().position(), home);
    EXPECT_EQ(hawk->Find(Context()), nullptr);
    // Long enough for the broken-off flight to have landed, so a strike still pending would show
    // as a mark.
    Seconds(2);
    EXPECT_FLOAT_EQ(Mark(e), 1.0f);
}

TEST_F(HawkMark, TheDescriptionNamesIntervalStrikeAndMark) {
    EXPECT_EQ(hawk->GetDescription(PetPassiveContext()),
              "Every <color=#66FF66>15s</color>: strike selected/strongest enemy for <color=#66FF66>100%</color>. "
              "Mark: +10% damage taken.");
}

}  // namespace
