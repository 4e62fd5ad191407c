// The extraction's screen objects on their own: a question asked only with a panel, its yes
// running the extraction and its no nothing, and the legendary burst started over after its
// delay (and no burst is no fault).
#include <gtest/gtest.h>

#include "app/ui/ConfirmationPanel.h"
#include "src/cards/DialogMaker.h"
#include "cards/ArmoryExtractionScreen.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

using cardtest::MakeDialog;

class ArmoryExtractionScreenTest : public vtest::EngineTest {};

TEST_F(ArmoryExtractionScreenTest, AQuestionNeedsAPanelAndOnlyItsYesActs) {
    ArmoryExtractionScreen screen;
    int yes = 0;
    EXPECT_FALSE(screen.CanAsk());
    EXPECT_FALSE(screen.Ask("Extraction", "Extract 'Bow'?", [&] { ++yes; })) << "no panel: nothing asked";

    ConfirmationPanel* panel = MakeDialog();
    screen.SetConfirmationPanel(panel);
    ASSERT_TRUE(screen.CanAsk());
    EXPECT_EQ(screen.Panel(), panel);
    ASSERT_TRUE(screen.Ask("Extraction", "Extract 'Bow'?", [&] { ++yes; }));
    EXPECT_EQ(panel->titleText->text(), "Extraction");
    EXPECT_EQ(panel->messageText->text(), "Extract 'Bow'?");
    EXPECT_EQ(yes, 0) << "nothing before the answer";
    panel->OnNoClicked();
    Frames(2);
    EXPECT_EQ(yes, 0);
    ASSERT_TRUE(screen.Ask("Extract All", "Extract 3 cards?", [&] { ++yes; }));
    panel->OnYesClicked();
    Frames(2);
    EXPECT_EQ(yes, 1);

    engine::Destroy(panel->gameObject());
    Frame();
    EXPECT_FALSE(screen.CanAsk()) << "a panel gone with its scene asks no more";
}

TEST_F(ArmoryExtractionScreenTest, TheBurstStartsOverAfterItsDelay) {
    engine::Component* runner = engine::GameObject::Create("Runner")->AddComponent<engine::RectTransform>();
    ArmoryExtractionScreen screen;
    runner->StartRoutine(screen.PlayLegendaryBurst(0.15f));  // no burst yet: only the sound
    Frames(12);

    engine::GameObject* burst = engine::GameObject::Create("Burst");
    burst->SetActive(false);
    screen.SetLegendaryBurst(burst);
    EXPECT_EQ(screen.LegendaryBurst(), burst);
    runner->StartRoutine(screen.PlayLegendaryBurst(0.15f));
    Frames(6);  // 0.1 s
    EXPECT_FALSE(burst->activeSelf());
    Frames(6);
    EXPECT_TRUE(burst->activeSelf());
}

}  // namespace
