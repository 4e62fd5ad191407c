// The event portals as the game scene builds them on the summon screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "app/ui/ButtonHighlightManager.h"
#include "rewards/EventManager.h"
#include "engine/core/GameObject.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Label.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestDriver.h"
#include "app/boot/LoadingScreen.h"
#include "app/ui/ConfirmationPanel.h"
#include "economy/GoldGainText.h"
#include "run/EnemySpawnerBody.h"
#include "run/GoblinMovement.h"
#include "src/combat/QuietGameScene.h"
#include "src/run/SpawnerProbe.h"

namespace {

using Id = EventManager::EventPortalId;

// Spawner and Frames come from the base scene fixture; this class adds an empty save and a picture
// helper.
class EventPortalsScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which brings up the scene: the first test expects a
        // new game in world 1 with every portal locked, and a save left by an earlier test would
        // break that.
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
    }
    // Does nothing unless VELLISK_SHOT_DIR is set, so an ordinary run writes no files. The width
    // and height go to the picture alone; the caller sets the screen size to match beforehand. A
    // failed ASSERT in here ends this helper, not the test that called it.
    void Shot(const std::string& name, int w, int h) {
        if (const char* keep = std::getenv("VELLISK_SHOT_DIR")) {
            std::string err;
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/" + name + ".png", w, h, &err)) << err;
        }
    }
};

TEST_F(EventPortalsScene, TheSummonScreenListsTheFivePortalsLockedByTheirWorlds) {
    EventManager* events = EventManager::Instance;
    ASSERT_NE(events, nullptr);
    auto* bar = ButtonHighlightManager::Instance;
    ASSERT_NE(bar, nullptr);
    // Panel 5 is the summon screen, the same index the next test passes to OnMainToggleClicked.
    engine::RectTransform* summon = bar->MainPanelContent(5);
    ASSERT_NE(summon, nullptr);
    const struct {
        Id id;
        const char* row;
        int world;
    } cases[] = {{Id::TreasureChest, "EventPortal_TreasureChest", 6}, {Id::GoblinDungeon, "EventPortal_GoblinDungeon", 11},
                 {Id::ChaosEvent, "EventPortal_ChaosEvent", 16},     {Id::EliteSkullbreaker, "EventPortal_EliteSkullbreaker", 21},
                 {Id::Eldrynox, "EventPortal_Eldrynox", 31}};
    for (const auto& c : cases) {
        EventManager::LockableEventUI* ui = events->GetEventUI(c.id);
        // Fatal on purpose, since the checks below go through this button.
        ASSERT_TRUE(ui->button) << c.row;
        EXPECT_EQ(ui->button->gameObject()->name(), c.row);
        EXPECT_TRUE(ui->button->transform().IsChildOf(&summon->transform())) << c.row;
        EXPECT_EQ(ui->unlockWorldNumber, c.world) << c.row;
        EXPECT_FALSE(ui->isUnlocked) << "a new game is in world 1";
        // The label counts in blocks of ten worlds by integer division: 6 gives (6 - 1) / 10 + 1 =
        // 1, 11 and 16 give 2, 21 gives 3 and 31 gives 4.
        EXPECT_EQ(ui->lockText->text(), "Unlocks at <b>World " + std::to_string((c.world - 1) / 10 + 1) + "</b>");
        EXPECT_FALSE(ui->button->interactable);
    }
    // The run's event templates are wired from the data.
    EXPECT_TRUE(spawner->Tuning().eventBigGoblinEnemyPrefab);
    EXPECT_TRUE(spawner->Tuning().eventSmallEvilLootboxPrefab);
    EXPECT_EQ(spawner->GetEldrynoxDragonEssenceReward(), 3);
}

// Through the drawing code at two phone sizes; VELLISK_SHOT_DIR keeps the PNGs.
TEST_F(EventPortalsScene, ThePortalsAndAnEventDrawAtPhoneSizes) {
    if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
    EventManager* events = EventManager::Instance;
    auto* bar = ButtonHighlightManager::Instance;
    ASSERT_TRUE(events && bar);
    // A run far enough for every portal, with its entries (no network clock here).
    spawnerprobe::SetWorldNumber(spawner, 35);
    // The run now stands in world 35, past the highest unlock of 31 in the table above; 34 is the
    // world just before it, reported as if its boss had fallen.
    events->HandleBossDefeated(34);
    events->chargesLeft = events->chaosChargesLeft = events->skullChargesLeft = events->treasureChestChargesLeft = 2;
    events->eldChargesLeft = 1;
    // Called once the entry counters are filled in, so that the rows show them; the chaos row is
    // read below as 2 of 2.
    events->UpdateUI();
    // Each pass must leave the panel closed, because the same call opens and closes it: a panel
    // left open would be shut by the next pass's first click.
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        bar->OnMainToggleClicked(5);
        Frames(70);
        ASSERT_TRUE(bar->IsMainPanelOpen(5)) << tag;
        // rfind with position 0 is a starts-with test, so whatever follows the entry count in the
        // label is not checked.
        EXPECT_EQ(events->GetEventUI(Id::ChaosEvent)->chargesLabel->text().rfind("<size=74%>Entries 2/2</size>", 0), 0u);
        Shot("i33-summon-" + tag, w, h);
        bar->OnMainToggleClicked(5);  // closed again for the next size
        Frames(70);
    }
    // The loop ends at 1080x1920 with the panel shut, so the size is set back and the panel opened
    // once more.
    engine::Screen::SetSize(720, 1280);
    bar->OnMainToggleClicked(5);
    Frames(70);
    engine::Button* chaos = events->GetEventUI(Id::ChaosEvent)->button.get();
    // Scrolls to the middle of the list to bring the chaos row into view before it is clicked; the
    // two frames after it let the list move.
    if (auto* list = chaos->GetComponentInParent<engine::ScrollView>()) list->SetVerticalNormalizedPosition(0.5f);
    Frames(2);
    ASSERT_TRUE(engine::UiTestDriver::Click(chaos->gameObject()));
    Frames(20);
    auto* dialog = engine::FindObjectOfType<ConfirmationPanel>();
    ASSERT_NE(dialog, nullptr) << "the start asks first";
    EXPECT_EQ(dialog->titleText->text(), "Start Event?");
    Shot("i33-confirm-720x1280", 720, 1280);
    // The click on the portal only opened the dialog; the event starts from this answer.
    ASSERT_TRUE(engine::UiTestDriver::Click(dialog->yesButton->gameObject()));
    Frames(60 * 4);
    EXPECT_TRUE(spawner->IsEventActive());
    EXPECT_TRUE(spawner->SceneRefs().BossFightScreen->activeSelf());
    EXPECT_EQ(spawner->SceneRefs().bossFightScreenTitle->text(), "Chaos Portal");
    Shot("i33-chaos-720x1280", 720, 1280);
    // Resized while the event is running, so the fight screen has to lay itself out again without
    // a restart.
    engine::Screen::SetSize(1080, 1920);
    Frames(30);
    Shot("i33-chaos-1080x1920", 1080, 1920);
}

TEST_F(EventPortalsScene, ACaughtGoblinFloatsItsGold) {
    if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
    EnemySpawnerBody* run = EnemySpawnerBody::Of(spawner);
    // Set before the goblin spawns, because the expected +319 below is the amount for world 1.
    run->runPosition.SetWorld(1);
    engine::Screen::SetSize(720, 1280);
    run->SpawnGoblin();
    Frames(40);
    GoblinMovement* goblin = nullptr;
    // Goblins that cannot be targeted are passed over; if several can, the last one found is used.
    for (GoblinMovement* g : engine::FindObjectsOfType<GoblinMovement>())
        if (g->IsTargetable()) goblin = g;
    ASSERT_NE(goblin, nullptr);
    Shot("i33-goblin-720x1280", 720, 1280);
    goblin->KillGoblin();
    Frames(75);
    bool floated = false;
    // Hidden texts and texts without a label are skipped, and the amount must match exactly, so a
    // change to the gold formula or its number format shows up here.
    for (GoldGainText* t : engine::FindObjectsOfType<GoldGainText>())
        if (t->gameObject()->activeInHierarchy() && t->txt && t->txt->text() == "+319") floated = true;
    EXPECT_TRUE(floated) << "five minutes of world-1 gold";
    Shot("i33-goblin-gold-720x1280", 720, 1280);
}

}  // namespace
