/*
 * Checks the timer that casts ready spells for the player, and the toggles, label and graphic that
 * show its state. The fixture builds a row of slots and sends each cast into a list, so a test
 * sees which slot fired and on which frame. Tests put a charged spell into a slot, make a manager
 * and step frames of 1/60 s. Toggles, labels and animators are bound by the manager itself, so a
 * test lets frames pass before it reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "progression/SkillTreeManager.h"
#include "spells/AutoCastManager.h"
#include "spells/SpellScreen.h"
#include "spells/SpellUIManager.h"
#include "src/spells/SpellsTestSupport.h"

namespace {

class AutoCast : public spelltest::SpellsTest {
protected:
    void SetUp() override {
        SpellsTest::SetUp();
        m = MakeManager();
        // Casts end here as slot numbers, in order.
        m->casts.SetSlotCastRoute([this](int slot) { casts.push_back(slot); });
        row = engine::GameObject::Create("Row");
        row->AddComponent<engine::RectTransform>();
        slots = SpellScreen::BuildSlotRow(&row->transform(), m, 84, false, {1, 2, 21, 61, 141, 221});
    }
    void TearDown() override {
        // One test doubles the time scale, which would otherwise reach into the next.
        engine::Time::SetTimeScale(1);
        SpellsTest::TearDown();
    }
    // With a toggle, the screen's own builder makes and wires the manager, and the starting choice
    // is set without raising a change. Without one, the manager is bare and gets just its spells
    // and slots by hand.
    AutoCastManager* Make(bool withToggle, bool toggleOn = true) {
        if (withToggle) {
            auto* manager = SpellScreen::BuildAutoCast(&row->transform(), m, slots);
            manager->autoCastToggle->SetIsOnWithoutNotify(toggleOn);
            return manager;
        }
        auto* manager = engine::GameObject::Create("AutoCastManager")->AddComponent<AutoCastManager>();
        manager->spellManager = m;
        for (SpellUIManager* s : slots) manager->slotUIs.emplace_back(s);
        return manager;
    }
    // Fills the slot directly with a level 1 spell holding its single charge.
    void Ready(int slot, const char* name) {
        SpellInstanceRef s = Of(m, name);
        s->level = 1;
        s->currentCharges = s->maxCharges = 1;
        m->loadouts.SetActiveSlotForTests(static_cast<size_t>(slot), s);
    }
    // Real seconds until the first cast, stepping 1/60 s frames.
    float SecondsToFirstCast(float limit) {
        for (int i = 1; i <= static_cast<int>(limit * 60); ++i) {
            Frame();
            if (!casts.empty()) return static_cast<float>(i) / 60.0f;
        }
        return -1;
    }
    std::string Label(AutoCastManager* a) {
        return a->boundAutoCastLabels.empty() || !a->boundAutoCastLabels[0] ? "<none>" : a->boundAutoCastLabels[0]->text();
    }

    SpellManagerBody* m = nullptr;
    engine::GameObject* row = nullptr;
    std::vector<SpellUIManager*> slots;
    std::vector<int> casts;
};

TEST_F(AutoCast, TheWaitRunsOnGameTimeAndPausesWhileOff) {
    spelltest::FakeRunView run(30);
    Ready(0, "Boomerang");
    AutoCastManager* a = Make(true);
    Frame();
    EXPECT_TRUE(a->isAutoCasting);
    engine::Time::SetTimeScale(2);
    // Five game seconds pass in 2.5 real ones at double speed; the tolerance is just under two
    // frames.
    EXPECT_NEAR(SecondsToFirstCast(5), 2.5f, 0.03f);
    EXPECT_EQ(casts, std::vector<int>{0});
    EXPECT_NEAR(a->autoCastCooldownTimer, 0, 0.05f);

    a->autoCastToggle->SetIsOn(false);
    Frame();
    EXPECT_EQ(Label(a), "AUTO CAST\nOFF");
    // While off the timer keeps its value, and switched on again it goes on from there, not from
    // zero.
    const float waited = a->autoCastCooldownTimer;
    Frames(300);
    EXPECT_EQ(a->autoCastCooldownTimer, waited);
    EXPECT_EQ(casts.size(), 1u);
    a->autoCastToggle->SetIsOn(true);
    Frame();
    EXPECT_GT(a->autoCastCooldownTimer, waited);
}

TEST_F(AutoCast, ABossHoldsTheCastBackAndTheLabelCountsTheHold) {
    spelltest::FakeRunView run(30);
    Ready(1, "Grenade");
    AutoCastManager* a = Make(true);
    Frame();
    // Leaves 0.2 s of the wait, so the hold-back decides when the cast comes.
    a->autoCastCooldownTimer = a->autoCastCooldown - 0.2f;
    RunView::OnBossSpawned().Raise(30);
    Frame();
    EXPECT_EQ(Label(a), "CD 1s");
    Frames(29);  // the half second of hold-back
    EXPECT_TRUE(casts.empty());
    // The wait and the hold add up to about 0.7 s, or 42 frames. After 1 + 29 + 8 = 38 frames
    // nothing may have been cast; 8 more make 46, and the cast is there.
    Frames(8);
    EXPECT_TRUE(casts.empty());
    Frames(8);
    EXPECT_EQ(casts, std::vector<int>{1});
}

TEST_F(AutoCast, EmptyOrLockedSlotsNeverCastAndTheCountdownStopsAtZero) {
    spelltest::FakeRunView run(1);  // world 1: only slot 0 open
    Ready(2, "Grenade");            // locked at world 1
    Ready(3, "Boomerang");
    Of(m, "Boomerang")->currentCharges = 1;
    AutoCastManager* a = Make(true);
    // Seven seconds is past the full wait, so the timer is ripe with nothing to cast. It stays
    // that way, which is why the charge added below needs no new wait.
    Frames(60 * 7);
    EXPECT_TRUE(casts.empty());
    EXPECT_EQ(Label(a), "CD 0s");
    // A charge in an open slot casts on the very next frame.
    Ready(0, "Fire Trap");
    Frame();
    EXPECT_EQ(casts, std::vector<int>{0});
}

TEST_F(AutoCast, WithoutAToggleItStartsOnAndARecalculationKeepsTheChoice) {
    auto* tree = engine::GameObject::Create("SkillTree")->AddComponent<SkillTreeManager>();
    AutoCastManager* bare = Make(false);
    bare->skillTreeManager = tree;
    bare->UpdateAutoCastStatus();
    EXPECT_TRUE(bare->isAutoCasting);

    AutoCastManager* a = Make(true, true);
    a->skillTreeManager = tree;
    a->UpdateAutoCastStatus();
    Frame();
    a->autoCastToggle->SetIsOn(false);
    // The recalculation has to take over the new cooldown from the tree without switching casting
    // on again, as it did for the bare manager.
    tree->autoCastCooldown = 3;
    a->UpdateAutoCastStatus();
    EXPECT_FALSE(a->isAutoCasting) << "the player's choice stays";
    EXPECT_FLOAT_EQ(a->autoCastCooldown, 3);
}

TEST_F(AutoCast, TwoTogglesMirrorEachOtherWithOneChangeEach) {
    AutoCastManager* a = Make(true);
    // All lower case on purpose: toggles are matched to the main one by name.
    engine::Toggle* second = engine::UiFactory::CreateToggle("autocasttoggle", &row->transform(), true);
    int secondChanges = 0;
    auto sub = second->onValueChanged.Subscribe([&](bool) { ++secondChanges; });
    AutoCastManager::JoinToggleRegistry(second);
    // Any letter case; a toggle of another name stays unbound.
    engine::Toggle* renamed = engine::UiFactory::CreateToggle("AUTOCASTTOGGLE", &row->transform(), true);
    engine::Toggle* other = engine::UiFactory::CreateToggle("MusicToggle", &row->transform(), true);
    AutoCastManager::JoinToggleRegistry(renamed);
    AutoCastManager::JoinToggleRegistry(other);
    // Hidden, and still not to be bound: its name rules it out.
    other->gameObject()->SetActive(false);
    Frames(40);  // past a binding refresh
    ASSERT_EQ(a->boundAutoCastToggles.size(), 3u) << "the main toggle and the two named ones, not the music toggle";
    engine::Destroy(renamed->gameObject());
    Frames(40);
    ASSERT_EQ(a->boundAutoCastToggles.size(), 2u) << "a destroyed toggle drops out";
    ASSERT_EQ(a->boundAutoCastToggles.size(), 2u);
    // The others follow without raising their own change event, hence the 0 below. If they raised
    // it, each toggle would set off the next.
    a->autoCastToggle->SetIsOn(false);
    EXPECT_FALSE(second->isOn());
    EXPECT_EQ(secondChanges, 0);
    // The other direction: a press on the copy raises one change there and carries both the main
    // toggle and the casting state along.
    second->SetIsOn(true);
    EXPECT_EQ(secondChanges, 1);
    EXPECT_TRUE(a->autoCastToggle->isOn());
    EXPECT_TRUE(a->isAutoCasting);
}

TEST_F(AutoCast, AGraphicOnAHiddenPanelShowsTheStateWhenItOpens) {
    AutoCastManager* a = Make(true);
    Frame();
    // at() throws if no animator was bound, so the frame before it is needed.
    engine::Animator* mark = a->boundAutoCastAnimators.at(0).get();
    ASSERT_NE(mark, nullptr);
    row->SetActive(false);
    // Off and on again leaves the state where it was, so no change is due when the row opens. The
    // graphic, forced to false below, comes right only if the manager writes the state to it once
    // more.
    a->SetAutoCastingState(false, true);
    a->SetAutoCastingState(true, true);
    mark->SetBool(AutoCastManager::AutoCastAnimatorParameter, false);  // stale while hidden
    Frame();
    row->SetActive(true);
    Frame();
    EXPECT_TRUE(mark->GetBool(AutoCastManager::AutoCastAnimatorParameter));
}

}  // namespace
