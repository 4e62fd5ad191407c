/*
 * Checks how the spell bonuses are added up from the rows of a StatLedger. Tests write rows by
 * stat and source, then Sync brings them into the totals that the getters return, and its callback
 * learns whether charge rows moved. DerivePrefixes and the Eternal reads work on the ledger
 * directly and need no Sync. FinalCooldown and FinalDamagePercent take both the ledger and the
 * synced totals, so a row set after the last Sync isn't fully counted in them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "spells/SpellBonusTotals.h"
#include "spells/SpellInstance.h"
#include "spells/SpellManager.h"
#include "state/SpellStats.h"
#include "state/StatLedger.h"

namespace {

using K = SourceKind;
using S = Stat;

TEST(SpellBonusTotals, SumsEachTermOverItsOwnSourcesAndFollowsOnlyAMovedLedger) {
    StatLedger l;
    SpellBonusTotals t;
    l.Set(S::AbilityHaste, {K::SoulCards, 1}, 10);
    l.Set(S::AbilityHaste, {K::Pets, 2}, 5);
    l.Set(S::AbilityHaste, {K::PetPassives, 3}, 2);
    l.Set(S::AbilityHaste, K::SkillTree, 1);
    l.Set(S::AbilityHaste, K::Upgrades, 100);  // not a spell source
    l.Set(S::SpellDamage, {K::SoulCards, 1}, 20);
    l.Set(S::SpellDamage, K::SkillTree, 50);  // the tree grants no spell damage
    l.Set(S::SpellCooldownFlat, {K::Pets, 2}, 0.5f);
    l.Set(S::SpellArmorPen, {K::SoulCards, 1}, 30);
    l.Set(S::BoomerangBounces, K::SkillTree, 2);
    l.Set(S::ChainLightningChains, K::SkillTree, 3);
    t.Sync(l);
    // 10 + 5 + 2 + 1 from cards, pets, pet passives and tree; the 100 from Upgrades stays out.
    EXPECT_FLOAT_EQ(t.Haste(), 18);
    EXPECT_FLOAT_EQ(t.DamageGlobal(), 20);
    EXPECT_FLOAT_EQ(t.CooldownFlat(), 0.5f);
    EXPECT_FLOAT_EQ(t.ArmorPen(), 30);
    EXPECT_EQ(t.BoomerangBounces(), 2);
    EXPECT_EQ(t.ChainLightningChains(), 3);

    int calls = 0;
    t.Sync(l, [&](SpellBonusTotals::Moved) { ++calls; });
    EXPECT_EQ(calls, 0) << "the ledger did not move";
    // A row set to 0 gives nothing, so the cards' 10 leave the total: 18 becomes 8.
    l.Set(S::AbilityHaste, {K::SoulCards, 1}, 0);
    t.Sync(l, [&](SpellBonusTotals::Moved) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(t.Haste(), 8);
}

// The callback's argument lets the owner recount charges just when a charge row moved. Extra
// charges per spell and fire trap charges are flagged apart.
TEST(SpellBonusTotals, SaysWhichChargeRowsMovedAndASyncAskedMeanwhileDoesNothing) {
    StatLedger l;
    SpellBonusTotals t;
    std::vector<SpellBonusTotals::Moved> seen;
    auto note = [&](SpellBonusTotals::Moved m) { seen.push_back(m); };

    l.Set({S::SpellExtraCharges, 7}, {K::SoulCards, 1}, 1);
    t.Sync(l, note);
    l.Set(S::FireTrapCharges, K::SkillTree, 2);
    t.Sync(l, note);
    l.Set(S::SpellDamage, {K::SoulCards, 1}, 5);
    t.Sync(l, note);
    // One entry for each of the three syncs, in order, so the index below names the change that
    // caused it.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].charges);
    EXPECT_FALSE(seen[0].fireTraps);
    EXPECT_FALSE(seen[1].charges);
    EXPECT_TRUE(seen[1].fireTraps);
    EXPECT_EQ(t.FireTrapCharges(), 2);
    EXPECT_FALSE(seen[2].charges || seen[2].fireTraps) << "a damage row moves no charges";

    // What the recount reads sees the new totals and starts no second sync.
    l.Set(S::AbilityHaste, K::SkillTree, 4);
    int inner = 0;
    // The totals are already new when the callback runs: haste reads 4 inside it. The row it moves
    // to 9 stays unread, because a Sync asked for during a Sync returns without calling back;
    // otherwise a callback that reads through a syncing getter could call itself again.
    t.Sync(l, [&](SpellBonusTotals::Moved) {
        EXPECT_FLOAT_EQ(t.Haste(), 4);
        l.Set(S::AbilityHaste, K::SkillTree, 9);
        t.Sync(l, [&](SpellBonusTotals::Moved) { ++inner; });
    });
    EXPECT_EQ(inner, 0);
    t.Sync(l);
    EXPECT_FLOAT_EQ(t.Haste(), 9) << "the next sync catches up";
}

TEST(SpellBonusTotals, WornPrefixesAddTakeTheLargestOrCountWearersAndAreClamped) {
    StatLedger l;
    // Each wearer is a source of its own, so two wearers of one prefix make two rows that can be
    // added or compared.
    auto wear = [&](uint64_t wearer, int prefix, float v) { l.Set({S::SpellAffix, static_cast<uint16_t>(prefix)}, {K::LegendaryAffixes, wearer}, v); };
    wear(1, 3, 4);      // meteor overload
    wear(2, 3, 6);
    wear(1, 4, -1);     // bigger crater: never below 0
    wear(1, 9, 0.3f);   // boomerang burn: any wearer
    wear(1, 13, 1);     // lightning fork
    wear(1, 16, 12);    // thorned bulwark
    wear(1, 17, 2);     // thorn growth: the largest
    wear(2, 17, 5);
    wear(1, 20, 120);   // glacial aura: the largest, at most the cap
    wear(1, 21, 9);     // tornado lift: the largest, at most the cap
    l.Set({S::SpellAffix, 13}, {K::SoulCards, 1}, 1);  // only worn prefixes count
    const SpellPrefixTotals p = SpellBonusTotals::DerivePrefixes(l);
    // Overload adds up over its wearers: 4 + 6.
    EXPECT_FLOAT_EQ(p.meteorOverloadBonus, 10);
    EXPECT_FLOAT_EQ(p.biggerCraterBonus, 0);
    EXPECT_TRUE(p.boomerangCanApplyBurn);
    EXPECT_TRUE(p.lightningForkOnHit);
    EXPECT_TRUE(p.thornedBulwarkEquipped);
    EXPECT_FLOAT_EQ(p.thornedBulwarkBonusPercent, 12);
    // Thorn growth takes the larger of 2 and 5; adding would give 7.
    EXPECT_EQ(p.thornGrowthBonusStacks, 5);
    EXPECT_FLOAT_EQ(p.enemyAttackSpeedSlowAffixPercent, SpellManager::MaxEnemyAttackSpeedSlowPercent);
    EXPECT_FLOAT_EQ(p.tornadoLiftDurationSeconds, SpellManager::MaxTornadoLiftDurationSeconds);
    EXPECT_FALSE(p.fireTrapSnareDuration > 0);

    // An empty ledger must leave the flags off and the values at zero, with no floor applied to a
    // prefix nobody wears.
    const SpellPrefixTotals none = SpellBonusTotals::DerivePrefixes(StatLedger{});
    EXPECT_FALSE(none.lightningForkOnHit || none.boomerangCanApplyBurn || none.thornedBulwarkEquipped);
    EXPECT_FLOAT_EQ(none.tornadoLiftDurationSeconds, 0);
}

TEST(SpellBonusTotals, TheReadsBuiltFromTheTotalsKeepTheirFloorsAndCaps) {
    StatLedger l;
    SpellBonusTotals t;
    auto spell = std::make_shared<Spell>();
    spell->cooldownTime = 10;
    SpellInstance copy(spell, 0, 1, 4);

    l.Set(S::AbilityHaste, {K::SoulCards, 1}, -50);
    t.Sync(l);
    EXPECT_FLOAT_EQ(t.FinalCooldown(l, copy), 10) << "a negative haste counts as none";
    l.Set(S::AbilityHaste, {K::SoulCards, 1}, 79);
    l.Set(S::SpellCooldownReduction, K::EternalStats, 0.5f);
    t.Sync(l);
    // Haste of 79 leaves 0.75 of the 10 s, and the eternal cut of 0.5 counts as 0.1, so the result
    // is 6.75 s.
    EXPECT_FLOAT_EQ(t.FinalCooldown(l, copy), 10 * 0.75f * 0.9f) << "haste's curve, the eternal cut at its cap";
    l.Set(S::SpellCooldownFlat, {K::Pets, 2}, 30);
    t.Sync(l);
    // The flat 30 s come off after the factors, which would leave 6.75 - 30, well below zero.
    EXPECT_FLOAT_EQ(t.FinalCooldown(l, copy), 0.05f) << "never under 0.05 s";
    EXPECT_FLOAT_EQ(t.FinalDamagePercent(l, copy), 0) << "a spell that deals no damage";

    struct Case {
        Stat stat;
        float row;
        std::function<float()> read;
        float expected;
    };
    // Each row pairs a raw ledger value with what its read may return: 40 bounces stop at 15, a
    // momentum of -1 rises to 0, and a pulse damage of 1.5 lies within its limits and passes
    // unchanged.
    const Case cases[] = {
        {S::BoomerangBounces, 40, [&] { return float(SpellBonusTotals::EternalBoomerangBounces(l)); }, 15},
        {S::BoomerangMomentum, -1, [&] { return SpellBonusTotals::EternalBoomerangMomentum(l); }, 0},
        {S::BlackHoleRadius, 1, [&] { return SpellBonusTotals::EternalBlackHoleRadius(l); }, 0.25f},
        {S::BlackHolePulseDamage, 1.5f, [&] { return SpellBonusTotals::EternalBlackHolePulseDamage(l); }, 1.5f},
        {S::ChainLightningChains, 2.5f, [&] { return float(SpellBonusTotals::EternalChainLightningChains(l)); }, 2},  // half to even
        {S::PiercingArrowArmorPen, 9, [&] { return SpellBonusTotals::EternalPiercingArrowArmorPen(l); }, 2},
    };
    for (const Case& c : cases) {
        // No Sync follows, since these reads take the ledger itself.
        l.Set(c.stat, K::EternalStats, c.row);
        EXPECT_FLOAT_EQ(c.read(), c.expected) << static_cast<int>(c.stat);
    }

    l.Set({S::SpellAffix, 21}, {K::LegendaryAffixes, 1}, 0.2f);  // tornado lift, under its floor
    l.Set({S::SpellAffix, 20}, {K::LegendaryAffixes, 1}, 40);    // glacial aura: 40 % slower attacks
    t.Sync(l);
    EXPECT_TRUE(t.HasTornadoLift());
    // A worn lift below the minimum is raised to it. With no lift worn the duration stays 0, as
    // the prefix test shows.
    EXPECT_FLOAT_EQ(t.TornadoLiftDuration(), SpellManager::MinTornadoLiftDurationSeconds);
    // 1 - 40 / 100.
    EXPECT_FLOAT_EQ(t.EnemyAttackSpeedMultiplier(), 0.6f);
    // The base count, with no overload worn.
    EXPECT_EQ(t.MeteorCount(), 3);
}

}  // namespace
