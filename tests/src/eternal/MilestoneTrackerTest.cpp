/*
 * Builds a small milestone screen in code and checks what the tracker makes of it: the counter
 * text, the fill, the scroll target and the next milestone. Make wires the widgets and shows the
 * object, so the first values come from the tracker's own start. A test then changes the stored
 * world and calls Refresh to have them worked out again.
 */
#include "eternal/MilestoneTracker.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFactory.h"
#include "eternal/EternalSaves.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

// The tracker's counter and where it scrolls.
class EternalMilestoneTracker : public savetest::SaveTest {
protected:
    MilestoneTracker* Make(std::vector<int> worlds) {
        auto* canvas = engine::UiFactory::CreateCanvas("Canvas");
        auto* go = engine::GameObject::Create("Tracker", &canvas->transform());
        // The object stays off while its list, widgets and entry template are wired, so the
        // tracker first becomes active with everything in place.
        go->SetActive(false);
        auto* t = go->AddComponent<MilestoneTracker>();
        for (int w : worlds) {
            MilestoneData m;
            m.requiredWorldNumber = w;
            m.milestoneText = "World " + std::to_string(w);
            t->milestones.push_back(m);
        }
        t->progressText = engine::UiFactory::CreateLabel("Progress", &go->transform(), "");
        t->progressFill = engine::UiFactory::CreateImage("Fill", &go->transform());
        t->scrollRect = engine::UiFactory::CreateScrollView("Scroll", &go->transform());
        t->milestoneContainer = t->scrollRect->content()->gameObject();
        auto* entry = engine::GameObject::Create("Entry", &go->transform());
        auto* e = entry->AddComponent<MilestoneEntry>();
        e->dotImage = engine::UiFactory::CreateImage("Dot", &entry->transform());
        e->milestoneText = engine::UiFactory::CreateLabel("Text", &entry->transform(), "");
        entry->SetActive(false);
        t->milestoneEntryPrefab = e;
        go->SetActive(true);
        Frame();
        return t;
    }
};

TEST_F(EternalMilestoneTracker, CountsReachedMilestonesAndScrollsToTheLastReached) {
    // The worlds are out of order on purpose: at world 1 the next milestone is 5, the nearest
    // above, not 20, the first in the list, and 5 - 1 leaves 4 worlds.
    MilestoneTracker* t = Make({20, 1, 5, 50, 10});
    EXPECT_EQ(t->progressText->text(), "1/5 Milestones") << "nothing stored: world 1";
    EXPECT_EQ(t->Entries().size(), 5u);
    EXPECT_EQ(t->GetNextMilestone()->requiredWorldNumber, 5);
    EXPECT_EQ(t->GetWorldsUntilNextMilestone(), 4);
    // World 60 lies past the highest milestone, 50, so no next one is left.
    EternalSaves::EternalWaveWorld.Set(60);
    t->Refresh();
    EXPECT_EQ(t->progressText->text(), "5/5 Milestones");
    EXPECT_FLOAT_EQ(t->progressFill->fillAmount, 1);
    EXPECT_FLOAT_EQ(t->ScrollTarget(), 0) << "all reached: the last entry";
    EXPECT_EQ(t->GetNextMilestone(), nullptr);
}

TEST_F(EternalMilestoneTracker, NoMilestonesReadZeroOfZero) {
    MilestoneTracker* t = Make({});
    EXPECT_EQ(t->progressText->text(), "0/0 Milestones");
    EXPECT_FLOAT_EQ(t->progressFill->fillAmount, 0);
    // An empty list gives -1, which differs from 0, the target for the last entry.
    EXPECT_FLOAT_EQ(t->ScrollTarget(), -1) << "no scrolling";
}

}  // namespace
