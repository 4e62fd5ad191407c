/*
 * Checks that reachability is taken for granted when all endpoints are loopback, is otherwise read
 * from the network interfaces, and can be replaced by an injected source until the engine resets.
 * The fixture turns headless off for each test and puts the whole LaunchOptions back afterwards,
 * since the options are global.
 */
#include "engine/net/Reachability.h"

#include <gtest/gtest.h>

#include "engine/core/LaunchOptions.h"
#include "engine/net/NetSettings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ReachabilityTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = LaunchOptions::Current();
        LaunchOptions::Current().headless = false;
    }
    void TearDown() override {
        LaunchOptions::Current() = saved_;
        EngineTest::TearDown();
    }
    LaunchOptions saved_;
};

TEST_F(ReachabilityTest, AllLoopbackEndpointsNeedNoInterface) {
    NetSettings local = NetSettings::Resolve(nlohmann::json::object(), LaunchOptions{});
    NetSettings::SetCurrent(local);
    EXPECT_TRUE(Reachability::IsReachable());

    // With a remote endpoint the answer is the OS's.
    local.probeUrl = "https://probe.example.com/generate_204";
    NetSettings::SetCurrent(local);
    EXPECT_EQ(Reachability::IsReachable(), Reachability::AnyNetworkInterfaceUp());
}

TEST_F(ReachabilityTest, InjectedSourceWinsUntilTheEngineResets) {
    Reachability::SetSource([] { return false; });
    EXPECT_FALSE(Reachability::IsReachable());
    Application::ResetForTests();
    // With loopback endpoints the built-in answer is true, so a source that outlived the reset
    // would show up as false.
    NetSettings::SetCurrent(NetSettings::Resolve(nlohmann::json::object(), LaunchOptions{}));
    EXPECT_TRUE(Reachability::IsReachable());
}

}  // namespace
