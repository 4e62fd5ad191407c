#include "engine/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UiFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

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
        {"group padding", [](Tree& t) { t.group->padding.left = 9; }},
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

}  // namespace
