// The chaos event's tint: a fade goes from the colours remembered when the run woke to the
// event's colour and back to them, and slots without an object are left alone.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Light2D.h"
#include "engine/render/SpriteRenderer.h"
#include "run/EventTint.h"
#include "support/EngineFixture.h"

namespace {

class EventTintTest : public vtest::EngineTest {};

void ExpectColour(engine::Color got, engine::Color want) {
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}

TEST_F(EventTintTest, FadesFromTheRememberedColoursToTheEventsAndBack) {
    auto* sky = engine::GameObject::Create("Sky")->AddComponent<engine::SpriteRenderer>();
    auto* spot = engine::GameObject::Create("Spot")->AddComponent<engine::Light2D>();
    sky->color = {0.2f, 0.4f, 0.6f, 1};
    spot->color = {1, 1, 0, 1};
    EventTint tint;
    tint.SetSprite(0, sky);
    tint.SetLight(0, spot);
    tint.SetSprite(EventTint::SpriteSlots, sky);  // past the slots: ignored
    tint.Remember();
    const engine::Color event{1, 0, 0, 1};

    tint.Apply(event, 0.5f, true);
    ExpectColour(sky->color, {0.6f, 0.2f, 0.3f, 1});
    ExpectColour(spot->color, {1, 0.5f, 0, 1});
    tint.Apply(event, 1.0f, true);
    ExpectColour(sky->color, event);

    tint.Apply(event, 1.0f, false);
    ExpectColour(sky->color, {0.2f, 0.4f, 0.6f, 1});
    ExpectColour(spot->color, {1, 1, 0, 1});
}

}  // namespace
