// The summoning panel's lock and the HUD pet button on their own: what the overlay covers
// and says, that a lock without its objects does nothing, and an overlay taken off the
// panel being replaced.
#include <gtest/gtest.h>

#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetSummoningLock.h"
#include "pets/PetTuning.h"
#include "support/EngineFixture.h"

namespace {

class PetSummoningLockTest : public vtest::EngineTest {
protected:
    static engine::GameObject* Node(const char* name, engine::GameObject* parent = nullptr) {
        auto* go = engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
        go->AddComponent<engine::RectTransform>();
        return go;
    }
};

TEST_F(PetSummoningLockTest, WithoutItsObjectsTheLockDoesNothing) {
    PetSummoningLock lock;
    PetTuning tuning;
    lock.Apply(false, tuning, "Unlocks at\nWorld 4");
    lock.ShowButton(true);
    lock.ShowMarker(true);
    EXPECT_EQ(lock.PanelGroup(), nullptr);
    EXPECT_EQ(lock.Overlay(), nullptr);
}

TEST_F(PetSummoningLockTest, TheOverlayCoversTheLockedPanelLastAndSaysWhenItOpens) {
    engine::GameObject* panel = Node("PetPanel");
    Node("Summon1", panel);
    // The panel's own group and tooltip: the lock takes the group and silences the tooltip.
    auto* own = panel->AddComponent<engine::PanelGroup>();
    auto* ownTip = panel->AddComponent<TooltipTrigger>();
    PetSummoningLock lock;
    lock.SetPanel(panel);
    PetTuning tuning;
    tuning.lockedSummoningTooltipDuration = 0.01f;  // at least 0.1 s

    lock.Apply(false, tuning, "Unlocks at\nWorld 4");
    EXPECT_EQ(lock.PanelGroup(), own);
    EXPECT_FALSE(own->interactable);
    EXPECT_TRUE(own->blocksRaycasts);
    EXPECT_FALSE(ownTip->enabled());
    engine::GameObject* overlay = lock.Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->name(), PetSummoningLock::OverlayObjectName);
    EXPECT_EQ(overlay->transform().parent(), &panel->transform());
    EXPECT_EQ(overlay->transform().GetSiblingIndex(), panel->transform().childCount() - 1);
    EXPECT_TRUE(overlay->activeSelf());
    auto* tip = overlay->GetComponent<TooltipTrigger>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->tooltipText, "Unlocks at\nWorld 4");
    EXPECT_FLOAT_EQ(tip->duration, 0.1f);
    EXPECT_TRUE(tip->enabled());

    // A child added later still lies under the overlay.
    Node("Summon10", panel);
    lock.Apply(true, tuning, "");
    EXPECT_TRUE(own->interactable);
    EXPECT_EQ(lock.Overlay(), overlay);
    EXPECT_EQ(overlay->transform().GetSiblingIndex(), panel->transform().childCount() - 1);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FALSE(tip->enabled());

    // An overlay taken off the panel is left where it went; a new one covers the panel.
    overlay->transform().SetParent(nullptr, false);
    lock.Apply(false, tuning, "Unlocks at\nWorld 5");
    ASSERT_NE(lock.Overlay(), overlay);
    EXPECT_EQ(lock.Overlay()->transform().parent(), &panel->transform());
    EXPECT_EQ(lock.Overlay()->GetComponent<TooltipTrigger>()->tooltipText, "Unlocks at\nWorld 5");
}

TEST_F(PetSummoningLockTest, AGrouplessPanelGetsOneGroupOnce) {
    engine::GameObject* panel = Node("PetPanel");
    PetSummoningLock lock;
    lock.SetPanel(panel);
    engine::PanelGroup* group = lock.PanelGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->gameObject(), panel);
    EXPECT_EQ(lock.PanelGroup(), group);
}

TEST_F(PetSummoningLockTest, TheButtonAndItsMarkerShowAsTold) {
    engine::GameObject* button = Node("PetButtonContainer");
    engine::GameObject* marker = Node("PingSignalPetButton", button);
    button->SetActive(false);
    PetSummoningLock lock;
    lock.SetButton(button, marker);
    lock.ShowButton(true);
    lock.ShowMarker(false);
    EXPECT_TRUE(button->activeSelf());
    EXPECT_FALSE(marker->activeSelf());
    lock.ShowMarker(true);
    lock.ShowButton(false);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_FALSE(button->activeSelf());
}

TEST_F(PetSummoningLockTest, TheMarkerWatchesThreeSlotsUnlessToldAPositiveCount) {
    PetSummoningLock lock;
    EXPECT_EQ(lock.MarkerSlotCount(), 3);
    const std::pair<int, int> counts[] = {{2, 2}, {0, 3}, {-5, 3}, {6, 6}};
    for (auto [given, kept] : counts) {
        lock.SetMarkerSlotCount(given);
        EXPECT_EQ(lock.MarkerSlotCount(), kept) << given;
    }
}

}  // namespace
