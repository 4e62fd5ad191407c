#include "engine/ui/UiDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "UiFixture.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;

namespace {

class UiDrawTest : public vtest::UiTest {
protected:
    static std::vector<std::string> Names(const std::vector<UiDrawItem>& items) {
        std::vector<std::string> out;
        for (auto& i : items) out.push_back(i.graphic->gameObject()->name());
        return out;
    }
};

TEST_F(UiDrawTest, OverlayItemsComeBottomCanvasFirstInTreeOrder) {
    Canvas* top = PixelCanvas("Top", 32767);
    UiFactory::CreateImage("TopImage", &top->transform());
    Canvas* base = PixelCanvas("Base", -5);
    auto* panel = UiFactory::CreateImage("Panel", &base->transform());
    UiFactory::CreateLabel("Title", &panel->transform(), "Hi");
    // A nested canvas with its own order is pulled out of its parent's batch.
    auto* popup = UiFactory::CreateNode("Popup", &panel->transform());
    auto* popupCanvas = popup->gameObject()->AddComponent<Canvas>();
    popupCanvas->overrideSorting = true;
    popupCanvas->sortingOrder = 40000;  // beyond the range: sorts as 32767
    UiFactory::CreateImage("PopupImage", &popup->transform());
    UiFactory::CreateImage("After", &panel->transform());

    UiLayout::Run();
    std::vector<UiDrawItem> items;
    UiDraw::CollectOverlay(items);
    EXPECT_EQ(Names(items), (std::vector<std::string>{"Panel", "Title", "After", "TopImage", "PopupImage"}));
    EXPECT_EQ(items[3].canvas, top);
    EXPECT_FALSE(items[0].worldSpace);
}

TEST_F(UiDrawTest, ItemsCarryEffectiveColourClipAndCorners) {
    Canvas* c = PixelCanvas();
    auto* group = c->gameObject()->AddComponent<PanelGroup>();
    group->alpha = 0.5f;
    auto* view = UiFactory::CreateImage("View", &c->transform(), Color::Red());
    view->rectTransform()->sizeDelta = {100, 100};
    view->gameObject()->AddComponent<RectMask>();
    auto* inside = UiFactory::CreateImage("Inside", &view->transform());
    inside->rectTransform()->sizeDelta = {150, 20};
    auto* outside = UiFactory::CreateImage("Outside", &view->transform());
    outside->rectTransform()->anchoredPosition = {0, 300};
    auto* hidden = UiFactory::CreateImage("Hidden", &c->transform());
    hidden->gameObject()->AddComponent<PanelGroup>()->alpha = 0;

    UiLayout::Run();
    std::vector<UiDrawItem> items;
    UiDraw::CollectOverlay(items);
    ASSERT_EQ(Names(items), (std::vector<std::string>{"View", "Inside"})) << "clipped away and invisible ones are left out";
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(items[0].color.r, 1);
    EXPECT_FALSE(items[0].clipped) << "a mask clips what is below it, not itself";
    EXPECT_TRUE(items[1].clipped);
    EXPECT_EQ(items[1].clipRect, (Rect{350, 250, 100, 100}));
    EXPECT_EQ(items[1].corners[0], (Vector2{325, 290}));
    EXPECT_EQ(items[1].toCanvas.Apply({0, 0}), (Vector2{400, 300}));

    // The mask clips the pointer too. An invisible panel still catches it
    // until it stops blocking raycasts.
    EXPECT_EQ(EventSystem::RaycastUI({360, 300}).gameObject.get(), hidden->gameObject());
    hidden->GetComponent<PanelGroup>()->blocksRaycasts = false;
    EXPECT_EQ(EventSystem::RaycastUI({330, 300}).gameObject.get(), nullptr) << "the part of Inside the mask cuts off";
    EXPECT_EQ(EventSystem::RaycastUI({360, 300}).gameObject.get(), inside->gameObject());

    // A graphic that is not maskable is neither clipped nor cut off for the pointer.
    inside->maskable = false;
    outside->maskable = false;
    UiLayout::Run();
    items.clear();
    UiDraw::CollectOverlay(items);
    ASSERT_EQ(Names(items), (std::vector<std::string>{"View", "Inside", "Outside"}));
    EXPECT_FALSE(items[1].clipped);
    EXPECT_EQ(EventSystem::RaycastUI({330, 300}).gameObject.get(), inside->gameObject());
}

// A particle system on a widget is drawn by its canvas, in the widget's units, and left
// out of the world pass; one on a plain object stays in the world.
TEST_F(UiDrawTest, AParticleSystemOnAWidgetIsDrawnByItsCanvasNotTheWorld) {
    Canvas* c = PixelCanvas();
    auto* node = UiFactory::CreateNode("Motes", &c->transform());
    auto* ps = node->gameObject()->AddComponent<ParticleSystem>();
    ps->main.startSpeed = 0;
    ps->main.startSize = 10;
    ps->emission.rateOverTime = 0;
    ps->shape.enabled = false;
    auto* world = GameObject::Create("WorldMotes")->AddComponent<ParticleSystem>();
    UiLayout::Run();
    std::vector<UiDrawItem> items;
    UiDraw::CollectOverlay(items);
    EXPECT_TRUE(items.empty()) << "nothing to draw before the first particle";
    ps->Emit(3);
    UiDraw::CollectOverlay(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].particles, ps);
    EXPECT_EQ(items[0].graphic, nullptr);
    EXPECT_EQ(items[0].toCanvas.Apply({0, 0}), (Vector2{400, 300}));
    const std::vector<Renderer2D*> sorted = Renderer2D::Sorted();
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), ps), 0);
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), world), 1);

    DrawList list;
    ps->EmitPlaced(list, [](Vector3 p) { return Vector2{p.x + 1000, p.y}; }, Color::White().WithAlpha(0.5f));
    ASSERT_EQ(list.VertexCount(), 18u) << "a quad per particle";
    for (const DrawVertex& v : list.batches[0].vertices) {
        EXPECT_NEAR(std::abs(v.position.x - 1000), 5, 1e-4f);
        EXPECT_FLOAT_EQ(v.color.a, 0.5f);
    }
}

TEST_F(UiDrawTest, WorldCanvasesAreListedForTheWorldPassNotTheOverlay) {
    auto* enemy = GameObject::Create("Enemy");
    Canvas* bar = UiFactory::CreateWorldCanvas("Bar", &enemy->transform(), {100, 10});
    bar->sortingOrder = 5;
    UiFactory::CreateImage("Fill", &bar->transform());
    Canvas* front = UiFactory::CreateWorldCanvas("Front", nullptr, {10, 10});
    front->sortingOrder = 9;
    UiLayout::Run();

    std::vector<UiDrawItem> overlay;
    UiDraw::CollectOverlay(overlay);
    EXPECT_TRUE(overlay.empty());
    auto world = UiDraw::WorldCanvases();
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world[0], bar);
    std::vector<UiDrawItem> items;
    UiDraw::CollectCanvas(*bar, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].worldSpace);
    EXPECT_NEAR(items[0].corners[2].x, 0.5f, 1e-5) << "world units";
}

// A canvas keeps what it found in its tree until a pass lays that tree out again;
// colours, panel alphas and particle counts still show at every collection.
TEST_F(UiDrawTest, KeptListsAreWalkedAgainOnlyWhenTheirTreeIsLaidOut) {
    Canvas* one = PixelCanvas("One");
    Image* a = UiFactory::CreateImage("A", &one->transform());
    Image* b = UiFactory::CreateImage("B", &one->transform());
    Canvas* two = PixelCanvas("Two", 1);
    auto* fade = two->gameObject()->AddComponent<PanelGroup>();
    UiFactory::CreateImage("C", &two->transform());
    UiLayout::Run();
    std::vector<UiDrawItem> items;
    UiDraw::CollectOverlay(items);
    ASSERT_EQ(Names(items), (std::vector<std::string>{"A", "B", "C"}));

    const uint64_t walks = UiDraw::walkCount();
    a->color = Color::White().WithAlpha(0);
    fade->alpha = 0.25f;
    UiLayout::RunChanged();
    items.clear();
    UiDraw::CollectOverlay(items);
    ASSERT_EQ(Names(items), (std::vector<std::string>{"B", "C"}));
    EXPECT_FLOAT_EQ(items[1].color.a, 0.25f);
    EXPECT_EQ(UiDraw::walkCount(), walks) << "nothing was laid out: both lists kept";

    b->rectTransform()->anchoredPosition = {30, 0};
    UiLayout::RunChanged();
    items.clear();
    UiDraw::CollectOverlay(items);
    EXPECT_EQ(UiDraw::walkCount(), walks + 1) << "only the canvas whose tree moved";
    ASSERT_EQ(Names(items), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(items[0].toCanvas.Apply({0, 0}), (Vector2{430, 300}));
}

// A mark not laid out yet makes only its own tree walk afresh: a health bar moving
// over the field leaves the screen's lists as they are. A mark whose widget is gone
// may have been in any tree, so every list is walked then.
TEST_F(UiDrawTest, AMarkWaitingInOneTreeLeavesTheOtherTreesListsKept) {
    Canvas* one = PixelCanvas("One");
    UiFactory::CreateImage("A", &one->transform());
    Canvas* two = PixelCanvas("Two", 1);
    Image* moving = UiFactory::CreateImage("Moving", &two->transform());
    Image* going = UiFactory::CreateImage("Going", &two->transform());
    UiLayout::Run();
    std::vector<UiDrawItem> items;
    UiDraw::CollectOverlay(items);
    ASSERT_EQ(Names(items), (std::vector<std::string>{"A", "Moving", "Going"}));

    uint64_t walks = UiDraw::walkCount();
    moving->rectTransform()->anchoredPosition = {30, 0};  // marked, not laid out
    ASSERT_TRUE(UiLayout::HasPendingMarks());
    items.clear();
    UiDraw::CollectOverlay(items);
    EXPECT_EQ(UiDraw::walkCount(), walks + 1) << "only the tree holding the mark";
    EXPECT_EQ(Names(items), (std::vector<std::string>{"A", "Moving", "Going"}));

    UiLayout::RunChanged();
    items.clear();
    UiDraw::CollectOverlay(items);
    walks = UiDraw::walkCount();
    going->rectTransform()->anchoredPosition = {0, 30};
    DestroyImmediate(going->gameObject());
    items.clear();
    UiDraw::CollectOverlay(items);
    EXPECT_EQ(UiDraw::walkCount(), walks + 2) << "a mark on a widget gone: every tree";
    EXPECT_EQ(Names(items), (std::vector<std::string>{"A", "Moving"}));
}

// A canvas nested inline (the damage numbers' layer in the HUD) keeps a list of its
// own, drawn in its place, under the masks above it: what moves inside it leaves the
// list above kept; what moves above it, or the layer itself, walks both; switched
// off, its widgets are walked as the parent's again.
TEST_F(UiDrawTest, ACanvasNestedInlineKeepsItsOwnListAndDrawsInItsPlace) {
    Canvas* hud = PixelCanvas("Hud");
    Image* before = UiFactory::CreateImage("Before", &hud->transform());
    RectTransform* view = Node("View", &hud->transform(), {100, 100}, {0, 0});
    view->gameObject()->AddComponent<RectMask>();
    RectTransform* layerBox = Node("Layer", &view->transform(), {100, 100});
    Canvas* layer = layerBox->gameObject()->AddComponent<Canvas>();
    Image* number = UiFactory::CreateImage("Number", &layerBox->transform());
    number->rectTransform()->sizeDelta = {10, 10};
    UiFactory::CreateImage("After", &hud->transform());
    UiLayout::Run();
    std::vector<UiDrawItem> items;
    auto collect = [&] {
        items.clear();
        UiDraw::CollectOverlay(items);
        return Names(items);
    };
    const std::vector<std::string> order{"Before", "Number", "After"};
    ASSERT_EQ(collect(), order);
    EXPECT_TRUE(items[1].clipped) << "the mask above the nested canvas clips it";
    EXPECT_EQ(items[1].canvas, hud) << "drawn in the batch of the canvas above";

    struct Step {
        const char* what;
        std::function<void()> change;
        uint64_t walks;
    };
    const Step steps[] = {
        {"a number drifting inside the layer", [&] { number->rectTransform()->anchoredPosition = {20, 0}; }, 1},
        {"a widget of the HUD moving", [&] { before->rectTransform()->anchoredPosition = {0, 5}; }, 2},
        {"the layer itself moving", [&] { layerBox->anchoredPosition = {5, 0}; }, 2},
        {"nothing", [] {}, 0},
    };
    for (const Step& step : steps) {
        step.change();
        const uint64_t walks = UiDraw::walkCount();
        ASSERT_TRUE(UiLayout::HasPendingMarks() || step.walks == 0) << step.what;
        EXPECT_EQ(collect(), order) << step.what << ", marked and not laid out yet";
        UiLayout::RunChanged();
        EXPECT_EQ(collect(), order) << step.what;
        EXPECT_EQ(UiDraw::walkCount(), walks + 2 * step.walks) << step.what << ": marked, then laid out";
    }
    EXPECT_EQ(items[1].toCanvas.Apply({0, 0}), number->rectTransform()->canvasMatrix().Apply({0, 0}));
    EXPECT_EQ(items[1].toCanvas.Apply({0, 0}), (Vector2{425, 300}));

    layer->SetEnabled(false);
    UiLayout::RunChanged();
    EXPECT_EQ(collect(), order) << "switched off: walked as the HUD's own widgets";
    EXPECT_TRUE(items[1].clipped);
    layer->SetEnabled(true);
    DestroyImmediate(number->gameObject());
    UiLayout::RunChanged();
    EXPECT_EQ(collect(), (std::vector<std::string>{"Before", "After"}));
}

// A pass that moves nothing keeps the lists: a label ticking over inside its box walks
// no canvas. A widget switched off is laid out by no pass, and one switched on again may
// be laid out with nothing moved: switching moves the list itself, so a list walked
// while the widget was off takes it back.
TEST_F(UiDrawTest, APassThatMovesNothingKeepsTheListsAndASwitchedOffWidgetComesBack) {
    Canvas* hud = PixelCanvas("Hud");
    Label* gold = UiFactory::CreateLabel("Gold", &hud->transform(), "1", 20);
    gold->rectTransform()->sizeDelta = {200, 40};
    Image* icon = UiFactory::CreateImage("Icon", &hud->transform());
    UiLayout::Run();
    std::vector<UiDrawItem> items;
    auto collect = [&] {
        items.clear();
        UiDraw::CollectOverlay(items);
        return Names(items);
    };
    ASSERT_EQ(collect(), (std::vector<std::string>{"Gold", "Icon"}));

    gold->SetText("2");  // the label's first pass of its own: nothing on record for it yet
    UiLayout::RunChanged();
    collect();
    uint64_t walks = UiDraw::walkCount();
    gold->SetText("3");
    UiLayout::RunChanged();
    EXPECT_EQ(collect(), (std::vector<std::string>{"Gold", "Icon"}));
    EXPECT_EQ(UiDraw::walkCount(), walks) << "the label's box did not move";

    gold->rectTransform()->sizeDelta = {240, 40};
    UiLayout::RunChanged();
    collect();
    EXPECT_EQ(UiDraw::walkCount(), walks) << "the box moved: placed again, not walked";
    EXPECT_EQ(items[0].rect.width, 240);

    icon->rectTransform()->anchoredPosition = {0, -50};  // the icon's own pass, on record
    UiLayout::RunChanged();
    collect();
    EXPECT_EQ(UiDraw::walkCount(), walks + 1);

    icon->gameObject()->SetActive(false);
    gold->SetText("4");  // waiting when the list is collected: walked without the icon
    EXPECT_EQ(collect(), (std::vector<std::string>{"Gold"}));
    UiLayout::RunChanged();
    collect();
    icon->gameObject()->SetActive(true);
    UiLayout::RunChanged();
    EXPECT_EQ(collect(), (std::vector<std::string>{"Gold", "Icon"})) << "switched on again after a walk without it";
}

// A pass that only moves boxes (an arrow bobbing, a bar's fill) keeps the list and
// places its items again, to the bit where a walk would put them, clipped by the masks
// over them; a mask or a nested canvas moving walks the lists it clips or places.
TEST_F(UiDrawTest, BoxesMovedInAKeptListArePlacedAgainAsAWalkWouldPlaceThem) {
    Canvas* hud = PixelCanvas("Hud");
    Image* arrow = UiFactory::CreateImage("Arrow", &hud->transform());
    arrow->transform().SetLocalRotationZ(10);
    RectTransform* view = Node("View", &hud->transform(), {100, 100}, {-100, 0});
    view->gameObject()->AddComponent<RectMask>();
    Image* row = UiFactory::CreateImage("Row", &view->transform());
    RectTransform* layerBox = Node("Layer", &hud->transform(), {100, 100}, {100, 0});
    layerBox->gameObject()->AddComponent<Canvas>();
    Image* number = UiFactory::CreateImage("Number", &layerBox->transform());
    Canvas* other = PixelCanvas("Other", 1);
    UiLayout::Run();
    std::vector<UiDrawItem> items, walked;
    auto collect = [](std::vector<UiDrawItem>& out) {
        out.clear();
        UiDraw::CollectOverlay(out);
        return Names(out);
    };
    collect(items);
    // Each box's first pass of its own walks (nothing on record for it yet).
    for (RectTransform* rt : {arrow->rectTransform(), row->rectTransform(), view, layerBox, number->rectTransform()}) {
        rt->anchoredPosition += Vector2{1, 0};
        UiLayout::RunChanged();
        collect(items);
    }

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> shown;
        uint64_t walks;
    };
    const std::vector<std::string> all{"Arrow", "Row", "Number"};
    const Step steps[] = {
        {"an arrow bobbing", [&] { arrow->rectTransform()->anchoredPosition += Vector2{0, 3.3f}; }, all, 0},
        {"an arrow turning", [&] { arrow->transform().SetLocalRotationZ(12.5f); }, all, 0},
        {"a row sliding out of its mask's view", [&] { row->rectTransform()->anchoredPosition = {0, 300}; },
         {"Arrow", "Number"}, 0},
        {"the row back, half in view", [&] { row->rectTransform()->anchoredPosition = {0, 80}; }, all, 0},
        {"a number drifting in its own layer", [&] { number->rectTransform()->anchoredPosition = {7, 2}; }, all, 0},
        {"the mask moving", [&] { view->anchoredPosition = {-120, 10}; }, all, 2},
        {"the layer moving", [&] { layerBox->anchoredPosition = {120, 10}; }, all, 2},
    };
    for (const Step& step : steps) {
        step.change();
        UiLayout::RunChanged();
        const uint64_t walks = UiDraw::walkCount();
        EXPECT_EQ(collect(items), step.shown) << step.what;
        EXPECT_EQ(UiDraw::walkCount(), walks + step.walks) << step.what;
        // A group switched on walks every list afresh: what a walk finds.
        other->gameObject()->AddComponent<PanelGroup>()->alpha = 1;
        ASSERT_EQ(collect(walked), step.shown) << step.what;
        for (size_t i = 0; i < items.size(); ++i) {
            const UiDrawItem& a = items[i];
            const UiDrawItem& b = walked[i];
            EXPECT_EQ(std::memcmp(&a.toCanvas, &b.toCanvas, sizeof(UiAffine)), 0) << step.what << ": " << i;
            EXPECT_EQ(std::memcmp(&a.corners, &b.corners, sizeof a.corners), 0) << step.what << ": " << i;
            EXPECT_EQ(a.rect, b.rect) << step.what << ": " << i;
            EXPECT_EQ(a.clipped, b.clipped) << step.what << ": " << i;
            EXPECT_EQ(a.clipRect, b.clipRect) << step.what << ": " << i;
        }
    }
    EXPECT_EQ(items[0].toCanvas.Apply({0, 0}), arrow->rectTransform()->canvasMatrix().Apply({0, 0}));
}

// A kept list remembers where the panel groups over its widgets sit; their alphas,
// switches and ignoreParentGroups, and groups added or removed with no pass between,
// still give each item the colour EffectiveColor gives its graphic, to the bit.
TEST_F(UiDrawTest, KeptListsFollowPanelGroupsChangedWithoutAPass) {
    Canvas* hud = PixelCanvas("Hud");
    auto* outer = hud->gameObject()->AddComponent<PanelGroup>();
    RectTransform* panel = Node("Panel", &hud->transform(), {200, 200});
    auto* inner = panel->gameObject()->AddComponent<PanelGroup>();
    Image* row = UiFactory::CreateImage("Row", &panel->transform());
    RectTransform* layerBox = Node("Layer", &panel->transform(), {100, 100});
    layerBox->gameObject()->AddComponent<Canvas>();
    Image* number = UiFactory::CreateImage("Number", &layerBox->transform());
    Image* loose = UiFactory::CreateImage("Loose", &hud->transform());
    UiLayout::Run();
    std::vector<UiDrawItem> items;
    UiDraw::CollectOverlay(items);
    ASSERT_EQ(Names(items), (std::vector<std::string>{"Row", "Number", "Loose"}));

    PanelGroup* added = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"alphas that do not round alike", [&] { outer->alpha = 0.7f, inner->alpha = 0.3f, row->color.a = 0.9f; }},
        {"the inner group ignoring the outer", [&] { inner->ignoreParentGroups = true; }},
        {"the inner group switched off", [&] { inner->SetEnabled(false); }},
        {"switched on again", [&] { inner->SetEnabled(true), inner->ignoreParentGroups = false; }},
        {"a group added on a kept widget", [&] { (added = loose->gameObject()->AddComponent<PanelGroup>())->alpha = 0.4f; }},
        {"a group added inside the nested layer",
         [&] { number->gameObject()->AddComponent<PanelGroup>()->alpha = 0.6f; }},
        {"a group destroyed", [&] { DestroyImmediate(added); }},
        {"the outer group hiding all", [&] { outer->alpha = 0; }},
    };
    for (const Step& step : steps) {
        step.change();
        items.clear();
        UiDraw::CollectOverlay(items);
        std::vector<std::string> shown;
        for (const Graphic* g : {static_cast<Graphic*>(row), static_cast<Graphic*>(number), static_cast<Graphic*>(loose)})
            if (g->EffectiveColor().a > 0) shown.push_back(g->gameObject()->name());
        ASSERT_EQ(Names(items), shown) << step.what;
        for (const UiDrawItem& item : items) {
            const Color want = item.graphic->EffectiveColor();
            EXPECT_EQ(std::memcmp(&item.color, &want, sizeof(Color)), 0)
                << step.what << ": " << item.graphic->gameObject()->name() << " alpha " << item.color.a << ", wants "
                << want.a;
        }
    }
}

// A kept graphic can go without a mark (destroyed while switched off): it is left out.
TEST_F(UiDrawTest, AGraphicDestroyedBetweenPassesIsLeftOut) {
    Canvas* c = PixelCanvas();
    Image* gone = UiFactory::CreateImage("Gone", &c->transform());
    UiFactory::CreateImage("Stays", &c->transform());
    gone->SetEnabled(false);
    UiLayout::Run();
    std::vector<UiDrawItem> items;
    UiDraw::CollectOverlay(items);
    DestroyImmediate(gone);
    items.clear();
    UiDraw::CollectOverlay(items);
    EXPECT_EQ(Names(items), (std::vector<std::string>{"Stays"}));
}

TEST_F(UiDrawTest, DriverFindsWidgetsByPathOrNameAndReadsPlainText) {
    Canvas* c = PixelCanvas("Shop");
    auto* panel = UiFactory::CreateNode("Panel", &c->transform());
    UiFactory::CreateLabel("Gold", &panel->transform(), "<b>120</b> <sprite name=\"coin\">");
    EXPECT_EQ(UiTestDriver::Text("Shop/Panel/Gold"), "120 ");
    EXPECT_EQ(UiTestDriver::Text("Gold"), "120 ");
    EXPECT_EQ(UiTestDriver::FindAny("Shop/Panel"), panel->gameObject());
    EXPECT_EQ(UiTestDriver::Text("Shop/Nope"), "");
    panel->gameObject()->SetActive(false);
    EXPECT_EQ(UiTestDriver::Find("Shop/Panel/Gold"), nullptr) << "inactive widgets are not found";
}

}  // namespace
