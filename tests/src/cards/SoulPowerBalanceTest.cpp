// The soul power total: a change is told only when asked, and then with the total as it
// stands (the labels are written in between).
#include <gtest/gtest.h>

#include <vector>

#include "cards/SoulPowerBalance.h"

namespace {

TEST(SoulPowerBalanceTest, TheEventTellsTheTotalWhenRaisedNotWhenSet) {
    SoulPowerBalance balance;
    std::vector<double> told;
    auto sub = balance.Changed().Subscribe([&](const engine::BigDouble& total) { told.push_back(total.ToDouble()); });
    EXPECT_EQ(balance.Total(), engine::BigDouble(0.0));
    balance.Set(engine::BigDouble(40.0));
    balance.Set(balance.Total() + engine::BigDouble(2.0));
    EXPECT_TRUE(told.empty());
    balance.RaiseChanged();
    EXPECT_EQ(told, (std::vector<double>{42.0}));
}

}  // namespace
