/*
 * Checks the ledger that holds stat contributions as rows, keyed by stat, sub-key and source,
 * first alone and then under the real archer, castle and spells. Sources write their whole share
 * and take it back with the stat's neutral value; readers combine the rows by sum, product,
 * maximum or chance. The last test puts sources on and off through the ArcherStats, CastleStats
 * and SpellStats setters and reads the totals back from the field. It relies on totals being
 * rebuilt from the rows present, so an emptied ledger gives the base values exactly.
 */
#include "state/StatLedger.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "spells/SpellManagerBody.h"
#include "src/combat/CombatTestField.h"
#include "state/ArcherStats.h"
#include "state/CastleStats.h"
#include "state/SpellStats.h"

namespace {

using K = SourceKind;
using S = Stat;

// Set replaces the row of the same stat and source, so 0.1 then 0.25 counts as 0.25, and the
// second card's 0.5 makes 0.75. Writing the neutral value deletes the row instead of storing it,
// which the row count shows.
TEST(StatLedger, ASourceStatesItsWholeContributionAndTheNeutralValueTakesItBack) {
    StatLedger l;
    l.Set(S::CritChance, {K::SoulCards, 1}, 0.1f);
    l.Set(S::CritChance, {K::SoulCards, 1}, 0.25f);  // restated, not added
    l.Set(S::CritChance, {K::SoulCards, 2}, 0.5f);
    EXPECT_FLOAT_EQ(l.Sum(S::CritChance, K::SoulCards), 0.75f);
    l.Set(S::CritChance, {K::SoulCards, 1}, 0);
    EXPECT_FLOAT_EQ(l.Sum(S::CritChance, K::SoulCards), 0.5f);
    EXPECT_EQ(l.RowCount(), 1u);

    // Neutral depends on the stat: 0 for something added, 1 for something multiplied. The bow's
    // row comes and goes here, and the one row left is the second soul card's.
    l.Set(S::DamageFactor, K::Bow, 3);
    l.Set(S::DamageFactor, K::Bow, 1);  // a factor's neutral value is 1
    EXPECT_EQ(l.RowCount(), 1u);
    // Treating 0 as neutral here would drop the row and turn a product of 0 into 1.
    l.Set(S::DamageFactor, K::Bow, 0);  // 0 is a real factor
    EXPECT_FLOAT_EQ(l.Product(S::DamageFactor, K::Bow), 0);
}

TEST(StatLedger, TermsAreReadPerKindAndSubKeyInArrivalOrder) {
    StatLedger l;
    l.Set(S::AttackSpeed, K::Pets, 0.2f);
    l.Set(S::AttackSpeed, K::Upgrades, 0.5f);
    // A read without a sub-key does not take this row in, so the plain sum stays at 0.8 and the 9
    // shows up just under sub-key 7.
    l.Set({S::AttackSpeed, 7}, K::Pets, 9);  // another sub-key: apart
    l.Set(S::AttackSpeed, {K::Pets, 2}, 0.1f);
    EXPECT_FLOAT_EQ(l.Sum(S::AttackSpeed, K::Pets), 0.2f + 0.1f);
    EXPECT_FLOAT_EQ(l.Sum(S::AttackSpeed), 0.2f + 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(l.Sum({S::AttackSpeed, 7}, K::Pets), 9);
    // With no rows a sum is 0 and a product is 1, so a reader can apply either without first
    // asking whether a source exists.
    EXPECT_FLOAT_EQ(l.Sum(S::AttackSpeed, K::Codex), 0);
    EXPECT_FLOAT_EQ(l.Product(S::FinalDamageFactor, K::SoulCards), 1);

    // Unlike Sum, the walk crosses sub-keys, so the 9 turns up between the others. Arrival order
    // matters because float addition can round differently in another order.
    std::vector<float> walked;
    l.ForEachRow(S::AttackSpeed, [&](SourceId, uint16_t, float v) { walked.push_back(v); });
    EXPECT_EQ(walked, (std::vector<float>{0.2f, 0.5f, 9, 0.1f}));

    // Chances combine as the odds that at least one hits: 1 - 0.5 * 0.5 = 0.75. Adding them would
    // give a certain hit.
    l.Set(S::BurnChance, {K::LegendaryAffixes, 1}, 0.5f);
    l.Set(S::BurnChance, {K::LegendaryAffixes, 2}, 0.5f);
    EXPECT_FLOAT_EQ(l.CombinedChance(S::BurnChance, K::LegendaryAffixes), 0.75f);
    EXPECT_FLOAT_EQ(l.CombinedChance(S::BurnChance, K::SkillTree), 0);
}

TEST(StatLedger, BigRowsAndRunningWritersKeepTheirPrecision) {
    StatLedger l;
    // 5e300 is far beyond what a float can hold, so the sum comes out right only if big rows stay
    // BigDouble all the way through. AddBig adds to the row that SetBig wrote, and BigDouble zero
    // removes it like a plain 0.
    const engine::BigDouble huge = engine::BigDouble(5) * engine::BigDouble::Pow(engine::BigDouble(10), 300);
    l.SetBig(S::AttackFlat, K::Upgrades, huge);
    l.AddBig(S::AttackFlat, K::Upgrades, huge);
    EXPECT_EQ(l.SumBig(S::AttackFlat, K::Upgrades), huge * engine::BigDouble(2));
    l.SetBig(S::AttackFlat, K::Upgrades, engine::BigDouble::Zero);
    EXPECT_EQ(l.RowCount(), 0u);

    float running = 0;
    for (int i = 1; i <= 50; ++i) {
        // The steps shrink slightly, from 0.0001 * 2500 / 2501 downwards, so each addition rounds
        // in its own way. Add has to accumulate in the same precision and order as the plain float
        // for the exact comparison below to hold.
        const float step = 0.0001f * (2500.0f / (2500.0f + static_cast<float>(i)));
        running += step;
        l.Add(S::CritChance, K::Upgrades, step);
    }
    EXPECT_EQ(l.Sum(S::CritChance, K::Upgrades), running) << "the same bits as a running total";
}

// A total cached against the version stays valid while the number stands still. A missed change
// would leave it stale, and a needless one would force a rebuild.
TEST(StatLedger, TheVersionMovesOnEveryChangeAndOnlyThen) {
    StatLedger l;
    uint64_t v = l.Version();
    l.Set(S::Range, K::Upgrades, 1);
    EXPECT_GT(l.Version(), v);
    // Taken again after the first write, so the three calls below are measured on their own. Each
    // leaves the rows as they were.
    v = l.Version();
    l.Set(S::Range, K::Upgrades, 1);  // the same value
    l.Set(S::Range, K::Codex, 0);     // a row that is not there
    l.ClearSource({K::Pets, 4});
    EXPECT_EQ(l.Version(), v);
    l.ClearKind(K::Upgrades);
    EXPECT_GT(l.Version(), v);
    EXPECT_EQ(l.RowCount(), 0u);
}

TEST(StatLedger, ClearingASourceOrAKindLeavesTheOthers) {
    StatLedger l;
    l.Set(S::CritChance, {K::SoulCards, 1}, 0.1f);
    l.Set(S::Accuracy, {K::SoulCards, 1}, 5);
    l.Set(S::Accuracy, {K::SoulCards, 2}, 7);
    l.Set(S::Accuracy, {K::Pets, 1}, 3);
    // Takes the rows of card 1 across different stats, its critical chance and its accuracy of 5,
    // but not the 7 of card 2. ClearKind then removes that 7 as well, leaving the pet's 3.
    l.ClearSource({K::SoulCards, 1});
    EXPECT_FLOAT_EQ(l.Sum(S::CritChance, K::SoulCards), 0);
    EXPECT_FLOAT_EQ(l.Sum(S::Accuracy, K::SoulCards), 7);
    l.ClearKind(K::SoulCards);
    EXPECT_FLOAT_EQ(l.Sum(S::Accuracy), 3);
}

TEST(StatLedger, TheLargestRowAndOneStatsRowsOfASource) {
    StatLedger l;
    EXPECT_FLOAT_EQ(l.Max(S::BurnChance, K::LegendaryAffixes), 0) << "none: the neutral value";
    // Starting the search from the neutral 0 would hide this row, since -2 is below it. Neutral is
    // the answer just when there are no rows.
    l.Set({S::SpellAffix, 21}, {K::LegendaryAffixes, 1}, -2);
    EXPECT_FLOAT_EQ(l.Max({S::SpellAffix, 21}, K::LegendaryAffixes), -2) << "a lone negative row is the largest";
    l.Set({S::SpellAffix, 21}, {K::LegendaryAffixes, 2}, 1.5f);
    l.Set({S::SpellAffix, 20}, {K::LegendaryAffixes, 3}, 9);  // another sub-key
    EXPECT_FLOAT_EQ(l.Max({S::SpellAffix, 21}, K::LegendaryAffixes), 1.5f);

    l.Set({S::SpellDamage, 4}, {K::SoulCards, 1}, 5);
    l.Set(S::SpellDamage, {K::SoulCards, 1}, 20);
    l.Set(S::SpellDamage, {K::SoulCards, 2}, 10);
    l.Set(S::AbilityHaste, {K::SoulCards, 1}, 7);
    // The explicit SourceId picks one card: its rows of 5 and 20 go, and the other card's 10
    // stays. The later call with a bare kind clears this stat for every card of that kind. Both
    // leave AbilityHaste alone.
    l.ClearRows(S::SpellDamage, SourceId{K::SoulCards, 1});  // every sub-key of the one source
    EXPECT_FLOAT_EQ(l.Sum({S::SpellDamage, 4}, K::SoulCards), 0);
    EXPECT_FLOAT_EQ(l.Sum(S::SpellDamage, K::SoulCards), 10);
    EXPECT_FLOAT_EQ(l.Sum(S::AbilityHaste, K::SoulCards), 7);
    l.ClearRows(S::SpellDamage, K::SoulCards);
    EXPECT_FLOAT_EQ(l.Sum(S::SpellDamage), 0);
    EXPECT_FLOAT_EQ(l.Sum(S::AbilityHaste, K::SoulCards), 7);
}

// --- every source worn and taken off, read by the field ---------------------------------

class LedgerField : public vtest::CombatField {
protected:
    // The defaulted comparison is exact and takes in each member, floats included. A new field is
    // compared without further work, but Read has to fill it, or it stays at its default on both
    // sides and proves nothing.
    struct Totals {
        engine::BigDouble attack, maxHealth, flatRegen, lifeOnHit;
        float crit = 0, critDamage = 0, fireRate = 0, chain = 0, burn = 0, armorPen = 0, arrowHaste = 0;
        float damageTaken = 0, regen = 0, thorns = 0, soulPower = 0;
        float haste = 0, spellDamage = 0, cooldown = 0;
        int meteors = 0, thornCap = 0, thornGrowth = 0, accuracy = 0;
        bool operator==(const Totals&) const = default;
    };
    Totals Read(SpellManagerBody* spells, const SpellInstance& boomerang) {
        // The archer and the castle keep their totals in fields, which have to be brought up to
        // date from the ledger before they are read. Without these calls the snapshot could show
        // values from before the last change.
        archer->SyncStats();
        life->SyncStats();
        Totals t;
        t.attack = archer->attackDamage;
        t.crit = archer->totalCriticalChance;
        t.critDamage = archer->totalCriticalDamage;
        t.fireRate = archer->totalFireRate;
        t.chain = archer->chainLightningChance;
        t.burn = archer->totalBurnChance;
        t.armorPen = archer->GetArmorPenetrationBonus();
        t.arrowHaste = archer->arrowHasteProcChance;
        t.accuracy = archer->TotalAccuracy();
        t.maxHealth = life->maxHealth;
        t.flatRegen = life->totalArmorFlatRegenPerSec;
        t.lifeOnHit = life->GetLifeOnHit();
        t.damageTaken = life->finalDamageMultiplier;
        t.regen = life->finalRegenPercentPerTick;
        t.thorns = life->ThornsDamagePercent();
        t.soulPower = life->ArmorSoulPowerChance();
        t.thornCap = life->GetMaxThornsStacks();
        t.haste = spells->TotalAbilityHaste();
        t.spellDamage = spells->GetFinalDamagePercent(boomerang);
        t.cooldown = spells->GetFinalCooldown(boomerang);
        t.meteors = spells->GetTotalMeteorCount();
        t.thornGrowth = spells->WornPrefixTotals().thornGrowthBonusStacks;
        return t;
    }
};

// Every kind of source the rules have, worn and taken off in a random order 10,000 times
// (the field reading in between): the archer, the castle and the spells end exactly
// where they began, with no row left behind.
TEST_F(LedgerField, EverySourceOnAndOffInRandomOrderEndsExactlyAtTheBaseStats) {
    auto* spells = engine::GameObject::Create("Spells")->AddComponent<SpellManagerBody>();
    Frame();
    auto spell = std::make_shared<Spell>();
    spell->spellName = "Boomerang";
    spell->cooldownTime = 10;
    SpellInstance boomerang;
    boomerang.spell = spell;
    boomerang.level = 1;
    const Totals base = Read(spells, boomerang);
    // The game's ledger is shared and may already hold rows at this point, so the end is compared
    // with this count, not with zero.
    const size_t baseRows = StatLedger::Game().RowCount();
    using BD = engine::BigDouble;
    using A = ArcherStats;
    using C = CastleStats;
    using Sp = SpellStats;
    // The two halves must mirror each other: whatever "on" writes, "off" has to take back under
    // the same id. A setter added to one half alone makes the final comparison or the row count
    // fail.
    struct Source {
        const char* name;
        std::function<void()> on, off;
    };
    std::vector<Source> sources = {
        {"skill tree",
         [] {
             A::SetDamageMultiplierFromSkillTree(1.3f);
             A::SetCriticalChanceBonusFromSkillTree(0.05f);
             A::SetFireRateBonusFromSkillTree(0.2f);
             A::SetAccuracyFromSkillTree(4);
             A::SetArmorPenetrationBonusFromSkillTree(0.1f);
             C::SetHealthMultiplierFromSkillTree(BD(1.25));
             C::SetArmorReductionFromSkillTree(0.1f);
             C::SetArmorFromSkillTree(300);
             C::SetBossDamageReductionFromSkillTree(0.2f);
             C::SetEnemyDamageOutputReductionFromSkillTree(0.05f);
             C::SetThornsCooldownReduction(3);
             Sp::ApplySkillTreeHaste(20);
             Sp::ApplySkillTreeSpellBonuses(1, 2, 3);
         },
         [] {
             // Multipliers go back to 1 and bonuses to 0. Writing 0 to a multiplier would wipe out
             // the total instead of removing the source.
             A::SetDamageMultiplierFromSkillTree(1);
             A::SetCriticalChanceBonusFromSkillTree(0);
             A::SetFireRateBonusFromSkillTree(0);
             A::SetAccuracyFromSkillTree(0);
             A::SetArmorPenetrationBonusFromSkillTree(0);
             C::SetHealthMultiplierFromSkillTree(BD(1));
             C::SetArmorReductionFromSkillTree(0);
             C::SetArmorFromSkillTree(0);
             C::SetBossDamageReductionFromSkillTree(0);
             C::SetEnemyDamageOutputReductionFromSkillTree(0);
             C::SetThornsCooldownReduction(0);
             Sp::ApplySkillTreeHaste(0);
             Sp::ApplySkillTreeSpellBonuses(0, 0, 0);
         }},
        {"bow", [] { A::SetBowDamageMultiplier(1.5f); }, [] { A::SetBowDamageMultiplier(1); }},
        {"bow levels", [] { A::SetGlobalBowFinalDamageMult(1.37f); }, [] { A::SetGlobalBowFinalDamageMult(1); }},
        {"armour", [] { C::SetArmorMultiplier(BD(1.3)); }, [] { C::SetArmorMultiplier(BD(1)); }},
        {"armour levels", [] { C::SetArmorFromLevels(120); }, [] { C::SetArmorFromLevels(0); }},
        {"card mythics",
         [] {
             A::SetExternalMythicDamagePercent(20);
             C::SetExternalMythicMaxHealthPercent(15);
         },
         [] {
             A::SetExternalMythicDamagePercent(0);
             C::SetExternalMythicMaxHealthPercent(0);
         }},
        {"codex",
         [] {
             A::SetCodexFinalDamage(1.15f);
             C::SetLegendaryCodexFlatHpBonus(BD(75.0));
         },
         [] {
             A::SetCodexFinalDamage(1);
             C::SetLegendaryCodexFlatHpBonus(BD(0.0));
         }},
        {"flask",
         [] {
             // Permanent and temporary bonuses are written apart, so each has to be taken back by
             // its own call.
             A::SetFlaskAttackDamagePermanentBonus(0.3f);
             A::SetFlaskAttackDamageTemporaryBonus(0.5f);
             C::SetFlaskMaxHealthPermanentBonus(0.2f);
             C::SetFlaskMaxHealthTemporaryBonus(0.5f);
         },
         [] {
             A::SetFlaskAttackDamagePermanentBonus(0);
             A::SetFlaskAttackDamageTemporaryBonus(0);
             C::SetFlaskMaxHealthPermanentBonus(0);
             C::SetFlaskMaxHealthTemporaryBonus(0);
         }},
    };
    for (uint64_t card : {11u, 12u, 13u}) {
        // k runs from 1 to 3, so the cards differ: card 12 gives the bow 20, 2, 10, 8, 3, 2 and 2.
        // Removing the wrong card would then change the totals.
        const float k = static_cast<float>(card - 10);
        // Captured by value, because the lambdas run long after the loop variables are gone.
        sources.push_back({"bow card", [=] { A::ApplyBowCardStats(card, 10 * static_cast<int>(k), k, 5 * k, 4 * k, 3, 2, k); },
                           [=] { A::RemoveCardStats(card); }});
        sources.push_back({"armour card",
                           [=] { C::ApplyArmorCardStats(card + 10, BD(40.0 * k), 0.05f * k, BD(2.0), 0.001f, BD(3.0), 5, 0.01f); },
                           [=] { C::RemoveArmorCardStats(card + 10); }});
        // The offset makes these ids 31 to 33, and the pets below use 31 and 32 too. The number
        // alone therefore does not tell one source from another.
        sources.push_back({"spell card", [=] { Sp::ApplySpellCardStats(card + 20, 10 * k, 5, 2, "Boomerang", k, {}); },
                           [=] { Sp::RemoveSpellCardStats(card + 20); }});
    }
    for (uint64_t pet : {31u, 32u}) {
        sources.push_back({"pet",
                           [=] {
                               // One pet feeds all three stat groups under one id, and each group
                               // has its own removal. Both pets give the same values, so this also
                               // shows that equal rows of different owners are kept apart.
                               A::ApplyPetBowStats(pet, 7, 1, 2, 3, 4, 1, 5);
                               C::ApplyPetArmorStats(pet, BD(25.0), 0.02f, BD(1.0), 0.0005f, BD(2.0), 3, 0.02f);
                               Sp::ApplyPetSpellStats(pet, 15, 8, 0.5f);
                           },
                           [=] {
                               A::RemovePetBowStats(pet);
                               C::RemovePetArmorStats(pet);
                               Sp::RemovePetSpellStats(pet);
                           }});
    }
    for (uint64_t wearer : {41u, 42u}) {
        sources.push_back({"worn prefixes",
                           [=] {
                               A::ApplyLegendaryPrefixValue(wearer, A::ArrowHastePrefix, 5);
                               A::ApplyLegendaryPrefixValue(wearer, A::ChainlightningPrefix, 10);
                               A::ApplyLegendaryPrefixValue(wearer, A::BurningWoundsPrefix, 20);
                               Sp::SetSpellPrefixValue(wearer, 3, 2);  // meteor overload
                               // Wearer 41 brings 1 and wearer 42 brings 2. The two spell prefixes
                               // are taken off by writing 0, while the archer's have a remove
                               // call.
                               Sp::SetSpellPrefixValue(wearer, Sp::ThornGrowthPrefix, static_cast<float>(wearer - 40));
                           },
                           [=] {
                               A::RemoveLegendaryPrefixValue(wearer, A::ArrowHastePrefix);
                               A::RemoveLegendaryPrefixValue(wearer, A::ChainlightningPrefix);
                               A::RemoveLegendaryPrefixValue(wearer, A::BurningWoundsPrefix);
                               Sp::SetSpellPrefixValue(wearer, 3, 0);
                               Sp::SetSpellPrefixValue(wearer, Sp::ThornGrowthPrefix, 0);
                           }});
    }

    // The fixed seed gives the same order on each run, so a failure can be repeated.
    std::mt19937 rng(64);
    std::vector<bool> worn(sources.size(), false);
    bool everMoved = false;
    for (int i = 0; i < 10000; ++i) {
        // There are 21 sources, 8 listed and 13 from the loops, so each is switched about 476
        // times. The worn flag makes on and off alternate for each of them.
        const size_t k = rng() % sources.size();
        (worn[k] ? sources[k].off : sources[k].on)();
        worn[k] = !worn[k];
        // Reads on 40 of the 10,000 steps, so that the field syncs in the middle of changes and
        // not just at the end.
        if (i % 250 == 0) everMoved |= !(Read(spells, boomerang) == base);  // the field reads in between
    }
    // If the setters never reached the field, the end would equal the base without proving
    // anything.
    ASSERT_TRUE(everMoved) << "the sources reached the field";
    for (size_t k = 0; k < sources.size(); ++k)
        if (worn[k]) sources[k].off();
    Frame();
    const Totals end = Read(spells, boomerang);
    // The single checks name the total that is off, which the comparison of the whole struct
    // further down cannot do.
    EXPECT_EQ(end.attack, base.attack);
    EXPECT_EQ(end.maxHealth, base.maxHealth);
    EXPECT_EQ(end.crit, base.crit);
    EXPECT_EQ(end.fireRate, base.fireRate);
    EXPECT_EQ(end.damageTaken, base.damageTaken);
    EXPECT_EQ(end.haste, base.haste);
    EXPECT_EQ(end.cooldown, base.cooldown);
    EXPECT_TRUE(end == base) << "every total, bit for bit";
    // A leftover row with a neutral value would not move any total, so the rows are counted as
    // well.
    EXPECT_EQ(StatLedger::Game().RowCount(), baseRows) << "no row left behind";
}

}  // namespace
