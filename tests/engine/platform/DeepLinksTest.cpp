/*
 * Follows links along two routes: one read from the launch options and one delivered while running
 * to subscribed listeners. Both routes refuse malformed links, the first by giving an empty string
 * and the second by returning false without calling a listener. The launch options are shared, so
 * the fixture saves and restores the link around each test.
 */
#include "engine/platform/DeepLinks.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/LaunchOptions.h"
#include "engine/core/Log.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class DeepLinksTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = LaunchOptions::Current().link;
    }
    void TearDown() override {
        LaunchOptions::Current().link = saved_;
        EngineTest::TearDown();
    }
    std::string saved_;
};

TEST_F(DeepLinksTest, LaunchLinkComesFromTheCommandLine) {
    LaunchOptions::Current().link = "velliskidle://event/eternal-wave";
    EXPECT_EQ(DeepLinks::LaunchLink(), "velliskidle://event/eternal-wave");
    Application::ResetForTests();
    LaunchOptions::Current().link.clear();
    EXPECT_EQ(DeepLinks::LaunchLink(), "");
}

TEST_F(DeepLinksTest, DeliveredLinksReachEveryListener) {
    std::vector<std::string> got;
    Subscription sub = DeepLinks::Activated().Subscribe([&](const std::string& url) { got.push_back(url); });
    EXPECT_TRUE(DeepLinks::Deliver("velliskidle://eternal-wave"));
    EXPECT_TRUE(DeepLinks::Deliver("https://example.com/event"));
    EXPECT_EQ(got, (std::vector<std::string>{"velliskidle://eternal-wave", "https://example.com/event"}));
    sub.Reset();
    // The subscription has ended, so this link must leave the count at 2.
    DeepLinks::Deliver("velliskidle://x");
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(DeepLinksTest, MalformedLinksAreRefusedBeforeAnyoneSeesThem) {
    int seen = 0;
    Subscription sub = DeepLinks::Activated().Subscribe([&](const std::string&) { ++seen; });
    LogCapture logs;
    // The cases are an empty link, no colon, no scheme, a scheme starting with a digit, nothing
    // after the colon, a space, a newline, a non-ASCII character and excess length. The last one
    // exceeds kMaxLength by the 14 characters of its prefix.
    for (std::string bad : {std::string(), std::string("no-scheme"), std::string(":empty"), std::string("1x://a"),
                            std::string("velliskidle:"), std::string("velliskidle://a b"), std::string("velliskidle://a\nb"),
                            std::string("velliskidle://\xc3\xa9"), "velliskidle://" + std::string(DeepLinks::kMaxLength, 'a')})
        EXPECT_FALSE(DeepLinks::Deliver(bad)) << bad;
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "[deeplink] refused \"velliskidle://a?b\""));

    LaunchOptions::Current().link = "velliskidle://a b";
    EXPECT_EQ(DeepLinks::LaunchLink(), "");
}

}  // namespace
