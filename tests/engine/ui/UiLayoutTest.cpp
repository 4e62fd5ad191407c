#include "engine/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UiFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

namespace {

// Two canvases, each a row of a text box and a fixed box; the row fits its content.
class UiLayoutTest : public vtest::UiTest {
protected:
    struct Tree {
        RectTransform* row = nullptr;
        HorizontalLayoutGroup* group = nullptr;
        Label* label = nullptr;
        RectTransform* box = nullptr;
        LayoutElement* boxSize = nullptr;
    };

    void SetUp() override {
        vtest::UiTest::SetUp();
        a_ = Build("A");
        b_ = Build("B");
    }

    Tree Build(const std::string& name) {
        Tree t;
        t.row = Node(name + "Row", &PixelCanvas(name)->transform(), {10, 40});
        t.group = t.row->gameObject()->AddComponent<HorizontalLayoutGroup>();
        t.group->childForceExpandWidth = false;
        t.row->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
        auto* text = Node(name + "Text", &t.row->transform(), {10, 40});
        t.label = text->gameObject()->AddComponent<Label>();
        t.label->fontSize = 20;
        t.label->SetText("Gold");
        t.box = Node(name + "Box", &t.row->transform(), {10, 40});
        t.boxSize = t.box->gameObject()->AddComponent<LayoutElement>();
        t.boxSize->preferredWidth = 30;
        return t;
    }

    // Passes until nothing is left to settle.
    static void Settle() {
        for (int i = 0; i < 4; ++i) UiLayout::RunChanged();
    }

    struct Placed {
        Rect row, box;
        Vector3 boxAt;
    };
    static Placed Read(const Tree& t) { return {t.row->computedRect(), t.box->computedRect(), t.box->transform().localPosition()}; }

    static void ExpectSame(const Placed& got, const Placed& want, const std::string& what) {
        vtest::ExpectRect(got.row, want.row, (what + ": row").c_str());
        vtest::ExpectRect(got.box, want.box, (what + ": box").c_str());
        EXPECT_NEAR(got.boxAt.x, want.boxAt.x, 0.01f) << what;
        EXPECT_NEAR(got.boxAt.y, want.boxAt.y, 0.01f) << what;
    }

    Tree a_, b_;
};

TEST_F(UiLayoutTest, SettledTreesAreNotLaidOutAgainUntilOneOfThemChanges) {
    Settle();
    const uint64_t before = UiLayout::treeCount();
    UiLayout::RunChanged();
    UiLayout::RunChanged();
    EXPECT_EQ(UiLayout::treeCount(), before) << "nothing changed: no tree is laid out";

    const float width = a_.row->computedRect().width;
    a_.label->SetText("Gold and more gold");
    UiLayout::RunChanged();
    EXPECT_EQ(UiLayout::treeCount(), before + 1) << "only the tree whose label changed";
    EXPECT_GT(a_.row->computedRect().width, width) << "the row grew with its text";
    Settle();
    UiLayout::Run();  // an explicit pass lays out every tree
    EXPECT_EQ(UiLayout::treeCount() - before, 2u + 2u) << "one settling pass for A, then both trees";
}

// Each input layout reads, changed on one tree: the pass that skips unchanged trees
// must give what a full pass gives.
TEST_F(UiLayoutTest, EveryInputLayoutReadsLaysTheTreeOutAgain) {
    const std::pair<const char*, std::function<void(Tree&)>> cases[] = {
        {"label text", [](Tree& t) { t.label->SetText("Twelve thousand"); }},
        {"label size", [](Tree& t) { t.label->fontSize = 32; }},
        {"label switched off", [](Tree& t) { t.label->SetEnabled(false); }},
        {"element size", [](Tree& t) { t.boxSize->preferredWidth = 75; }},
        {"element ignores layout", [](Tree& t) { t.boxSize->ignoreLayout = true; }},
        {"group spacing", [](Tree& t) { t.group->spacing = 12; }},
        {"group padding", [](Tree& t) { t.group->padding = {9, 0, 0, 0}; }},
        {"group alignment", [](Tree& t) { t.group->childAlignment = TextAnchor::LowerRight; }},
        {"child switched off", [](Tree& t) { t.label->gameObject()->SetActive(false); }},
        {"child order", [](Tree& t) { t.box->transform().SetSiblingIndex(0); }},
        {"anchored position", [](Tree& t) { t.row->anchoredPosition = {40, -25}; }},
        {"pivot", [](Tree& t) { t.row->pivot = {0, 1}; }},
        {"transform moved", [](Tree& t) { t.row->transform().SetLocalPosition({70, 35, 0}); }},
        {"scale", [](Tree& t) { t.box->transform().SetLocalScale({2, 2, 1}); }},
        {"screen size", [](Tree&) { Screen::SetSize(640, 960); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        engine::Application::ResetForTests();
        SetUp();
        Settle();
        change(a_);
        UiLayout::RunChanged();
        Settle();
        const Placed skipped = Read(a_);
        UiLayout::Run();
        ExpectSame(skipped, Read(a_), what);
    }
}

// What a pass lays out after one change, counted in widgets: the changed widget's
// subtree, widened through parents whose group reads their children's sizes.
TEST_F(UiLayoutTest, AChangeLaysOutOnlyTheSubtreeItCanMove) {
    RectTransform* canvasA = a_.row->parentRect();
    auto* caption = UiFactory::CreateLabel("Caption", &canvasA->transform(), "Wave 3", 20);
    auto* panel = Node("Panel", &canvasA->transform(), {200, 100});
    auto* fill = Node("Fill", &panel->transform(), {});
    fill->StretchToParent({5, 5}, {-5, -5});
    struct Case {
        const char* what;
        std::function<void()> change;
        uint64_t nodes;
    };
    const Case table[] = {
        {"nothing", [] {}, 0},
        {"the same value written again", [&] { a_.row->anchoredPosition = Vector2(a_.row->anchoredPosition); }, 0},
        {"the same text set again", [&] { caption->SetText("Wave 3"); }, 0},
        {"a label with no group above: itself", [&] { caption->SetText("Wave 4"); }, 1},
        {"a label in a row: the row", [&] { a_.label->SetText("Gold!"); }, 3},
        {"a box in a row: the row", [&] { a_.boxSize->preferredWidth = 31; }, 3},
        {"a parent's size: it and its children", [&] { panel->sizeDelta = {300, 100}; }, 2},
        {"a child's scale: itself", [&] { fill->transform().SetLocalScale({2, 1, 1}); }, 1},
        {"a child switched off without a group: nothing", [&] { fill->gameObject()->SetActive(false); }, 0},
        {"switched on again: itself", [&] { fill->gameObject()->SetActive(true); }, 1},
    };
    Settle();
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        const uint64_t nodes = UiLayout::nodeCount(), trees = UiLayout::treeCount();
        c.change();
        UiLayout::RunChanged();
        EXPECT_EQ(UiLayout::nodeCount() - nodes, c.nodes);
        EXPECT_EQ(UiLayout::treeCount() - trees, c.nodes ? 1u : 0u) << "tree B is never laid out";
        Settle();
    }
    const Rect fillBox = fill->computedRect();
    EXPECT_FLOAT_EQ(fillBox.width, 290) << "the child followed its parent's new size";
}

// Structure changes that only reach the layout through activation, destruction and
// reparenting: the skipping pass still ends where a full pass does.
TEST_F(UiLayoutTest, ActivationDestructionAndReparentingReachTheGroup) {
    const std::pair<const char*, std::function<void(Tree&)>> cases[] = {
        {"child destroyed", [](Tree& t) { DestroyImmediate(t.label->gameObject()); }},
        {"child added", [](Tree& t) { UiFactory::CreateLabel("More", &t.row->transform(), "More", 20); }},
        {"child moved to another row", [&](Tree& t) { t.box->transform().SetParent(&b_.row->transform(), false); }},
        {"label component off", [](Tree& t) { t.label->SetEnabled(false); }},
        {"group off", [](Tree& t) { t.group->SetEnabled(false); }},
        {"element added", [](Tree& t) { t.label->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 90; }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        engine::Application::ResetForTests();
        SetUp();
        Settle();
        change(a_);
        Settle();
        const Placed skippedA = Read(a_), skippedB = Read(b_);
        UiLayout::Run();
        ExpectSame(skippedA, Read(a_), what);
        ExpectSame(skippedB, Read(b_), what);
    }
}

// While the headless step skips the pass, widgets' changes are not kept; the next
// pass then lays out every tree.
TEST_F(UiLayoutTest, AHeadlessStretchLeavesEveryTreeToBeLaidOut) {
    Settle();
    Engine::SetHeadlessStep(true);
    a_.label->SetText("Changed while headless");
    Engine::SetHeadlessStep(false);
    const uint64_t trees = UiLayout::treeCount();
    UiLayout::RunChanged();
    EXPECT_EQ(UiLayout::treeCount() - trees, 2u);
    Settle();
    const Placed skipped = Read(a_);
    UiLayout::Run();
    ExpectSame(skipped, Read(a_), "after the headless frames");
}

// A bare widget (no part of its own that marks) switched off under a group while
// headless leaves its row to be laid out again at the next pass, as the stretch's only
// change and after others were already lost: the box after it moves up.
TEST_F(UiLayoutTest, AWidgetSwitchedOffWhileHeadlessIsLaidOutAtTheNextPass) {
    a_.group->spacing = 10;
    RectTransform* gap = Node("AGap", &a_.row->transform(), {0, 40});
    gap->transform().SetSiblingIndex(1);
    for (const bool lostBefore : {false, true}) {
        const std::string what = lostBefore ? "after another change" : "the only change";
        gap->gameObject()->SetActive(true);
        Settle();
        const float boxBefore = a_.box->transform().localPosition().x;
        Engine::SetHeadlessStep(true);
        if (lostBefore) b_.label->SetText("Changed while headless");
        gap->gameObject()->SetActive(false);
        Engine::SetHeadlessStep(false);
        Settle();
        EXPECT_LT(a_.box->transform().localPosition().x, boxBefore - 1) << what;
        const Placed skipped = Read(a_);
        UiLayout::Run();
        ExpectSame(skipped, Read(a_), what);
    }
}

// A tree that was not laid out (its canvas off) is laid out whole when it is back.
TEST_F(UiLayoutTest, ACanvasSwitchedBackOnIsLaidOutWhole) {
    Settle();
    Canvas* canvas = a_.row->parentRect()->gameObject()->GetComponent<Canvas>();
    canvas->gameObject()->SetActive(false);
    UiLayout::RunChanged();
    a_.boxSize->preferredWidth = 80;  // while off: nothing keeps this mark
    UiLayout::RunChanged();
    canvas->gameObject()->SetActive(true);
    Settle();
    const Placed skipped = Read(a_);
    UiLayout::Run();
    ExpectSame(skipped, Read(a_), "canvas back on");
}

}  // namespace
