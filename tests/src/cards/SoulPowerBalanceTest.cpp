// The soul power total: a change is told only when asked, and then with the total as it
// stands; a shown total is on its labels before the event tells it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/SoulPowerBalance.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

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

class SoulPowerLabelsTest : public vtest::EngineTest {};

TEST_F(SoulPowerLabelsTest, AShownTotalIsOnBothLabelsWhenTheEventTellsIt) {
    SoulPowerBalance balance;
    balance.Show(engine::BigDouble(5.0));  // no labels: only set and told
    EXPECT_EQ(balance.Total(), engine::BigDouble(5.0));

    auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
    engine::Label* total = engine::UiFactory::CreateLabel("Total", &canvas->transform(), "0", 20);
    engine::Label* currency = engine::UiFactory::CreateLabel("Currency", &canvas->transform(), "0", 20);
    balance.SetLabels(total, currency);
    std::vector<std::string> seen;
    auto sub = balance.Changed().Subscribe([&](const engine::BigDouble&) {
        seen.push_back(total->text());
        seen.push_back(currency->text());
    });
    balance.Show(engine::BigDouble(1234.0));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_NE(seen[0], "0") << "written before the event";

    // A label that goes away leaves the other one written.
    engine::Destroy(currency->gameObject());
    balance.Show(engine::BigDouble(7.0));
    EXPECT_EQ(total->text(), "7");
}

}  // namespace
