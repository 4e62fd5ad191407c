/*
 * Checks the bookkeeping behind the spell screen without loading a scene: which spell is chosen
 * and which cards show it, the world at which each slot opens, and the cached upgrade signal. The
 * tests build small objects by hand, hand them to one SpellScreenViews and read its answers back.
 * Choosing and marking the cards are separate steps, so a test marks the cards again after a new
 * choice.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "spells/SpellButton.h"
#include "spells/SpellScreenViews.h"
#include "spells/SpellUIManager.h"
#include "support/EngineFixture.h"

namespace {

class SpellScreenViewsTest : public vtest::EngineTest {
protected:
    SpellScreenViews views;
    // Each call makes a new object, so two spells of the same name are different pointers; the
    // check that a choice is compared by name depends on this.
    static SpellRef Named(const char* name) {
        auto s = std::make_shared<Spell>();
        s->spellName = name;
        return s;
    }
    // A slot view that is never woken: only its numbers are read.
    static SpellUIManager* SlotView(int slot, int world) {
        auto* view = engine::GameObject::CreateTemplate("Slot")->AddComponent<SpellUIManager>();
        view->spellSlotIndex = slot;
        view->requiredWorldNumber = world;
        return view;
    }
};

TEST_F(SpellScreenViewsTest, TheChoiceChangesOnlyToAnotherSpellAndTheCardsShowIt) {
    SpellRef meteor = Named("Meteor"), grenade = Named("Grenade");
    // Choose returns whether the choice changed, so null on top of no choice gives false.
    EXPECT_FALSE(views.Choose(nullptr)) << "none was chosen";
    EXPECT_TRUE(views.Choose(meteor));
    EXPECT_FALSE(views.Choose(Named("Meteor"))) << "the same spell by name";
    EXPECT_EQ(views.Chosen(), meteor) << "the first copy stays chosen";

    auto* a = engine::GameObject::Create("A")->AddComponent<SpellButton>();
    auto* b = engine::GameObject::Create("B")->AddComponent<SpellButton>();
    a->spell = meteor;
    b->spell = grenade;
    views.AddCard(a);
    views.AddCard(b);
    views.MarkChosenCards();
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(views.Choose(grenade));
    views.MarkChosenCards();
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(views.Choose(nullptr));
    EXPECT_FALSE(views.IsChosen(grenade.get()));
}

TEST_F(SpellScreenViewsTest, SlotsOpenAtTheirViewsWorldsReadOnceElseTheDefaults) {
    SpellUIManager* third = SlotView(2, 30);
    // One usable view, one with world 0 and one for slot 9, which lies outside the six slots and
    // must be ignored.
    views.SetSlotViews({third, SlotView(4, 0), SlotView(9, 5)});
    struct Case {
        int slot, world;
    };
    // Slot 2 takes 30 from its view, and slot 4 has world 0 raised to 1. Slots 0, 1, 3 and 5 have
    // no view and use the defaults. Indexes -1 and 6 give the largest int, a world that no run
    // gets past.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 30}, {3, 61}, {4, 1}, {5, 221},
                          {-1, std::numeric_limits<int>::max()}, {6, std::numeric_limits<int>::max()}};
    for (const Case& c : cases) EXPECT_EQ(views.RequiredWorld(c.slot), c.world) << "slot " << c.slot;
    third->requiredWorldNumber = 40;
    views.SetSlotViews({third});
    EXPECT_EQ(views.RequiredWorld(2), 30) << "read once: a later scene's views keep the first numbers";
}

TEST_F(SpellScreenViewsTest, TheUpgradeSignalIsFoundByNameAndLookedUpAgainOnceForgotten) {
    EXPECT_EQ(views.UpgradeSignal(), nullptr) << "no button";
    auto* button = engine::GameObject::Create("UpgradeAll")->AddComponent<engine::Button>();
    auto* holder = engine::GameObject::Create("Holder");
    holder->transform().SetParent(&button->transform(), false);
    auto* deep = engine::GameObject::Create("UpgradeSignalSpellButton");
    deep->transform().SetParent(&holder->transform(), false);
    auto* plain = engine::GameObject::Create("UpgradeSignal");
    plain->transform().SetParent(&button->transform(), false);
    views.SetUpgradeButton(button);
    EXPECT_EQ(views.UpgradeSignal(), deep) << "the spell button's own signal, even deeper down";

    // Added after the first lookup: it would win a fresh search, so getting the deeper one again
    // proves that the result was cached.
    auto* direct = engine::GameObject::Create("UpgradeSignalSpellButton");
    direct->transform().SetParent(&button->transform(), false);
    EXPECT_EQ(views.UpgradeSignal(), deep) << "kept once found";
    views.ForgetUpgradeSignal();
    EXPECT_EQ(views.UpgradeSignal(), direct) << "a direct child first";
}

}  // namespace
