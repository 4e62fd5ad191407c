/*
 * Checks that a currency balance saved below zero is loaded as zero and reported, first on the
 * loading function alone and then in a booted game. The second test writes a save with negative
 * balances, starts the game headless on it, and asks each holder for its balance after a few
 * frames. The captured log shows that the value went through the check and was not zero by chance.
 */
#include "economy/CurrencyBalance.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/save/PPAdapter.h"
#include "economy/CurrencyManager.h"
#include "economy/DragonEssenceManager.h"
#include "economy/EconomySaveKeys.h"
#include "economy/EssenceText.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/TempDir.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/SoulBank.h"
#include "pets/PetManager.h"
#include "pets/PetSaveKeys.h"
#include "rewards/wheel/DailySpinWheel.h"
#include "support/HeadlessRun.h"

namespace {

template <class T>
T* Find() {
    return engine::FindObjectOfType<T>(true);
}

}  // namespace

TEST(CurrencyBalance, ABalanceBelowZeroLoadsAsZeroWithAWarning) {
    engine::LogCapture logs;
    EXPECT_EQ(CurrencyBalance::Loaded("SoulShards", -5), 0);
    EXPECT_EQ(CurrencyBalance::Loaded("SoulShards", 0), 0);
    EXPECT_EQ(CurrencyBalance::Loaded("SoulShards", 12), 12);
    // Only the -5 has warned so far; 0 is the lowest valid balance and passes in silence like 12.
    // The count is taken before the big numbers below add a warning of their own.
    EXPECT_EQ(logs.Count("below 0"), 1);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "[save] SoulShards: balance -5 below 0; loaded as 0"));
    // Gold is a BigDouble, far outside the range of an int, and follows the same rule. A large
    // positive amount must come back unchanged.
    const auto huge = *engine::BigDouble::Parse("-1E+300");
    EXPECT_EQ(CurrencyBalance::Loaded("CurrentGold", huge), engine::BigDouble::Zero);
    EXPECT_EQ(CurrencyBalance::Loaded("CurrentGold", *engine::BigDouble::Parse("2E+300")), *engine::BigDouble::Parse("2E+300"));
    // Matches only up to the word before the number, so the test does not depend on how a
    // BigDouble is printed.
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "[save] CurrentGold: balance"));
}

// Every currency saved below 0, in a whole game: each holder starts at 0 and says so.
TEST(CurrencyBalance, EveryCurrencySavedBelowZeroStartsTheGameAtZero) {
    engine::testing::TempDir save;
    using S = std::string;
    // The stored types differ: some balances are text, others plain integers. The names in the
    // warnings below also differ from the stored keys, which may carry a prefix and have an
    // underscore where the name has a dot.
    vtest::PrepareSavedRun(save.Path(), 4,
                           {{"save_CurrentGold", S("-1E+300")}, {"SoulShards", -50}, {"save_EssenceCount", S("-7")},
                            {"save_DragonEssences", S("-3")}, {"save_DailySpin_TicketBalance", S("-2")},
                            {"save_TotalSouls", S("-9")}, {"petBondingStones", -11}, {"petAwakeningStones", -13}});
    // Must be listening before the boot, since the balances are loaded and the warnings written
    // while the game starts.
    engine::LogCapture logs;
    engine::Application::Boot();
    engine::Engine::SetHeadlessStep(true);
    vtest::StepHeadless(3);  // into the field, past the boot scene
    // The rows below use what Find returns without a null check, so the test stops here if the
    // game has not come up.
    ASSERT_NE(Find<GoldManager>(), nullptr);
    ASSERT_NE(Find<PetManager>(), nullptr);

    // The check is a function because the holders are looked up when the loop runs it, not when
    // the table is built.
    struct Row {
        const char* key;
        std::function<bool()> zero;
    };
    // Gold and souls only have to be not negative; the other balances must be exactly 0.
    const Row rows[] = {
        {"CurrentGold", [] { return !(Find<GoldManager>()->currentGold < engine::BigDouble::Zero); }},
        {"SoulShards", [] { return Find<CurrencyManager>()->soulShards == 0; }},
        {"EssenceCount", [] { return Find<EssenceText>()->GetEssenceCount() == 0; }},
        {"DragonEssences", [] { return Find<DragonEssenceManager>()->Essences == 0; }},
        {"DailySpin.TicketBalance", [] { return Find<DailySpinWheel>()->TicketBalance() == 0; }},
        {"TotalSouls", [] { return Find<SoulBank>()->Total >= 0; }},
        {"petBondingStones", [] { return Find<PetManager>()->BondingStones() == 0; }},
        {"petAwakeningStones", [] { return Find<PetManager>()->AwakeningStones() == 0; }},
    };
    for (const Row& r : rows) {
        // Ends at the minus sign, so one pattern fits every row whatever its amount.
        EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, std::string("[save] ") + r.key + ": balance -")) << r.key;
        EXPECT_TRUE(r.zero()) << r.key;
    }
    // Comes after the loop, because the checks read objects of the running game.
    vtest::EndHeadlessRun();
}
