#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/PingSignal.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellScreen.h"
#include "spells/SpellUIManager.h"
#include "src/spells/SpellsTestSupport.h"

namespace {

using Mode = SpellUIManager::SlotInteractionMode;

bool Same(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

class SpellSlotButtons : public spelltest::SpellsTest {
protected:
    void SetUp() override {
        SpellsTest::SetUp();
        m = MakeManager();
        auto* row = engine::GameObject::Create("Row");
        row->AddComponent<engine::RectTransform>();
        // The detail panel's ping, which the slots copy on the spell screen.
        auto* panel = engine::GameObject::Create("SpellArmory")->AddComponent<SpellArmoryManager>();
        auto* tab = engine::GameObject::Create("Tab");
        tab->AddComponent<engine::RectTransform>();
        panel->spellArmoryPingFx = PingSignal::Build(&tab->transform(), 30);
        m->screen.SetArmory(panel);
        slots = SpellScreen::BuildSlotRow(&row->transform(), m, 84, false, {1, 2, 21, 61, 141, 221});
        m->casts.SetSlotCastRoute([this](int slot) { casts.push_back(slot); });
        Frame();
    }
    // An owned copy put straight into a slot, with these charges.
    SpellInstanceRef Put(int slot, const char* name, int charges, int maxCharges) {
        SpellInstanceRef s = Of(m, name);
        s->level = 1;
        s->maxCharges = maxCharges;
        s->currentCharges = charges;
        m->loadouts.SetActiveSlotForTests(static_cast<size_t>(slot), s);
        return s;
    }
    bool Pressable(int slot) const { return slots[static_cast<size_t>(slot)]->spellButton->interactable; }

    SpellManagerBody* m = nullptr;
    std::vector<SpellUIManager*> slots;
    std::vector<int> casts;
};

TEST_F(SpellSlotButtons, SlotsLockByWorldAndSayWhyInTheTooltip) {
    // No run at all: every slot counts as locked.
    for (SpellUIManager* s : slots) EXPECT_FALSE(s->IsSlotUnlocked()) << s->spellSlotIndex;

    spelltest::FakeRunView run(20);
    Frame();
    EXPECT_TRUE(slots[1]->IsSlotUnlocked());
    EXPECT_FALSE(slots[2]->IsSlotUnlocked());
    EXPECT_EQ(slots[2]->LockedSlotTooltipText(), "Unlocks at\nWorld 3");
    EXPECT_EQ(slots[5]->LockedSlotTooltipText(), "Unlocks at\nWorld 23");
    EXPECT_EQ(slots[1]->LockedSlotTooltipText(), "");
    EXPECT_EQ(slots[2]->iconImage->spriteName, SpellScreen::LockedSlotSprite());
    EXPECT_TRUE(Same(slots[2]->iconImage->color, slots[2]->lockedSlotColor));
    EXPECT_FALSE(Pressable(2));
    run.world = 21;
    Frame();
    EXPECT_TRUE(slots[2]->IsSlotUnlocked());

    m->slotHolders.Reserve({1});
    EXPECT_EQ(slots[1]->LockedSlotTooltipText(), "Reserved by pet passive");
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    run.world = 1;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slots[i]->IsSlotUnlocked(), i != 1) << i;
    EXPECT_EQ(slots[4]->LockedSlotTooltipText(), "Eternal: max 4 slots");
    m->slotHolders.Reserve({4});
    EXPECT_EQ(slots[4]->LockedSlotTooltipText(), "Reserved by pet passive");
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
}

TEST_F(SpellSlotButtons, ChargesCastLockAndPendingShowOnTheCombatSlot) {
    spelltest::FakeRunView run(30);
    SpellInstanceRef trap = Put(0, "Fire Trap", 2, 3);
    trap->castLockDuration = 1;
    trap->castLockTimer = 0.5f;
    trap->currentCooldown = 5;
    Frame();
    SpellUIManager* s = slots[0];
    EXPECT_EQ(s->chargesLabel->text(), "(2/3)");
    EXPECT_FALSE(Pressable(0));
    EXPECT_TRUE(Same(s->cooldownFillImage->color, s->innerCooldownColor.WithAlpha(0.6f)));
    EXPECT_TRUE(s->cooldownFillImage->enabled());
    const float lockFill = s->cooldownFillImage->fillAmount;
    EXPECT_NEAR(lockFill, 0.5f, 0.05f);
    s->HandleCombatSlotClick();
    EXPECT_TRUE(casts.empty()) << "no cast under the lock";

    Frames(40);  // the lock runs out, the cooldown goes on
    EXPECT_TRUE(Pressable(0));
    EXPECT_FALSE(Same(s->cooldownFillImage->color, s->innerCooldownColor.WithAlpha(0.6f)));
    EXPECT_GT(s->cooldownFillImage->fillAmount, 0.0f);
    s->HandleCombatSlotClick();
    EXPECT_EQ(casts, std::vector<int>{0});

    // One charge: no charges text.
    Put(1, "Boomerang", 1, 1);
    Frame();
    EXPECT_EQ(slots[1]->chargesLabel->text(), "");
    EXPECT_TRUE(Pressable(1));

    // A pending spell is tinted, full in the pending colour, and a tap does nothing.
    Of(m, "Boomerang")->isPendingCast = true;
    Frame();
    EXPECT_TRUE(Same(slots[1]->iconImage->color, slots[1]->pendingCastColor));
    EXPECT_FALSE(Pressable(1));
    EXPECT_FLOAT_EQ(slots[1]->cooldownFillImage->fillAmount, 1.0f);
    EXPECT_TRUE(Same(slots[1]->cooldownFillImage->color, slots[1]->pendingCastColor.WithAlpha(0.6f)));
    slots[1]->HandleCombatSlotClick();
    EXPECT_EQ(casts.size(), 1u);

    // An empty slot and a locked one never cast.
    slots[3]->HandleCombatSlotClick();
    EXPECT_EQ(casts.size(), 1u);
    EXPECT_FALSE(Pressable(3));
}

TEST_F(SpellSlotButtons, OnTheSpellScreenTapsFocusOrChooseAndOnlyEmptySlotsPing) {
    spelltest::FakeRunView run(30);  // slots 0-2 open
    Put(0, "Boomerang", 1, 1);
    Of(m, "Grenade")->level = 1;  // owned, not equipped: empty slots may take it
    for (SpellUIManager* s : slots) s->SetInteractionMode(Mode::ArmoryEquip);
    Frame();
    EXPECT_FALSE(slots[0]->armorySlotPingSignal->activeSelf()) << "a held slot never pings";
    EXPECT_TRUE(slots[1]->armorySlotPingSignal->activeSelf());
    EXPECT_FALSE(slots[3]->armorySlotPingSignal->activeSelf()) << "nor a locked one";

    slots[1]->OnSpellButtonClicked();  // empty: the choice of a spell for it starts
    Frame();
    EXPECT_TRUE(m->IsSelectingSpellForSlot());
    EXPECT_EQ(m->GetSelectingSpellForSlotIndex(), 1);
    EXPECT_FALSE(slots[1]->armorySlotPingSignal->activeSelf());
    EXPECT_TRUE(Same(slots[1]->iconImage->color, slots[1]->armoryEquippedSelectionColor));
    EXPECT_TRUE(slots[1]->selectionFeedbackImage->gameObject()->activeSelf());

    slots[0]->OnSpellButtonClicked();  // held: focus it and select its spell
    Frame();
    EXPECT_FALSE(m->IsSelectingSpellForSlot());
    EXPECT_EQ(m->GetFocusedArmorySlotIndex(), 0);
    EXPECT_TRUE(m->IsSpellSelected(Of(m, "Boomerang")->spell.get()));
    EXPECT_TRUE(Same(slots[0]->iconImage->color, slots[0]->armoryEquippedSelectionColor));

    // A spell waiting for a slot lights every open slot; a tap places it.
    m->StartSlotSelectionMode(Of(m, "Grenade")->spell);
    Frame();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(slots[i]->iconImage->color, slots[i]->armoryReplaceSelectionColor)) << i;
    slots[2]->OnSpellButtonClicked();
    EXPECT_EQ(m->EquippedSlots()[2], Of(m, "Grenade"));
    EXPECT_TRUE(casts.empty()) << "the spell screen never casts";

    // The marker is a copy of the panel's ping under the slot, at its right edge, drawn on
    // top and never clipped by the masks above it; the panel keeps its own.
    engine::GameObject* marker = slots[1]->armorySlotPingSignal.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->name(), "ArmorySlotPingSignal");
    EXPECT_EQ(marker->transform().parent(), &slots[1]->transform());
    EXPECT_NE(marker, m->SpellArmory()->spellArmoryPingFx.get());
    auto* rect = engine::RectTransform::Of(marker);
    EXPECT_EQ(rect->anchorMin, (engine::Vector2{1, 0.5f}));
    EXPECT_EQ(rect->sizeDelta, slots[1]->armorySlotPingSize);
    EXPECT_EQ(marker->transform().GetSiblingIndex(), slots[1]->transform().childCount() - 1);
    for (const char* part : {"PingRing", "PingDot"})
        EXPECT_FALSE(SpellUIManager::FindChildByName(&marker->transform(), part)->GetComponent<engine::Image>()->maskable)
            << part;

    // Back in the fight the ping never shows.
    for (SpellUIManager* s : slots) s->SetInteractionMode(Mode::CombatCast);
    slots[1]->SetArmorySlotPingVisible(true);
    EXPECT_FALSE(slots[1]->armorySlotPingSignal->activeSelf());
}

}  // namespace
