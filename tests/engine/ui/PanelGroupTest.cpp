/*
 * Compares the gates PanelGroup reports for a widget with a plain walk up its parents, after each
 * of a chain of changes to the tree. WalkedGates is the reference and works everything out afresh;
 * AskedGates goes through PanelGroup's static queries. The test runs a table of steps on one tree,
 * each building on those before it, and compares both answers and the button's own state after
 * each step. The order of the table therefore matters.
 */
#include "engine/ui/PanelGroup.h"

#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "engine/ui/Button.h"

using namespace engine;

namespace {

class PanelGroupTest : public vtest::UiTest {};

// What the gates are by their definition: the first group on each object from the
// widget up, if switched on, until one ignores those above it.
struct Gates {
    // These defaults are the answer for a widget with no group above it. The defaulted comparison
    // is exact, so the two alphas must be equal to the last bit, not merely close.
    float alpha = 1;
    bool interactable = true, blocks = true;
    bool operator==(const Gates&) const = default;
};
Gates WalkedGates(const GameObject* g) {
    Gates out;
    // A root has no parent, which turns g null and ends the loop. The widget's own object is
    // looked at first.
    for (; g; g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr) {
        const PanelGroup* p = g->GetComponent<PanelGroup>();
        // A switched-off first group skips the whole object, even if a second group on it is on.
        if (!p || !p->enabled()) continue;
        out.alpha *= p->alpha;
        out.interactable = out.interactable && p->interactable;
        out.blocks = out.blocks && p->blocksRaycasts;
        // Comes after the group's own values are taken in: ignoring parents cuts off what is
        // above, not the group itself.
        if (p->ignoreParentGroups) break;
    }
    return out;
}
Gates AskedGates(const GameObject* g) {
    return {PanelGroup::EffectiveAlpha(g), PanelGroup::EffectiveInteractable(g), PanelGroup::EffectiveBlocksRaycasts(g)};
}

// A button's gates are asked every frame and kept between changes of its own chain:
// fields and switches changed in place, groups added, the widget or a box above it
// moved under another, or groups gone all show at the next ask.
TEST_F(PanelGroupTest, GatesFollowEveryChangeOfTheGroupsAboveAWidget) {
    Canvas* canvas = PixelCanvas();
    RectTransform* outer = Node("Outer", &canvas->transform(), {300, 300});
    auto* outerGroup = outer->gameObject()->AddComponent<PanelGroup>();
    RectTransform* inner = Node("Inner", &outer->transform(), {200, 200});
    Button* button = UiFactory::CreateButton("Button", &inner->transform(), "OK");
    RectTransform* locked = Node("Locked", &canvas->transform(), {300, 300});
    GameObject* target = button->gameObject();
    // Filled in by the steps that add the groups. The lambdas capture these by reference, so later
    // steps see the pointers set by earlier ones; run out of order they would be null.
    PanelGroup* innerGroup = nullptr;
    PanelGroup* lockedFirst = nullptr;

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Traced alphas: 0.6 after the first step, 1 while the group is off, 0.6 again, 1 behind the
    // ignoring group, then 0.3 x 0.6 = 0.18 with interactable false, since the outer group still
    // forbids it.
    const Step steps[] = {
        {"a field set in place", [&] { outerGroup->interactable = false, outerGroup->alpha = 0.6f; }},
        {"the group switched off", [&] { outerGroup->SetEnabled(false); }},
        {"switched on again", [&] { outerGroup->SetEnabled(true); }},
        {"a group added between, ignoring those above",
         [&] { (innerGroup = inner->gameObject()->AddComponent<PanelGroup>())->ignoreParentGroups = true; }},
        {"no longer ignoring", [&] { innerGroup->ignoreParentGroups = false, innerGroup->alpha = 0.3f; }},
        {"a group on an object it is moved under",
         [&] {
             // Under Locked only this first group counts: alpha stays 1 and blocks turns false.
             // Once it is destroyed the second takes over, with alpha 0.25 and blocks true again.
             lockedFirst = locked->gameObject()->AddComponent<PanelGroup>();
             lockedFirst->blocksRaycasts = false;
             auto* second = locked->gameObject()->AddComponent<PanelGroup>();
             second->alpha = 0.25f;
             target->transform().SetParent(&locked->transform(), false);
         }},
        {"the first group there gone, the second one uncovered", [&] { DestroyImmediate(lockedFirst); }},
        {"moved back", [&] { target->transform().SetParent(&inner->transform(), false); }},
        {"the box above it moved under another group",
         [&] { inner->transform().SetParent(&locked->transform(), false); }},
        {"and back", [&] { inner->transform().SetParent(&outer->transform(), false); }},
        {"a group made and gone elsewhere",
         [&] { DestroyImmediate(Node("Passing", &canvas->transform(), {1, 1})->gameObject()); }},
    };
    // Asking once before any change gives PanelGroup an answer to keep, so that the first step can
    // already expose a stale one.
    ASSERT_EQ(AskedGates(target), WalkedGates(target));
    for (const Step& step : steps) {
        step.change();
        const Gates asked = AskedGates(target), walked = WalkedGates(target);
        EXPECT_EQ(asked, walked) << step.what << ": alpha " << asked.alpha << " wants " << walked.alpha;
        // The button itself is never switched off here, so its state must follow the groups alone.
        EXPECT_EQ(button->IsInteractable(), walked.interactable) << step.what;
    }
}

}  // namespace
