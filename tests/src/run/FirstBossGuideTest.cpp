// The hold before the first boss: only in the first ten worlds of a normal run, never again
// once finished, and waking at farming wave 4 before the first boss brings the hold back.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "run/FirstBossGuide.h"
#include "run/RunFlow.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"
#include "support/EngineFixture.h"

namespace {

// Checks when the run may be held before its first boss, first by asking a bare guide and then by
// letting it act on a host. The bare guide gets world, wave and boost as arguments and adds its
// own two states, active and done; finishing clears the first and sets the second, which rules out
// later holds. The last test hands over a GuideHost, whose plain fields take the guide's changes
// and count its restores and saves.
TEST(FirstBossGuide, TheHoldComesOnlyInTheFirstTenWorldsOfANormalRun) {
    struct Case {
        int world;
        bool boost, done, canHold;
    } cases[] = {{1, false, false, true},  {10, false, false, true}, {11, false, false, false},
                 {0, false, false, true},  {3, true, false, false},  {3, false, true, false}};
    for (const Case& c : cases) {
        FirstBossGuide guide;
        guide.SetDone(c.done);
        EXPECT_EQ(guide.CanHold(c.boost, c.world), c.canHold) << "world " << c.world << " boost " << c.boost;
        EXPECT_EQ(guide.ShouldRun(c.boost, c.world), c.canHold) << "world " << c.world;
    }
}

TEST(FirstBossGuide, TheFirstTapEndsTheHoldForGood) {
    FirstBossGuide guide;
    guide.SetActive(true);
    EXPECT_TRUE(guide.Pointing(false, 4));
    // The active state alone refuses here; the same world and boost would allow a hold on a fresh
    // guide.
    EXPECT_FALSE(guide.CanHold(false, 4)) << "already holding";
    EXPECT_FALSE(guide.Pointing(true, 4)) << "no hand in an eternal run";
    guide.Finish();
    EXPECT_FALSE(guide.Active());
    EXPECT_TRUE(guide.Done());
    EXPECT_FALSE(guide.Pointing(false, 4));
    EXPECT_FALSE(guide.CanHold(false, 4));
    // Wave 4, no battle, no boost and an early world would bring the hold back on waking, so the
    // refusal comes from the done state.
    EXPECT_FALSE(guide.HoldsOnWake(4, false, false, 4));
}

TEST(FirstBossGuide, WakingAtFarmingWaveFourBeforeTheFirstBossHoldsAgain) {
    // Each later row differs from the first in one value, so each refusal has a single cause.
    struct Case {
        int wave;
        bool battle, boost;
        int world;
        bool holds;
    } cases[] = {{4, false, false, 1, true},  {4, true, false, 1, false}, {3, false, false, 1, false},
                 {4, false, true, 1, false},  {4, false, false, 11, false}};
    for (const Case& c : cases) {
        FirstBossGuide guide;
        EXPECT_EQ(guide.HoldsOnWake(c.wave, c.battle, c.boost, c.world), c.holds)
            << c.wave << " " << c.battle << " " << c.boost << " " << c.world;
    }
}

// The run as the hold sees it: a boss button with its label, the flow and what was asked.
class GuideHost final : public FirstBossGuide::Host {
public:
    SpawnerTuning tuning;
    SpawnerSceneRefs refs;
    RunFlow flow;
    bool boost = false;
    // World 3 is inside the first ten, and wave 5 is not the farming wave, so a hold can start and
    // its move to wave 4 shows.
    int world = 3, wave = 5, restores = 0, saves = 0;

    const SpawnerTuning& DesignerRecord() const override { return tuning; }
    const SpawnerSceneRefs& SceneObjects() const override { return refs; }
    bool IsEternalBoost() const override { return boost; }
    int CurrentWorld() const override { return world; }
    RunFlow& Flow() override { return flow; }
    void SetCurrentWave(int w) override { wave = w; }
    void RestoreBossButtonState() override { ++restores; }
    void SaveRun() override { ++saves; }
};

class FirstBossGuideHold : public vtest::EngineTest {};

TEST_F(FirstBossGuideHold, EnteringTheHoldFarmsWaveFourBehindAFightBossButtonAndSaves) {
    GuideHost host;
    auto* button = engine::GameObject::Create("Boss")->AddComponent<engine::Button>();
    button->interactable = false;
    // The host's refs are given the button but not the label, so the guide has to reach the label
    // through the button it is parented to.
    auto* label = engine::GameObject::Create("Label")->AddComponent<engine::Label>();
    label->transform().SetParent(&button->transform(), false);
    label->SetText("Continue");
    host.refs.spawnBossButton = button;
    // Set on so that the hold has something to switch off, just as the button starts out not
    // interactable.
    host.flow.SetBattleBoss(true);

    FirstBossGuide guide;
    guide.TryEnterHold(host);
    EXPECT_TRUE(guide.Active());
    EXPECT_FALSE(host.flow.BattleBoss());
    EXPECT_EQ(host.wave, 4);
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(label->text(), "FIGHT BOSS");
    EXPECT_EQ(host.restores, 1);
    EXPECT_EQ(host.saves, 1) << "the hold is saved at once";
    EXPECT_EQ(guide.Pointer(), nullptr) << "without the legacy hand the milestone guide points";

    guide.TryEnterHold(host);
    EXPECT_EQ(host.saves, 1) << "a hold already on is not entered again";
    guide.Finish();
    // Moved off 4 first, since a hold entered by mistake would write 4 again and go unnoticed.
    host.wave = 5;
    guide.TryEnterHold(host);
    EXPECT_EQ(host.wave, 5) << "finished once, never again";
}

}  // namespace
