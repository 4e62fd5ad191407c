#include "state/StatLedger.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using K = SourceKind;
using S = Stat;

TEST(StatLedger, ASourceStatesItsWholeContributionAndTheNeutralValueTakesItBack) {
    StatLedger l;
    l.Set(S::CritChance, {K::SoulCards, 1}, 0.1f);
    l.Set(S::CritChance, {K::SoulCards, 1}, 0.25f);  // restated, not added
    l.Set(S::CritChance, {K::SoulCards, 2}, 0.5f);
    EXPECT_FLOAT_EQ(l.Sum(S::CritChance, K::SoulCards), 0.75f);
    l.Set(S::CritChance, {K::SoulCards, 1}, 0);
    EXPECT_FLOAT_EQ(l.Sum(S::CritChance, K::SoulCards), 0.5f);
    EXPECT_EQ(l.RowCount(), 1u);

    l.Set(S::DamageFactor, K::Bow, 3);
    l.Set(S::DamageFactor, K::Bow, 1);  // a factor's neutral value is 1
    EXPECT_EQ(l.RowCount(), 1u);
    l.Set(S::DamageFactor, K::Bow, 0);  // 0 is a real factor
    EXPECT_FLOAT_EQ(l.Product(S::DamageFactor, K::Bow), 0);
}

TEST(StatLedger, TermsAreReadPerKindAndSubKeyInArrivalOrder) {
    StatLedger l;
    l.Set(S::AttackSpeed, K::Pets, 0.2f);
    l.Set(S::AttackSpeed, K::Upgrades, 0.5f);
    l.Set({S::AttackSpeed, 7}, K::Pets, 9);  // another sub-key: apart
    l.Set(S::AttackSpeed, {K::Pets, 2}, 0.1f);
    EXPECT_FLOAT_EQ(l.Sum(S::AttackSpeed, K::Pets), 0.2f + 0.1f);
    EXPECT_FLOAT_EQ(l.Sum(S::AttackSpeed), 0.2f + 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(l.Sum({S::AttackSpeed, 7}, K::Pets), 9);
    EXPECT_FLOAT_EQ(l.Sum(S::AttackSpeed, K::Codex), 0);
    EXPECT_FLOAT_EQ(l.Product(S::FinalDamageFactor, K::SoulCards), 1);

    std::vector<float> walked;
    l.ForEachRow(S::AttackSpeed, [&](SourceId, uint16_t, float v) { walked.push_back(v); });
    EXPECT_EQ(walked, (std::vector<float>{0.2f, 0.5f, 9, 0.1f}));

    l.Set(S::BurnChance, {K::LegendaryAffixes, 1}, 0.5f);
    l.Set(S::BurnChance, {K::LegendaryAffixes, 2}, 0.5f);
    EXPECT_FLOAT_EQ(l.CombinedChance(S::BurnChance, K::LegendaryAffixes), 0.75f);
    EXPECT_FLOAT_EQ(l.CombinedChance(S::BurnChance, K::SkillTree), 0);
}

TEST(StatLedger, BigRowsAndRunningWritersKeepTheirPrecision) {
    StatLedger l;
    const engine::BigDouble huge = engine::BigDouble(5) * engine::BigDouble::Pow(engine::BigDouble(10), 300);
    l.SetBig(S::AttackFlat, K::Upgrades, huge);
    l.AddBig(S::AttackFlat, K::Upgrades, huge);
    EXPECT_EQ(l.SumBig(S::AttackFlat, K::Upgrades), huge * engine::BigDouble(2));
    l.SetBig(S::AttackFlat, K::Upgrades, engine::BigDouble::Zero);
    EXPECT_EQ(l.RowCount(), 0u);

    float running = 0;
    for (int i = 1; i <= 50; ++i) {
        const float step = 0.0001f * (2500.0f / (2500.0f + static_cast<float>(i)));
        running += step;
        l.Add(S::CritChance, K::Upgrades, step);
    }
    EXPECT_EQ(l.Sum(S::CritChance, K::Upgrades), running) << "the same bits as a running total";
}

TEST(StatLedger, TheVersionMovesOnEveryChangeAndOnlyThen) {
    StatLedger l;
    uint64_t v = l.Version();
    l.Set(S::Range, K::Upgrades, 1);
    EXPECT_GT(l.Version(), v);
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
    l.ClearSource({K::SoulCards, 1});
    EXPECT_FLOAT_EQ(l.Sum(S::CritChance, K::SoulCards), 0);
    EXPECT_FLOAT_EQ(l.Sum(S::Accuracy, K::SoulCards), 7);
    l.ClearKind(K::SoulCards);
    EXPECT_FLOAT_EQ(l.Sum(S::Accuracy), 3);
}

}  // namespace
