/*
 * Screen shake and thorn stacks are checked as the game scene wires them, which tests made from
 * bare objects cannot show. Both tests first assert the references set up by the scene, then run
 * the effect and look at where objects end up.
 */
#include <gtest/gtest.h>

#include "app/boot/LoadingScreen.h"
#include "combat/castle/LifeManager.h"
#include "combat/feedback/ScreenShake.h"
#include "combat/feedback/ThornsStackVisuals.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/physics/BoxCollider2D.h"
#include "run/EnemySpawner.h"
#include "src/combat/QuietGameScene.h"

namespace {

class FeedbackScene : public vtest::QuietGameScene {};

TEST_F(FeedbackScene, TheShakeMovesTheFieldAndTheSkyWithoutWarnings) {
    ScreenShake* shake = ScreenShake::Instance;
    ASSERT_NE(shake, nullptr);
    ASSERT_TRUE(shake->worldTransform);
    EXPECT_EQ(shake->worldTransform->name(), "World");
    ASSERT_TRUE(shake->backgroundTransform);
    // The capture starts before the shake, so a warning about a missing sky would be counted.
    engine::LogCapture log;
    shake->Shake(0.3f, 0.5f, 10, 90);
    // Three frames fall well within the 0.3 s shake, so both objects should still be off their
    // rest position.
    Frames(3);
    EXPECT_EQ(log.Count("ScreenShake: Background object 'BackgroundImageSKY' not found."), 0);
    EXPECT_NE(shake->worldTransform->transform().position().x, 0.0f);
    EXPECT_NE(shake->backgroundTransform->transform().position().x, 0.0f);
}

TEST_F(FeedbackScene, ThornStacksStandOnTheCastleWall) {
    LifeManager* life = engine::FindObjectOfType<LifeManager>(true);
    ASSERT_NE(life, nullptr);
    ASSERT_TRUE(life->thornsVisuals);
    ThornsStackVisuals* visuals = life->thornsVisuals.get();
    ASSERT_TRUE(visuals->spawnArea);
    // Thirty requests are more than the 16 sprites allowed at once, so this tries the upper limit
    // as well as the spacing.
    for (int i = 0; i < 30; ++i) visuals->AddSprite();
    EXPECT_GT(visuals->active.size(), 4u);  // crowded placements are given up, most are not
    EXPECT_LE(visuals->active.size(), 16u);
    const engine::Bounds area = visuals->spawnArea->bounds();
    for (const auto& sprite : visuals->active) {
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->activeInHierarchy());
        EXPECT_EQ(sprite->transform().parent(), &visuals->transform());
        const engine::Vector3 p = sprite->transform().position();
        EXPECT_TRUE(p.x >= area.min().x && p.x <= area.max().x && p.y >= area.min().y && p.y <= area.max().y);
    }
    visuals->ResetAll();
    EXPECT_TRUE(visuals->active.empty());
}

}  // namespace
