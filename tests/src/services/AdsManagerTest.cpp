/*
 * Checks that the ad service defers what it is given: actions wait in a queue and run on the next
 * frame, in the order of the calls. Rewards and the readiness event take the same frame-driven
 * path, so each test makes its calls, confirms that nothing has happened yet, and then steps
 * frames. The service is reached through one shared instance, which a second component must not
 * replace.
 */
#include "services/AdsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "support/EngineFixture.h"

namespace {

class Ads : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        ads = AdsManager::EnsureInstance();
    }
    AdsManager* ads = nullptr;
};

TEST_F(Ads, CallbacksRunInCallOrderInTheNextDrainNeverInsideTheCall) {
    std::vector<std::string> ran;
    ads->ShowRewardedAd([&] { ran.push_back("first"); });
    ads->ShowRewardedAd(nullptr);  // accepted, does nothing
    ads->ShowRewardedAd([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(ads->IsRewardedAdReady());
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(ads->QueuedCount(), 0u);
    Frame();
    EXPECT_EQ(ran.size(), 2u);  // each runs once
}

TEST_F(Ads, AnActionQueuedByACallbackRunsInTheSameDrain) {
    std::vector<int> ran;
    ads->ShowRewardedAd([&] {
        ran.push_back(1);
        // Queued while the queue is being worked through, so one Frame must run both actions.
        ads->EnqueueOnMainThread([&] { ran.push_back(2); });
    });
    Frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(Ads, ReadinessIsAnnouncedOnceAfterStartAndTheServiceOutlivesALoad) {
    int loaded = 0, rewarded = 0;
    engine::Subscription a = AdsManager::OnAdLoaded().Subscribe([&] { ++loaded; });
    engine::Subscription b = AdsManager::OnAdRewarded().Subscribe([&] { ++rewarded; });
    // The subscriptions are made before any frame has run; made later, they would miss the single
    // announcement.
    EXPECT_EQ(loaded, 0);
    Frames(3);
    EXPECT_EQ(loaded, 1);
    ads->ShowRewardedAd();
    EXPECT_EQ(rewarded, 0);
    Frame();
    EXPECT_EQ(rewarded, 1);
    // A second service (a later scene's) gives way to the live one.
    engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
    // Gives the second component a frame to give way before the instance is compared.
    Frame();
    EXPECT_EQ(AdsManager::Instance, ads);
    EXPECT_EQ(AdsManager::EnsureInstance(), ads);
}

}  // namespace
