/*
 * Checks the run's on-screen lines: the world and stage title, the wave banner and the status
 * text. The fixture hands three labels to an inactive spawner and then wakes it; the tests start
 * the spawner's text routines and read the labels back. Several checks come straight after
 * StartRoutine with no frame between, so those routines must set their label before their first
 * wait.
 */
#include <gtest/gtest.h>

#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

class RunTexts : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner(false);
        spawnerprobe::SceneRefsOf(spawner).worldStageText = engine::GameObject::Create("WorldStage")->AddComponent<engine::Label>();
        spawnerprobe::SceneRefsOf(spawner).waveText = engine::GameObject::Create("Wave")->AddComponent<engine::Label>();
        spawnerprobe::SceneRefsOf(spawner).victoryText = engine::GameObject::Create("Status")->AddComponent<engine::Label>();
        Activate();
    }
};

TEST_F(RunTexts, WorldAndStageOfTheLinearWorld) {
    struct Case {
        int linear;
        const char* text;
    } cases[] = {{11, "<b>World 2 \u2013 1</b>"}, {20, "<b>World 2 \u2013 10</b>"}, {21, "<b>World 3 \u2013 1</b>"}};
    for (auto c : cases) {
        // Linear world 20 has to read 2 – 10, not 3 – 0: the tenth stage still belongs to its
        // world.
        spawner->StartRoutine(spawner->ShowWorldStageText(c.linear));
        EXPECT_EQ(spawner->SceneRefs().worldStageText->text(), c.text);
    }
    // With the boost on, the same numbers move to a smaller second line under a heading; 12 gives
    // 2 – 2.
    spawner->isPrestigeBoost = true;
    EXPECT_EQ(spawner->BuildWorldStageText(12), "<b>Eternal Wave</b>\n<size=60%>2 \u2013 2</size>");
}

TEST_F(RunTexts, BannerShowsForNormalWavesOnly) {
    spawner->StartRoutine(spawner->ShowWaveText(3));
    Frame(kDt);
    EXPECT_TRUE(spawner->SceneRefs().waveText->gameObject()->activeSelf());
    EXPECT_EQ(spawner->SceneRefs().waveText->text(), "Wave 3");
    // The banner of wave 3 is still up, so the boss wave's request must hide it, not merely skip
    // showing its own.
    spawner->StartRoutine(spawner->ShowWaveText(5));
    EXPECT_FALSE(spawner->SceneRefs().waveText->gameObject()->activeSelf());
}

TEST_F(RunTexts, BannerFadesInHoldsAndFadesOut) {
    spawner->StartRoutine(spawner->ShowWaveText(1));
    Frame(kDt);
    float early = spawner->SceneRefs().waveText->color.a;
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.2f);
    Run(1.8f, false);
    EXPECT_FLOAT_EQ(spawner->SceneRefs().waveText->color.a, 1.0f);
    // A new request starts over from transparent with its own text.
    spawner->StartRoutine(spawner->ShowWaveText(2));
    EXPECT_EQ(spawner->SceneRefs().waveText->text(), "Wave 2");
    // Alpha stood at 1 just before, so a low value here means the fade began again.
    EXPECT_LT(spawner->SceneRefs().waveText->color.a, 0.2f);
    Run(8.0f, false);
    EXPECT_FALSE(spawner->SceneRefs().waveText->gameObject()->activeSelf());
}

TEST_F(RunTexts, StatusTextStaysAtLeastATenthOfASecond) {
    spawner->StartRoutine(spawner->ShowStatusText("Hi", engine::Color{1, 0, 0, 1}, 0));
    EXPECT_TRUE(spawner->SceneRefs().victoryText->gameObject()->activeSelf());
    EXPECT_EQ(spawner->SceneRefs().victoryText->text(), "Hi");
    Frame(0.05f);
    EXPECT_TRUE(spawner->SceneRefs().victoryText->gameObject()->activeSelf());
    // 0.05 + 0.06 passes the tenth of a second that a requested duration of 0 is raised to; the
    // short frame after it leaves the routine time to hide the label.
    Frame(0.06f);
    Frame(0.01f);
    EXPECT_FALSE(spawner->SceneRefs().victoryText->gameObject()->activeSelf());
}

}  // namespace
