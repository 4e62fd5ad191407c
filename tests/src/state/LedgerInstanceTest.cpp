// A source's ledger instance names its owner alone: never reused after the owner dies,
// fresh for a copy, kept through an assignment.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "state/LedgerInstance.h"
#include "state/StatLedger.h"

namespace {

struct Source {
    int value = 0;
    LedgerInstance ledger;
};

TEST(LedgerInstance, ANewSourceBuiltWhereADeadOneLayNeverTakesItsRows) {
    StatLedger ledger;
    std::set<uint64_t> seen;
    for (int i = 0; i < 64; ++i) {
        // The allocator hands the freed block straight back: the address repeats.
        auto source = std::make_unique<Source>();
        ASSERT_TRUE(seen.insert(source->ledger.Value()).second) << "instance handed out twice";
        if (i == 0) ledger.Set(Stat::CritChance, {SourceKind::Pets, source->ledger.Value()}, 0.25f);
        else EXPECT_EQ(ledger.Value(Stat::CritChance, {SourceKind::Pets, source->ledger.Value()}), 0.0f);
    }
    EXPECT_FLOAT_EQ(ledger.Sum(Stat::CritChance, SourceKind::Pets), 0.25f) << "the dead source's row stays its own";
}

TEST(LedgerInstance, ACopyIsAnotherSourceAndAnAssignedOneStaysItself) {
    Source a, b;
    const uint64_t mine = a.ledger.Value();
    EXPECT_NE(mine, b.ledger.Value());
    Source copied = a;
    EXPECT_NE(copied.ledger.Value(), mine);
    Source moved = std::move(copied);
    EXPECT_NE(moved.ledger.Value(), mine);
    a = b;
    EXPECT_EQ(a.ledger.Value(), mine);
    EXPECT_NE(mine, 0u) << "0 is the single source's instance";
}

}  // namespace
