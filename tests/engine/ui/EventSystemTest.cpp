/*
 * Feeds queued mouse and touch input through whole frames and compares the events that objects
 * receive with an expected list. PointerLog and DragLog append "name.kind" lines to one shared
 * log, so a test can check both the order of events and which object got them. The tests cover
 * bubbling to parents, panel groups, nested and sorted canvases, drags, world objects behind the
 * widgets, separate fingers and selection. Input is only queued at first and takes effect on the
 * next step, so an event is expected in the log only after a frame has run.
 */
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;
using Lines = std::vector<std::string>;

namespace {

// Shared by all logging components and outlives each test, so SetUp empties it. Tests with several
// phases clear it again to compare just the latest phase.
Lines gEvents;

// Logs every pointer event it hears as "name.kind".
class PointerLog : public Behaviour<PointerLog>,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
public:
    bool destroySelfOnDown = false;
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnPointerDown(PointerEventData&) override {
        Add("down");
        // Comes after Add, which reads the name from the game object; once the object is destroyed
        // there is no name to log.
        if (destroySelfOnDown) DestroyImmediate(gameObject());
    }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }

private:
    void Add(const char* kind) { gEvents.push_back(gameObject()->name() + "." + kind); }
};

class DragLog : public Behaviour<DragLog>, public IBeginDragHandler, public IDragHandler, public IEndDragHandler,
                public IScrollHandler {
public:
    void OnBeginDrag(PointerEventData&) override { gEvents.push_back(gameObject()->name() + ".begin"); }
    void OnDrag(PointerEventData&) override { gEvents.push_back(gameObject()->name() + ".drag"); }
    void OnEndDrag(PointerEventData&) override { gEvents.push_back(gameObject()->name() + ".end"); }
    void OnScroll(PointerEventData& e) override {
        // The cast drops any fraction, so a scroll of {0, 3} is logged as "List.scroll3".
        gEvents.push_back(gameObject()->name() + ".scroll" + std::to_string(static_cast<int>(e.scrollDelta.y)));
    }
};

class EventSystemTest : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        gEvents.clear();
        canvas = PixelCanvas();
    }
    // Makes an image that logs its pointer events. The position is an offset from the parent's
    // centre: on the canvas, size {100, 100} at {-200, 0} covers x 150 to 250 around the screen
    // point {200, 300}.
    Image* Box(const std::string& name, Transform* parent, Vector2 size, Vector2 pos = {}) {
        auto* img = UiFactory::CreateImage(name, parent);
        img->rectTransform()->sizeDelta = size;
        img->rectTransform()->anchoredPosition = pos;
        img->gameObject()->AddComponent<PointerLog>();
        return img;
    }
    // Each helper queues one input and runs one frame, so a press and its release are handled in
    // different frames, as with a real mouse.
    static void Press(Vector2 p) {
        Input::QueueMouseButton(0, true, p);
        UiTestDriver::Step();
    }
    static void Release(Vector2 p) {
        Input::QueueMouseButton(0, false, p);
        UiTestDriver::Step();
    }
    static void MoveTo(Vector2 p) {
        Input::QueueMouseMove(p);
        UiTestDriver::Step();
    }
    Canvas* canvas = nullptr;
    const Vector2 center{400, 300};
};

TEST_F(EventSystemTest, MouseEventsArriveInOrderAndBubbleToTheNearestHandler) {
    Box("Panel", &canvas->transform(), {300, 300});
    // The icon is the topmost graphic at the centre, yet all the events are logged by Panel, its
    // nearest ancestor with handlers.
    auto* icon = UiFactory::CreateImage("Icon", &GameObject::Find("Panel")->transform());  // no handler of its own
    icon->rectTransform()->sizeDelta = {50, 50};

    MoveTo(center);
    Press(center);
    Release(center);
    MoveTo({10, 10});
    EXPECT_EQ(gEvents, (Lines{"Panel.enter", "Panel.down", "Panel.up", "Panel.click", "Panel.exit"}));

    gEvents.clear();
    // The pointer was left at {10, 10}, so the press brings its own enter first. On release the
    // pointer has already moved off, so exit comes before up. The up still goes to the object that
    // was pressed.
    Press(center);
    Release({10, 10});
    EXPECT_EQ(gEvents, (Lines{"Panel.enter", "Panel.down", "Panel.exit", "Panel.up"})) << "released elsewhere: no click";
}

TEST_F(EventSystemTest, EnterAndExitWalkTheHierarchyBetweenNestedTargets) {
    auto* outer = Box("Outer", &canvas->transform(), {300, 300});
    // Outer spans x 250 to 550 and Inner 400 to 500. So x 250 lies on Outer's left edge, which
    // counts as inside, and x 450 is the middle of Inner.
    Box("Inner", &outer->transform(), {100, 100}, {50, 0});
    MoveTo({250, 300});  // outer only
    MoveTo({450, 300});  // inner (inside outer)
    MoveTo({250, 300});
    EXPECT_EQ(gEvents, (Lines{"Outer.enter", "Inner.enter", "Inner.exit"})) << "outer stays entered throughout";
}

// A button under a popup; the popup is an outer panel group holding an inner one.
TEST_F(EventSystemTest, PanelGroupsDecideWhetherThePointerPassesThrough) {
    struct Case {
        const char* what;
        bool outerBlocks, innerBlocks, innerIgnoresParents, outerInteractable;
        // Which of the three targets must get the click, or "none" if the click is swallowed on
        // the way.
        std::string clicked;
    };
    const Case cases[] = {
        {"both block", true, true, false, true, "InnerButton"},
        {"outer lets through", false, true, false, true, "Back"},
        {"inner lets through to the outer panel", true, false, false, true, "Outer"},
        {"inner ignores the outer's pass-through", false, true, true, true, "InnerButton"},
        {"not interactable still blocks", true, true, false, false, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset application, so the screen size and a canvas are set up
        // again, and cv is used here instead of the fixture's canvas.
        Application::ResetForTests();
        Screen::SetSize(800, 600);
        Canvas* cv = PixelCanvas();
        std::string clicked = "none";
        // Holds both subscriptions until the end of the case, past the click they listen for.
        std::vector<Subscription> subs;
        auto* back = UiFactory::CreateButton("Back", &cv->transform(), "Back");
        subs.push_back(back->onClick.Subscribe([&] { clicked = "Back"; }));
        auto* outer = UiFactory::CreateImage("Outer", &cv->transform());
        outer->rectTransform()->sizeDelta = {400, 400};
        outer->gameObject()->AddComponent<PointerLog>();
        auto* outerGroup = outer->gameObject()->AddComponent<PanelGroup>();
        outerGroup->blocksRaycasts = c.outerBlocks;
        outerGroup->interactable = c.outerInteractable;
        auto* inner = UiFactory::CreateNode("Inner", &outer->transform());
        auto* innerGroup = inner->gameObject()->AddComponent<PanelGroup>();
        innerGroup->blocksRaycasts = c.innerBlocks;
        // The second and fourth cases have the same blocking flags and differ only here. When the
        // inner group heeds its parent, the outer group's pass-through applies to the button too
        // and the click lands on Back; when it ignores the parent, the button takes it.
        innerGroup->ignoreParentGroups = c.innerIgnoresParents;
        auto* innerButton = UiFactory::CreateButton("InnerButton", &inner->transform(), "OK");
        subs.push_back(innerButton->onClick.Subscribe([&] { clicked = "InnerButton"; }));

        gEvents.clear();
        UiTestDriver::ClickAt({400, 300});
        // The buttons report through onClick, but Outer is a plain image whose click shows only in
        // the log, so it is folded into the same result here. In the last case the button that
        // cannot be used keeps the click: neither Outer nor Back hears it.
        bool outerClicked = std::find(gEvents.begin(), gEvents.end(), "Outer.click") != gEvents.end();
        if (outerClicked) clicked = "Outer";
        EXPECT_EQ(clicked, c.clicked);
        EXPECT_TRUE(EventSystem::IsPointerOverUI()) << "something is always under it here";
    }
}

// The topmost graphic under the pointer is found from the top of the canvas's draw order
// down, through a canvas nested inline in its place: what is drawn after the nested
// canvas lies over it, what is before lies under.
TEST_F(EventSystemTest, TheTopmostGraphicIsHitThroughACanvasNestedInline) {
    // All the boxes have the same size and place, so only draw order and the flags decide the hit.
    // From bottom to top the order is Under, Low, High, Over, with Low and High inside the nested
    // canvas.
    Image* under = Box("Under", &canvas->transform(), {200, 200});
    RectTransform* layerBox = Node("Layer", &canvas->transform(), {200, 200});
    Canvas* layer = layerBox->gameObject()->AddComponent<Canvas>();
    Image* low = Box("Low", &layerBox->transform(), {200, 200});
    Image* high = Box("High", &layerBox->transform(), {200, 200});
    // High is let through by a panel group while Over and Low use raycastTarget, so both ways of
    // passing the pointer on are covered.
    auto* highGroup = high->gameObject()->AddComponent<PanelGroup>();
    Image* over = Box("Over", &canvas->transform(), {200, 200});
    struct Case {
        const char* what;
        bool overTakes, highBlocks, layerOn, lowTakes;
        const char* hit;
    };
    const Case cases[] = {
        {"all take the pointer", true, true, true, true, "Over"},
        {"the one over it lets it through", false, true, true, true, "High"},
        {"the nested canvas's top one passes it on", false, false, true, true, "Low"},
        {"the nested canvas switched off: its widgets as the host's own", false, false, false, true, "Low"},
        {"nothing in the nested canvas takes it", false, false, true, false, "Under"},
    };
    for (const Case& c : cases) {
        over->raycastTarget = c.overTakes;
        highGroup->blocksRaycasts = c.highBlocks;
        layer->SetEnabled(c.layerOn);
        low->raycastTarget = c.lowTakes;
        // No frame is stepped between changing the flags and casting the ray, so the layout is run
        // by hand.
        UiLayout::Run();
        PointerHit hit = EventSystem::RaycastUI(center);
        ASSERT_TRUE(hit.gameObject.get()) << c.what;
        EXPECT_EQ(hit.gameObject->name(), c.hit) << c.what;
    }
    (void)under;  // the bottom one, hit last
}

TEST_F(EventSystemTest, HigherSortingOrderCanvasIsHitFirstUpToTheLargestOrder) {
    Box("Low", &canvas->transform(), {200, 200});
    Canvas* top = PixelCanvas("Top", 32767);
    Box("High", &top->transform(), {200, 200});
    // Made after Top but with a lower order, so the sorting order and not the order of creation
    // must decide who is hit.
    Canvas* mid = PixelCanvas("Mid", 100);
    Box("Mid", &mid->transform(), {200, 200});
    UiTestDriver::ClickAt(center);
    EXPECT_EQ(gEvents.front(), "High.enter");
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "High.click"), 1);
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "Mid.click"), 0);
}

TEST_F(EventSystemTest, DraggingAwayFromThePressCancelsTheClick) {
    auto* list = Box("List", &canvas->transform(), {400, 400});
    list->gameObject()->AddComponent<DragLog>();
    Box("Row", &list->transform(), {300, 60});

    // Four steps give four List.drag lines. Row reaches 30 px above the centre, so the first step
    // of 25 px is still over it and the second, at 50 px, leaves it: that is why Row.exit follows
    // the first drag. List reaches 200 px up, so it is never exited.
    UiTestDriver::Drag(center, center + Vector2{0, 100}, 4);
    // The press went to the row; once the list takes the drag the row is released and never clicked.
    EXPECT_EQ(gEvents, (Lines{"Row.enter", "List.enter", "Row.down", "List.begin", "Row.up", "List.drag", "Row.exit",
                              "List.drag", "List.drag", "List.drag", "List.end"}));
    gEvents.clear();
    UiTestDriver::Drag(center, center + Vector2{0, 5}, 1);  // within the drag threshold
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "Row.click"), 1);
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "List.begin"), 0);

    gEvents.clear();
    UiTestDriver::Scroll(center, {0, 3});
    EXPECT_EQ(gEvents.back(), "List.scroll3") << "the row has no scroll handler: it bubbles to the list";
}

TEST_F(EventSystemTest, WorldObjectsOnChosenLayersTakeTapsThatNoWidgetTakes) {
    // An orthographic half-height of 3 shows 6 world units on the 600 px high screen.
    MainCamera({0, 0}, 3);  // 100 px per unit
    ASSERT_TRUE(LayerMask::SetLayerName(9, "Tappable"));
    auto make = [](const std::string& name, Vector2 pos, int layer, float z = 0) {
        auto* g = GameObject::Create(name);
        g->transform().SetPosition({pos.x, pos.y, z});
        g->SetLayer(layer);
        // A click at {0.1, 0.1} is about 0.14 from Chest's centre, inside the radius. The groups
        // stand 2 units apart, so they do not overlap each other.
        g->AddComponent<CircleCollider2D>()->radius = 0.5f;
        g->AddComponent<PointerLog>();
        return g;
    };
    make("Chest", {0, 0}, 9);
    make("Decor", {2, 0}, 0);
    // Front and Back share one spot and layer and differ only in z, -1 against 1, so depth alone
    // picks the winner.
    make("Front", {-2, 0}, 9, -1);
    make("Back", {-2, 0}, 9, 1);
    EventSystem::SetWorldPointerMask(LayerMask::GetMask({"Tappable"}));

    UiTestDriver::ClickWorld({0.1f, 0.1f});
    EXPECT_EQ(gEvents, (Lines{"Chest.enter", "Chest.down", "Chest.up", "Chest.click"}));
    // World objects get pointer events but do not count as UI.
    EXPECT_FALSE(EventSystem::IsPointerOverUI());

    gEvents.clear();
    UiTestDriver::ClickWorld({2, 0});
    EXPECT_EQ(gEvents, (Lines{"Chest.exit"})) << "Decor is not on a pointer layer";

    gEvents.clear();
    UiTestDriver::ClickWorld({-2, 0});
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "Front.click"), 1) << "the one nearer the camera";
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "Back.click"), 0);

    // A widget over the chest takes the tap instead.
    gEvents.clear();
    // The camera looks at the origin, so world {0, 0} falls on the screen centre, where this box
    // lies.
    Box("Hud", &canvas->transform(), {100, 100});
    UiTestDriver::ClickWorld({0, 0});
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "Hud.click"), 1);
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "Chest.click"), 0);
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
}

TEST_F(EventSystemTest, FingersArePointersOfTheirOwnAndOverUiIsPerFinger) {
    Box("Left", &canvas->transform(), {100, 100}, {-200, 0});
    // 3 and 7 are finger ids, not counts. Finger 3 lands on the middle of Left, and finger 7 has
    // no widget under it.
    Input::QueueTouch(3, {200, 300}, TouchPhase::Began);
    Input::QueueTouch(7, {700, 300}, TouchPhase::Began);
    UiTestDriver::Step();
    EXPECT_TRUE(EventSystem::IsPointerOverUI(3));
    EXPECT_FALSE(EventSystem::IsPointerOverUI(7));
    EXPECT_FALSE(EventSystem::IsPointerOverUI()) << "the mouse pointer is not a finger";
    EXPECT_EQ(gEvents, (Lines{"Left.enter", "Left.down"}));

    Input::QueueTouch(7, {700, 310}, TouchPhase::Moved);
    // Finger 3 lifts in the same frame in which finger 7 moves. Finger 7 adds no lines, and the
    // lifted finger ends with an exit after its click, since it no longer hovers over anything.
    Input::QueueTouch(3, {200, 300}, TouchPhase::Ended);
    UiTestDriver::Step();
    EXPECT_EQ(gEvents, (Lines{"Left.enter", "Left.down", "Left.up", "Left.click", "Left.exit"}));
    EXPECT_TRUE(EventSystem::IsPointerOverUI(3)) << "the frame a finger lifts still knows where it was";
    // The lifted finger is remembered for the frame of its release only; one step later its id is
    // over nothing.
    UiTestDriver::Step();
    EXPECT_FALSE(EventSystem::IsPointerOverUI(3));
}

TEST_F(EventSystemTest, PressingSelectsTheSelectableUnderThePointer) {
    auto* button = UiFactory::CreateButton("Buy", &canvas->transform(), "Buy");
    UiTestDriver::ClickAt(center);
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), button->gameObject());
    // A press on empty space clears the selection instead of leaving the last button selected.
    UiTestDriver::ClickAt({10, 10});
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, AHandlerThatDestroysItsObjectEndsTheSequenceSafely) {
    auto* img = Box("Bubble", &canvas->transform(), {100, 100});
    img->GetComponent<PointerLog>()->destroySelfOnDown = true;
    // The object dies while its down event is being handled, so up, click and exit have nobody to
    // go to and the log stops at down.
    UiTestDriver::ClickAt(center);
    EXPECT_EQ(gEvents, (Lines{"Bubble.enter", "Bubble.down"}));
    EXPECT_EQ(GameObject::Find("Bubble"), nullptr);
    // Clicks the now empty place once more, to show that the event system can go on after the loss
    // of its target.
    UiTestDriver::ClickAt(center);
}

TEST_F(EventSystemTest, WidgetsAppearingUnderAStillMouseGetEnter) {
    MoveTo(center);
    Box("Popup", &canvas->transform(), {100, 100});
    // The mouse does not move after the popup appears, so the enter must come from testing the
    // resting position again in a later frame. Two frames still give just one enter.
    UiTestDriver::Step(2);
    EXPECT_EQ(gEvents, (Lines{"Popup.enter"}));
}

}  // namespace
