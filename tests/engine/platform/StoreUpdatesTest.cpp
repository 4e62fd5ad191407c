/*
 * Runs update queries through the settings-driven default and through a backend whose answer the
 * test controls. In both cases failures arrive as a completed task whose result carries an error
 * code, so callers need not handle a faulted task. Time is advanced by running frames, which lets
 * the ten-second timeout be tested without waiting.
 */
#include "engine/platform/StoreUpdates.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/net/NetSettings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

using StoreUpdatesTest = vtest::EngineTest;

// A store that stays silent until the test completes its source. Keeping a shared pointer to it
// lets a test answer late or fail the query after the request has started.
class SilentStore final : public IStoreUpdateBackend {
public:
    Task<AppUpdateInfo> Query() override { return source.GetTask(); }
    TaskCompletionSource<AppUpdateInfo> source;
};

TEST_F(StoreUpdatesTest, EachScenarioGivesItsFullResultOnTheNextFrame) {
    struct Case {
        const char* setting;
        bool succeeded, available, flexible, immediate;
        UpdateAvailability availability;
        AppUpdateError error;
    };
    // A null setting means that the key is absent. Unknown text such as "nonsense" gives the same
    // result as "none", while "fail" completes with an error and unknown availability.
    const Case cases[] = {
        {nullptr, true, false, false, false, UpdateAvailability::UpdateNotAvailable, AppUpdateError::None},
        {"none", true, false, false, false, UpdateAvailability::UpdateNotAvailable, AppUpdateError::None},
        {"available", true, true, true, true, UpdateAvailability::UpdateAvailable, AppUpdateError::None},
        {"fail", false, false, false, false, UpdateAvailability::Unknown, AppUpdateError::ApiNotAvailable},
        {"nonsense", true, false, false, false, UpdateAvailability::UpdateNotAvailable, AppUpdateError::None},
    };
    for (const auto& c : cases) {
        Application::ResetForTests();
        SettingsFile::SetCurrent(c.setting ? nlohmann::json{{"store_update", c.setting}} : nlohmann::json::object());
        Task<AppUpdateInfo> t = StoreUpdates::RequestUpdateInfo();
        // Even a scripted answer must not be ready inside the call, so callers always see a
        // pending task first.
        EXPECT_FALSE(t.IsCompleted());
        Frames(2);
        ASSERT_TRUE(t.IsCompletedSuccessfully()) << (c.setting ? c.setting : "default");
        AppUpdateInfo i = t.Result();
        const char* name = c.setting ? c.setting : "default";
        EXPECT_EQ(i.succeeded, c.succeeded) << name;
        EXPECT_EQ(i.updateAvailable, c.available) << name;
        EXPECT_EQ(i.flexibleAllowed, c.flexible) << name;
        EXPECT_EQ(i.immediateAllowed, c.immediate) << name;
        EXPECT_EQ(i.availability, c.availability) << name;
        EXPECT_EQ(i.installStatus, InstallStatus::Unknown) << name;
        EXPECT_EQ(i.error, c.error) << name;
    }
}

TEST_F(StoreUpdatesTest, AServiceThatNeverAnswersTimesOutAfterTenRealSeconds) {
    auto silent = std::make_shared<SilentStore>();
    StoreUpdates::SetBackend(silent);
    Frame();
    Task<AppUpdateInfo> t = StoreUpdates::RequestUpdateInfo();
    // 9 * 60 + 50 is 590 frames, which at 60 frames a second falls just short of the limit. The 20
    // frames further down bring the total to 610, or about 10.17 s, just past it.
    Frames(9 * 60 + 50);  // 9.83 s
    EXPECT_FALSE(t.IsCompleted());
    EXPECT_EQ(StoreUpdates::Pending(), 1);
    Frames(20);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_FALSE(t.Result().succeeded);
    EXPECT_EQ(t.Result().error, AppUpdateError::Timeout);
    EXPECT_EQ(StoreUpdates::Pending(), 0);

    // A late answer changes nothing.
    silent->source.TrySetResult(AppUpdateInfo::Available());
    // The extra frames give the late answer a chance to be processed before the result is checked
    // again.
    Frames(2);
    EXPECT_EQ(t.Result().error, AppUpdateError::Timeout);
}

TEST_F(StoreUpdatesTest, TimeoutCountsRealTimeSoAPausedGameStillEndsTheWait) {
    StoreUpdates::SetBackend(std::make_shared<SilentStore>());
    Time::SetTimeScale(0);
    Task<AppUpdateInfo> t = StoreUpdates::RequestUpdateInfo();
    // 660 frames are 11 real seconds, but at time scale 0 game time does not advance, so a timeout
    // counted in game time would never fire.
    Frames(11 * 60);
    EXPECT_TRUE(t.IsCompleted());
    // The time scale is shared state, so it is put back to 1.
    Time::SetTimeScale(1);
}

TEST_F(StoreUpdatesTest, AFaultedServiceIsAFailureNotAFault) {
    auto silent = std::make_shared<SilentStore>();
    StoreUpdates::SetBackend(silent);
    Task<AppUpdateInfo> t = StoreUpdates::RequestUpdateInfo();
    // The backend's task faults, yet the caller's task must complete successfully and report
    // InternalError in its result.
    silent->source.TrySetError("binder died");
    Frames(2);
    ASSERT_TRUE(t.IsCompletedSuccessfully());
    EXPECT_EQ(t.Result().error, AppUpdateError::InternalError);
}

TEST(StoreUpdateCodes, NamesForTheBootLog) {
    EXPECT_EQ(ToString(UpdateAvailability::UpdateNotAvailable), "UpdateNotAvailable");
    EXPECT_EQ(ToString(InstallStatus::Downloaded), "Downloaded");
    EXPECT_EQ(ToString(AppUpdateError::Timeout), "Timeout");
    // Pins the numeric value, so reordering or renumbering the enum makes this fail.
    EXPECT_EQ(static_cast<int>(InstallStatus::Downloaded), 11);
}

}  // namespace
