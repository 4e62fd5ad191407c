/*
 * Covers the fog flash and the screen shake on hand-built objects, including a paused game and
 * missing scene references.
 */
#include <gtest/gtest.h>

#include "combat/feedback/ScreenFlash.h"
#include "combat/feedback/ScreenShake.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/UiFactory.h"
#include "support/EngineFixture.h"

namespace {

class Feedback : public vtest::EngineTest {};

TEST_F(Feedback, FogFlashPeaksAndReturnsOnRealTimeWhilePaused) {
    auto* canvas = engine::UiFactory::CreateCanvas("UI", 1);
    auto* fog = engine::UiFactory::CreateImage("Fog", &canvas->transform(), engine::Color{1, 1, 1, 0.1f});
    auto* go = engine::GameObject::Create("Flash");
    go->SetActive(false);
    auto* flash = go->AddComponent<ScreenFlash>();
    flash->fogImage = fog;
    go->SetActive(true);
    // The resting opacity is taken from the fog image when the component wakes, which is why
    // fogImage is assigned while the object is inactive. The flash later returns to this 0.1.
    EXPECT_FLOAT_EQ(flash->baseAlpha, 0.1f);
    engine::Time::SetTimeScale(0);
    flash->Flash();
    Frames(4, 0.0125f);  // 0.05 s: the peak
    EXPECT_NEAR(fog->color.a, 0.55f, 0.02f);
    Frames(30, 0.0125f);
    EXPECT_NEAR(fog->color.a, 0.1f, 1e-4);
    engine::Time::SetTimeScale(1);
}

TEST_F(Feedback, ShakeNeedsAWorldAndWarnsOnceAboutAMissingSky) {
    auto* go = engine::GameObject::Create("Shake");
    auto* shake = go->AddComponent<ScreenShake>();
    // With no world to move, the call starts nothing and the counter stays at 0.
    shake->Shake(0.1f, 0.1f, 10, 90);
    EXPECT_EQ(shake->shakesStarted, 0);
    auto* world = engine::GameObject::Create("World");
    shake->worldTransform = world;
    engine::LogCapture log;
    shake->Shake(0.1f, 0.1f, 10, 90);
    // A second shake without a sky still starts, but must not repeat the warning.
    shake->Shake(0.1f, 0.1f, 10, 90);
    EXPECT_EQ(shake->shakesStarted, 2);
    EXPECT_EQ(log.Count("ScreenShake: Background object 'BackgroundImageSKY' not found."), 1);
    // Twenty default frames last about 0.33 s, well past the 0.1 s shake.
    Frames(20);
    EXPECT_NEAR(world->transform().position().x, 0, 1e-4);  // a shake ends where it began
}

}  // namespace
