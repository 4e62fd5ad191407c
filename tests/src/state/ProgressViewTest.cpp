/*
 * Checks the progress questions in their two states, with and without a live PrestigeManager. The
 * tests write the saved world and flag, then ask the static ProgressView calls, which read those
 * saves on each question. Without a manager the default opening world decides; with one, its own
 * unlock field does. Creating the manager claims the role and destroying it gives the role back.
 */
#include "state/ProgressView.h"

#include <gtest/gtest.h>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "eternal/PrestigeManager.h"
#include "src/app/save/SaveTestSupport.h"
#include "state/RunSaves.h"

namespace {

using MyGame::PPAdapter;

class ProgressViewTest : public savetest::SaveTest {};

// Whether the eternal wave and pet summoning are open, by the saved world and flag.
struct OpenCase {
    int savedWorld;
    bool flag;
    bool open;
};

TEST_F(ProgressViewTest, WithoutAHolderTheStoredFactsMeetTheDefaultOpeningWorld) {
    // A manager left alive would answer with its own opening world and make the default cases
    // meaningless.
    ASSERT_EQ(ProgressView::Current(), nullptr);
    EXPECT_EQ(ProgressView::PrestigeUnlockWorld(), ProgressView::DefaultPrestigeUnlockWorld);
    // Either fact is enough: world 30 opens without the flag, and the flag opens at world 1. World
    // 29 without it stays shut.
    const OpenCase cases[] = {{1, false, false}, {29, false, false}, {30, false, true}, {1, true, true}};
    for (const OpenCase& c : cases) {
        PPAdapter::SetInt("WorldNumber", c.savedWorld);
        RunSaves::PrestigeSystemUnlocked.Set(c.flag);
        EXPECT_EQ(ProgressView::WorldNumber(), c.savedWorld);
        EXPECT_EQ(ProgressView::PrestigeUnlocked(), c.open) << c.savedWorld << " " << c.flag;
        EXPECT_EQ(ProgressView::PetSummoningOpen(), c.open) << c.savedWorld << " " << c.flag;
    }
}

TEST_F(ProgressViewTest, TheEternalManagerAnswersWhileItLivesAndNotAfter) {
    auto* go = engine::GameObject::Create("PrestigeManager");
    auto* manager = go->AddComponent<PrestigeManager>();
    manager->prestigeButtonUnlockWorldNumber = 5;
    ASSERT_EQ(ProgressView::Current(), manager);

    PPAdapter::SetInt("WorldNumber", 5);
    EXPECT_EQ(ProgressView::PrestigeUnlockWorld(), 5);
    EXPECT_TRUE(ProgressView::PrestigeUnlocked());
    EXPECT_TRUE(ProgressView::PetSummoningOpen());
    EXPECT_EQ(PrestigeManager::IsPrestigeUnlockedStatic(), ProgressView::PrestigeUnlocked());

    manager->prestigeButtonUnlockWorldNumber = 0;  // a designer's 0 still opens at world 1
    EXPECT_EQ(ProgressView::PrestigeUnlockWorld(), 1);

    // With nothing saved the best world is 0 and the reached one is 1. The reached world is one
    // past the best, so a saved 10 gives 11.
    EXPECT_EQ(ProgressView::Current()->BestEternalWorldDefeated(), 0);
    EXPECT_EQ(ProgressView::Current()->MaxPrestigeReachedWorld(), 1);
    PPAdapter::SetInt("MaxPrestigeWorld", 10);
    EXPECT_EQ(ProgressView::Current()->BestEternalWorldDefeated(), 10);
    EXPECT_EQ(ProgressView::Current()->MaxPrestigeReachedWorld(), 11);

    // A second manager destroys itself and leaves the first one answering.
    engine::GameObject::Create("PrestigeManager2")->AddComponent<PrestigeManager>();
    // Destruction takes effect as frames run, so the check waits for one.
    Frame();
    EXPECT_EQ(ProgressView::Current(), manager);

    engine::Destroy(go);
    Frame();
    EXPECT_EQ(ProgressView::Current(), nullptr);
    EXPECT_EQ(ProgressView::PrestigeUnlockWorld(), ProgressView::DefaultPrestigeUnlockWorld);
    // World 5 is still saved. It was enough for the manager's threshold but falls short of the
    // default, so the answer flips back.
    EXPECT_FALSE(ProgressView::PrestigeUnlocked());
}

}  // namespace
