// Eternal stats bought with eternal souls: their curves, packs, refunds, the stat tab's rows
// and its reset.
#include "eternal/EternalStatsManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/save/SaveSlotManager.h"
#include "engine/core/GameObject.h"
#include "src/app/save/SaveTestSupport.h"
#include "app/save/PPAdapter.h"
#include "app/ui/ConfirmationPanel.h"
#include "economy/CurrencyManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalStatUI.h"
#include "eternal/EternalStatsResetController.h"
#include "eternal/MilestoneTracker.h"
#include "eternal/PrestigeManager.h"

namespace {

// A stats manager with the stats the test defines (before it wakes) and a prestige manager
// holding the souls.
class EternalStatPurchases : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        prestige = engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
    }
    // The object is inactive while the component is added and its stats are assigned. Activating
    // it last lets the manager wake with the definitions in place; set any saved levels before
    // calling this.
    EternalStatsManager* Make(std::vector<EternalStats> defs) {
        auto* go = engine::GameObject::Create("EternalStats");
        go->SetActive(false);
        auto* m = go->AddComponent<EternalStatsManager>();
        m->allAvailableStats = std::move(defs);
        go->SetActive(true);
        return m;
    }
    // A maxLevel of 0 means no cap: the tests buy levels of such stats freely.
    static EternalStats Stat(const char* id, int maxLevel = 0) {
        EternalStats s;
        s.statID = id;
        s.statName = id;
        s.descriptionTemplate = "{0} accuracy";
        s.maxLevel = maxLevel;
        return s;
    }
    // Sets the balance to n, whatever it was before, and saves it.
    void Souls(int n) {
        prestige->totalEternalSouls = n;
        prestige->SaveData();
    }
    PrestigeManager* prestige = nullptr;
};

TEST_F(EternalStatPurchases, TheDefaultCurvesOfCostAndValue) {
    const EternalStats s = Stat("accuracy");
    // Level 10 costs 14, so the table also catches a plain cost-equals-level curve, which levels 0
    // to 3 alone would let through.
    const std::pair<int, double> costs[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 14}};
    for (auto [level, cost] : costs) EXPECT_EQ(s.GetCostForLevel(level).ToDouble(), cost) << level;
    EXPECT_FLOAT_EQ(s.GetValueForLevel(0), 0);
    EXPECT_FLOAT_EQ(s.GetValueForLevel(1), 0.02f);
    // The default value grows by 0.02 a level: 5 × 0.02 = 0.10.
    EXPECT_FLOAT_EQ(s.GetValueForLevel(5), 0.10f);
    EternalStats doubling = s;
    // Growth now doubles from the level 1 figure. Cost runs 1, 2, 4, 8, so level 4 costs 8; value
    // runs 0.02, 0.04, 0.08, so level 3 gives 0.08.
    doubling.costUsesMultiplicativeGrowth = doubling.valueUsesMultiplicativeGrowth = true;
    EXPECT_EQ(doubling.GetCostForLevel(4).ToDouble(), 8);
    EXPECT_FLOAT_EQ(doubling.GetValueForLevel(3), 0.08f);
}

TEST_F(EternalStatPurchases, PacksAreBoughtWholeBelowTheCapAndWithTheSoulsHeld) {
    EternalStatsManager* m = Make({Stat("capped", 10), Stat("accuracy")});
    const EternalStats capped = *m->GetStatByID("capped");
    m->statLevels["capped"] = 8;
    Souls(1000);
    // 8 + 3 = 11 passes the cap of 10. The pack is refused and not cut down to the 2 levels left,
    // though the souls would suffice.
    EXPECT_FALSE(m->TryPurchaseLevels(capped, 3)) << "past the cap";
    // A pack costs the sum of the levels being gained, here 9 and 10, and not a multiple of one
    // price.
    const double two = (capped.GetCostForLevel(9) + capped.GetCostForLevel(10)).ToDouble();
    EXPECT_TRUE(m->TryPurchaseLevels(capped, 2));
    EXPECT_EQ(m->GetStatLevel("capped"), 10);
    EXPECT_EQ(prestige->totalEternalSouls, 1000 - static_cast<int>(two));

    Souls(5);
    const auto [levels, cost] = m->GetAffordable(*m->GetStatByID("accuracy"), 3);
    // Levels 1 and 2 cost 1 + 2 = 3. Level 3 would bring the sum to 6, one more than the 5 souls
    // held, so the count stops at 2.
    EXPECT_EQ(levels, 2);
    EXPECT_EQ(cost.ToDouble(), 3) << "costs 1, 2, 3 with 5 souls";
    EXPECT_FALSE(m->TryPurchaseLevels(*m->GetStatByID("accuracy"), 3)) << "not every level of the pack is paid";
    // A refused pack takes no souls, not even for the levels that could have been paid.
    EXPECT_EQ(prestige->totalEternalSouls, 5);
    EXPECT_TRUE(m->TryPurchaseLevels(*m->GetStatByID("accuracy"), 2));
    EXPECT_EQ(prestige->totalEternalSouls, 2);
    EXPECT_FLOAT_EQ(m->GetStatValue("accuracy"), 0.04f);

    // Levels are global and survive; values are 0 in the eternal slot.
    const auto saved = nlohmann::json::parse(MyGame::PPAdapter::GetString("EternalStatsLevels_v1"));
    EXPECT_EQ(saved["accuracy"], 2);
    EXPECT_EQ(saved["capped"], 10);
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EXPECT_FLOAT_EQ(m->GetStatValue("accuracy"), 0);
    // The eternal slot silences the effect of the stat but keeps its level, so the level and the
    // value have to be asked for separately.
    EXPECT_EQ(m->GetStatLevel("accuracy"), 2);
}

TEST_F(EternalStatPurchases, ARetiredStatIsRefundedOnceAndLeavesTheSave) {
    // The save is planted before Make, because the manager reads its levels as it comes up.
    MyGame::PPAdapter::SetString("EternalStatsLevels_v1", "{\"boss_damage\":3,\"accuracy\":1}");
    EternalStatsManager* m = Make({Stat("accuracy")});
    Frame();  // Start runs the refunds
    EXPECT_EQ(prestige->totalEternalSouls, 6) << "1 + floor(2^1.1) + floor(3^1.1)";
    // This flag records that the refund was made; it is what stops a second payout further down.
    EXPECT_EQ(MyGame::PPAdapter::GetInt("EternalStatsRetiredGlobalDamageStatsRefunded_v1"), 1);
    const auto saved = nlohmann::json::parse(MyGame::PPAdapter::GetString("EternalStatsLevels_v1"));
    // A stat that is still defined keeps its level through the clean-up.
    EXPECT_EQ(saved["accuracy"], 1);
    EXPECT_FALSE(saved.contains("boss_damage"));
    EXPECT_FLOAT_EQ(m->GetStatValue("boss_damage"), 0);
    EXPECT_EQ(m->GetStatByID("boss_damage"), nullptr);
    // Once done, a stored level again is only dropped.
    m->statLevels["boss_damage"] = 3;
    // The call returns true although nothing is paid: with the flag set, the level put back by
    // hand is removed and the balance stays at 6.
    EXPECT_TRUE(m->TryApplyRetiredStatRefundMigration("EternalStatsRetiredGlobalDamageStatsRefunded_v1",
                                                      EternalStatsManager::RetiredStatGroups()[1].second));
    EXPECT_EQ(prestige->totalEternalSouls, 6);
    EXPECT_EQ(m->GetStatLevel("boss_damage"), 0);
}

TEST_F(EternalStatPurchases, BigNumbersReadWithSuffixes) {
    // Values are cut to three significant digits, so decimals shrink as the number grows: 1.23K
    // but 56.8K. 999999 is 999.999 thousand, which rounds to 1000 and stays in K instead of moving
    // up to 1.00M.
    const std::pair<double, const char*> cases[] = {{999, "999"},        {1000, "1.00K"},   {1234, "1.23K"},
                                                    {56789, "56.8K"},    {999999, "1000K"}, {2.5e6, "2.50M"},
                                                    {1.5e120, "1.50Nontg"}};
    for (auto [v, text] : cases) EXPECT_EQ(EternalStatsManager::FormatBigNumber(engine::BigDouble(v)), text) << v;
    EXPECT_EQ(EternalStatsManager::FormatBigNumber(engine::BigDouble::Pow(engine::BigDouble(10), 123)), "1.00E+123");
}

// One row of the screen, with its labels.
class EternalStatScreen : public EternalStatPurchases {
protected:
    // Builds the row's widgets as children of one object and wires them before Setup, which fills
    // in the texts; the tests read the labels right after this returns.
    EternalStatUI* Row(EternalStatsManager* m, const char* id) {
        auto* go = engine::GameObject::Create("Row");
        auto* row = go->AddComponent<EternalStatUI>();
        auto label = [go](const char* n) { return engine::GameObject::Create(n, &go->transform())->AddComponent<engine::Label>(); };
        row->statIcon = engine::GameObject::Create("Icon", &go->transform())->AddComponent<engine::Image>();
        row->statNameText = label("Name");
        row->statLevelText = label("Level");
        row->statDescriptionText = label("Description");
        row->costText = label("Cost");
        row->purchaseButton = engine::GameObject::Create("Buy", &go->transform())->AddComponent<engine::Button>();
        row->Setup(id, m);
        return row;
    }
    void TearDown() override {
        // bulkAmount is static and the test's lambda refers to a local variable of that test, so
        // it must be cleared before a row in another test could call it.
        EternalStatUI::bulkAmount = nullptr;
        EternalStatsTearDown();
    }
    void EternalStatsTearDown() { EternalStatPurchases::TearDown(); }
};

TEST_F(EternalStatScreen, TheCostLineByBulkAmountAndCap) {
    EternalStatsManager* m = Make({Stat("capped", 10)});
    m->statLevels["capped"] = 3;
    Souls(1000);
    int amount = 100;
    // The lambda reads amount by reference, so changing the variable and calling UpdateDisplay is
    // enough to switch the pack size.
    EternalStatUI::bulkAmount = [&] { return amount; };
    EternalStatUI* row = Row(m, "capped");
    // 10 - 3 = 7 levels remain, so a pack of 100 is shown as too large and the button is disabled;
    // the row does not offer the 7.
    EXPECT_EQ(row->costText->text(), "x100 > Max") << "7 levels left";
    EXPECT_FALSE(row->purchaseButton->interactable);
    amount = 1;
    row->UpdateDisplay();
    // The price is that of the next level, 4, and not of the current level 3.
    EXPECT_EQ(row->costText->text(), "<sprite name=EternalSoulSymbol_0> 4");
    EXPECT_TRUE(row->purchaseButton->interactable);
    // The grey text is the gain from the pack on offer: one level × 0.02 = 2.00%.
    EXPECT_NE(row->statDescriptionText->text().find("<color=#A0A0A0>(+2.00%)</color>"), std::string::npos)
        << row->statDescriptionText->text();
    row->purchaseButton->onClick.Raise();
    // The click both buys the level and refreshes the row, since UpdateDisplay is not called here.
    EXPECT_EQ(row->statLevelText->text(), "Level: 4");

    m->statLevels["capped"] = 10;
    row->UpdateDisplay();
    EXPECT_EQ(row->costText->text(), "MAX");
    EXPECT_FALSE(row->purchaseButton->interactable);
    EXPECT_EQ(row->statDescriptionText->text().find("#A0A0A0"), std::string::npos) << "no gain at the cap";
}

TEST_F(EternalStatScreen, TheResetCostsAHundredShardsAndRefundsEverySoul) {
    auto* currency = engine::GameObject::Create("Currency")->AddComponent<CurrencyManager>();
    EternalStatsManager* m = Make({Stat("accuracy"), Stat("other")});
    Souls(20);
    // Three levels cost 1 + 2 + 3 = 6 and the single level below costs 1, which leaves 13 of the
    // 20 souls.
    ASSERT_TRUE(m->TryPurchaseLevels(*m->GetStatByID("accuracy"), 3));
    ASSERT_TRUE(m->TryPurchaseLevels(*m->GetStatByID("other"), 1));
    ASSERT_EQ(prestige->totalEternalSouls, 20 - 6 - 1);

    auto* dialog = engine::GameObject::Create("Dialog");
    auto* panel = dialog->AddComponent<ConfirmationPanel>();
    panel->titleText = engine::GameObject::Create("Title", &dialog->transform())->AddComponent<engine::Label>();
    panel->messageText = engine::GameObject::Create("Message", &dialog->transform())->AddComponent<engine::Label>();
    panel->yesButton = engine::GameObject::Create("Yes", &dialog->transform())->AddComponent<engine::Button>();
    dialog->SetActive(false);
    auto* go = engine::GameObject::Create("Reset");
    // The controller is kept inactive until its button and panel are assigned, so that it wakes
    // fully wired.
    go->SetActive(false);
    auto* reset = go->AddComponent<EternalStatsResetController>();
    reset->resetButton = go->AddComponent<engine::Button>();
    reset->confirmationPanel = panel;
    go->SetActive(true);
    // The button is enabled because there are bought levels to give back.
    EXPECT_TRUE(reset->resetButton->interactable);

    // 99 is one shard below the price. The request still opens a message, but it explains the
    // shortage and the levels stay.
    currency->soulShards = 99;
    reset->RequestReset();
    EXPECT_NE(panel->messageText->text().find("Not enough Soul Shards."), std::string::npos);
    EXPECT_EQ(m->GetStatLevel("accuracy"), 3);

    currency->soulShards = 100;
    reset->RequestReset();
    // The refund is what the levels cost, 6 + 1 = 7, and it is shown before anything is spent.
    EXPECT_NE(panel->messageText->text().find("Refund: <b>7 "), std::string::npos) << panel->messageText->text();
    // The request alone changes nothing; this call takes the 100 shards, returns the 7 souls (13 +
    // 7 = 20) and clears the levels.
    reset->ConfirmReset();
    EXPECT_EQ(currency->soulShards, 0);
    EXPECT_EQ(prestige->totalEternalSouls, 20);
    EXPECT_EQ(m->GetTotalStatLevels(), 0);
    EXPECT_FALSE(reset->resetButton->interactable) << "nothing left to reset";
}

}  // namespace
