/*
 * Checks how time away turns into gold. A test writes a logout stamp some time before the network
 * clock, runs the check and looks at the state. A long enough absence moves the manager from Idle
 * to PendingReward and opens the panel, and a claim pays, closes the panel and moves both the
 * logout and the processed stamp to now. The newer of the two stamps is the baseline for the next
 * check, so time already paid is not paid again. Stamps are read and written straight in the
 * store, under keys that end in the slot's name.
 */
#include "rewards/offline/OfflineEarningsManager.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTestDriver.h"
#include "progression/SkillTreeManager.h"
#include "services/AdsManager.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

using M = OfflineEarningsManager;
using engine::TimeSpan;

class Offline : public economytest::EconomyTest {
protected:
    // The clock is synced before the manager exists, so its first check already runs on network
    // time. The manager is added to an inactive object and switched on only after its panel,
    // labels and buttons are in place, because its start-up uses them.
    void SetUp() override {
        EconomyTest::SetUp();
        gold = engine::GameObject::Create("GoldManager")->AddComponent<GoldManager>();
        SyncAt("Tue, 10 Mar 2026 07:58:00 GMT");
        auto* go = engine::GameObject::Create("OfflineEarningsManager");
        go->SetActive(false);
        m = go->AddComponent<OfflineEarningsManager>();
        m->offlineEarningsPanel = engine::GameObject::Create("OfflinePanel");
        m->idleTimeText = engine::UiFactory::CreateLabel("IdleTime", &m->offlineEarningsPanel->transform(), "");
        m->goldEarnedText = engine::UiFactory::CreateLabel("Gold", &m->offlineEarningsPanel->transform(), "");
        m->claimGoldButton = engine::UiFactory::CreateButton("Claim", &m->offlineEarningsPanel->transform(), "Claim");
        m->claimBonusGoldButton = engine::UiFactory::CreateButton("Bonus", &m->offlineEarningsPanel->transform(), "");
        go->SetActive(true);
        Frames(3);  // its start-up check, with nothing stamped yet
    }
    // The last logout, this long ago, on network time.
    static void LeftAgo(TimeSpan ago, int secure = 1) {
        Store().SetString("OfflineV2_LastLogoutTicks_normal", std::to_string((M::SecureUtcNow() - ago).Ticks()));
        Store().SetInt("OfflineV2_LastLogoutSecure_normal", secure);
    }
    GoldManager* gold = nullptr;
    OfflineEarningsManager* m = nullptr;
};

// Up to 15 minutes the reward follows 0.25m + 0.025m², so 10 minutes give 2.5 + 2.5 = 5. After
// that each minute counts in full, and the ramp has cost 5.625 minutes for good: 360 becomes
// 354.375. Draw batches start at 5 minutes and gain one for every full ten, so 354.375 gives 1 +
// 35 = 36.
TEST_F(Offline, TheRewardRampsUpOverTheFirstQuarterHourAndDrawsComeInTenMinuteBatches) {
    struct Case {
        double raw, reward;
    } ramp[] = {{0, 0}, {1, 0.275}, {10, 5}, {15, 9.375}, {16, 10.375}, {360, 354.375}};
    for (const Case& c : ramp) EXPECT_NEAR(m->GetRampedOfflineRewardMinutes(c.raw), c.reward, 1e-9) << c.raw;
    struct Batch {
        double minutes;
        int batches;
    } batches[] = {{0, 0}, {4.9, 0}, {5, 1}, {9.99, 1}, {10, 2}, {354.375, 36}};
    for (const Batch& b : batches) EXPECT_EQ(M::OfflineDrawBatches(b.minutes), b.batches) << b.minutes;
    EXPECT_EQ(M::FormatTimeSpan(TimeSpan::FromHours(6)), "6h 0m");
    EXPECT_EQ(M::FormatTimeSpan(TimeSpan::FromMinutes(45)), "45m");
}

// The base is 6 hours. Raising it by 2 gives 8, and raising it by 40 more would give 48, which is
// cut to 24. The reset goes back to the base and not to the value before the last raise.
TEST_F(Offline, TheCapComparesTheRaisedHoursWithTheSkillTreesBonusAndStaysWithinADay) {
    EXPECT_FLOAT_EQ(m->GetEffectiveMaxOfflineHours(), 6);
    m->IncreaseMaxOfflineTime(2);
    EXPECT_FLOAT_EQ(m->maxOfflineHours, 8);
    auto* tree = engine::GameObject::Create("SkillTree")->AddComponent<SkillTreeManager>();
    (void)tree;
    // Without a tree node the bonus is 0: the raised hours count alone.
    EXPECT_FLOAT_EQ(m->GetEffectiveMaxOfflineHours(), 8);
    m->IncreaseMaxOfflineTime(40);
    EXPECT_FLOAT_EQ(m->GetEffectiveMaxOfflineHours(), 24);
    m->ResetMaxOfflineTime();
    EXPECT_FLOAT_EQ(m->GetEffectiveMaxOfflineHours(), 6);
}

TEST_F(Offline, UnderAMinuteAwayPaysNothingAndWritesNoStamp) {
    LeftAgo(TimeSpan::FromSeconds(59));
    // Kept to show that a check that pays nothing leaves the baseline where it was. No processed
    // stamp may appear either, since nothing was settled.
    const std::string stamp = Store().GetString("OfflineV2_LastLogoutTicks_normal");
    m->CheckOfflineEarningsNow();
    EXPECT_FALSE(m->offlineEarningsPanel->activeSelf());
    EXPECT_EQ(m->offlineState, M::OfflineState::Idle);
    EXPECT_EQ(Store().GetString("OfflineV2_LastLogoutTicks_normal"), stamp);
    EXPECT_FALSE(Store().HasKey("OfflineV2_LastProcessedTicks_normal"));
}

// Ten hours are cut to the six-hour cap before the ramp is applied, so the pay is 354.375 minutes
// of gold and the label shows the capped time.
TEST_F(Offline, TenHoursAwayCountsSixAndBothClaimsPayTheirShareOfGold) {
    LeftAgo(TimeSpan::FromHours(10));
    m->CheckOfflineEarningsNow();
    ASSERT_EQ(m->offlineState, M::OfflineState::PendingReward);
    EXPECT_TRUE(m->offlineEarningsPanel->activeSelf());
    EXPECT_EQ(m->idleTimeText->text(), "6h 0m");
    const engine::BigDouble expected = gold->GetGoldPerMinute() * engine::BigDouble(354.375);
    // The tolerance scales with the amount, as gold can be far too large for a fixed one.
    EXPECT_NEAR(m->calculatedGoldEarned.ToDouble(), expected.ToDouble(), expected.ToDouble() * 1e-9);

    // A second check while the panel waits changes nothing.
    Pass(120);
    m->CheckOfflineEarningsNow();
    EXPECT_EQ(m->idleTimeText->text(), "6h 0m");

    const engine::BigDouble before = gold->currentGold;
    // No rewarded service has been created in this test, so the press pays at once: one and a half
    // times the plain amount.
    m->claimBonusGoldButton->onClick.Raise();  // as its press does
    EXPECT_NEAR((gold->currentGold - before).ToDouble(), expected.ToDouble() * 1.5, expected.ToDouble() * 1e-9);
    EXPECT_FALSE(m->offlineEarningsPanel->activeSelf());
    // Both stamps moved to now: a check right away pays nothing.
    const int64_t now = M::SecureUtcNow().Ticks();
    // An exact match is possible because no frame runs between the claim and this reading.
    EXPECT_EQ(M::ReadTicksForSlot(SaveSlot::Normal, M::OfflineV2LastProcessedTicksToken), now);
    EXPECT_EQ(M::ReadTicksForSlot(SaveSlot::Normal, M::OfflineV2LastLogoutTicksToken), now);
    m->CheckOfflineEarningsNow();
    EXPECT_EQ(m->offlineState, M::OfflineState::Idle);

    // One hour gives 60 - 5.625 = 54.375 minutes of gold. The plain claim pays exactly that,
    // without the bonus share.
    Pass(3600);
    m->CheckOfflineEarningsNow();
    const engine::BigDouble hour = m->calculatedGoldEarned;
    const engine::BigDouble plain = gold->currentGold;
    m->ClaimOfflineGold();
    EXPECT_NEAR((gold->currentGold - plain).ToDouble(), hour.ToDouble(), hour.ToDouble() * 1e-9);
}

// Two stamps compete: a logout three hours ago on network time and a claim two hours ago that was
// not. The newer one alone decides whether the baseline is accepted, and there is no falling back
// to the older one. The refused check leaves the stamps alone, so the second check still finds two
// hours.
TEST_F(Offline, ABaselineIsTrustedByItsNewerStampAndOnlyOnceTheClockHasSynced) {
    // The claim stamp is newer and was taken off network time; the present is network time.
    LeftAgo(TimeSpan::FromHours(3), 1);
    Store().SetString("OfflineV2_LastProcessedTicks_normal", std::to_string((M::SecureUtcNow() - TimeSpan::FromHours(2)).Ticks()));
    Store().SetInt("OfflineV2_LastProcessedSecure_normal", 0);
    m->acceptInsecureBaselineIfCurrentSecure = false;
    m->CheckOfflineEarningsNow();
    EXPECT_EQ(m->offlineState, M::OfflineState::Idle);
    m->acceptInsecureBaselineIfCurrentSecure = true;
    m->CheckOfflineEarningsNow();
    ASSERT_EQ(m->offlineState, M::OfflineState::PendingReward);
    EXPECT_EQ(m->idleTimeText->text(), "2h 0m");  // from the newer stamp

    // The device clock moved back behind the baseline: nothing.
    Restart();
    // One hour in the future, which makes it the newer stamp. The time away comes out negative and
    // must not be paid.
    LeftAgo(TimeSpan::FromHours(-1));
    auto* again = engine::GameObject::Create("Offline")->AddComponent<OfflineEarningsManager>();
    again->CheckOfflineEarningsNow();
    EXPECT_EQ(again->offlineState, M::OfflineState::Idle);
}

// A stamp taken without network time is worth less than one taken with it, so a pause must not
// overwrite the better one. The check also refuses to pay when the present time is not synced,
// even though the stored baseline is.
TEST_F(Offline, AnUnsyncedPauseKeepsANetworkStampAndUnsyncedTimeIsNeverPaid) {
    LeftAgo(TimeSpan::FromHours(2));
    const std::string stamp = Store().GetString("OfflineV2_LastLogoutTicks_normal");
    engine::Destroy(NetworkTimeHelper::Instance->gameObject());
    // Gives the destroyed helper a frame to go away before the pause is handled.
    Frame();
    m->OnApplicationPause(true);
    EXPECT_EQ(Store().GetString("OfflineV2_LastLogoutTicks_normal"), stamp);
    m->CheckOfflineEarningsNow();
    EXPECT_EQ(m->offlineState, M::OfflineState::Idle);
    EXPECT_FALSE(m->offlineEarningsPanel->activeSelf());
}

// Five hours away in this slot give no reward, but both stamps still move to now. The absence is
// settled and cannot turn up in a later check.
TEST_F(Offline, TheEternalSlotNeverShowsThePanelAndMovesBothStamps) {
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    Store().SetString("OfflineV2_LastLogoutTicks_eternal", std::to_string((M::SecureUtcNow() - TimeSpan::FromHours(5)).Ticks()));
    m->CheckOfflineEarningsNow();
    EXPECT_FALSE(m->offlineEarningsPanel->activeSelf());
    const int64_t now = M::SecureUtcNow().Ticks();
    EXPECT_EQ(M::ReadTicksForSlot(SaveSlot::Eternal, M::OfflineV2LastLogoutTicksToken), now);
    EXPECT_EQ(M::ReadTicksForSlot(SaveSlot::Eternal, M::OfflineV2LastProcessedTicksToken), now);
    // Raw 64-bit ticks, outside the save adapter's slots.
    EXPECT_EQ(Store().GetString("OfflineV2_LastLogoutTicks_eternal"), std::to_string(now));
    // Two to the power of 40 is far beyond a 32-bit integer, so a stamp cut down to that size on
    // its way through the store would be caught.
    EXPECT_GT(now, int64_t{1} << 40);
}

TEST_F(Offline, OldKeysAreCarriedOverOnceForTheCurrentSlot) {
    // (the manager's start already marked this empty store as carried over)
    EXPECT_EQ(Store().GetInt("__offline_v2_migrated__"), 1);
    // Removing the marker lets the carry-over run again, now with old keys for it to find.
    Store().DeleteKey("__offline_v2_migrated__");
    const int64_t then = (M::SecureUtcNow() - TimeSpan::FromHours(1)).Ticks();
    Store().SetString("save_LastLogoutTime", std::to_string(then));
    Store().SetInt("LastLogoutSecure", 1);
    // The old key of the slot that is not active is deleted but its value is not carried over, so
    // the eternal slot reads 0 afterwards.
    Store().SetString("save_eternal_LastLogoutTime", "123");
    m->EnsureLegacyOfflineMigrationForActiveSlot();
    EXPECT_EQ(M::ReadTicksForSlot(SaveSlot::Normal, M::OfflineV2LastLogoutTicksToken), then);
    EXPECT_EQ(M::ReadIntForSlot(SaveSlot::Normal, M::OfflineV2LastLogoutSecureToken, 0), 1);
    EXPECT_EQ(M::ReadTicksForSlot(SaveSlot::Eternal, M::OfflineV2LastLogoutTicksToken), 0);
    EXPECT_FALSE(Store().HasKey("save_LastLogoutTime"));
    EXPECT_FALSE(Store().HasKey("save_eternal_LastLogoutTime"));
    EXPECT_EQ(Store().GetInt("__offline_v2_migrated__"), 1);
}

// With the service present, a press only starts the claim: gold, panel and state stay as they are
// until the next frame. The pending flag swallows the second press, so 1.5 times the amount is
// paid once and not twice.
TEST_F(Offline, WithTheRewardedServiceTheBonusClaimPaysOnceAFrameLater) {
    AdsManager::EnsureInstance();
    LeftAgo(TimeSpan::FromHours(2));
    m->CheckOfflineEarningsNow();
    ASSERT_EQ(m->offlineState, M::OfflineState::PendingReward);
    const engine::BigDouble owed = m->calculatedGoldEarned;
    const engine::BigDouble before = gold->currentGold;
    m->claimBonusGoldButton->onClick.Raise();
    m->claimBonusGoldButton->onClick.Raise();  // a second press waits for the first
    EXPECT_TRUE(m->IsBonusClaimPending());
    EXPECT_EQ(gold->currentGold, before);
    EXPECT_TRUE(m->offlineEarningsPanel->activeSelf());
    Frame();
    EXPECT_FALSE(m->IsBonusClaimPending());
    EXPECT_NEAR((gold->currentGold - before).ToDouble(), owed.ToDouble() * 1.5, owed.ToDouble() * 1e-9);
    EXPECT_FALSE(m->offlineEarningsPanel->activeSelf());
    EXPECT_EQ(m->offlineState, M::OfflineState::Idle);
}

}  // namespace
