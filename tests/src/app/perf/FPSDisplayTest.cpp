/*
 * Feeds FPSDisplay fixed frame lengths by hand through Sample, without running real frames, and
 * checks that the smoothed reading and its windowed average settle at the true rate and reach the
 * labels.
 */
#include "app/perf/FPSDisplay.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/data/TextFormat.h"
#include "engine/ui/Label.h"
#include "support/EngineFixture.h"

namespace {

class FPSDisplayTest : public vtest::EngineTest {};

TEST_F(FPSDisplayTest, ReadingsConvergeOnTheFrameRateAndShowInTheLabels) {
    auto* go = engine::GameObject::Create("Fps");
    auto* fps = go->AddComponent<FPSDisplay>();
    fps->fpsText = engine::GameObject::Create("Now")->AddComponent<engine::Label>();
    fps->averageFpsText = engine::GameObject::Create("Avg")->AddComponent<engine::Label>();
    // Each sample is 0.02 s, so both readings should settle near 50.
    for (int i = 0; i < 200; ++i) fps->Sample(1.0f / 50.0f);
    // Rounded up: a hair above 50 shows 51.
    EXPECT_NEAR(fps->CurrentFps(), 50, 1);
    EXPECT_EQ(fps->fpsText->text(), engine::text::FormatInt(fps->CurrentFps()) + " FPS");
    // The first samples (smoothing from zero) are far above 50 and still in the window.
    EXPECT_GT(fps->AverageFps(), 50);
    // Enough further samples to push the high early readings out of the averaging window.
    for (int i = 0; i < 2000; ++i) fps->Sample(1.0f / 50.0f);
    EXPECT_NEAR(fps->AverageFps(), 50, 1);
    EXPECT_EQ(fps->averageFpsText->text(), engine::text::FormatInt(fps->AverageFps()) + " AVG FPS");
}

}  // namespace
