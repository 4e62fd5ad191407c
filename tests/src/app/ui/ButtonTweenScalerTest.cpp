/*
 * Tests the tween that swells a button to 1.042 times its rest size on press and brings it back on
 * release. Frames of 0.02 s are stepped by hand, so a test can stop in the middle of the 0.1 s
 * tween.
 */
#include "app/ui/ButtonTweenScaler.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

class PressScale : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = engine::GameObject::Create("Button");
        go->AddComponent<engine::RectTransform>();
        go->AddComponent<engine::Image>();
        go->AddComponent<engine::Button>();
        // Set before the scaler is added, so that it finds 2 as its original scale.
        go->transform().SetLocalScale({2, 2, 1});  // a scene-scaled button keeps its own size as the rest
        scaler = go->AddComponent<ButtonTweenScaler>();
        Frame();
    }
    float ScaleX() const { return scaler->transform().localScale().x; }
    ButtonTweenScaler* scaler = nullptr;
    engine::PointerEventData e;
};

TEST_F(PressScale, SwellsWhileHeldAndSettlesBackOnRelease) {
    EXPECT_FLOAT_EQ(scaler->originalScale.x, 2);
    scaler->OnPointerDown(e);
    Frames(3, 0.02f);
    EXPECT_GT(ScaleX(), 2);
    Frames(5, 0.02f);  // past the 0.1 s
    EXPECT_NEAR(ScaleX(), 2 * 1.042f, 1e-4f);
    // The factor applies to z as well, whose rest size is 1.
    EXPECT_FLOAT_EQ(scaler->transform().localScale().z, 1.042f);
    scaler->OnPointerUp(e);
    Frames(8, 0.02f);
    EXPECT_NEAR(ScaleX(), 2, 1e-4f);
}

TEST_F(PressScale, AReleaseMidSwellTurnsBackFromWhereItIsAndAHiddenButtonRestsAtItsSize) {
    scaler->OnPointerDown(e);
    Frames(2, 0.02f);
    scaler->OnPointerUp(e);
    // These 0.16 s outlast the press tween, so if it were still running the scale would end at
    // 2.084.
    Frames(8, 0.02f);
    EXPECT_NEAR(ScaleX(), 2, 1e-4f) << "the press tween does not finish over the release";
    scaler->OnPointerDown(e);
    Frames(2, 0.02f);
    // No frame runs after this, so the rest size must be restored by the disabling itself.
    scaler->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(ScaleX(), 2);
}

}  // namespace
