/*
 * Checks the soul bank's arithmetic and its bookkeeping across save slots. Each test makes a bank,
 * and most then call Bound with a charge size and a number of charges, whose product is the most
 * the bank holds: 5 and 2 give 10. Results are read back from the live total, the change event,
 * the saved "TotalSouls" value and a key in the global store. The slot tests depend on order,
 * because the bank has to notice which slot is in use before it writes.
 */
#include "flask/SoulBank.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "engine/core/Log.h"
#include "engine/data/PrefStore.h"
#include "src/flask/FlaskTestSupport.h"

namespace {

class SoulBankTest : public flasktest::FlaskTest {};

TEST_F(SoulBankTest, AddStopsAtTheBoundAndAFullBankRaisesNothing) {
    SoulBank* bank = MakeBank();
    Bound(bank, 5, 2);
    std::vector<int> raised;
    auto sub = bank->OnChanged.Subscribe([&](int total) { raised.push_back(total); });
    bank->SetTotal(10);
    // SetTotal's own announcements are dropped here, so whatever is left in the list comes from
    // Add.
    raised.clear();
    bank->Add(3);
    EXPECT_EQ(bank->Total, 10);
    EXPECT_TRUE(raised.empty()) << "a full bank announces nothing";
    bank->SetTotal(8);
    raised.clear();
    // 8 + 5 would be 13. The bank stops at 10 and raises one event, which carries the new total
    // and not the amount added.
    bank->Add(5);
    EXPECT_EQ(bank->Total, 10);
    EXPECT_EQ(raised, std::vector<int>{10});
    EXPECT_EQ(MyGame::PPAdapter::GetInt("TotalSouls", -1), 10);
    bank->Add(0);
    bank->Add(-4);
    EXPECT_EQ(bank->Total, 10);
}

TEST_F(SoulBankTest, AddsNothingBeforeTheFlaskSetsItsBounds) {
    SoulBank* bank = MakeBank();
    bank->Add(3);
    EXPECT_EQ(bank->Total, 0);
    EXPECT_FALSE(bank->TrySpendForSpawn());
}

// The fraction is a level to fill the current charge up to, not an amount on top. At 9 the second
// charge holds 4 of 5; half a charge is 2, which it already has, so the total stays 9, where
// adding would have reached 10.
TEST_F(SoulBankTest, APartChargeFillsOnlyTheChargeBeingFilled) {
    struct Case {
        int slots, total;
        float fraction;
        int expected;
    } cases[] = {
        {2, 7, 1.0f, 10},  // 3 to the end of the second charge
        {3, 5, 0.5f, 7},   // 2.5 rounds to 2, into the next charge
        {2, 9, 0.5f, 9},   // the charge being filled already holds 4
        {3, 0, 2.0f, 5},   // held to one whole charge
        {3, 3, -1.0f, 3},
    };
    SoulBank* bank = MakeBank();
    for (const Case& c : cases) {
        // The bound has to be set before the total, since SetTotal holds the total to the bound in
        // force.
        Bound(bank, 5, c.slots);
        bank->SetTotal(c.total);
        bank->AddPercentageToCurrentSlider(c.fraction);
        EXPECT_EQ(bank->Total, c.expected) << c.total << " + " << c.fraction << " of a charge";
    }
}

TEST_F(SoulBankTest, SpendingTakesOneChargeOrNothing) {
    SoulBank* bank = MakeBank();
    Bound(bank, 5, 3);
    bank->SetTotal(4);
    EXPECT_FALSE(bank->TrySpendForSpawn());
    EXPECT_EQ(bank->Total, 4);
    bank->SetTotal(12);
    EXPECT_TRUE(bank->TrySpendForSpawn());
    EXPECT_EQ(bank->Total, 7);
}

TEST_F(SoulBankTest, SetTotalKeepsWithinNoneAndTheBound) {
    SoulBank* bank = MakeBank();
    Bound(bank, 5, 2);
    bank->SetTotal(-3);
    EXPECT_EQ(bank->Total, 0);
    bank->SetTotal(100);
    EXPECT_EQ(bank->Total, 10);
}

TEST_F(SoulBankTest, WritesDuringASlotSwitchAreRefusedAndAStaleTotalIsReloadedFirst) {
    SoulBank* bank = MakeBank();
    Bound(bank, 5, 4);
    bank->SetTotal(6);
    engine::LogCapture log;
    SaveSlotManager::EnterSlotTransition();
    // A refused grant is dropped, not queued: the total is still 6 after the transition ends.
    bank->Add(2);
    SaveSlotManager::ExitSlotTransition();
    EXPECT_EQ(bank->Total, 6);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[SoulBank] Skipped Add during save-slot transition."));

    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);  // nobody told the bank
    // The bank still holds the normal slot's 6. Writing 8 would carry normal souls into the
    // eternal slot, so it first loads that slot's 0 and then adds 2.
    bank->Add(2);
    EXPECT_TRUE(log.Contains("[SoulBank] Reloading stale Normal state before writing to Eternal (Add)."));
    EXPECT_EQ(bank->Total, 2) << "the eternal slot's own total, then the grant";
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    EXPECT_EQ(bank->Total, 6);
}

TEST_F(SoulBankTest, TheNormalTotalIsParkedAcrossAnEternalRun) {
    SoulBank* bank = MakeBank();
    Bound(bank, 10, 4);
    bank->SetTotal(37);
    SoulBank::CaptureNormalTotalBeforeEternalWave();
    EXPECT_EQ(Store().GetInt("EternalWave_NormalTotalSoulsBeforeRun", -1), 37);

    SaveSlotManager::UseSlot(SaveSlot::Eternal, true);
    bank->ResetSouls();
    bank->SetTotal(20);
    SaveSlotManager::UseSlot(SaveSlot::Normal, true);
    // A run that kept writing the normal slot meanwhile is overruled by the parked value.
    MyGame::PPAdapter::SetInt("TotalSouls", 3);
    SoulBank::RestoreNormalTotalAfterEternalWave();
    EXPECT_EQ(bank->Total, 37);
    EXPECT_EQ(MyGame::PPAdapter::GetInt("TotalSouls", -1), 37);
    EXPECT_FALSE(Store().HasKey("EternalWave_NormalTotalSoulsBeforeRun")) << "the global key is gone";

    // The first restore removed the key, so a repeated call must not overwrite the total with a
    // default.
    SoulBank::RestoreNormalTotalAfterEternalWave();  // nothing parked: nothing changes
    EXPECT_EQ(bank->Total, 37);
}

TEST_F(SoulBankTest, ASecondBankGoesAwayAndTheFirstKeepsServing) {
    SoulBank* bank = MakeBank();
    // A Ref is used because this object is about to be destroyed: it then tests as false, where a
    // raw pointer would dangle.
    engine::Ref<SoulBank> other = MakeBank();
    Frame();
    EXPECT_EQ(SoulBank::Instance, bank);
    EXPECT_FALSE(other) << "the second bank destroyed itself";
}

}  // namespace
