/*
 * Tests how taps, drags and touches in the field pick up objects lying there. Some tests call
 * TryCollect with a world point, while the drag test queues mouse and touch events at screen
 * positions and steps frames so that the collector reads them itself. A press must begin on the
 * field to collect, and it goes on collecting while it moves until it is released. What is found
 * is then handed to its own collect code, whose effects are read from the pickups, the gold total
 * and the quest counter.
 */
#include "app/ui/CollectorInput.h"

#include <gtest/gtest.h>

#include "app/pools/PoolManager.h"
#include "economy/CurrencyManager.h"
#include "economy/CurrencyQuests.h"
#include "economy/GoldCoinScript.h"
#include "economy/GoldManager.h"
#include "rewards/LootBox.h"
#include "rewards/SandglassPickup.h"
#include "engine/core/Startup.h"
#include "engine/input/Input.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/ui/UiFixture.h"
#include "run/GoblinMovement.h"

using engine::GameObject;
using engine::Vector2;

namespace {

constexpr int PickupLayer = 9;

class Collecting : public vtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        // With this on, a finger could also arrive as mouse input and a test could pass through
        // the wrong path. Switched off, touch and mouse are exercised separately.
        engine::Input::SetSimulateMouseWithTouches(false);
        cam = MainCamera();
        gold = GameObject::Create("Gold")->AddComponent<GoldManager>();
        quests = GameObject::Create("Quests")->AddComponent<CurrencyManager>();
        collector = GameObject::Create("Collector")->AddComponent<CollectorInput>();
        // The collector takes a bit mask, not a layer number: layer 9 becomes 1 << 9 = 512.
        // Pickups on another layer would not be found.
        collector->collectableLayer = 1 << PickupLayer;
        hud = PixelCanvas("Hud");
    }

    // Puts the object on the collectable layer and gives it a collider before adding the component
    // under test, as the collector finds pickups through their colliders.
    template <class T>
    T* Pickup(Vector2 at, float radius = 0.1f) {
        auto* g = GameObject::Create("Pickup");
        g->SetLayer(PickupLayer);
        g->transform().SetPosition(at);
        g->AddComponent<engine::CircleCollider2D>()->radius = radius;
        return g->template AddComponent<T>();
    }

    Vector2 ScreenOf(Vector2 world) const {
        engine::Vector3 s = cam->WorldToScreenPoint({world.x, world.y, 0});
        return {s.x, s.y};
    }

    // A widget of the interface covering the screen around a world point.
    void CoverWithInterface(Vector2 world) {
        // ScreenOf counts from the corner of the screen while the widget is placed from its
        // centre, hence half the screen size is taken away.
        engine::UiFactory::CreateImage("Button", &hud->transform())->rectTransform()->anchoredPosition =
            ScreenOf(world) - engine::Screen::size() * 0.5f;
    }

    engine::Camera* cam = nullptr;
    GoldManager* gold = nullptr;
    CurrencyManager* quests = nullptr;
    CollectorInput* collector = nullptr;
    engine::Canvas* hud = nullptr;
};

TEST_F(Collecting, TakesThePickupUnderThePointElseTheNearestWithinTheMagnet) {
    auto* coin = Pickup<LootBox>({0, 0});
    struct Case {
        const char* what;
        Vector2 at;
        bool found;
    };
    // The box has a radius of 0.1, so a point 0.25 from its centre is 0.15 from its edge and is
    // still caught, while 0.35 is 0.25 from the edge and misses. The reach beyond the edge lies
    // somewhere between the two.
    const Case cases[] = {
        {"right on it", {0.05f, 0}, true},
        {"0.15 beside it", {0.25f, 0}, true},
        {"0.25 beside it", {0.35f, 0}, false},
        {"an empty spot", {2, 2}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The same box serves all the cases, so it is closed again before each attempt; otherwise
        // an earlier success would carry over.
        coin->alreadyOpened = false;
        EXPECT_EQ(collector->TryCollect(k.at), k.found);
        EXPECT_EQ(coin->alreadyOpened, k.found);
    }

    auto* nearer = Pickup<LootBox>({1.0f, 1.0f});
    auto* farther = Pickup<LootBox>({1.3f, 1.0f});
    // The point is 0.04 from the edge of the first box and 0.06 from that of the second. Both are
    // in reach, so this checks that the nearest wins and that one call opens a single box.
    EXPECT_TRUE(collector->TryCollect({1.14f, 1.0f}));  // outside both, nearer the first
    EXPECT_TRUE(nearer->alreadyOpened);
    EXPECT_FALSE(farther->alreadyOpened);
}

TEST_F(Collecting, ATapOrADragFromTheFieldCollectsButNotThroughTheInterface) {
    auto* first = Pickup<LootBox>({-1, 0});
    auto* passed = Pickup<LootBox>({0, 0});
    auto* afterRelease = Pickup<LootBox>({1, 0});
    engine::Input::QueueMouseButton(0, true, ScreenOf({-1, 0}));
    Frame();
    EXPECT_TRUE(first->alreadyOpened);
    engine::Input::QueueMouseMove(ScreenOf({0, 0}));
    Frame();
    EXPECT_TRUE(passed->alreadyOpened);
    // The release and the later move arrive in the same frame. The move must not collect, even
    // though the button was down when the frame before it ended.
    engine::Input::QueueMouseButton(0, false, ScreenOf({0.5f, 0}));
    engine::Input::QueueMouseMove(ScreenOf({1, 0}));
    Frame();
    EXPECT_FALSE(afterRelease->alreadyOpened);

    // A press on the interface that slides onto the field collects nothing.
    auto* behindButton = Pickup<LootBox>({0, 2});
    auto* slidTo = Pickup<LootBox>({1, 2});
    CoverWithInterface({0, 2});
    // The press starts on the widget covering this pickup. That start decides the whole press, so
    // the pickup under the widget and the one reached by sliding both stay closed.
    engine::Input::QueueMouseButton(0, true, ScreenOf({0, 2}));
    Frame();
    engine::Input::QueueMouseMove(ScreenOf({1, 2}));
    Frame();
    EXPECT_FALSE(behindButton->alreadyOpened);
    EXPECT_FALSE(slidTo->alreadyOpened);
    engine::Input::QueueMouseButton(0, false, ScreenOf({1, 2}));
    Frame();

    // Fingers: a touch that begins on the field collects, and keeps collecting as it moves.
    auto* touched = Pickup<LootBox>({-1, -2});
    auto* swiped = Pickup<LootBox>({0, -2});
    engine::Input::QueueTouch(0, ScreenOf({-1, -2}), engine::TouchPhase::Began);
    Frame();
    engine::Input::QueueTouch(0, ScreenOf({0, -2}), engine::TouchPhase::Moved);
    Frame();
    EXPECT_TRUE(touched->alreadyOpened);
    EXPECT_TRUE(swiped->alreadyOpened);
    engine::Input::QueueTouch(0, ScreenOf({0, -2}), engine::TouchPhase::Ended);
    Frame();
    EXPECT_FALSE(collector->isDragging);

    // A drag from the field let go over the interface: the next press, begun on the
    // interface, still collects nothing when it slides onto the field.
    for (bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "finger" : "mouse");
        // The two rounds use rows of their own, so widgets and pickups from the first cannot
        // affect the second.
        const float y = touch ? -3.5f : 3.5f;
        CoverWithInterface({0, y});
        auto* start = Pickup<LootBox>({-1, y});
        auto* later = Pickup<LootBox>({1, y});
        if (touch) {
            engine::Input::QueueTouch(0, ScreenOf({-1, y}), engine::TouchPhase::Began);
            Frame();
            engine::Input::QueueTouch(0, ScreenOf({0, y}), engine::TouchPhase::Moved);
            Frame();
            engine::Input::QueueTouch(0, ScreenOf({0, y}), engine::TouchPhase::Ended);
            Frame();
            // A further frame passes with no finger down, so the next Began with the same id 0 is
            // a new touch and not a continuation of the old one.
            Frame();
            engine::Input::QueueTouch(0, ScreenOf({0, y}), engine::TouchPhase::Began);
            Frame();
            engine::Input::QueueTouch(0, ScreenOf({1, y}), engine::TouchPhase::Moved);
            Frame();
            engine::Input::QueueTouch(0, ScreenOf({1, y}), engine::TouchPhase::Ended);
            Frame();
            Frame();
        } else {
            engine::Input::QueueMouseButton(0, true, ScreenOf({-1, y}));
            Frame();
            engine::Input::QueueMouseMove(ScreenOf({0, y}));
            Frame();
            engine::Input::QueueMouseButton(0, false, ScreenOf({0, y}));
            Frame();
            // The new press starts on the widget where the drag was let go. If the drag were still
            // remembered, sliding to the next pickup would collect it.
            engine::Input::QueueMouseButton(0, true, ScreenOf({0, y}));
            Frame();
            engine::Input::QueueMouseMove(ScreenOf({1, y}));
            Frame();
            engine::Input::QueueMouseButton(0, false, ScreenOf({1, y}));
            Frame();
        }
        // An opened first box proves that the drag really began on the field; without it the
        // closed second box would say little.
        EXPECT_TRUE(start->alreadyOpened);
        EXPECT_FALSE(later->alreadyOpened);
    }
}

TEST_F(Collecting, EachKindOfPickupIsHandedToItsOwnCollect) {
    Pickup<GoldCoinScript>({-2, 0})->SetValue(engine::BigDouble(2), gold);
    auto* glass = Pickup<SandglassPickup>({0, 0});
    auto* goblin = Pickup<GoblinMovement>({2, 0});
    // Has the right layer and a collider but none of the pickup components, to check that the
    // collector passes it over without changing it.
    GameObject* plain = GameObject::Create("Decor");
    plain->SetLayer(PickupLayer);
    plain->transform().SetPosition({0, 2});
    plain->AddComponent<engine::CircleCollider2D>()->radius = 0.1f;
    // A Ref turns false once its object is destroyed, so it can still be asked after the glass is
    // gone, which the plain pointer cannot.
    engine::Ref<GameObject> glassObject = glass->gameObject();

    EXPECT_TRUE(collector->TryCollect({-2, 0}));
    // TryCollect reports that something was hit, not that something was gained: the coin is still
    // there for its animation, and the bare object further down gives true as well.
    EXPECT_TRUE(collector->TryCollect({-2, 0}));  // a second touch on the same coin pays nothing more
    EXPECT_TRUE(collector->TryCollect({0, 0}));
    EXPECT_TRUE(collector->TryCollect({2, 0}));
    EXPECT_TRUE(collector->TryCollect({0, 2}));  // nothing to collect there, passed over
    EXPECT_TRUE(plain->activeSelf());

    EXPECT_TRUE(goblin->isDead);
    EXPECT_TRUE(glass->IsCollected());
    Frames(20);  // the coin's pick-up animation
    EXPECT_FALSE(glassObject);  // consumed: without pools it is destroyed
    // Taken before the goblin has paid, so the comparison after the longer wait isolates the gold
    // that comes from it.
    const engine::BigDouble oneKill = gold->currentGold;
    EXPECT_GT(oneKill, engine::BigDouble::Zero);
    Frames(60);  // the goblin pays a second later
    EXPECT_GT(gold->currentGold, oneKill);
    EXPECT_EQ(quests->findGoblinsQuest->currentGoblins, 1);  // a found goblin, not a kill
}

}  // namespace
