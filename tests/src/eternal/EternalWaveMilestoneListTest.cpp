/*
 * Checks the road of milestones: which entries a sync makes, in what order, with which texts, and
 * which of them are unlocked. The fixture wires a list to a manager and an entry template. A test
 * then fills the manager's records or the saved best world, calls SyncFromPrestigeManager and
 * reads the result from SpawnedItems and ActiveMilestones. A change to the records or the save is
 * followed by another sync before its effect is checked. The requirement texts are also tested
 * directly, without a road.
 */
#include "eternal/EternalWaveMilestoneList.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiFactory.h"
#include "eternal/EternalSaves.h"
#include "eternal/EternalWaveMilestoneItem.h"
#include "eternal/PrestigeManager.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// A road on a canvas with a small entry template, and the manager whose records it shows.
class MilestoneRoadTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        canvas = engine::UiFactory::CreateCanvas("Canvas");
        manager = engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
        // The entries' container and the template are siblings under the canvas, so the template
        // is not itself a child of the container that holds the entries.
        auto* content = engine::UiFactory::CreateNode("Content", &canvas->transform());
        auto* templ = engine::UiFactory::CreateNode("Item", &canvas->transform());
        auto* item = templ->gameObject()->AddComponent<EternalWaveMilestoneItem>();
        item->labelText = engine::UiFactory::CreateLabel("Label", &templ->transform(), "");
        item->dotImage = engine::UiFactory::CreateImage("Dot", &templ->transform());
        item->lineImage = engine::UiFactory::CreateImage("Line", &templ->transform());
        // The lock is assigned to no field here. Its object name is the one link, and the entries'
        // lockIconObject read below depends on it.
        engine::UiFactory::CreateImage(EternalWaveMilestoneItem::LockIconObjectName, &templ->transform());
        road = canvas->gameObject()->AddComponent<EternalWaveMilestoneList>();
        road->contentContainer = content->gameObject();
        road->itemTemplate = item;
        road->prestigeManager = manager;
    }
    // Gives the lock states in the order of the spawned entries, so a single comparison checks
    // both the order and the states.
    std::vector<bool> Unlocked() const {
        std::vector<bool> out;
        for (const auto& item : road->SpawnedItems()) out.push_back(item->IsUnlocked());
        return out;
    }
    engine::Canvas* canvas = nullptr;
    PrestigeManager* manager = nullptr;
    EternalWaveMilestoneList* road = nullptr;
};

TEST_F(MilestoneRoadTest, WithoutRecordsTheSixDefaultsUnlockByTheBestWorld) {
    road->SyncFromPrestigeManager(manager);
    // The manager has no records yet, so the built-in list stands in for them.
    ASSERT_EQ(road->SpawnedItems().size(), 6u);
    EXPECT_EQ(road->SpawnedItems()[0]->MilestoneName(), "Starte Eternal Wave Event");
    EXPECT_EQ(road->SpawnedItems()[0]->RequirementLabel(), "Unlocked automatically");
    EXPECT_EQ(road->SpawnedItems()[5]->MilestoneName(), "Boss bei Welt 50");
    EXPECT_EQ(Unlocked(), (std::vector<bool>{true, false, false, false, false, false}));
    // The saved number is one below the world reached: 9 stands for world 10. That unlocks the
    // first three entries, while the fourth and the last, which asks for world 50, stay locked.
    EternalSaves::MaxPrestigeWorld.Set(9);  // world 10 reached
    road->SyncFromPrestigeManager(manager);
    EXPECT_EQ(Unlocked(), (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_TRUE(road->SpawnedItems().back()->IsLastItem());
    EXPECT_FALSE(road->SpawnedItems().back()->lineImage->gameObject()->activeSelf()) << "the last entry has no line";
    EXPECT_TRUE(road->SpawnedItems()[3]->lockIconObject->activeSelf()) << "locked entries show the lock";
}

TEST_F(MilestoneRoadTest, RecordsBecomeEntriesInWorldOrderAndATapOpensTheTarget) {
    auto* target = engine::UiFactory::CreateButton("Feature", &canvas->transform(), "Forge");
    int opened = 0;
    engine::Subscription sub = target->onClick.Subscribe([&] { ++opened; });
    // The records go in with 12, 11 and 0 and are expected back as 0, 11 and 12, with features and
    // pet slots mixed in one order.
    manager->unlockableFeatures.push_back({"", target, {}, 12, ""});
    manager->unlockablePetSlots.push_back({"", 2, 11, ""});
    manager->unlockableFeatures.push_back({"Start", nullptr, {}, 0, ""});
    road->SyncFromPrestigeManager(manager);
    const auto& d = road->ActiveMilestones();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].name, "Start");
    // The slot index counts from zero, so index 2 is shown as slot 3. The record's own name is
    // blank, which is why a name is built.
    EXPECT_EQ(d[1].name, "Pet Slot 3");
    EXPECT_EQ(d[1].targetKind, EternalWaveMilestoneList::MilestoneTargetKind::PetSlot);
    // The label names the wave before the record's number, with ten waves to a world: 11 gives
    // wave 10, written 1-10, and 12 gives wave 11, written 2-1.
    EXPECT_EQ(d[1].customRequirementLabel, "Complete Eternal Wave 1-10");
    EXPECT_EQ(d[2].name, "Forge") << "the button's own title";
    EXPECT_EQ(d[2].customRequirementLabel, "Complete Eternal Wave 2-1");

    // A tap on the feature's icon presses its button and flies the highlight there.
    road->SpawnedItems()[2]->iconButton->onClick.Raise();
    // The press arrives within the tap itself, whereas the highlight is looked at a few frames
    // later.
    EXPECT_EQ(opened, 1);
    Frames(3);
    ASSERT_TRUE(road->FocusIndicator());
    EXPECT_TRUE(road->FocusIndicator()->activeSelf());
    EXPECT_EQ(road->FocusIndicator()->name(), "EternalWaveMilestoneFocus");
}

TEST_F(MilestoneRoadTest, RequirementLinesOfTheEntries) {
    EXPECT_EQ(EternalWaveMilestoneItem::BuildRequirementLabel(1, ""), "Unlocked automatically");
    // Here the number itself is split, not the one before it: 31 - 1 = 30, 30 / 10 + 1 = world 4,
    // and 30 % 10 + 1 = stage 1.
    EXPECT_EQ(EternalWaveMilestoneItem::BuildRequirementLabel(31, ""), "Unlocked at World 4, Stage 1");
    // A custom text wins over the number and loses the white space around it.
    EXPECT_EQ(EternalWaveMilestoneItem::BuildRequirementLabel(31, "  Soon \n"), "Soon");
}

}  // namespace
