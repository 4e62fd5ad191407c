// The milestone track as the game scene builds it: the panel over the upgrade screen, the
// guide pointer on a fresh save, and the scroll hint on the summon screen's portal list.
#include <gtest/gtest.h>

#include <cmath>

#include "app/boot/LoadingScreen.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/GuidePointerPriorityGate.h"
#include "app/ui/ScrollRectPinchZoom.h"
#include "economy/CurrencyManager.h"
#include "rewards/EventManager.h"
#include "economy/GoldManager.h"
#include "rewards/MilestoneManagerBody.h"
#include "engine/core/GameObject.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScrollView.h"
#include "progression/UpgradeManager.h"
#include "src/combat/QuietGameScene.h"
#include "src/run/SpawnerProbe.h"

namespace {

using Owner = GuidePointerPriorityGate::PointerOwner;

// Runs the real game scene and reads the track, the panel and the pointer straight from the
// running manager. Most checks ask which object the pointer hangs under, as its parent tells what
// it points at.
class MilestonesScene : public vtest::QuietGameScene {
protected:
    // The preferences, the screen size and the onboarding flag are set before the base class
    // builds the scene, because the scene starts up from them. The manager and the button bar are
    // looked up only after a few frames, and the test stops if either is missing.
    void SetUp() override {
        engine::PrefStore::SetDefault(nullptr);
        engine::Screen::SetSize(720, 1280);
        pastOnboarding = false;
        QuietGameScene::SetUp();
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>()) screen->gameObject()->SetActive(false);
        Frames(5);
        m = MilestoneManagerBody::Running();
        bar = ButtonHighlightManager::Instance;
        ASSERT_TRUE(m && bar);
    }
    // Gives null when no pointer is shown, so a comparison with an expected parent fails cleanly
    // and does not crash.
    engine::Transform* PointerParent() const {
        engine::GameObject* p = m->pointer.Shown();
        return p ? p->transform().parent() : nullptr;
    }
    MilestoneManagerBody* m = nullptr;
    ButtonHighlightManager* bar = nullptr;
};

TEST_F(MilestonesScene, AFreshSaveIsLedFromTheUpgradeToggleToItsFirstClaim) {
    ASSERT_EQ(m->track.CurrentIndex(), 0);
    EXPECT_EQ(m->panel.Bound().milestoneTitleText->text(), "Reach Attack Lvl 3");
    ASSERT_TRUE(m->pointer.Shown());
    EXPECT_EQ(m->pointer.ShownTemplate(), bar->upgradePointerPrefab.get()) << "the bar's own template";
    // The bar may carry an anchor of its own for the pointer. Without one, the pointer hangs under
    // the upgrade panel's toggle.
    engine::RectTransform* anchor = bar->upgradePointerAnchor ? bar->upgradePointerAnchor.get()
                                                              : bar->GetMainToggleRectTransform(bar->upgradePanelIndex);
    EXPECT_EQ(PointerParent(), &anchor->transform());
    EXPECT_FALSE(GuidePointerPriorityGate::Request(Owner::Boss)) << "the boss (200) cannot take the hand";
    EXPECT_TRUE(GuidePointerPriorityGate::IsOwner(Owner::Milestone));

    // Enough gold for the upgrade below, which takes Attack to the level the first goal asks for.
    // The frames after it give the track time to notice.
    GoldManager::Instance->AddImmediateGold(engine::BigDouble(1e9));
    ASSERT_TRUE(UpgradeManager::Instance->UpgradeAttribute(UpgradeType::Attack, false, 3));
    Frames(2);
    EXPECT_TRUE(m->track.StateForTests(0).isCompleted);
    EXPECT_TRUE(m->panel.Bound().claimButton->interactable);
    const int shards = CurrencyManager::Instance->soulShards;
    m->OnClaimButtonPressed();
    EXPECT_EQ(CurrencyManager::Instance->soulShards, shards + m->track.Milestones()[0].rewardSoulShards);
    // Without this, a reward of zero would let the check above pass even if the claim paid
    // nothing.
    EXPECT_GT(m->track.Milestones()[0].rewardSoulShards, 0);
    EXPECT_EQ(m->panel.Bound().milestoneTitleText->text(), "Try Boss Fight");
}

TEST_F(MilestonesScene, AnEntryBelowTheListGetsTheHintAndATapScrollsItIntoView) {
    // The event-portal milestone of the first loop, pointed at the last portal of the list.
    int index = -1;
    // Starts behind the intro, because the intro goals come first in the joined list. If several
    // goals match, the last one is kept, and if none does, the index stays at -1 and the test
    // stops.
    for (int i = m->track.IntroCount(); i < static_cast<int>(m->track.Milestones().size()); ++i)
        if (m->track.Milestones()[static_cast<size_t>(i)].type == MilestoneType::CompleteEventPortal) index = i;
    ASSERT_GE(index, 0);
    engine::RectTransform* target = engine::RectTransform::Of(EventManager::Instance->eldrynoxEvent.button->gameObject());
    m->track.MilestoneForTests(index).pointerAnchor = target;
    // With the intro marked as done and the index set directly, the test reaches the loop goal
    // without playing up to it.
    m->track.SetIntroCompletedForTests(true);
    m->track.MakeCurrent(index);
    bar->OnMainToggleClicked(5);
    // The panel needs some frames to open. The pointer is updated only once the bar reports it as
    // open.
    Frames(70);
    ASSERT_TRUE(bar->IsMainPanelOpen(5));
    m->UpdateGuidePointer(true);
    ASSERT_TRUE(m->pointer.ScrollHintActive());
    auto* scroll = target->GetComponentInParent<engine::ScrollView>();
    ASSERT_NE(scroll, nullptr);
    // The entry is out of view, so a hand placed on it could not be seen. The hint hangs on the
    // viewport, which stays in place while the list moves.
    EXPECT_EQ(PointerParent(), &scroll->viewport()->transform());
    const engine::Vector2 size = scroll->viewport()->rect().size();
    const engine::Vector2 at = engine::RectTransform::Of(m->pointer.Shown())->anchoredPosition;
    // The position is measured from the viewport's centre: 90 units in from the left edge and 180
    // up from the bottom. In a viewport 600 wide, x would be 90 - 300 = -210.
    EXPECT_NEAR(at.x, 90 - size.x / 2, 1e-3);
    EXPECT_NEAR(at.y, 180 - size.y / 2, 1e-3);

    // A drag during the scroll stops it where it is.
    m->OnCompleteEventPortalOffscreenPointerClicked();
    Frames(3);
    // Raises the event a player's drag would raise, three frames into the scroll. The list must
    // then hold its position over the next twenty frames.
    scroll->gameObject()->GetComponent<ScrollUserInteractionObserver>()->UserInteracted.Raise();
    Frames(2);
    const float stopped = scroll->normalizedPosition().y;
    Frames(20);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, stopped);
    // 1 is the top of the list, so a value above one half shows that the scroll was cut short and
    // had not simply arrived.
    EXPECT_GT(stopped, 0.5f);

    // Left alone it scrolls (at most 0.55 s) until the entry shows, then the hand sits on it.
    scroll->SetVerticalNormalizedPosition(1);
    m->UpdateGuidePointer(true);
    ASSERT_TRUE(m->pointer.ScrollHintActive());
    m->OnCompleteEventPortalOffscreenPointerClicked();
    Frames(40);
    EXPECT_LT(scroll->normalizedPosition().y, 0.5f);
    EXPECT_EQ(PointerParent(), &target->transform());

    // A running event hides the hand of an event-portal milestone.
    spawnerprobe::SetEventActive(spawner, true);
    m->UpdateGuidePointer(false);
    EXPECT_FALSE(m->pointer.Shown());
    spawnerprobe::SetEventActive(spawner, false);
    m->UpdateGuidePointer(false);
    EXPECT_TRUE(m->pointer.Shown());
}

}  // namespace
