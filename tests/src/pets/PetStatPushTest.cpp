// The equipped pets' stat push: what a copy's open slots sum to, in which units, which rows
// they state for the archer, the castle and the spells, and how a change restates them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pets/PetStatPush.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::FakeArcher;
using pettest::FakeCastle;
using pettest::PetsTest;
using S = StatType;

// The fakes stand in for the archer and the castle. No test hands them to the push; the tests
// state a pet's stats and then read from the fakes what arrived.
class PetPush : public PetsTest {
protected:
    // The pet's slots with these stats and values, all open.
    static void SetSlots(PetInstance& c, std::vector<std::pair<S, float>> stats) {
        // The loop runs over the slots the copy already has, not over the stats: stats beyond the
        // last slot are dropped, and slots beyond the last stat are reset and left closed. The
        // list must therefore exist, with enough slots, before this is called.
        for (size_t i = 0; i < c.statSlots->size(); ++i) {
            PetStatSlot& s = (*c.statSlots)[i];
            s = PetStatSlot{};
            if (i >= stats.size()) continue;
            s.isUnlocked = s.hasValue = true;
            s.statType = stats[i].first;
            s.value = stats[i].second;
        }
    }
    FakeArcher fakeArcher;
    FakeArcher* archer = &fakeArcher;
    FakeCastle fakeCastle;
    FakeCastle* castle = &fakeCastle;
    // The fakes are fixture members, so they already exist when the manager is made.
    PetManagerBody* MakeWithReceivers() {
        PetManagerBody* m = MakeManager();
        return m;
    }
};

TEST_F(PetPush, SumsAreConvertedPerStat) {
    PetManagerBody* m = MakeManager();
    auto c = std::make_shared<PetInstance>(Pet("Moss Turtle"), 1, 1, 4, 1, 0, 0);
    // Flat HP passes through as it is, and percents become fractions, 5 to 0.05 and 2 to 0.02.
    // Life regen is the exception: it is divided by 10,000, so 50 becomes 0.005 and not 0.5.
    SetSlots(*c, {{S::FlatHP, 150}, {S::MaxHPPercent, 5}, {S::LifeRegenPercent, 50}, {S::SoulPowerChance, 2}});
    PetStatPush::Totals s = m->push.Sum(c.get());
    EXPECT_DOUBLE_EQ(s.FlatHp, 150);
    EXPECT_DOUBLE_EQ(s.MaxHpPercent, 0.05);
    EXPECT_DOUBLE_EQ(s.LifeRegenPercent, 0.005);
    EXPECT_NEAR(s.SoulPowerChance, 0.02, 1e-9);
    EXPECT_FALSE(s.HasBowStats());
    EXPECT_FALSE(s.HasSpellStats());

    (*c->statSlots)[1].isUnlocked = false;  // a closed slot adds nothing
    EXPECT_DOUBLE_EQ(m->push.Sum(c.get()).MaxHpPercent, 0);

    // Neither stat adds to the sum, but they are told apart: spell penetration is noted as warned
    // about, while pet damage is passed over silently.
    SetSlots(*c, {{S::SpellPenetration, 3}, {S::PetDamage, 9}});
    EXPECT_TRUE(m->push.Sum(c.get()).IsEffectivelyZero());
    EXPECT_TRUE(m->push.Warned(S::SpellPenetration));
    EXPECT_FALSE(m->push.Warned(S::PetDamage));
}

TEST_F(PetPush, ADefensivePetFeedsOnlyTheCastle) {
    PetManagerBody* m = MakeWithReceivers();
    PetInstanceRef c = Summon(m, "Moss Turtle");
    SetSlots(*c, {{S::FlatHP, 150}, {S::MaxHPPercent, 5}});
    ASSERT_TRUE(m->TryEquipPet(0, c));
    EXPECT_DOUBLE_EQ(castle->flatHP(), 150);
    EXPECT_FLOAT_EQ(castle->percentHP(), 0.05f);
    EXPECT_FALSE(archer->HasRows());
}

TEST_F(PetPush, AttackSpeedIsRoundedHalfToEven) {
    PetManagerBody* m = MakeWithReceivers();
    PetInstanceRef c = Summon(m, "Ember Kit");
    // The halves tell the rounding rule apart: 2.5 goes down to 2 and 3.5 up to 4, where rounding
    // halves up would turn 2.5 into 3.
    const std::pair<float, int> table[] = {{2.5f, 2}, {3.5f, 4}, {2.4f, 2}};
    for (auto [value, pushed] : table) {
        SetSlots(*c, {{S::AttackSpeed, value}});
        m->push.State(c);
        EXPECT_EQ(archer->attackSpeed(), pushed) << value;
        // Taking the record back between rows returns the archer to 0, so each value is measured
        // alone.
        m->push.TakeBack(c->pet);
        EXPECT_EQ(archer->attackSpeed(), 0);
    }
}

TEST_F(PetPush, ABondStepReplacesTheRecordOnceAndReequippingLeavesOneRecord) {
    PetManagerBody* m = MakeWithReceivers();
    auto hp = std::make_shared<PetStatTemplate>();
    hp->statType = S::FlatHP;
    hp->minValue = 10;
    hp->baseGrowthPerBond = 4;
    Tune(*m, [&](PetTuning& t) { t.statTemplates.push_back(hp); });
    PetInstanceRef c = Summon(m, "Moss Turtle");
    ASSERT_TRUE(m->TryEquipPet(0, c));
    EXPECT_NEAR(castle->flatHP(), 10, 1e-4);
    EXPECT_EQ(castle->flatHPRows(), 1);

    m->AddBondingStones(1000);
    ASSERT_TRUE(m->TryUpgradePet(c));
    // One bond step adds the growth of 4 times 1.45 to the base of 10, which makes 15.8. Had the
    // new row been added beside the old one, the castle would read 25.8.
    EXPECT_NEAR(castle->flatHP(), 10 + 4 * 1.45, 1e-4);
    EXPECT_EQ(castle->flatHPRows(), 1) << "the bond step restates the pet's row";

    ASSERT_TRUE(m->TryUnequipPet(0));
    EXPECT_NEAR(castle->flatHP(), 0, 1e-9);
    EXPECT_EQ(castle->flatHPRows(), 0);
    // The bond step is kept while the pet is unequipped, so equipping it again states 15.8 and not
    // the starting 10.
    ASSERT_TRUE(m->TryEquipPet(0, c));
    EXPECT_NEAR(castle->flatHP(), 10 + 4 * 1.45, 1e-4);
    EXPECT_EQ(m->push.StatedCount(), 1u);
}

TEST_F(PetPush, PassiveCooldownIsAPercentCappedAtFortyPercent) {
    PetManagerBody* m = MakeWithReceivers();
    PetInstanceRef c = Summon(m, "Ember Kit");
    // The multiplier is 1 minus the value over 100, so 4 gives 0.96. A value of 80 would give 0.2,
    // but the cut stops at 40 percent and leaves 0.6.
    const std::pair<float, float> table[] = {{1, 0.99f}, {4, 0.96f}, {0.5f, 0.995f}, {80, 0.6f}};
    for (auto [value, multiplier] : table) {
        SetSlots(*c, {{S::PassiveCooldown, value}});
        // The record is not taken back between rows, so each pass also shows that stating a pet
        // again replaces its earlier cooldown.
        m->push.State(c);
        EXPECT_FLOAT_EQ(m->push.CooldownMultiplier(c->pet), multiplier) << value;
    }
    // Stating a copy with no open slots removes the pet's record altogether. The multiplier then
    // reads 1, and a cooldown of 10 seconds stays 10.
    SetSlots(*c, {});
    m->push.State(c);
    EXPECT_FLOAT_EQ(m->push.CooldownMultiplier(c->pet), 1.0f);
    EXPECT_FALSE(m->push.HasStated(c->pet));
    EXPECT_FLOAT_EQ(m->push.AdjustedCooldownSeconds(c->pet, 10, 2), 10);
}

TEST_F(PetPush, ThePassiveCooldownSlotReadsAsItShowsAfterABondStep) {
    // The slot grows by 0.1 per bond step and shows "+1.1%": it pushes 1.1 %, not 40 %.
    PetManagerBody* m = MakeWithReceivers();
    PetInstanceRef c = Summon(m, "Ember Kit");
    m->AddAwakeningStones(45);
    ASSERT_TRUE(m->TryUnlockAwakenedSlot(c, 1));
    ASSERT_TRUE(m->TryUnlockAwakenedSlot(c, 2));
    ASSERT_TRUE(m->TryEquipPet(0, c));
    EXPECT_EQ((*c->statSlots)[2].displayValue, "+1.0%");
    EXPECT_FLOAT_EQ(m->push.CooldownMultiplier(c->pet), 0.99f);
    m->AddBondingStones(25);
    ASSERT_TRUE(m->TryUpgradePet(c));
    EXPECT_EQ((*c->statSlots)[2].displayValue, "+1.1%");
    // The shown text and the pushed value must agree: +1.1% means 1 minus 0.011, which is 0.989.
    EXPECT_NEAR(m->push.CooldownMultiplier(c->pet), 0.989f, 1e-6);
}

TEST_F(PetPush, APetsRowsAreItsOwnAndOutliveNoOneElses) {
    // Two pets with the same stat: each states its own row; taking one back leaves the other.
    PetStatPush push;
    auto a = std::make_shared<PetInstance>(Pet("Moss Turtle"), 1, 1, 4, 1, 0, 0);
    auto b = std::make_shared<PetInstance>(Pet("Ember Kit"), 1, 1, 4, 1, 0, 0);
    // SetSlots fills just the slots that are there, so the capacity has to be ensured first.
    a->EnsureStatSlotCapacity(4);
    b->EnsureStatSlotCapacity(4);
    SetSlots(*a, {{S::FlatHP, 100}});
    SetSlots(*b, {{S::FlatHP, 30}});
    push.State(a);
    push.State(b);
    EXPECT_EQ(castle->flatHPRows(), 2);
    EXPECT_DOUBLE_EQ(castle->flatHP(), 130);
    // Adding the row a second time would bring the castle to 230.
    push.State(a);  // restated, not added
    EXPECT_DOUBLE_EQ(castle->flatHP(), 130);
    push.TakeBack(a->pet);
    EXPECT_DOUBLE_EQ(castle->flatHP(), 30);
    // Taking back a pet that has no record does nothing. Subtracting its 100 again would drive the
    // castle to -70 and spoil the other pet's 30.
    push.TakeBack(a->pet);  // nothing left to take
    EXPECT_DOUBLE_EQ(castle->flatHP(), 30);
    push.TakeBackAll();
    EXPECT_EQ(castle->flatHPRows(), 0);
    EXPECT_EQ(push.StatedCount(), 0u);
}

}  // namespace
