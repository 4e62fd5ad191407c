/*
 * Drives the tappable shop figure through a small canvas and checks when it shows, what it pays
 * and when it returns. A test sets the trusted clock with SyncAt, calls Build, and then reads
 * visibility, the shard balance and the saved return time. That time outlives Restart(), so the
 * scene can be built again and must pick up the same wait.
 */
#include "economy/ToggleAnimation.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "app/time/TrustedTime.h"
#include "engine/core/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTestDriver.h"
#include "src/economy/EconomyTestSupport.h"

namespace {

class ShopRaven : public economytest::EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        engine::Screen::SetSize(800, 600);
    }
    void Build() {
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas", 0, {0, 0});
        auto* shop = engine::UiFactory::CreateNode("Shop", &canvas->transform());
        shop->sizeDelta = {600, 500};
        shopGroup = shop->gameObject()->AddComponent<engine::PanelGroup>();
        auto* image = engine::UiFactory::CreateImage("Raven", &shop->transform());
        image->rectTransform()->sizeDelta = {120, 120};
        raven = image->gameObject()->AddComponent<ToggleAnimation>();
        // A frame runs here so that isVisible() already reflects the clock and the panel state
        // when a test first reads it.
        Frame();
    }
    static int Shards() { return CurrencyManager::Instance->soulShards; }
    bool Tap() { return engine::UiTestDriver::Click(raven->gameObject()); }
    double MinutesAway() const { return (raven->nextAppearanceUtc() - TrustedTime::UtcNow()).TotalMinutes(); }

    engine::PanelGroup* shopGroup = nullptr;
    ToggleAnimation* raven = nullptr;
};

TEST_F(ShopRaven, IsThereOnTheFirstVisitPaysForATapAndComesBackAfterItsWaitAcrossARestart) {
    SyncAt("Tue, 10 Mar 2026 08:00:00 GMT");
    MakeBook();
    Build();
    EXPECT_TRUE(raven->isVisible());
    const int before = Shards();
    Tap();
    EXPECT_EQ(Shards(), before + 5);
    EXPECT_FALSE(raven->isVisible());
    // The wait may be anything from 34 to 50 minutes, so the test checks bounds, with a small
    // tolerance for the conversion to minutes.
    EXPECT_GE(MinutesAway(), 34.0 - 1e-6);
    EXPECT_LE(MinutesAway(), 50.0 + 1e-6);
    const auto saved = engine::DateTime::ParseRoundTrip(ToggleAnimation::NextAppearance.Get());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Ticks(), raven->nextAppearanceUtc().Ticks());
    Tap();
    EXPECT_EQ(Shards(), before + 5);  // hidden: no answer

    Restart();
    SyncAt("Tue, 10 Mar 2026 08:30:00 GMT");
    MakeBook();
    Build();
    EXPECT_FALSE(raven->isVisible());  // 30 minutes: still away
    // 30 + 21 = 51 minutes since the tap, past the longest wait of 50, so the return is certain
    // whichever wait was drawn.
    Pass(21 * 60);
    Frame();
    EXPECT_TRUE(raven->isVisible()) << TrustedTime::UtcNow().ToRoundTripString() << " vs "
                                    << raven->nextAppearanceUtc().ToRoundTripString();
}

TEST_F(ShopRaven, StaysAwayWithoutTrustedTimeAndWhileTheShopFades) {
    MakeBook();
    Build();
    EXPECT_FALSE(raven->isVisible());  // no network sync: the device clock does not count
    SyncAt("Tue, 10 Mar 2026 08:00:00 GMT");
    Frame();
    EXPECT_TRUE(raven->isVisible());

    struct Case {
        float alpha;
        bool interactable;
    } closed[] = {{0.95f, true}, {0.5f, true}, {1, false}};
    for (const Case& c : closed) {
        shopGroup->alpha = c.alpha;
        shopGroup->interactable = c.interactable;
        const int before = Shards();
        engine::PointerEventData tap;
        // The handler is called directly and before the next frame. In the first case the raven
        // still shows from the frame before, so the handler itself has to refuse the tap.
        raven->OnPointerClick(tap);
        EXPECT_EQ(Shards(), before) << c.alpha;
        Frame();
        EXPECT_FALSE(raven->isVisible()) << c.alpha;
    }
    shopGroup->alpha = 1;
    shopGroup->interactable = true;
    Frame();
    EXPECT_TRUE(raven->isVisible());
}

TEST_F(ShopRaven, ABadSavedTimeIsDueAtOnceAndWithoutACurrencyManagerTheTapDoesNothing) {
    ToggleAnimation::NextAppearance.Set("not a date");
    SyncAt("Tue, 10 Mar 2026 08:00:00 GMT");
    Build();
    EXPECT_TRUE(raven->isVisible());
    // MakeBook was not called, and Shards() reads through CurrencyManager::Instance, so this test
    // judges the tap by visibility and by the untouched saved text.
    Tap();
    EXPECT_TRUE(raven->isVisible());
    EXPECT_EQ(ToggleAnimation::NextAppearance.Get(), "not a date");
}

}  // namespace
