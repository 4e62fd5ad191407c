// The pets' stat rules: the repaired configuration (through a woken manager and on a bare
// tuning), the manager's slots, and the stat slot values, texts and grades that follow from
// the bond level.
#include <gtest/gtest.h>

#include <string>

#include "pets/PetStatRules.h"
#include "pets/PetTuning.h"

#include "pets/PetStatRatingUtility.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;
using S = StatType;

// Feeds empty, partial and out-of-range tunings to the pet stat rules and checks what the repairs
// leave, then checks the slot values, texts and grades computed from the repaired numbers. The
// callback given to MakeManager or Restart edits the configuration before the repairs run, so each
// test reads the result through Tuning() or StatRules() once the manager is returned. Growth tiers
// feed both the applied values and the bar maximum, and the bar maximum in turn sets the grades,
// so a change to the tier repair shows up in all three. The last test calls the repairs by hand on
// a bare tuning.
class PetConfig : public PetsTest {};

TEST_F(PetConfig, AnEmptyConfigurationWakesWithFourSlotsTheDefaultTiersAndTheTwoBuiltInTemplates) {
    PetManagerBody* m = MakeManager();
    ASSERT_EQ(m->Slots().size(), 4u);
    EXPECT_TRUE(m->Slots()[0].isUnlocked);
    // Slot 0 is the one slot open from the start; later tests rely on this when they look for an
    // empty open slot.
    for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(m->Slots()[i].isUnlocked) << i;
    ASSERT_EQ(m->inventory.RuntimeCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m->inventory.Runtime(i)->SlotIndex, i);
    EXPECT_EQ(m->inventory.Requirements().size(), 4u);

    ASSERT_EQ(m->Tuning().bondGrowthTiers.size(), 4u);
    // These are the default multipliers that the expected values in the growth tests are worked
    // out from. Changing one here means recomputing those numbers as well.
    const std::pair<int, float> tiers[] = {{0, 1.45f}, {10, 1.25f}, {20, 1.1f}, {30, 1.0f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m->Tuning().bondGrowthTiers[i].startBondLevel, tiers[i].first);
        EXPECT_FLOAT_EQ(m->Tuning().bondGrowthTiers[i].growthMultiplier, tiers[i].second);
    }
    // The bar maximum equals the start of the last default tier. Grades are measured against it,
    // so bond 30 counts as a full bar.
    EXPECT_EQ(m->Tuning().bondProgressBarMaxLevel, 30);
    ASSERT_EQ(m->Tuning().statTemplates.size(), 2u);
    EXPECT_EQ(m->Tuning().statTemplates[0]->label, "Pet Passive CDR");
    EXPECT_EQ(m->Tuning().statTemplates[1]->label, "Attack DMG");
    EXPECT_EQ(m->Tuning().typeStatPresets.size(), 3u);
    EXPECT_EQ(m->Tuning().gradeWeights.size(), 8u);
    EXPECT_EQ(m->Tuning().bondingStoneAmountByRarity.size(), 5u);
}

TEST_F(PetConfig, TiersGetAZeroStartAndRaiseTheBarMaximum) {
    PetManagerBody* m = MakeManager([](PetTuning& p) {
        // The input is unsorted, has a duplicate start and one tier with both numbers negative.
        // The repair has to clamp, sort and drop duplicates, which turns four entries into three
        // starting at 0, 5 and 40.
        p.bondGrowthTiers = {{5, 2.0f}, {40, 0.5f}, {-3, -1.0f}, {5, 3.0f}};
    });
    // (-3, ×-1) becomes (0, ×0); the second tier at 5 goes.
    ASSERT_EQ(m->Tuning().bondGrowthTiers.size(), 3u);
    EXPECT_EQ(m->Tuning().bondGrowthTiers[0].startBondLevel, 0);
    EXPECT_FLOAT_EQ(m->Tuning().bondGrowthTiers[0].growthMultiplier, 0.0f);
    EXPECT_EQ(m->Tuning().bondGrowthTiers[1].startBondLevel, 5);
    EXPECT_EQ(m->Tuning().bondGrowthTiers[2].startBondLevel, 40);
    // The bar must reach the last tier, or the breakpoint at 40 would lie beyond its end.
    EXPECT_GE(m->Tuning().bondProgressBarMaxLevel, 40);

    PetManagerBody* n = Restart([](PetTuning& p) { p.bondGrowthTiers = {{5, 2.0f}, {40, 0.5f}}; });
    ASSERT_EQ(n->Tuning().bondGrowthTiers.size(), 3u);
    // With no tier at or below zero, one is added at level 0 that takes the multiplier of the
    // earliest tier, here 2.0. Levels 0 to 4 then grow like those from 5 on.
    const std::pair<int, float> want[] = {{0, 2.0f}, {5, 2.0f}, {40, 0.5f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(n->Tuning().bondGrowthTiers[i].startBondLevel, want[i].first);
        EXPECT_FLOAT_EQ(n->Tuning().bondGrowthTiers[i].growthMultiplier, want[i].second);
    }
    EXPECT_GE(n->Tuning().bondProgressBarMaxLevel, 40);
    // A second pass changes nothing.
    n->StatRules().EnsureBondGrowthTierIntegrity();
    EXPECT_EQ(n->Tuning().bondGrowthTiers.size(), 3u);
}

TEST_F(PetConfig, TemplatesAreRepairedOneByOne) {
    // Builds a template whose multiplier, decimal places and weight are all out of range, so each
    // one passed in also exercises those repairs. The growth defaults to 0, which counts as not
    // set.
    auto tmpl = [](S stat, float min, float max, float growth = 0) {
        auto t = std::make_shared<PetStatTemplate>();
        t->label = "x";
        t->statType = stat;
        t->minValue = min;
        t->maxValue = max;
        t->baseGrowthPerBond = growth;
        t->valueMultiplier = 0;
        t->decimalPlaces = 9;
        t->weight = -4;
        return t;
    };
    PetManagerBody* m = MakeManager([&](PetTuning& p) {
        // Each entry takes a different path: reversed bounds are swapped, a final damage range of
        // 5 to 5 is replaced, passive cooldown is held to its limit of 40, and a pet damage
        // template is removed.
        p.statTemplates = {tmpl(S::CritDamage, 10, 2), tmpl(S::FinalDamage, 5, 5), tmpl(S::PassiveCooldown, 55, 90, 3),
                           tmpl(S::PetDamage, 1, 2)};
    });
    const PetStatTemplate* swapped = m->StatRules().GetTemplateForStatType(S::CritDamage);
    ASSERT_NE(swapped, nullptr);
    EXPECT_FLOAT_EQ(swapped->minValue, 2);
    EXPECT_FLOAT_EQ(swapped->maxValue, 10);
    // The growth of 0 is filled in rather than kept, since a template with no growth would give
    // the same value at every bond level.
    EXPECT_FLOAT_EQ(swapped->baseGrowthPerBond, 0.08f);
    EXPECT_FLOAT_EQ(swapped->valueMultiplier, 1);
    // Nine decimal places are cut to 4, while the multiplier of 0 and the weight of -4 both become
    // 1.
    EXPECT_EQ(swapped->decimalPlaces, 4);
    EXPECT_EQ(swapped->weight, 1);
    const PetStatTemplate* final = m->StatRules().GetTemplateForStatType(S::FinalDamage);
    EXPECT_FLOAT_EQ(final->minValue, 20);
    EXPECT_FLOAT_EQ(final->baseGrowthPerBond, 0.24f);
    const PetStatTemplate* cdr = m->StatRules().GetTemplateForStatType(S::PassiveCooldown);
    // Both bounds, 55 and 90, lie above the limit of 40, so the range collapses to the single
    // value 40. The given growth of 3 is replaced by 0.1 as well, although it was a positive
    // number.
    EXPECT_FLOAT_EQ(cdr->minValue, 40);
    EXPECT_FLOAT_EQ(cdr->maxValue, 40);
    EXPECT_FLOAT_EQ(cdr->baseGrowthPerBond, 0.1f);
    // Pet damage takes its value straight from the bond level, so the rules keep no template for
    // it and the lookup gives null.
    EXPECT_EQ(m->StatRules().GetTemplateForStatType(S::PetDamage), nullptr);
    // Attack DMG was missing and is appended.
    EXPECT_EQ(m->Tuning().statTemplates.back()->label, "Attack DMG");

    // Once its only entry is removed the list is empty, and both built-in templates come back in
    // their default order.
    PetManagerBody* only = Restart([&](PetTuning& p) { p.statTemplates = {tmpl(S::PetDamage, 1, 2)}; });
    ASSERT_EQ(only->Tuning().statTemplates.size(), 2u);
    EXPECT_EQ(only->Tuning().statTemplates[0]->label, "Pet Passive CDR");
    EXPECT_EQ(only->Tuning().statTemplates[1]->label, "Attack DMG");
}

TEST_F(PetConfig, AnOlderExtraChargeTemplateBecomesAttackDamage) {
    auto t = std::make_shared<PetStatTemplate>();
    t->label = "Bonus ATK";
    t->statType = S::SingleSpellExtraCharge;
    t->prefixPlusSign = false;
    PetManagerBody* m = MakeManager([&](PetTuning& p) { p.statTemplates = {t}; });
    // The configuration holds the same shared template as this test, and the repair edits it in
    // place, so the change is visible through t. Code that keeps a pointer to a template sees
    // repaired values too.
    EXPECT_EQ(t->statType, S::AttackDamagePercent);
    EXPECT_EQ(t->displaySuffix, "%");
    EXPECT_TRUE(t->prefixPlusSign);
    EXPECT_EQ(m->Tuning().statTemplates.size(), 2u);  // it, then the passive template
}

TEST_F(PetConfig, GradeWeightsKeepTheLastEntryOfAGradeAndFillTheRest) {
    PetManagerBody* m = MakeManager([](PetTuning& p) {
        // The later entry for S wins even though its weight is the worse one: -2 replaces 9 and is
        // then clamped to 0. That is the 0 at index 5 of the expected list; the other seven
        // weights are defaults.
        p.gradeWeights = {{PetStatGrade::S, 9}, {PetStatGrade::S, -2}};
    });
    ASSERT_EQ(m->Tuning().gradeWeights.size(), 8u);
    const float defaults[] = {40, 28, 18, 12, 7, 0, 2, 1};
    for (int g = 0; g < 8; ++g) {
        // After the repair the position in the list equals the numeric value of the grade.
        EXPECT_EQ(m->Tuning().gradeWeights[static_cast<size_t>(g)].grade, static_cast<PetStatGrade>(g));
        EXPECT_FLOAT_EQ(m->Tuning().gradeWeights[static_cast<size_t>(g)].weight, defaults[g]) << g;
    }
}

TEST_F(PetConfig, StoneRewardsAndSummonNumbersAreBroughtIntoRange) {
    PetManagerBody* m = MakeManager([](PetTuning& p) {
        // The Mythic entry is dropped because the finished list covers just the five rarities
        // below it. Of the two Rare entries the later one wins, so index 2 ends at 8 and the
        // others get the default of 5.
        p.bondingStoneAmountByRarity = {{PetRarity::Mythic, 9}, {PetRarity::Rare, 0}, {PetRarity::Rare, 8}};
        p.awakeningMythicFromStoneChancePercent = 250;
        p.awakeningMythicStoneAmountRange = {0, -4};
        p.awakeningMythicPityCapSummons = 0;
        p.bondingStoneAmountSpreadPercent = 400;
    });
    ASSERT_EQ(m->Tuning().bondingStoneAmountByRarity.size(), 5u);
    for (int r = 0; r < 5; ++r) {
        const PetRarityBondingStoneReward& e = m->Tuning().bondingStoneAmountByRarity[static_cast<size_t>(r)];
        EXPECT_EQ(e.rarity, static_cast<PetRarity>(r));
        EXPECT_EQ(e.baseAmount, r == 2 ? 8 : 5) << r;
    }
    EXPECT_FLOAT_EQ(m->Tuning().awakeningMythicFromStoneChancePercent, 100);
    // Both ends are raised to at least 1, so 0 and -4 give the range 1 to 1 and a mythic drop
    // cannot hand out zero stones.
    EXPECT_EQ(m->Tuning().awakeningMythicStoneAmountRange.x, 1);
    EXPECT_EQ(m->Tuning().awakeningMythicStoneAmountRange.y, 1);
    // The pity cap may not fall below one summon.
    EXPECT_EQ(m->Tuning().awakeningMythicPityCapSummons, 1);
    EXPECT_EQ(m->Tuning().bondingStoneAmountSpreadPercent, 100);
}

TEST_F(PetConfig, LookupsAndTheDisplayWorld) {
    PetManagerBody* m = MakeManager();
    // The lookup trims the name and ignores case, while a name made of blanks matches no pet.
    EXPECT_EQ(m->GetPetDefinitionByName("  rune OWL "), Pet("Rune Owl"));
    EXPECT_EQ(m->GetPetDefinitionByName("   "), nullptr);
    // The expected numbers follow world / 10 + 1 in whole numbers: 29 gives 2 + 1 = 3 and 30 gives
    // 4. A negative world still shows as 1.
    const std::pair<int, int> worlds[] = {{-5, 1}, {1, 1}, {9, 1}, {10, 2}, {19, 2}, {29, 3}, {30, 4}};
    for (auto [world, shown] : worlds) EXPECT_EQ(PetManagerBody::GetUnlockDisplayWorldForWorldNumber(world), shown) << world;

    m->inventory.SetUnlocked(3, true);
    EXPECT_TRUE(m->HasUnlockedEmptySlot(0));
    m->inventory.SetEquipped(0, Pet("Ember Kit"));
    // The argument limits how many slots are looked at, counted from the first. Within two, slot 0
    // is occupied and slot 1 is locked, so nothing is free; within four, the open slot 3 is found.
    EXPECT_FALSE(m->HasUnlockedEmptySlot(2));
    EXPECT_TRUE(m->HasUnlockedEmptySlot(4));
}

TEST_F(PetConfig, ADesignerListOfSixSlotsIsNotTrimmed) {
    // The list is grown before the manager wakes, so this shows that four is a minimum for the
    // repair and that the runtime entries follow the longer list.
    PetManagerBody* m = MakeManager([](PetManagerBody& p) { p.inventory.GrowSlots(6); });
    EXPECT_EQ(m->Slots().size(), 6u);
    EXPECT_EQ(m->inventory.RuntimeCount(), 6);
}

// --- values -----------------------------------------------------------------------------

class PetValues : public PetsTest {};

TEST_F(PetValues, GrowthEarnsEachTiersMultiplier) {
    PetManagerBody* m = MakeManager();
    EXPECT_FLOAT_EQ(m->StatRules().CalculateBondGrowthValue(1, 10), 14.5f);
    // Every bond level earns the multiplier of the tier it falls in, so the total adds up piece by
    // piece: 10 × 1.45 + 10 × 1.25 + 5 × 1.1 = 14.5 + 12.5 + 5.5 = 32.5.
    EXPECT_FLOAT_EQ(m->StatRules().CalculateBondGrowthValue(1, 25), 32.5f);
    EXPECT_FLOAT_EQ(m->StatRules().CalculateBondGrowthValue(1, 30), 38.0f);
    EXPECT_FLOAT_EQ(m->StatRules().CalculateBondGrowthValue(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(m->StatRules().CalculateBondGrowthValue(0, 20), 0.0f);
}

TEST_F(PetValues, TheGradeFollowsTheBondLevel) {
    PetManagerBody* m = MakeManager();
    // The grade is the bond level's share of the bar maximum of 30, cut into eighths. Bond 11
    // gives 11 / 30 × 8 = 2.93, the third grade C, and bond 12 gives 3.2, which is B. Levels
    // beyond the bar, such as 90, stay at SS.
    const std::pair<int, const char*> table[] = {{0, "E"},  {3, "E"},  {4, "D"},  {11, "C"}, {12, "B"},
                                                 {22, "S"}, {23, "S+"}, {27, "SS"}, {90, "SS"}};
    for (auto [bond, grade] : table) {
        StatType stat;
        float rolled, applied;
        std::string text, rating;
        int index;
        ASSERT_TRUE(m->StatRules().TryResolveSlotGrowth(Pet("Ember Kit"), 0, bond, stat, rolled, applied, text, rating, index));
        EXPECT_EQ(rating, grade) << bond;
    }
}

TEST_F(PetValues, SlotsFollowTypePresetAndOverride) {
    PetManagerBody* m = MakeManager();
    // The last three numbers are star level 1, bond level 0 and no awakened slots, which leaves
    // slot 0 as the open one after the refresh.
    auto copy = std::make_shared<PetInstance>(Pet("Ember Kit"), 1, 1, 4, 1, 0, 0);
    m->StatRules().RefreshDeterministicStats(copy.get());
    const S offensive[] = {S::AttackDamagePercent, S::AttackSpeed, S::PassiveCooldown, S::CritDamage};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ((*copy->statSlots)[i].statType, offensive[i]) << i;
    // Closed slots still carry their values; only slot 0 is open without awakening.
    EXPECT_TRUE((*copy->statSlots)[0].isUnlocked);
    EXPECT_FALSE((*copy->statSlots)[1].isUnlocked);
    EXPECT_TRUE((*copy->statSlots)[2].hasValue);
    EXPECT_EQ((*copy->statSlots)[2].displayValue, "+1.0%");  // the passive template's base at bond 0

    // A later preset of a type wins; a short preset is filled from the built-in table.
    PetManagerBody* n = Restart([](PetTuning& p) {
        // The two presets name the same type, so the first is discarded whole. Slot 3, which the
        // winning preset lacks, therefore falls back to the built-in critical damage and not to
        // the flat health of the discarded preset.
        p.typeStatPresets = {{PetType::Offensive, {S::FlatHP, S::FlatHP, S::FlatHP, S::FlatHP}},
                             {PetType::Offensive, {S::CritChance, S::CritChance, S::CritChance}}};
    });
    ASSERT_EQ(n->Tuning().typeStatPresets.size(), 3u);
    EXPECT_EQ(n->StatRules().GetDefaultTypeStatForSlot(PetType::Offensive, 0), S::CritChance);
    EXPECT_EQ(n->StatRules().GetDefaultTypeStatForSlot(PetType::Offensive, 3), S::CritDamage);

    // An override without a stat keeps the type's stat and brings its own growth.
    auto over = std::make_shared<PetTypeStatOverride>();
    over->useCustomGrowth = true;
    over->baseValue = 2;
    over->perLevel = 1;
    // The override is set on the definition after the manager has woken and still takes effect, so
    // the slot is resolved from the definition at each call. Its place in the list is the slot it
    // applies to, here slot 0.
    Pet("Ember Kit")->typeStatOverrides = {over};
    StatType stat;
    float rolled, applied;
    std::string text, rating;
    int index;
    ASSERT_TRUE(n->StatRules().TryResolveSlotGrowth(Pet("Ember Kit"), 0, 10, stat, rolled, applied, text, rating, index));
    EXPECT_EQ(stat, S::CritChance);
    EXPECT_FLOAT_EQ(applied, 16.5f);  // 2 + 10 × 1.45
    EXPECT_EQ(text, "+16.50");        // no template: the plain two-decimal text
    // An index of -1 tells the caller that no template stands behind the value.
    EXPECT_EQ(index, -1);
}

TEST_F(PetValues, PetDamageReadsTheBondLevelAndPassiveCooldownStopsAtForty) {
    PetManagerBody* m = MakeManager();
    auto over = std::make_shared<PetTypeStatOverride>();
    over->statType = S::PetDamage;
    Pet("Ember Kit")->typeStatOverrides = {over};
    StatType stat;
    float rolled, applied;
    std::string text, rating;
    int index;
    ASSERT_TRUE(m->StatRules().TryResolveSlotGrowth(Pet("Ember Kit"), 0, 12, stat, rolled, applied, text, rating, index));
    // Pet damage shows the bond level itself, without tier multipliers: bond 12 reads +12%. Its
    // grade still comes from the bar, where 12 of 30 is a B.
    EXPECT_EQ(text, "+12%");
    EXPECT_EQ(rating, "B");
    EXPECT_EQ(index, -1);
    // Bond level 0 still resolves, with a value of zero, instead of reporting failure.
    ASSERT_TRUE(m->StatRules().TryResolveSlotGrowth(Pet("Ember Kit"), 0, 0, stat, rolled, applied, text, rating, index));
    EXPECT_EQ(text, "+0%");

    ASSERT_TRUE(m->StatRules().TryResolveSlotGrowth(Pet("Ember Kit"), 2, 10, stat, rolled, applied, text, rating, index));
    // Passive cooldown grows by the plain bond level. With the tier multiplier the result would be
    // 1 + 0.1 × 14.5 = 2.45 instead of 2.0.
    EXPECT_FLOAT_EQ(applied, 2.0f);  // 1 + 0.1 × 10
    ASSERT_TRUE(m->StatRules().TryResolveSlotGrowth(Pet("Ember Kit"), 2, 500, stat, rolled, applied, text, rating, index));
    // Without the limit, bond 500 would give 1 + 0.1 × 500 = 51.
    EXPECT_FLOAT_EQ(applied, 40.0f);
}

TEST_F(PetValues, DisplayTexts) {
    PetManagerBody* m = MakeManager();
    const PetStatTemplate* atk = m->StatRules().GetTemplateForStatType(S::AttackDamagePercent);
    const PetStatTemplate* cdr = m->StatRules().GetTemplateForStatType(S::PassiveCooldown);
    EXPECT_EQ(PetStatRules::FormatDisplayValue(atk, 3.5f), "+3.50%");
    EXPECT_EQ(PetStatRules::FormatDisplayValue(cdr, 4.0f), "+4.0%");
    EXPECT_EQ(PetStatRules::FormatFallbackDeterministicDisplay(1.5f), "+1.50");
    EXPECT_EQ(PetStatRules::FormatFallbackDeterministicDisplay(-0.25f), "-0.25");
    EXPECT_EQ(PetStatRules::FormatFallbackDeterministicDisplay(2.0f), "+2.00");

    PetStatTemplate t;
    t.displaySuffix = " HP";
    t.useThousandsSeparator = true;
    t.decimalPlaces = 1;
    // Rounding to decimal places takes a half away from zero, so 12345.25 becomes 12,345.3. The
    // whole-number rounding below uses a different rule, and the two must not be merged.
    EXPECT_EQ(PetStatRules::FormatDisplayValue(&t, 12345.25f), "+12,345.3 HP");
    t.roundToInt = true;
    EXPECT_EQ(PetStatRules::FormatDisplayValue(&t, 2.5f), "+2 HP");  // halves to even
    t.roundToInt = false;
    t.prefixPlusSign = false;
    // A valid format replaces the whole text, suffix included, and decides its own decimals:
    // "x{0}" gives x3.5 although two places are set. Doubled braces print one brace, and a width
    // of 6 pads the single digit 4 with five spaces. A broken format falls back to the configured
    // places and suffix.
    const std::pair<const char*, const char*> formats[] = {
        {"{0:F1} pts", "3.5 pts"}, {"x{0}", "x3.5"}, {"{{{0:0.#}}}", "{3.5}"}, {"{0,6:F0}", "     4"},
        // Malformed: the plain number instead.
        {"{0:F1", "3.50 HP"}, {"{1}", "3.50 HP"}, {"}{0}", "3.50 HP"}, {"{0:Q}", "3.50 HP"}};
    t.decimalPlaces = 2;
    for (auto [format, text] : formats) {
        t.displayFormat = format;
        EXPECT_EQ(PetStatRules::FormatDisplayValue(&t, 3.5f), text) << format;
    }
}

TEST_F(PetValues, BondBarBreakpointsAndLabels) {
    PetManagerBody* m = MakeManager();
    std::vector<int> levels;
    std::vector<std::string> labels;
    int maxLevel = 0;
    m->StatRules().PopulateBondGrowthBreakpointUiData(&levels, &labels, maxLevel);
    // The tier at 0 is left out, as it marks the start of the bar and not a point on it. Labels
    // drop trailing zeros, so 1.0 reads x1.
    EXPECT_EQ(levels, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(labels, (std::vector<std::string>{"x1.25", "x1.1", "x1"}));
    EXPECT_EQ(maxLevel, 30);
}

TEST_F(PetValues, RandomRollsStayInsideTheirRange) {
    PetManagerBody* m = MakeManager();
    EXPECT_FLOAT_EQ(m->StatRules().RollStatValue(5, 5), 5);
    // The templates are shared pointers, so their weights can be changed in place, whereas the
    // list itself is extended through Tune.
    for (auto& t : m->Tuning().statTemplates) t->weight = 0;
    int index = 0;
    Tune(*m, [](PetTuning& t) {
        t.statTemplates.push_back(std::make_shared<PetStatTemplate>());
        t.statTemplates.back()->weight = 0;
    });
    // With a total weight of zero there is nothing to draw from, and callers must expect null.
    EXPECT_EQ(m->StatRules().GetRandomTemplate(index), nullptr);
    // The fixed seed makes the fifty rolls the same on each run.
    engine::Random::InitState(7);
    float applied;
    std::string text, rating;
    const PetStatTemplate* atk = m->StatRules().GetTemplateForStatType(S::AttackDamagePercent);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(m->StatRules().TryRollFromTemplate(atk, applied, text, rating));
        EXPECT_GE(applied, 1.0f);
        EXPECT_LE(applied, 20.0f);
        // An unknown rating scores -1, so a score of at least 0 shows that the roll produced a
        // real grade.
        EXPECT_GE(PetStatRatingUtility::GetRatingScore(rating), 0);
    }
    bool locked = true;
    // The flag starts as true so that the false below proves the failed call wrote to it.
    EXPECT_FALSE(m->StatRules().TryTogglePetStatLock(nullptr, 0, locked));
    EXPECT_FALSE(locked);
}

// --- grades -----------------------------------------------------------------------------

TEST(PetGrades, NormalisedValuesScoresColoursAndParsing) {
    // Each grade covers one eighth and includes its lower edge: 0.5 × 8 = 4 is A, while 0.4999 × 8
    // = 3.9992 is still B. Values outside 0 to 1 take the nearest end grade.
    const std::pair<float, const char*> table[] = {{0.5f, "A"}, {0.4999f, "B"}, {1, "SS"}, {1.5f, "SS"},
                                                   {-0.1f, "E"}, {0.125f, "D"}, {0.875f, "SS"}};
    for (auto [value, grade] : table) EXPECT_EQ(PetStatRatingUtility::GetRatingFromNormalized(value), grade) << value;

    PetStatGrade g{};
    EXPECT_EQ(PetStatRatingUtility::GetRatingScore(" s+ "), 6);
    EXPECT_TRUE(PetStatRatingUtility::TryParseGrade(" s+ ", g));
    EXPECT_EQ(g, PetStatGrade::SPlus);
    EXPECT_EQ(PetStatRatingUtility::GetRatingScore("S++"), 7);
    EXPECT_TRUE(PetStatRatingUtility::TryParseGrade("S++", g));
    EXPECT_EQ(g, PetStatGrade::SPlusPlus);
    EXPECT_EQ(PetStatRatingUtility::GetRatingScore("SSS"), -1);
    EXPECT_FALSE(PetStatRatingUtility::TryParseGrade("SSS", g));
    EXPECT_FALSE(PetStatRatingUtility::TryParseGrade("  ", g));
    // A failed parse leaves E in the output and not the S++ parsed earlier, so callers have to
    // check the result to tell a failure from a real E.
    EXPECT_EQ(g, PetStatGrade::E);

    const engine::Color orange = PetStatRatingUtility::GetColorForRating("s");
    EXPECT_FLOAT_EQ(orange.g, 0.647f);
    EXPECT_FLOAT_EQ(PetStatRatingUtility::GetColorForRating("Z").b, 1.0f);
    EXPECT_EQ(PetStatRatingUtility::GetLabel(PetStatGrade::SPlusPlus), "SS");
    // A value outside the enum is shown as its number.
    EXPECT_EQ(PetStatRatingUtility::GetLabel(static_cast<PetStatGrade>(12)), "12");
    float lo = 0, hi = 0;
    PetStatRatingUtility::GetNormalizedRange(PetStatGrade::A, lo, hi);
    EXPECT_FLOAT_EQ(lo, 0.5f);
    EXPECT_FLOAT_EQ(hi, 0.625f);
}

TEST(PetRecordsTest, CopiesClampTheirNumbersAndAlwaysHoldFourClosedSlots) {
    // A star level of -3 rises to 1, a bond level of -2 to 0, and 7 awakened slots drop to 3,
    // because the first of the four slots needs no awakening.
    PetInstance a(nullptr, 0, 0, 4, -3, -2, 7);
    EXPECT_EQ(a.starLevel, 1);
    EXPECT_EQ(a.bondLevel, 0);
    EXPECT_EQ(a.awakenedUnlockedSlotCount, 3);
    ASSERT_EQ(a.statSlots->size(), 4u);
    for (const PetStatSlot& s : *a.statSlots) {
        EXPECT_FALSE(s.isUnlocked);
        EXPECT_FALSE(s.hasValue);
        EXPECT_EQ(s.templateIndex, -1);
    }
    EXPECT_EQ(PetInstance(nullptr, 0, 0, 4, 1, 0, -1).awakenedUnlockedSlotCount, 0);
    // Despite its name the call also shrinks the list: 6 extends it, and a negative capacity
    // counts as zero and empties it.
    a.EnsureStatSlotCapacity(6);
    EXPECT_EQ(a.statSlots->size(), 6u);
    a.EnsureStatSlotCapacity(-1);
    EXPECT_TRUE(a.statSlots->empty());

    PetStatSlot open;
    open.isUnlocked = open.isLocked = true;
    open.hasValue = true;
    open.statType = StatType::FlatHP;
    // A reroll clears the rolled stat but keeps both flags, so the slot stays open and the
    // player's lock is not lost.
    open.ClearForReroll();
    EXPECT_TRUE(open.isUnlocked && open.isLocked);
    EXPECT_EQ(open.statType, StatType::None);
    EXPECT_EQ(PetStatSlotData::FromSlot(nullptr).templateIndex, -1);

    PetEquipmentSlot locked;
    locked.equippedPet = std::make_shared<PetDefinition>();
    // A slot that is not unlocked does not count as occupied, even when it holds a pet.
    EXPECT_FALSE(locked.IsOccupied());
}

}  // namespace

namespace {

// The repaired configuration in words, templates by value (a tuning's copy shares them).
std::string Snapshot(const PetTuning& t) {
    std::string s;
    for (const PetBondGrowthTier& e : t.bondGrowthTiers) s += "tier " + std::to_string(e.startBondLevel) + " " + std::to_string(e.growthMultiplier) + "\n";
    for (const PetStatGradeWeight& e : t.gradeWeights) s += "grade " + std::to_string(static_cast<int>(e.grade)) + " " + std::to_string(e.weight) + "\n";
    for (const PetRarityBondingStoneReward& e : t.bondingStoneAmountByRarity)
        s += "stones " + std::to_string(static_cast<int>(e.rarity)) + " " + std::to_string(e.baseAmount) + "\n";
    for (const PetTypeStatPreset& p : t.typeStatPresets) {
        s += "preset " + std::to_string(static_cast<int>(p.petType));
        for (StatType st : p.slotStats) s += " " + std::to_string(static_cast<int>(st));
        s += "\n";
    }
    for (const PetStatTemplateRef& e : t.statTemplates)
        s += "template " + std::to_string(static_cast<int>(e->statType)) + " " + std::to_string(e->minValue) + " " +
             std::to_string(e->maxValue) + " " + std::to_string(e->baseGrowthPerBond) + " " + std::to_string(e->weight) + "\n";
    s += "bar " + std::to_string(t.bondProgressBarMaxLevel) + " spread " + std::to_string(t.bondingStoneAmountSpreadPercent) +
         " mythic " + std::to_string(t.awakeningMythicStoneAmountRange.x) + ".." + std::to_string(t.awakeningMythicStoneAmountRange.y);
    return s;
}

}  // namespace

// The rules need no manager: on a bare tuning the repairs of a messy configuration, run a
// second time, change nothing, and the slot values read the repaired tuning.
TEST_F(PetConfig, TheRepairsOfABareTuningAreIdempotent) {
    PetTuning tuning;
    // The tiers end up as level 0 at ×1, 5 at ×2 and 45 at ×0.5, as the first of the two entries
    // at 5 is kept.
    tuning.bondGrowthTiers = {{5, 2.0f}, {-1, 1.0f}, {5, 3.0f}, {45, 0.5f}};
    tuning.gradeWeights = {{PetStatGrade::A, -2}, {PetStatGrade::A, 9}};
    tuning.bondingStoneAmountByRarity = {{PetRarity::Mythic, 4}, {PetRarity::Rare, 0}};
    tuning.bondingStoneAmountSpreadPercent = 300;
    tuning.awakeningMythicStoneAmountRange = {5, 2};
    tuning.typeStatPresets = {{PetType::Utility, {S::CritChance}}};
    auto extra = std::make_shared<PetStatTemplate>();
    extra->label = "Old ATK";
    extra->statType = S::SingleSpellExtraCharge;
    extra->minValue = 9;
    extra->maxValue = 3;
    tuning.statTemplates = {extra};
    PetStatRules rules(tuning);
    // No manager wakes here, so the four repairs are run by hand. They edit the tuning the rules
    // were built on, which is why the checks below read it directly.
    auto repairAll = [&] {
        rules.EnsureBondGrowthTierIntegrity();
        rules.EnsureStatConfigIntegrity();
        rules.EnsureGradeWeightsIntegrity();
        rules.EnsureBondingStoneAmountConfigIntegrity();
    };
    repairAll();
    const std::string once = Snapshot(tuning);
    repairAll();
    EXPECT_EQ(Snapshot(tuning), once);
    EXPECT_EQ(tuning.bondProgressBarMaxLevel, 45);
    EXPECT_EQ(tuning.gradeWeights.size(), 8u);
    EXPECT_EQ(tuning.typeStatPresets.size(), 3u);
    EXPECT_EQ(extra->statType, S::AttackDamagePercent) << "the old extra-charge template reads as attack damage";
    // Levels 0 to 4 earn ×1 and levels 5 to 9 earn ×2, giving 5 + 10 = 15. Had the other tier at 5
    // been kept, the result would be 20.
    EXPECT_FLOAT_EQ(rules.CalculateBondGrowthValue(1, 10), 5 * 1.0f + 5 * 2.0f);
}
