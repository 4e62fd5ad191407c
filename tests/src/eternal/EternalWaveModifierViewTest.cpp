// The run modifier's badge: found by its object's name, bound or built, shown only in a live
// eternal run with a final choice, and its tooltip.
#include "eternal/EternalWaveModifierView.h"

#include <gtest/gtest.h>

#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "eternal/EternalRunModifierService.h"
#include "src/eternal/EternalTestClock.h"
#include "src/eternal/EternalTestRun.h"
#include "eternal/EternalWaveSession.h"
#include "engine/net/Reachability.h"

namespace {

using View = EternalWaveModifierView;
using Id = EternalRunModifierId;

class ModifierBadge : public eternaltest::ClockTest {
protected:
    // The run is ended first, while the test's store is still in place, because clearing the
    // session and changing the slot both work on saved state.
    void TearDown() override {
        eternaltest::EndModifierRun();
        ClockTest::TearDown();
    }
    // Makes a bare UI object, at the root when no parent is given. The rect is needed because the
    // badge is placed by anchored position and size.
    static engine::GameObject* Node(const char* name, engine::GameObject* parent = nullptr) {
        engine::GameObject* g = engine::GameObject::Create(name, parent ? &parent->transform() : nullptr);
        g->AddComponent<engine::RectTransform>();
        return g;
    }
};

TEST_F(ModifierBadge, WithoutItsObjectNothingIsBuilt) {
    View::Bootstrap();
    // Neither call creates the named object by itself, so a scene without it simply has no badge.
    EXPECT_EQ(View::EnsureSceneInstance(), nullptr);
    EXPECT_TRUE(View::Instances().empty());
}

TEST_F(ModifierBadge, ItBindsAChildIconOrBuildsOneAndShowsOnlyForAFinalChoice) {
    engine::GameObject* hud = Node("Hud");
    engine::GameObject* gold = Node("GoldText", hud);
    auto* goldRect = gold->GetComponent<engine::RectTransform>();
    // The badge takes its place from this rect. The numbers are chosen so that the corner can be
    // worked out by hand in the position check below.
    goldRect->anchoredPosition = {-330, 860};
    goldRect->sizeDelta = {380, 90};
    engine::GameObject* object = Node("EternalWaveModifierView", hud);
    auto* child = Node("Icon", object)->AddComponent<engine::Image>();
    View::Bootstrap();
    // A hidden badge still counts as an instance, which is how a later refresh or selection can
    // reach it.
    ASSERT_EQ(View::Instances().size(), 1u);
    View* badge = View::Instances().front();
    EXPECT_EQ(badge->iconImage.get(), child) << "a child named Icon is the icon";
    EXPECT_FALSE(object->activeSelf()) << "hidden in the normal slot";

    // The choice pending: still hidden; the choice shows it at once.
    engine::Reachability::SetSource([] { return false; });
    SaveSlotManager::UseSlot(SaveSlot::Eternal, false);
    EternalWaveSession::StartNewSession();
    // The refresh makes the badge decide anew with the session running, so the hidden state below
    // is not just left over from the normal slot.
    View::RefreshVisibleInstances();
    EXPECT_FALSE(object->activeSelf()) << "the choice is still open";
    // No refresh follows this call, so the badge has to react to the selection on its own.
    ASSERT_TRUE(EternalRunModifierService::TrySelectModifier(Id::GoldRush));
    EXPECT_TRUE(object->activeSelf()) << "shown through the selection event";
    EXPECT_EQ(child->spriteName, "EternalModifierIcon_GoldRush");
    const auto* rect = object->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->sizeDelta, (engine::Vector2{54, 54}));
    // The gold's left edge is -330 - 380 / 2 = -520 and its bottom edge 860 - 90 / 2 = 815. The
    // offsets of 92 and -30 put the badge at (-428, 785). Both objects share the parent, so the
    // numbers are in the same space.
    EXPECT_EQ(rect->anchoredPosition, (engine::Vector2{-520 + 92, 815 - 30})) << "under the gold's bottom-left corner";

    // A badge without any image gets a built 38 x 38 icon.
    badge->gameObject()->SetActive(false);
    engine::Destroy(hud);
    // The frame lets the destroyed badge leave the instance list. The count of 1 after the next
    // Bootstrap depends on that.
    Frame();
    engine::GameObject* bare = Node("EternalWaveModifierView");
    View::Bootstrap();
    ASSERT_EQ(View::Instances().size(), 1u);
    engine::Image* built = View::Instances().front()->iconImage.get();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->gameObject()->name(), "ModifierIcon");
    EXPECT_EQ(built->rectTransform()->sizeDelta, (engine::Vector2{38, 38}));
    // The built icon takes no pointer hits of its own.
    EXPECT_FALSE(built->raycastTarget);
    // The run and its choice from above are still live, so Bootstrap shows the new badge without
    // any further event.
    EXPECT_TRUE(bare->activeSelf());
}

TEST_F(ModifierBadge, ItsTooltipIsTheBoldNameWithTheDescriptionUnlessBlank) {
    engine::GameObject* layer = Node("Tooltip");
    // The layer stays inactive until the tooltip's fields are set, so the system first becomes
    // active fully wired.
    layer->SetActive(false);
    auto* tooltip = layer->AddComponent<TooltipSystem>();
    tooltip->canvasGroup = layer->AddComponent<engine::PanelGroup>();
    tooltip->background = Node("Background", layer)->AddComponent<engine::Image>();
    tooltip->tooltipText = Node("Text", tooltip->background->gameObject())->AddComponent<engine::Label>();
    layer->SetActive(true);
    Node("EternalWaveModifierView");
    // The run must be live and its modifier chosen, since the tooltip describes the current
    // choice.
    ASSERT_TRUE(eternaltest::BeginModifierRun(Id::HeavyArmor));
    View::Bootstrap();
    View* badge = View::Instances().front();
    const EternalRunModifierDefinition& def = EternalRunModifierService::GetDefinition(Id::HeavyArmor);
    badge->ShowTooltip();
    // The description is taken from the definition, so rewording it does not break this check. The
    // name and its bold tags are spelled out.
    EXPECT_EQ(TooltipSystem::Instance->tooltipText->text(), "<b>Heavy Armor</b>\n" + def.Description);
    badge->includeDescriptionInTooltip = false;
    badge->ShowTooltip();
    EXPECT_EQ(TooltipSystem::Instance->tooltipText->text(), "<b>Heavy Armor</b>");
    // The change is made on a copy and handed back through SetDefinition. The next ShowTooltip has
    // to pick it up, as the badge is not rebuilt.
    EternalRunModifierDefinition blank = def;
    // Spaces alone count as no description. Otherwise the text would end in a line break and an
    // empty second line.
    blank.Description = "  ";
    EternalRunModifierService::SetDefinition(blank);
    // Switched on again so that the missing second line can come from the blank text alone, not
    // from the flag.
    badge->includeDescriptionInTooltip = true;
    badge->ShowTooltip();
    EXPECT_EQ(TooltipSystem::Instance->tooltipText->text(), "<b>Heavy Armor</b>");
}

}  // namespace
