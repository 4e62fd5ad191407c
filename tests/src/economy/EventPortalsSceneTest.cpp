// The event portals as the game scene builds them on the summon screen.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/ButtonHighlightManager.h"
#include "economy/EventManager.h"
#include "engine/core/GameObject.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "src/combat/QuietGameScene.h"

namespace {

using Id = EventManager::EventPortalId;

class EventPortalsScene : public vtest::QuietGameScene {
protected:
    void SetUp() override {
        // Emptied before the base SetUp so that the scene starts as a new game. A saved later
        // world could open portals that this test expects to be locked.
        engine::PrefStore::SetDefault(nullptr);
        QuietGameScene::SetUp();
    }
};

TEST_F(EventPortalsScene, TheSummonScreenListsTheFivePortalsLockedByTheirWorlds) {
    EventManager* events = EventManager::Instance;
    ASSERT_NE(events, nullptr);
    auto* bar = ButtonHighlightManager::Instance;
    ASSERT_NE(bar, nullptr);
    engine::RectTransform* summon = bar->MainPanelContent(5);
    ASSERT_NE(summon, nullptr);
    // Each row pairs a portal with its button object's name and the world that opens it, counted
    // in single worlds.
    const struct {
        Id id;
        const char* row;
        int world;
    } cases[] = {{Id::TreasureChest, "EventPortal_TreasureChest", 6}, {Id::GoblinDungeon, "EventPortal_GoblinDungeon", 11},
                 {Id::ChaosEvent, "EventPortal_ChaosEvent", 16},     {Id::EliteSkullbreaker, "EventPortal_EliteSkullbreaker", 21},
                 {Id::Eldrynox, "EventPortal_Eldrynox", 31}};
    for (const auto& c : cases) {
        EventManager::LockableEventUI* ui = events->GetEventUI(c.id);
        ASSERT_TRUE(ui->button) << c.row;
        EXPECT_EQ(ui->button->gameObject()->name(), c.row);
        // Finding the button is not enough: it must hang somewhere under panel 5, or the portal
        // would be missing from the summon screen.
        EXPECT_TRUE(ui->button->transform().IsChildOf(&summon->transform())) << c.row;
        EXPECT_EQ(ui->unlockWorldNumber, c.world) << c.row;
        EXPECT_FALSE(ui->isUnlocked) << "a new game is in world 1";
        // The label counts in groups of ten worlds, using integer division: 6 reads as World 1, 11
        // and 16 both as World 2, 21 as World 3 and 31 as World 4.
        EXPECT_EQ(ui->lockText->text(), "Unlocks at <b>World " + std::to_string((c.world - 1) / 10 + 1) + "</b>");
        EXPECT_FALSE(ui->button->interactable);
    }
    // The run's event templates are wired from the data.
    EXPECT_TRUE(spawner->eventBigGoblinEnemyPrefab);
    EXPECT_TRUE(spawner->eventSmallEvilLootboxPrefab);
    EXPECT_EQ(spawner->GetEldrynoxDragonEssenceReward(), 3);
}

}  // namespace
