// The panels the HUD opens, on the game scene as the game builds it: each over every
// screen, and the one opened last over the others.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/PanelLayer.h"
#include "armory/TotalStatsPanel.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTestDriver.h"
#include "rewards/quests/QuestUI.h"
#include "src/combat/QuietGameScene.h"

namespace {

using engine::UiTestDriver;

class PanelLayers : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(3);
        quests = engine::FindObjectOfType<QuestUI>();
        stats = engine::FindObjectOfType<TotalStatsPanel>(true);
        ASSERT_TRUE(quests && stats && ButtonHighlightManager::Instance);
    }
    // Whether a tap at the centre of `g` reaches it (or a part of it).
    static bool TakesATap(engine::GameObject* g) {
        engine::UiLayout::Run();
        const engine::GameObject* hit = engine::EventSystem::RaycastUI(UiTestDriver::ScreenCenterOf(g)).gameObject.get();
        for (const engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
            if (t->gameObject() == g) return true;
        return false;
    }
    QuestUI* quests = nullptr;
    TotalStatsPanel* stats = nullptr;
};

TEST_F(PanelLayers, TheQuestPanelOpensOverTheShopAndTheLastPanelOpenedIsOnTop) {
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    ASSERT_TRUE(UiTestDriver::Click(bar->mainToggles[6]->gameObject()));  // the shop
    Frames(45);
    // The HUD's quest button steps aside under the tall shop; a guide opens the panel there.
    EXPECT_FALSE(quests->toggleQuestsPanelButton->IsInteractable());
    quests->ToggleQuestsPanel();
    Frames(30);
    engine::GameObject* questClose = quests->closeButton->gameObject();
    EXPECT_TRUE(TakesATap(questClose)) << "the quest panel is drawn under the shop";
    EXPECT_FALSE(TakesATap(bar->mainToggles[6]->gameObject())) << "the bar beneath takes taps meant for the panel";

    // The stats page opened now (as by a guide) covers the quest panel ...
    stats->ShowPanel();
    Frames(2);
    engine::GameObject* statsClose = stats->closeButton->gameObject();
    EXPECT_TRUE(TakesATap(statsClose));
    EXPECT_FALSE(TakesATap(questClose));
    // ... until the quest panel is opened again.
    ASSERT_TRUE(UiTestDriver::Click(statsClose));
    ASSERT_TRUE(UiTestDriver::Click(questClose));
    Frames(30);
    stats->ShowPanel();
    quests->ToggleQuestsPanel();
    Frames(30);
    EXPECT_TRUE(TakesATap(questClose));
    EXPECT_FALSE(TakesATap(statsClose));
    EXPECT_GT(quests->panelLayer->Place(), stats->panelRoot->GetComponent<PanelLayer>()->Place());
}

}  // namespace
