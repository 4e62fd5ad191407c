// Copies, fusion and equipment, bond and awakening, and the push of equipped pets' stats.
#include <gtest/gtest.h>

#include <climits>

#include "eternal/PrestigeManager.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::FakeArcher;
using pettest::FakeCastle;
using pettest::PetsTest;
using S = StatType;

class PetCopies : public PetsTest {};

TEST_F(PetCopies, SummonsAddCopiesThatShareTheirProgress) {
    PetManagerBody* m = MakeManager();
    bool isNew = false, upgradable = false;
    PetInstanceRef first = m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(first->progress, 1);
    EXPECT_EQ(first->level, 1);
    EXPECT_EQ(first->maxProgress, 4);
    EXPECT_EQ(first->starLevel, 1);
    EXPECT_TRUE(first->isNewlyAcquired);

    PetInstanceRef second = m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_FALSE(isNew);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isNewlyAcquired);
    EXPECT_EQ(first->progress, 2);
    EXPECT_EQ(second->progress, 2);
    EXPECT_EQ(first->statSlots, second->statSlots);  // one list for the pet

    m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_FALSE(upgradable);
    m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_TRUE(upgradable);  // the summon that fills the bar
    m->AddPetToInventoryInternal(Pet("Ember Kit"), isNew, upgradable, false);
    EXPECT_FALSE(upgradable);
    EXPECT_EQ(CopiesOf(m, "Ember Kit"), 5);

    // Added as an owned pet it stacks on the existing copy.
    m->AddOwnedPet(Pet("Ember Kit"));
    EXPECT_EQ(CopiesOf(m, "Ember Kit"), 5);
}

TEST_F(PetCopies, TheOldLevelUpUsesOneMoreSummonPerLevel) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef c = Summon(m, "Ember Kit");
    c->progress = 9;
    m->UpgradePets();
    EXPECT_EQ(c->level, 3);
    EXPECT_EQ(c->progress, 0);
    EXPECT_EQ(c->maxProgress, 6);
}

TEST_F(PetCopies, FusionPaysAwakeningStonesByTheNewStar) {
    PetManagerBody* m = MakeManager();
    const int paid[] = {1, 2, 3, 5, 5};
    PetInstanceRef keeper = Summon(m, "Ember Kit");
    for (int step = 0; step < 5; ++step) {
        // Two more copies at the keeper's star.
        PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
        a->starLevel = b->starLevel = keeper->starLevel;
        const int before = m->AwakeningStones();
        PetInstanceRef upgraded;
        ASSERT_TRUE(m->TryFusePets({keeper, a, b}, upgraded)) << step;
        EXPECT_EQ(upgraded, keeper);
        EXPECT_EQ(keeper->starLevel, step + 2);
        EXPECT_EQ(m->AwakeningStones() - before, paid[step]) << "to " << step + 2 << " stars";
    }
    // At six stars nothing fuses.
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    a->starLevel = b->starLevel = 6;
    PetInstanceRef upgraded;
    EXPECT_FALSE(m->TryFusePets({keeper, a, b}, upgraded));
}

TEST_F(PetCopies, AFusionThatDoesNotMatchChangesNothing) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit"), c = Summon(m, "Ember Kit");
    PetInstanceRef owl = Summon(m, "Rune Owl");
    PetInstanceRef upgraded;
    EXPECT_FALSE(m->TryFusePets({a, b, owl}, upgraded));
    EXPECT_FALSE(m->TryFusePets({a, b, b}, upgraded));  // the same copy counts once
    c->starLevel = 2;
    EXPECT_FALSE(m->TryFusePets({a, b, c}, upgraded));
    EXPECT_EQ(m->ownedPets.size(), 4u);
    EXPECT_EQ(m->AwakeningStones(), 0);

    // An object not owned stands for the first owned copy of its pet.
    c->starLevel = 1;
    auto stranger = std::make_shared<PetInstance>(Pet("Ember Kit"), 0, 0, 4, 1, 0, 0);
    EXPECT_TRUE(m->TryFusePets({stranger, b, c}, upgraded));
    EXPECT_EQ(upgraded, a);
}

TEST_F(PetCopies, AutoFuseRegroupsAfterEveryFusion) {
    PetManagerBody* m = MakeManager();
    for (int i = 0; i < 9; ++i) Summon(m, "Ember Kit");
    PetInstanceRef last;
    EXPECT_EQ(m->AutoFuseAll(last), 4);
    ASSERT_EQ(m->ownedPets.size(), 1u);
    EXPECT_EQ(m->ownedPets[0]->starLevel, 3);

    PetManagerBody* n = Restart();
    n->ownedPets.clear();
    for (int i = 0; i < 5; ++i) Summon(n, "Rune Owl");
    EXPECT_EQ(n->AutoFuseAll(last), 1);
    std::vector<int> stars;
    for (const PetInstanceRef& c : n->ownedPets) stars.push_back(c->starLevel);
    EXPECT_EQ(stars, (std::vector<int>{2, 1, 1}));
    EXPECT_FALSE(n->HasAutoFuseCandidates());  // a two-star and two one-stars
    Summon(n, "Rune Owl");
    EXPECT_TRUE(n->HasAutoFuseCandidates());
}

TEST_F(PetCopies, AFusionToFiveStarsFoldsTheOtherCopiesInSilently) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef keeper = Summon(m, "Ember Kit");
    keeper->starLevel = 4;
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    a->starLevel = b->starLevel = 4;
    Summon(m, "Ember Kit");
    Summon(m, "Ember Kit");
    ASSERT_TRUE(m->TryEquipPet(0, Pet("Ember Kit")));
    int removedEvents = 0;
    auto sub = m->PetRemoved.Subscribe([&](PetInstanceRef) { ++removedEvents; });
    PetInstanceRef upgraded;
    ASSERT_TRUE(m->TryFusePets({keeper, a, b}, upgraded));
    EXPECT_EQ(m->ownedPets.size(), 1u);
    EXPECT_EQ(removedEvents, 2);  // the two fused copies; the folded ones raise nothing
    EXPECT_EQ(m->GetEquippedInstance(0), keeper);
}

TEST_F(PetCopies, EquipmentSlots) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    auto stranger = std::make_shared<PetInstance>(Pet("Rune Owl"), 1, 1, 4, 1, 0, 0);
    EXPECT_FALSE(m->TryEquipPet(1, a));  // locked
    EXPECT_FALSE(m->TryEquipPet(0, stranger));
    EXPECT_FALSE(m->TryUnequipPet(0));  // empty

    int equipped = 0;
    auto sub = m->PetEquipped.Subscribe([&](int, PetInstanceRef) { ++equipped; });
    ASSERT_TRUE(m->TryEquipPet(0, a));
    EXPECT_EQ(equipped, 1);
    ASSERT_TRUE(m->TryEquipPet(0, b));  // the same pet: the slot shows the other copy
    EXPECT_EQ(equipped, 1);
    EXPECT_EQ(m->GetEquippedInstance(0), b);

    // Removing the shown copy keeps the pet with the best copy left; the last one unequips.
    int unequipped = 0;
    auto sub2 = m->PetUnequipped.Subscribe([&](int, PetInstanceRef) { ++unequipped; });
    m->RemovePetInstance(b);
    EXPECT_EQ(m->GetEquippedInstance(0), a);
    EXPECT_EQ(unequipped, 0);
    m->RemovePetInstance(a);
    EXPECT_EQ(m->slots[0].equippedPet, nullptr);
    EXPECT_EQ(unequipped, 1);
}

TEST_F(PetCopies, RequirementTextsComeFromTheEternalWaveOrTheDesigner) {
    auto* prestige = engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
    prestige->unlockablePetSlots = {{"", 1, 12, ""}, {"", 2, 1, ""}};
    PetManagerBody* m = MakeManager([](PetManagerBody& p) { p.slotRequirements = {{"a"}, {"b"}, {"c"}, {"d"}}; });
    EXPECT_EQ(m->GetRequirementText(1), "Complete Eternal\nWave 2-1");
    EXPECT_EQ(m->GetRequirementText(2), "Unlocked automatically");
    EXPECT_EQ(m->GetRequirementText(3), "d");
    EXPECT_EQ(m->GetRequirementText(9), "");

    prestige->unlockablePetSlots = {{"", 1, 12, ""}, {"", 3, 42, ""}};
    prestige->ApplyPetSlotUnlocks(20);
    EXPECT_TRUE(m->slots[1].isUnlocked);
    EXPECT_FALSE(m->slots[3].isUnlocked);
}

// --- bond and awakening ---------------------------------------------------------------------

class PetBond : public PetsTest {};

TEST_F(PetBond, CostsFollowTheCurveOrTheFormula) {
    PetManagerBody* m = MakeManager();
    const std::pair<int, int> curve[] = {{-3, 25}, {0, 25},  {1, 28},  {5, 75},    {10, 125},  {20, 350},
                                         {30, 750}, {40, 1375}, {50, 2000}, {80, 2000}};
    for (auto [bond, cost] : curve) EXPECT_EQ(m->GetUpgradeCostForBondLevel(bond), cost) << bond;
    m->upgradeCostCurve = engine::AnimationCurve();
    const std::pair<int, int> formula[] = {{0, 25}, {1, 37}, {2, 53}, {10, 325}};
    for (auto [bond, cost] : formula) EXPECT_EQ(m->GetUpgradeCostForBondLevel(bond), cost) << bond;
}

TEST_F(PetBond, ABondStepIsPaidInBondingStonesAndRaisesEveryCopy) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    int cost = -1;
    std::string reason;
    EXPECT_FALSE(m->CanUpgradePet(nullptr, cost, reason));
    EXPECT_EQ(reason, "No pet selected.");
    EXPECT_EQ(cost, 0);

    m->AddBondingStones(24);
    EXPECT_FALSE(m->CanUpgradePet(a, cost, reason));
    EXPECT_EQ(reason, "Not enough Bonding Stones.");
    EXPECT_FALSE(m->TryUpgradePet(a));
    EXPECT_EQ(a->bondLevel, 0);

    m->AddBondingStones(1);
    std::vector<int> balances;
    auto sub = m->BondingStonesChanged.Subscribe([&](int v) { balances.push_back(v); });
    ASSERT_TRUE(m->TryUpgradePet(a));
    EXPECT_EQ(m->BondingStones(), 0);
    EXPECT_EQ(balances, (std::vector<int>{0}));
    EXPECT_EQ(a->bondLevel, 1);
    EXPECT_EQ(b->bondLevel, 1);
}

TEST_F(PetBond, AwakeningOpensSlotsInOrderOnEveryCopy) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    m->AddAwakeningStones(10);
    int star = 0, cost = 0;
    EXPECT_FALSE(m->CanUnlockAwakenedSlot(a, 2, star, cost));
    EXPECT_FALSE(m->TryUnlockAwakenedSlot(a, 2));
    EXPECT_FALSE(m->CanUnlockAwakenedSlot(a, 0, star, cost));
    EXPECT_EQ(star, 1);
    EXPECT_EQ(cost, 0);
    EXPECT_FALSE(m->CanUnlockAwakenedSlot(a, 4, star, cost));
    EXPECT_EQ(star, 7);
    EXPECT_EQ(cost, INT_MAX);

    ASSERT_TRUE(m->TryUnlockAwakenedSlot(a, 1));  // a one-star pet: no star asked
    EXPECT_EQ(m->AwakeningStones(), 0);
    EXPECT_EQ(b->awakenedUnlockedSlotCount, 1);
    EXPECT_TRUE((*b->statSlots)[1].isUnlocked);
    EXPECT_FALSE((*b->statSlots)[2].isUnlocked);

    m->AddAwakeningStones(1000);
    ASSERT_TRUE(m->TryUnlockAwakenedSlot(a, 2));
    ASSERT_TRUE(m->TryUnlockAwakenedSlot(a, 3));
    for (int slot = 0; slot <= 4; ++slot) EXPECT_FALSE(m->CanUnlockAwakenedSlot(a, slot, star, cost)) << slot;
    EXPECT_EQ(m->AwakeningStones(), 1000 - 35 - 90);
}

// --- stat push -------------------------------------------------------------------------------

class PetPush : public PetsTest {
protected:
    // The pet's slots with these stats and values, all open.
    static void SetSlots(PetInstance& c, std::vector<std::pair<S, float>> stats) {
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
    PetManagerBody* MakeWithReceivers() {
        PetManagerBody* m = MakeManager();
        return m;
    }
};

TEST_F(PetPush, SumsAreConvertedPerStat) {
    PetManagerBody* m = MakeManager();
    auto c = std::make_shared<PetInstance>(Pet("Moss Turtle"), 1, 1, 4, 1, 0, 0);
    SetSlots(*c, {{S::FlatHP, 150}, {S::MaxHPPercent, 5}, {S::LifeRegenPercent, 50}, {S::SoulPowerChance, 2}});
    PetManagerBody::PetAggregatedStats s = m->CalculateAggregatedStats(c.get());
    EXPECT_DOUBLE_EQ(s.FlatHp, 150);
    EXPECT_DOUBLE_EQ(s.MaxHpPercent, 0.05);
    EXPECT_DOUBLE_EQ(s.LifeRegenPercent, 0.005);
    EXPECT_NEAR(s.SoulPowerChance, 0.02, 1e-9);
    EXPECT_FALSE(s.HasBowStats());
    EXPECT_FALSE(s.HasSpellStats());

    (*c->statSlots)[1].isUnlocked = false;  // a closed slot adds nothing
    EXPECT_DOUBLE_EQ(m->CalculateAggregatedStats(c.get()).MaxHpPercent, 0);

    SetSlots(*c, {{S::SpellPenetration, 3}, {S::PetDamage, 9}});
    EXPECT_TRUE(m->CalculateAggregatedStats(c.get()).IsEffectivelyZero());
    EXPECT_TRUE(m->unsupportedStatWarnings.count(S::SpellPenetration));
    EXPECT_FALSE(m->unsupportedStatWarnings.count(S::PetDamage));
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
    const std::pair<float, int> table[] = {{2.5f, 2}, {3.5f, 4}, {2.4f, 2}};
    for (auto [value, pushed] : table) {
        SetSlots(*c, {{S::AttackSpeed, value}});
        m->ApplyCurrentStatsForPet(c);
        EXPECT_EQ(archer->attackSpeed(), pushed) << value;
        m->RemoveAppliedStatsForPet(c->pet);
        EXPECT_EQ(archer->attackSpeed(), 0);
    }
}

TEST_F(PetPush, ABondStepReplacesTheRecordOnceAndReequippingLeavesOneRecord) {
    PetManagerBody* m = MakeWithReceivers();
    auto hp = std::make_shared<PetStatTemplate>();
    hp->statType = S::FlatHP;
    hp->minValue = 10;
    hp->baseGrowthPerBond = 4;
    m->statTemplates.push_back(hp);
    PetInstanceRef c = Summon(m, "Moss Turtle");
    ASSERT_TRUE(m->TryEquipPet(0, c));
    EXPECT_NEAR(castle->flatHP(), 10, 1e-4);
    EXPECT_EQ(castle->flatHPRows(), 1);

    m->AddBondingStones(1000);
    ASSERT_TRUE(m->TryUpgradePet(c));
    EXPECT_NEAR(castle->flatHP(), 10 + 4 * 1.45, 1e-4);
    EXPECT_EQ(castle->flatHPRows(), 1) << "the bond step restates the pet's row";

    ASSERT_TRUE(m->TryUnequipPet(0));
    EXPECT_NEAR(castle->flatHP(), 0, 1e-9);
    EXPECT_EQ(castle->flatHPRows(), 0);
    ASSERT_TRUE(m->TryEquipPet(0, c));
    EXPECT_NEAR(castle->flatHP(), 10 + 4 * 1.45, 1e-4);
    EXPECT_EQ(m->appliedPetStats.size(), 1u);
}

TEST_F(PetPush, PassiveCooldownIsAPercentCappedAtFortyPercent) {
    PetManagerBody* m = MakeWithReceivers();
    PetInstanceRef c = Summon(m, "Ember Kit");
    const std::pair<float, float> table[] = {{1, 0.99f}, {4, 0.96f}, {0.5f, 0.995f}, {80, 0.6f}};
    for (auto [value, multiplier] : table) {
        SetSlots(*c, {{S::PassiveCooldown, value}});
        m->ApplyCurrentStatsForPet(c);
        EXPECT_FLOAT_EQ(m->GetPassiveCooldownMultiplier(c->pet), multiplier) << value;
    }
    SetSlots(*c, {});
    m->ApplyCurrentStatsForPet(c);
    EXPECT_FLOAT_EQ(m->GetPassiveCooldownMultiplier(c->pet), 1.0f);
    EXPECT_FALSE(m->appliedPetStats.count(c->pet->ledger.Value()));
    EXPECT_FLOAT_EQ(m->GetAdjustedPassiveCooldownSeconds(c->pet, 10, 2), 10);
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
    EXPECT_FLOAT_EQ(m->GetPassiveCooldownMultiplier(c->pet), 0.99f);
    m->AddBondingStones(25);
    ASSERT_TRUE(m->TryUpgradePet(c));
    EXPECT_EQ((*c->statSlots)[2].displayValue, "+1.1%");
    EXPECT_NEAR(m->GetPassiveCooldownMultiplier(c->pet), 0.989f, 1e-6);
}

}  // namespace
