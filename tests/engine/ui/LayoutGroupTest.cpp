/*
 * Checks the boxes that row, column and grid groups give their children against numbers worked out
 * by hand. A test builds a small tree on a pixel canvas, sets fields of the group, then reads
 * child boxes through InParent, which runs a layout pass before it measures. Because of that pass,
 * a test can change a field or switch a child off and simply ask again. Sizes read straight from a
 * rect need a UiLayout::Run first.
 */
#include "engine/ui/LayoutGroup.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"

using namespace engine;
using vtest::ExpectRect;

namespace {

class LayoutGroupTest : public vtest::UiTest {
protected:
    // The 10 x 10 node size is only a starting value that the group overwrites. A flexW of -1 adds
    // no weight: in the row test the weights -1, 1 and 3 sum to 4.
    RectTransform* Child(Transform* parent, const std::string& name, float prefW, float prefH, float flexW = -1) {
        auto* rt = Node(name, parent, {10, 10});
        auto* e = rt->gameObject()->AddComponent<LayoutElement>();
        e->preferredWidth = prefW;
        e->preferredHeight = prefH;
        e->flexibleWidth = flexW;
        return rt;
    }
    // Box in the parent's local space (x from the left edge, y down from the top).
    static Rect InParent(RectTransform* rt) {
        // Must come first, since the rects and positions below are only current after a pass.
        UiLayout::Run();
        Rect pr = rt->parentRect()->rect();
        Vector2 p = rt->localPositionInParent();
        Rect r = rt->rect();
        // Both rects are relative to their own pivots with y up, so the pivots cancel out. With
        // centred pivots, a 100 x 90 child at (-140, 0) in a 400 x 100 parent gives x = -140 - 50
        // + 200 = 10 and y = 50 - (0 + 45) = 5.
        return {p.x + r.x - pr.xMin(), pr.yMax() - (p.y + r.yMax()), r.width, r.height};
    }
};

TEST_F(LayoutGroupTest, RowSharesSpareRoomByFlexibleWeights) {
    auto* row = Node("Row", &PixelCanvas()->transform(), {400, 100});
    auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // The order is left, right, top, bottom; the column test's {0, 0, 4, 6} tells the last two
    // apart.
    h->padding = {10, 10, 5, 5};
    h->spacing = 20;
    h->childForceExpandWidth = false;
    auto* a = Child(&row->transform(), "A", 100, 50);
    auto* b = Child(&row->transform(), "B", 50, 50, 1);
    auto* c = Child(&row->transform(), "C", 50, 50, 3);
    // 380 inner - 2 x 20 spacing - 200 preferred = 140 spare: B gets 35, C 105.
    ExpectRect(InParent(a), {10, 5, 100, 90}, "A: fixed, full height");
    // Starts at 10 + 100 + 20 = 130 and is 50 + 35 wide. C then starts at 130 + 85 + 20 = 235 and
    // ends at 390, right where the padding begins.
    ExpectRect(InParent(b), {130, 5, 85, 90}, "B");
    ExpectRect(InParent(c), {235, 5, 155, 90}, "C");
    EXPECT_FLOAT_EQ(h->preferredSize(0), 10 + 200 + 40 + 10);
    EXPECT_FLOAT_EQ(h->flexibleSize(0), 4);
}

TEST_F(LayoutGroupTest, AlignmentPlacesUncontrolledChildrenInTheirCells) {
    auto* col = Node("Col", &PixelCanvas()->transform(), {200, 300});
    auto* v = col->gameObject()->AddComponent<VerticalLayoutGroup>();
    // With control off the children keep the sizes they were made with, so alignment has room left
    // to act on.
    v->childControlWidth = v->childControlHeight = false;
    v->childForceExpandWidth = v->childForceExpandHeight = false;
    v->childAlignment = TextAnchor::LowerRight;
    v->spacing = 10;
    auto* a = Node("A", &col->transform(), {50, 40});
    auto* b = Node("B", &col->transform(), {80, 60});
    // 110 tall in all, pushed to the bottom: starts at 300 - 110.
    ExpectRect(InParent(a), {150, 190, 50, 40}, "A");
    // One child and one gap below A: 190 + 40 + 10 = 240. Each child is aligned right by its own
    // width, 200 - 80 = 120 here.
    ExpectRect(InParent(b), {120, 240, 80, 60}, "B");

    b->gameObject()->SetActive(false);
    // The gap goes along with the child: A alone is 40 tall, so it starts at 300 - 40 = 260, not
    // 250.
    ExpectRect(InParent(a), {150, 260, 50, 40}, "inactive children take no room");
    b->gameObject()->SetActive(true);
    // B is made active again first, so only ignoreLayout can be what keeps it out of the sum.
    b->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    ExpectRect(InParent(a), {150, 260, 50, 40}, "nor do ignored ones");
}

TEST_F(LayoutGroupTest, ColumnOfWrappedLabelsAndAFitterSizesToContent) {
    auto* col = Node("Col", &PixelCanvas()->transform(), {100, 10});
    auto* v = col->gameObject()->AddComponent<VerticalLayoutGroup>();
    v->childForceExpandHeight = false;
    v->padding = {0, 0, 4, 6};
    auto* fit = col->gameObject()->AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* l1 = UiFactory::CreateLabel("L1", &col->transform(), "aaaa bbbb cccc", 20);  // wraps to 2 lines at 100
    auto* l2 = UiFactory::CreateLabel("L2", &col->transform(), "x", 20);
    UiLayout::Run();
    EXPECT_FLOAT_EQ(l1->rectTransform()->rect().width, 100) << "control width: the column's width";
    // Height depends on width, so the width must be settled first. At 10 units a character, "aaaa
    // bbbb" takes 90 of the 100 and "cccc" wraps, giving two lines of 24.
    EXPECT_FLOAT_EQ(l1->rectTransform()->rect().height, 48);
    EXPECT_FLOAT_EQ(l2->rectTransform()->rect().height, 24);
    EXPECT_FLOAT_EQ(col->rect().height, 4 + 48 + 24 + 6) << "the fitter grew the column to its content";
    ExpectRect(InParent(l2->rectTransform()), {0, 52, 100, 24}, "second label below the first");

    auto* hfit = l2->gameObject()->AddComponent<ContentSizeFitter>();
    hfit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* loose = UiFactory::CreateLabel("Loose", &PixelCanvas("Other")->transform(), "hello", 20);
    loose->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    UiLayout::Run();
    // Five characters at 10 units each; no group sits above this label to set its width.
    EXPECT_FLOAT_EQ(loose->rectTransform()->rect().width, 50) << "a label alone fits its text";
}

TEST_F(LayoutGroupTest, GridFillsRowsFromTheChosenCorner) {
    auto* panel = Node("Grid", &PixelCanvas()->transform(), {330, 400});
    auto* g = panel->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {10, 10};
    std::vector<RectTransform*> cells;
    // The 1 x 1 size shows that the group imposes cellSize. Cells are filled in creation order.
    for (int i = 0; i < 5; ++i) cells.push_back(Node("c" + std::to_string(i), &panel->transform(), {1, 1}));
    // Flexible: 330 fits three columns.
    ExpectRect(InParent(cells[0]), {0, 0, 100, 50}, "first");
    // Three columns take 3 x 100 + 2 x 10 = 320 of 330, while a fourth would need 430. The third
    // cell starts at 2 x 110.
    ExpectRect(InParent(cells[2]), {220, 0, 100, 50}, "end of the first row");
    ExpectRect(InParent(cells[3]), {0, 60, 100, 50}, "second row");

    g->startCorner = GridLayoutGroup::Corner::UpperRight;
    // 220 and not 230: the corner only reverses the order of the columns, while the 320 wide block
    // stays aligned to the left with its 10 spare units on the right.
    ExpectRect(InParent(cells[0]), {220, 0, 100, 50}, "from the right");

    g->startCorner = GridLayoutGroup::Corner::UpperLeft;
    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    g->childAlignment = TextAnchor::UpperCenter;
    // The fifth cell opens the third row, so y = 2 x 60 = 120. The block is 2 x 100 + 10 = 210
    // wide, which leaves 60 on each side.
    ExpectRect(InParent(cells[4]), {(330 - 210) / 2.0f, 120, 100, 50}, "two columns, centred");
    // Axis 1 is the vertical one. Five cells in two columns make three rows, the last half full,
    // hence 170.
    g->CalculateLayoutInput(1);
    EXPECT_FLOAT_EQ(g->preferredSize(1), 3 * 50 + 2 * 10);
}

}  // namespace
