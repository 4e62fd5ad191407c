// The run's texts: the world line built again only when the world or its format moved,
// the wave banner's fades and the status line's shortest stay, on a small field.
#include <gtest/gtest.h>

#include "run/RunTexts.h"
#include "src/run/RunTestField.h"
#include "src/run/SpawnerProbe.h"

namespace {

// The line counts as current only when both world and format match those passed to SetStageLine:
// built for world 3, it is stale for world 4 and also for world 3 under another format.
TEST(RunTextsPart, TheWorldLineIsCurrentForTheWorldAndFormatItWasBuiltFrom) {
    RunTexts texts;
    EXPECT_FALSE(texts.StageLineCurrent(1, "World {0}-{1}")) << "nothing built yet";
    texts.SetStageLine("World 1-3", "World {0}-{1}", 3);
    EXPECT_TRUE(texts.StageLineCurrent(3, "World {0}-{1}"));
    EXPECT_FALSE(texts.StageLineCurrent(4, "World {0}-{1}"));
    EXPECT_FALSE(texts.StageLineCurrent(3, "Eternal {0}-{1}")) << "the eternal run's format";
    EXPECT_EQ(texts.StageLine(), "World 1-3");
}

class RunTextsOnField : public runtest::RunField {
protected:
    void SetUp() override {
        RunField::SetUp();
        // Kept inactive until the three labels are in place, so the spawner already has them when
        // Activate wakes it and runs the warm-up.
        MakeSpawner(false);
        spawnerprobe::SceneRefsOf(spawner).worldStageText = engine::GameObject::Create("WorldStage")->AddComponent<engine::Label>();
        spawnerprobe::SceneRefsOf(spawner).waveText = engine::GameObject::Create("Wave")->AddComponent<engine::Label>();
        spawnerprobe::SceneRefsOf(spawner).victoryText = engine::GameObject::Create("Status")->AddComponent<engine::Label>();
        Activate();
    }
};

TEST_F(RunTextsOnField, WorldAndStageOfTheLinearWorld) {
    struct Case {
        int linear;
        // Ten stages make a world, both counted from 1: 20 gives (20 - 1) / 10 + 1 = 2 and (20 -
        // 1) % 10 + 1 = 10, while 21 opens world 3.
        const char* text;
    } cases[] = {{11, "<b>World 2 \u2013 1</b>"}, {20, "<b>World 2 \u2013 10</b>"}, {21, "<b>World 3 \u2013 1</b>"}};
    for (auto c : cases) {
        // No frame passes before the check, so the routine has to set its text as soon as it
        // starts.
        spawner->StartRoutine(spawner->texts.ShowWorldStage(*spawner, c.linear));
        EXPECT_EQ(spawner->SceneRefs().worldStageText->text(), c.text);
    }
    const char* eternal = "<b>Eternal Wave</b>\n<size=60%>2 \u2013 2</size>";
    // Suspended and active are tried one at a time, since either alone must give the eternal text.
    // Linear 12 reads 2 – 2 in both.
    spawnerprobe::SetPrestigeSuspended(spawner, true);
    EXPECT_EQ(RunTexts::BuildWorldStageText(*spawner, 12), eternal) << "held for the revive panel";
    spawnerprobe::SetPrestigeSuspended(spawner, false);
    spawner->eternalBoost.SetActive(true);
    EXPECT_EQ(RunTexts::BuildWorldStageText(*spawner, 12), eternal);
}

TEST_F(RunTextsOnField, BannerShowsForNormalWavesOnly) {
    spawner->StartRoutine(spawner->texts.ShowWave(*spawner, 3));
    Frame(kDt);
    EXPECT_TRUE(spawner->SceneRefs().waveText->gameObject()->activeSelf());
    EXPECT_EQ(spawner->SceneRefs().waveText->text(), "Wave 3");
    // Wave 5 gets no banner, and its request must also hide the one still up from wave 3, at once
    // and without a frame.
    spawner->StartRoutine(spawner->texts.ShowWave(*spawner, 5));
    EXPECT_FALSE(spawner->SceneRefs().waveText->gameObject()->activeSelf());
}

TEST_F(RunTextsOnField, BannerFadesInHoldsAndFadesOut) {
    spawner->StartRoutine(spawner->texts.ShowWave(*spawner, 1));
    Frame(kDt);
    float early = spawner->SceneRefs().waveText->color.a;
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.2f);
    // Killing is off, so this only passes time: with the first frame about 1.85 s have gone, and
    // the banner must be at full alpha by then.
    Run(1.8f, false);
    EXPECT_FLOAT_EQ(spawner->SceneRefs().waveText->color.a, 1.0f);
    // A new request starts over from transparent with its own text.
    spawner->StartRoutine(spawner->texts.ShowWave(*spawner, 2));
    // Checked before the next frame: the new text and the low alpha must both be there as soon as
    // the routine starts, though the first banner was at full alpha.
    EXPECT_EQ(spawner->SceneRefs().waveText->text(), "Wave 2");
    EXPECT_LT(spawner->SceneRefs().waveText->color.a, 0.2f);
    Run(8.0f, false);
    EXPECT_FALSE(spawner->SceneRefs().waveText->gameObject()->activeSelf());
}

TEST_F(RunTextsOnField, StatusTextStaysAtLeastATenthOfASecond) {
    // Asks for a duration of 0, so only the minimum stay keeps the text up at 0.05 s.
    spawner->StartRoutine(RunTexts::ShowStatus(*spawner, "Hi", engine::Color{1, 0, 0, 1}, 0));
    EXPECT_TRUE(spawner->SceneRefs().victoryText->gameObject()->activeSelf());
    EXPECT_EQ(spawner->SceneRefs().victoryText->text(), "Hi");
    Frame(0.05f);
    EXPECT_TRUE(spawner->SceneRefs().victoryText->gameObject()->activeSelf());
    // Brings the total to 0.11 s, past the minimum; the short frame after it gives the routine one
    // more step to hide the text.
    Frame(0.06f);
    Frame(0.01f);
    EXPECT_FALSE(spawner->SceneRefs().victoryText->gameObject()->activeSelf());
}

}  // namespace
