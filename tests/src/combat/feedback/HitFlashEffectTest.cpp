/*
 * A hit flash raises the opacity of an overlay sprite and lets it fall back to zero, with the
 * frame length set by hand so that points within the flash can be sampled.
 */
#include <gtest/gtest.h>

#include "combat/feedback/HitFlashEffect.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "support/EngineFixture.h"

namespace {

class CastleFlash : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = engine::GameObject::Create("Overlay");
        sprite = go->AddComponent<engine::SpriteRenderer>();
        // Opaque at first, so a zero alpha after waking shows that the effect itself hid the
        // sprite.
        sprite->color = engine::Color{1, 0, 0, 1};
        go->SetActive(false);
        flash = go->AddComponent<HitFlashEffect>();
        flash->overlaySprites.emplace_back(sprite);
        go->SetActive(true);
    }
    engine::SpriteRenderer* sprite = nullptr;
    HitFlashEffect* flash = nullptr;
};

TEST_F(CastleFlash, RisesToThePeakFadesToZeroAndARepeatRestartsFromZero) {
    EXPECT_FLOAT_EQ(sprite->color.a, 0);  // hidden when it wakes
    flash->PlayFlash();
    EXPECT_FLOAT_EQ(sprite->color.a, 0);
    // Five frames of 0.0125 s reach 0.0625 s, close to the peak.
    Frames(5, 0.0125f);
    EXPECT_NEAR(sprite->color.a, 0.6f, 0.1f);
    flash->PlayFlash();
    EXPECT_FLOAT_EQ(sprite->color.a, 0);
    EXPECT_FLOAT_EQ(sprite->color.r, 1);  // only the opacity changes
    Frames(40, 0.0125f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0);
}

TEST_F(CastleFlash, APausedGameHoldsTheOverlay) {
    flash->PlayFlash();
    Frames(2, 0.0125f);
    engine::Time::SetTimeScale(0);
    Frame(0.0125f);  // shows the time of the last running frame, then holds
    const float held = sprite->color.a;
    EXPECT_GT(held, 0);
    Frames(20, 0.0125f);
    EXPECT_FLOAT_EQ(sprite->color.a, held);
    // The time scale goes back to 1 so the held flash can run out: 40 frames add 0.5 s.
    engine::Time::SetTimeScale(1);
    Frames(40, 0.0125f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0);
}

}  // namespace
