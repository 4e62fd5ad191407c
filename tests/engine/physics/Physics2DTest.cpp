/*
 * Pins down the trigger events and the spatial queries of the 2D physics world by building small
 * scenes and comparing the exact events or colliders that come out. Trigger scenes are advanced
 * with Step() and read back from Log(), where "a>enter:b" means that a was told about b. Scenes
 * built several times within one test reset the application and clear the log before each build.
 * The larger tests compare the engine with a reference: a brute-force pair search, or a second run
 * of the same seed with a filter or quieting left out. The query tests ask a fixed set of
 * colliders and need no step.
 */
#include "engine/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <functional>
#include <set>

#include "engine/core/Random.h"
#include "PhysicsFixture.h"

using namespace engine;
using vtest::TriggerLog;

namespace {

using Lines = std::vector<std::string>;

class TriggerTest : public vtest::PhysicsTest {};

TEST_F(TriggerTest, EnterStayExitFollowTheStepsAndReachBothObjects) {
    // The two flags after the size or radius are trigger and body, for Box and Circle alike: the
    // zone is a trigger without a body, the arrow a solid with one.
    Box("zone", {0, 0}, {2, 2}, true, false);
    auto* mover = Circle("arrow", {-3, 0}, 0.5f, false, true);
    auto* body = mover->GetComponent<Rigidbody2D>();
    body->velocity = {50, 0};  // one unit per fixed step

    // The zone covers x from -1 to 1 and the arrow reaches 0.5 to either side. At -2 the arrow
    // ends at -1.5, still 0.5 short; at -1 it spans -1.5 to -0.5 and overlaps; at 2 it begins at
    // 1.5, past the far edge.
    Step();  // x = -2: apart
    EXPECT_TRUE(Log().empty());
    Step();  // x = -1: touching the zone's edge counts as overlap
    EXPECT_EQ(Log(), (Lines{"zone>enter:arrow", "arrow>enter:zone"}));
    Log().clear();
    Step();  // x = 0
    EXPECT_EQ(Log(), (Lines{"zone>stay:arrow", "arrow>stay:zone"}));
    Log().clear();
    Step();  // x = 1
    Step();  // x = 2: gone
    // The log was not cleared between the last two steps, so it holds the stays of x = 1 followed
    // by the exits of x = 2.
    EXPECT_EQ(Log(), (Lines{"zone>stay:arrow", "arrow>stay:zone", "zone>exit:arrow", "arrow>exit:zone"}));
    EXPECT_EQ(Physics2D::ContactCount(), 0);
}

TEST_F(TriggerTest, OneStepDeliversExitsThenEntersThenStaysEachInCreationOrder) {
    Box("a", {0, 0}, {1, 1}, true, false);
    Box("b", {5, 0}, {1, 1}, true, false);
    Box("c", {0, 0}, {1, 1}, true, false);
    auto* hero = Circle("hero", {0, 0}, 0.2f, false, true);
    Step();
    EXPECT_EQ(Log(), (Lines{"a>enter:hero", "hero>enter:a", "c>enter:hero", "hero>enter:c"}));
    Log().clear();

    hero->transform().SetPosition({5, 0});  // leaves a and c, reaches b
    Step();
    // The kind of event sorts before the pair: c's exit precedes b's enter although b was created
    // before c. Within one kind the pairs follow creation order, and within a pair the older
    // collider is told first.
    EXPECT_EQ(Log(), (Lines{"a>exit:hero", "hero>exit:a", "c>exit:hero", "hero>exit:c", "b>enter:hero",
                            "hero>enter:b"}));
    Log().clear();
    Step();
    EXPECT_EQ(Log(), (Lines{"b>stay:hero", "hero>stay:b"}));
}

TEST_F(TriggerTest, ColliderEnabledWhileOverlappingEntersOnTheNextStep) {
    Box("zone", {0, 0}, {2, 2}, true, false);
    auto* enemy = Circle("enemy", {0, 0}, 0.5f, false, true);
    enemy->SetEnabled(false);
    Step();
    EXPECT_TRUE(Log().empty());

    enemy->SetEnabled(true);
    EXPECT_TRUE(Log().empty()) << "nothing fires until a step runs";
    Step();
    EXPECT_EQ(Log(), (Lines{"zone>enter:enemy", "enemy>enter:zone"}));

    Log().clear();
    enemy->gameObject()->SetActive(false);
    enemy->gameObject()->SetActive(true);
    Step();
    // Switching off and on between two steps does not carry the contact over. Both sides hear an
    // exit and then a fresh enter, where an untouched contact would have given a stay.
    EXPECT_EQ(Log(), (Lines{"zone>exit:enemy", "enemy>exit:zone", "zone>enter:enemy", "enemy>enter:zone"}));
}

TEST_F(TriggerTest, DisablingOrDestroyingEndsContactsAtOnceWithTheColliderStillReadable) {
    auto* zone = Box("zone", {0, 0}, {2, 2}, true, false);
    auto* a = Circle("a", {0, 0}, 0.5f, false, true);
    auto* b = Circle("b", {0.5f, 0}, 0.5f, false, true);
    Step();
    Log().clear();

    // No step runs between this call and the check, so the exits must be delivered from inside
    // SetEnabled.
    a->SetEnabled(false);
    EXPECT_EQ(Log(), (Lines{"zone>exit:a", "a>exit:zone"}));
    Log().clear();

    Destroy(b->gameObject());
    EXPECT_TRUE(Log().empty()) << "destroy waits for the end of the frame";
    // The physics step still finds b and delivers its stays; the pending destroy then runs at the
    // end of the frame and ends the contact. The exit lines name b, so its collider and object
    // must still be readable while they are delivered.
    Step();
    EXPECT_EQ(Log(), (Lines{"zone>stay:b", "b>stay:zone", "zone>exit:b", "b>exit:zone"}));
    EXPECT_EQ(Physics2D::ContactCount(), 0);
    // The collider of a is disabled and b is gone, which leaves the zone as the only registered
    // one.
    EXPECT_EQ(Physics2D::ColliderCount(), 1);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), zone);
}

// Destroys or disables things from inside trigger handlers.
class Saboteur : public Behaviour<Saboteur> {
public:
    // Takes destroyOther, destroySelf or disableOther; with any other text, the default empty one
    // included, the handler does nothing.
    std::string mode;
    void OnTriggerEnter2D(Collider2D* other) override {
        if (mode == "destroyOther")
            DestroyImmediate(other->gameObject());
        else if (mode == "destroySelf")
            DestroyImmediate(gameObject());  // nothing of this may be touched after
        else if (mode == "disableOther")
            other->SetEnabled(false);
    }
};

TEST_F(TriggerTest, HandlersMayDestroyOrDisableMidDelivery) {
    struct Case {
        std::string mode;
        Lines expected;
    };
    const Case cases[] = {
        // The contact ends inside the handler: the trap hears its exit at once,
        // and x, which never heard the enter, hears no exit either.
        {"destroyOther", {"trap>enter:x", "trap>exit:x"}},
        {"destroySelf", {"trap>enter:x", "trap>exit:x"}},
        {"disableOther", {"trap>enter:x", "trap>exit:x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Application::ResetForTests();
        Log().clear();
        // The trap is created first, so its side of the pair is called first and can act before x
        // hears anything. Its log was added before the Saboteur, which is why the enter is
        // recorded ahead of the exit in each case.
        auto* trap = Box("trap", {0, 0}, {2, 2}, true, false);
        trap->gameObject()->AddComponent<Saboteur>()->mode = c.mode;
        // A second object in the same step must be unaffected by the first's fate.
        Circle("x", {0, 0}, 0.5f, false, true);
        Step();
        EXPECT_EQ(Log(), c.expected);
        Log().clear();
        // A further step must stay silent: the contact ended inside the handler may leave neither
        // a stay nor a second exit behind.
        Step();
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(TriggerTest, PairFiresOnlyWithATriggerAndABody) {
    struct Case {
        bool triggerA, bodyA, triggerB, bodyB;
        bool fires;
    };
    const Case cases[] = {
        {true, false, false, true, true},   // trigger zone, moving body
        {true, true, true, true, true},     // both triggers with bodies
        {true, false, true, false, false},  // two static triggers
        {false, true, false, true, false},  // two solids: no trigger at all
        {true, false, false, false, false}, // no body anywhere
    };
    for (const auto& c : cases) {
        Application::ResetForTests();
        Log().clear();
        // Circles of radius 1 whose centres are 0.5 apart overlap in every row, so the four flags
        // alone decide whether the pair fires.
        Circle("a", {0, 0}, 1, c.triggerA, c.bodyA);
        Circle("b", {0.5f, 0}, 1, c.triggerB, c.bodyB);
        Step();
        EXPECT_EQ(!Log().empty(), c.fires) << c.triggerA << c.bodyA << c.triggerB << c.bodyB;
    }
}

TEST_F(TriggerTest, CollidersOnOneBodyNeverTriggerEachOther) {
    auto* root = Object("enemy", {0, 0});
    root->AddComponent<Rigidbody2D>();
    root->AddComponent<CircleCollider2D>()->isTrigger = true;
    // The hitbox has no body of its own, so it belongs to its parent's body and must not pair with
    // the parent's collider.
    auto* part = GameObject::Create("hitbox", &root->transform());
    part->AddComponent<BoxCollider2D>()->isTrigger = true;
    Box("wall", {0, 0}, {1, 1}, true, false);
    Step();
    // The hitbox touches the wall too, but that contact is not passed up to the enemy, or this
    // line would appear twice.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "enemy>enter:wall"), 1);
    EXPECT_EQ(Physics2D::ContactCount(), 2) << "enemy-wall and hitbox-wall, not enemy-hitbox";
}

// A collider's body is its own object's or the nearest parent's; which one it is must
// follow a body switched off or on and a move to another parent, step by step.
TEST_F(TriggerTest, TheAttachedBodyFollowsBodiesSwitchedAndParentsChanged) {
    auto* carrier = Object("carrier", {0, 0});
    carrier->AddComponent<Rigidbody2D>();
    carrier->AddComponent<CircleCollider2D>()->isTrigger = true;
    auto* part = Object("part", {0, 0});
    part->transform().SetParent(&carrier->transform(), true);
    auto* own = part->AddComponent<Rigidbody2D>();
    part->AddComponent<CircleCollider2D>()->isTrigger = true;
    // Both colliders are triggers on the same spot, so they overlap throughout. The count is 1
    // when their attached bodies differ, which includes the part having none, and 0 when both
    // resolve to the carrier's body.
    const auto paired = [] { return Physics2D::ContactCount() == 1; };
    auto* holder = Object("holder", {0, 0}, false);
    Rigidbody2D* hidden = nullptr;
    struct Move {
        const char* what;
        std::function<void()> act;
        bool pairs;  // carrier and part on bodies of their own
    };
    // The rows run in order on one scene, each starting from what the row before left, so they
    // can't be reordered or run alone.
    const Move moves[] = {
        {"each on its own body", [] {}, true},
        {"own body off: the carrier's", [&] { own->SetEnabled(false); }, false},
        {"off the carrier: no body, the carrier's trigger still pairs", [&] { part->transform().SetParent(nullptr, true); }, true},
        {"back under the carrier", [&] { part->transform().SetParent(&carrier->transform(), true); }, false},
        {"own body on again", [&] { own->SetEnabled(true); }, true},
        {"its own body holds under another parent", [&] {
             part->transform().SetParent(&Object("bare", {0, 0}, false)->transform(), true);
         }, true},
        {"and back", [&] { part->transform().SetParent(&carrier->transform(), true); }, true},
        {"own body gone", [&] { DestroyImmediate(own); }, false},
        {"under a bare holder: no body", [&] { part->transform().SetParent(&holder->transform(), true); }, true},
        {"the holder goes under the carrier", [&] { holder->transform().SetParent(&carrier->transform(), true); }, false},
        {"a switched-off body first on the part hides the one behind it", [&] {
             // The part now sits under the holder, which is under the carrier. The lookup
             // considers only the first body on an object: while that one is off, the search goes
             // on to the parents and ends at the carrier, and the enabled body behind it is passed
             // over. Destroying the first makes the second count, as the next row checks.
             hidden = part->AddComponent<Rigidbody2D>();
             hidden->SetEnabled(false);
             part->AddComponent<Rigidbody2D>();
         }, false},
        {"the switched-off one goes: the one behind counts", [&] { DestroyImmediate(hidden); }, true},
    };
    for (const Move& m : moves) {
        m.act();
        Step();
        EXPECT_EQ(paired(), m.pairs) << m.what;
    }
}

TEST_F(TriggerTest, LayerMatrixKeepsIgnoredLayersFromPairing) {
    struct Case {
        int layerA, layerB;
        std::vector<std::pair<int, int>> ignored;
        bool fires;
    };
    // Each row overlaps the same two trigger circles, so only the ignore rules can keep them
    // apart. Rules are unordered, so (9, 8) also covers 8 against 9, and they hold for exactly the
    // pair named.
    const Case cases[] = {
        {8, 8, {}, true},                // every pair may by default
        {8, 8, {{8, 8}}, false},         // a layer with itself
        {8, 9, {{9, 8}}, false},         // either order
        {8, 9, {{8, 8}}, true},          // another pair's rule
        {8, 40, {{8, 8}}, true},         // a layer outside 0..31 pairs with all
    };
    for (const auto& c : cases) {
        Application::ResetForTests();
        Log().clear();
        for (auto [x, y] : c.ignored) Physics2D::IgnoreLayerCollision(x, y);
        Circle("a", {0, 0}, 1, true, true, c.layerA);
        Circle("b", {0.5f, 0}, 1, true, true, c.layerB);
        Box("zone", {0, 0}, {4, 4}, true, false);
        Step();
        const bool paired = std::find(Log().begin(), Log().end(), "a>enter:b") != Log().end();
        EXPECT_EQ(paired, c.fires) << c.layerA << "/" << c.layerB;
        EXPECT_NE(std::find(Log().begin(), Log().end(), "a>enter:zone"), Log().end()) << "other pairs still fire";
        // The row with layer 40 also asks the matrix about a layer it has no place for, which must
        // answer "not ignored".
        EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(c.layerA, c.layerB), !c.fires);
    }
    Physics2D::IgnoreLayerCollision(3, 4);
    Physics2D::IgnoreLayerCollision(4, 3, false);
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(3, 4)) << "undone from either side";
}

// Counts calls of one kind; a class that handles no contact is never called.
struct SilentNeighbour : Behaviour<SilentNeighbour> {
    int updates = 0;
    void Update() override { ++updates; }
};

TEST_F(TriggerTest, OnlyComponentsThatHandleContactsAreCalled) {
    // The phase bits tell which handlers a class takes part in. A class without contact handlers
    // has none of the trigger bits, so delivery can skip it without calling anything.
    EXPECT_EQ(TriggerLog{}.Phases() & Component::kTriggerPhase, Component::kTriggerPhase);
    EXPECT_EQ(SilentNeighbour{}.Phases() & Component::kTriggerPhase, 0u);
    // Many components on one object: the handler still hears every contact once.
    auto* a = Circle("a", {0, 0}, 1, true, true);
    // These twelve sit on the same object as the log, and must neither hide its handler nor cause
    // it to be called again.
    for (int i = 0; i < 12; ++i) a->gameObject()->AddComponent<SilentNeighbour>();
    Circle("b", {0.5f, 0}, 1, true, true);
    Step();
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "a>enter:b"), 1);
}

// Hears stays only (and counts them where a freed one can still be read).
struct StayCounter : Behaviour<StayCounter> {
    static inline int total = 0;
    int stays = 0;
    void OnTriggerStay2D(Collider2D*) override {
        ++stays;
        ++total;
    }
};
// Frees the object's StayCounter in its own stay, before the counter's turn.
struct RemovesStayCounter : Behaviour<RemovesStayCounter> {
    void OnTriggerStay2D(Collider2D*) override {
        // Once the counter is gone the lookup returns null, so later stays of this object do
        // nothing here.
        if (auto* c = GetComponent<StayCounter>()) DestroyImmediate(c);
    }
};

TEST_F(TriggerTest, HandlersAddedOrRemovedDuringAContactAreHeardFromThenOn) {
    EXPECT_EQ(StayCounter{}.Phases() & (Component::kTriggerEnterPhase | Component::kTriggerStayPhase),
              Component::kTriggerStayPhase);
    auto* zone = Box("zone", {0, 0}, {2, 2}, true, false);
    Circle("a", {0, 0}, 0.5f, false, true);
    Step();
    // The contact was already entered in the step before, so both following steps are stays and
    // the late handler hears two.
    auto* late = zone->gameObject()->AddComponent<StayCounter>();
    Step();
    Step();
    EXPECT_EQ(late->stays, 2) << "a handler added during a contact hears its stays";
    DestroyImmediate(late);
    Log().clear();
    Step();
    EXPECT_EQ(Log(), (Lines{"zone>stay:a", "a>stay:zone"})) << "the others still hear theirs";

    // Freed by a neighbour earlier in the same delivery: never called.
    auto* b = Circle("b", {0, 0}, 0.5f, true, true);
    // This one is added before the counter so that its handler runs first; in the other order the
    // counter would hear one stay before being freed.
    b->gameObject()->AddComponent<RemovesStayCounter>();
    b->gameObject()->AddComponent<StayCounter>();
    Step();
    // The handler added late has already raised the shared total to 2. The step just before this
    // only entered b's contacts, so the next one delivers b's first stays.
    StayCounter::total = 0;
    Step();
    EXPECT_EQ(StayCounter::total, 0);
    EXPECT_EQ(b->gameObject()->GetComponent<StayCounter>(), nullptr);
}

// Opens a stay counter to every layer, or moves an object to another layer, from
// its own enter: earlier in the step than the stays.
struct RoutesChanger : Behaviour<RoutesChanger> {
    // A null pointer skips that change, so one instance can open a counter, move an object, or do
    // both.
    StayCounter* open = nullptr;
    GameObject* move = nullptr;
    int toLayer = 0;
    void OnTriggerEnter2D(Collider2D*) override {
        if (open) open->SetTriggerLayers(LayerMask::Everything);
        if (move) move->SetLayer(toLayer);
    }
};

// Opens a stay counter to every layer from its own stay.
struct StayOpener : Behaviour<StayOpener> {
    StayCounter* counter = nullptr;
    void OnTriggerStay2D(Collider2D*) override {
        if (counter) counter->SetTriggerLayers(LayerMask::Everything);
    }
};

TEST_F(TriggerTest, ASideOpenedByTheOtherSidesStayHearsThatStay) {
    // The zone's collider is the lower id, so its side of each stay is called first.
    auto* zone = Object("zone", {0, 0}, false);
    zone->SetLayer(9);
    auto* box = zone->AddComponent<BoxCollider2D>();
    box->size = {2, 2};
    box->isTrigger = true;
    auto* opener = zone->AddComponent<StayOpener>();
    auto* walker = Object("walker", {0, 0}, false);
    walker->AddComponent<Rigidbody2D>();
    walker->AddComponent<CircleCollider2D>()->radius = 0.5f;
    auto* counter = walker->AddComponent<StayCounter>();
    // The mask lists the layers the component wants to hear about. Bit 8 alone leaves out the
    // zone, which is on layer 9.
    counter->SetTriggerLayers(1 << 8);
    Step();
    Step();
    EXPECT_EQ(counter->stays, 0) << "layer 9 is left out";
    // Until here the opener had no counter to act on, so the stay in the second step changed
    // nothing.
    opener->counter = counter;
    // The zone's side opens the mask, and the walker's side is called next for the same pair. The
    // mask therefore has to be read just before each side's call; one decided at the start of the
    // step would leave the count at 0.
    Step();
    EXPECT_EQ(counter->stays, 1) << "opened by the zone's stay just before its own turn";
}

TEST_F(TriggerTest, AHandlerHearsNothingAboutLayersItLeavesOut) {
    auto* zone = Box("zone", {0, 0}, {2, 2}, true, false);
    // The arrow covers x from -0.9 to -0.3 and the hero 0.3 to 0.9. Each overlaps the zone but not
    // the other, so no arrow-hero lines can appear.
    auto* arrow = Circle("arrow", {-0.6f, 0}, 0.3f, true, true, 9);
    Circle("hero", {0.6f, 0}, 0.3f, false, true, 8);
    zone->GetComponent<TriggerLog>()->SetTriggerLayers(~LayerMask(1 << 9));
    Step();
    EXPECT_EQ(Log(), (Lines{"arrow>enter:zone", "zone>enter:hero", "hero>enter:zone"}))
        << "the other side and other layers are told";
    Log().clear();
    Step();
    EXPECT_EQ(Log(), (Lines{"arrow>stay:zone", "zone>stay:hero", "hero>stay:zone"}));
    Log().clear();
    arrow->SetEnabled(false);
    EXPECT_EQ(Log(), (Lines{"arrow>exit:zone"}));

    // Let in again between steps: heard from the next step on.
    arrow->SetEnabled(true);
    Step();
    Log().clear();
    // The arrow's contact existed all along, only the zone's side of it was muted. Opening the
    // mask replays no enter, so the first thing the zone hears about this arrow is a stay.
    zone->GetComponent<TriggerLog>()->SetTriggerLayers(LayerMask::Everything);
    Step();
    EXPECT_EQ(Log(), (Lines{"zone>stay:arrow", "arrow>stay:zone", "zone>stay:hero", "hero>stay:zone"}));
}

TEST_F(TriggerTest, StaysFollowLayersThatChangedEarlierInTheSameStep) {
    struct Case {
        bool openCounter, moveObject;
    };
    // The counter can start to hear a either because its own mask widens or because a moves to a
    // layer it already accepts. Both must take effect within the running step.
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        Application::ResetForTests();
        // The counter is the zone's only stay handler.
        auto* zone = Object("zone", {0, 0}, false)->AddComponent<BoxCollider2D>();
        zone->size = {2, 2};
        zone->isTrigger = true;
        auto* counter = zone->gameObject()->AddComponent<StayCounter>();
        counter->SetTriggerLayers(1 << 8);
        auto* a = Circle("a", {0, 0}, 0.5f, false, true, 9);
        Step();
        Step();
        EXPECT_EQ(counter->stays, 0) << "layer 9 is left out";
        // At x = 5 the opener is well clear of the zone, which ends at 1, so its enter handler
        // can't run until it is moved.
        auto* opener = Circle("opener", {5, 0}, 0.5f, false, true)->gameObject()->AddComponent<RoutesChanger>();
        if (c.openCounter) opener->open = counter;
        if (c.moveObject) {
            opener->move = a->gameObject();
            opener->toLayer = 8;
        }
        Step();
        // In the coming step the opener's own contact is only entered, so the single stay counted
        // must be that of a, let through by the change made during the enters.
        opener->transform().SetPosition({0.5f, 0});  // enters the zone in the next step, before its stays
        Step();
        EXPECT_EQ(counter->stays, 1) << "heard in the step of the change, " << (c.openCounter ? "opened" : "moved");
    }
}

TEST_F(TriggerTest, UnregisteringACrowdedColliderEndsExactlyItsContactsInPairOrder) {
    // Enough pairs for the step's bulk sorting; the middle one pairs as the lower
    // id with later circles and as the higher id with earlier ones.
    std::vector<CircleCollider2D*> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(Circle("c" + std::to_string(i), {0.01f * i, 0}, 1, true, true));
    Step();
    // The centres spread over no more than 0.39 while each radius is 1, so every circle overlaps
    // every other: 780 pairs.
    const int all = 40 * 39 / 2;
    EXPECT_EQ(Physics2D::ContactCount(), all);
    Log().clear();
    crowd[20]->SetEnabled(false);
    Lines expected;
    // Walking the partners in creation order gives pair order as well. c20 is the higher side for
    // partners 0 to 19, which are therefore told first, and the lower side for 21 to 39, where it
    // is told first itself.
    for (int i = 0; i < 40; ++i) {
        if (i == 20) continue;
        const std::string other = "c" + std::to_string(i);
        if (i < 20) {
            expected.push_back(other + ">exit:c20");
            expected.push_back("c20>exit:" + other);
        } else {
            expected.push_back("c20>exit:" + other);
            expected.push_back(other + ">exit:c20");
        }
    }
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(Physics2D::ContactCount(), all - 39);
    Log().clear();
    Step();
    EXPECT_EQ(std::count_if(Log().begin(), Log().end(), [](const std::string& l) { return l.find("c20") != std::string::npos; }), 0);
    // The 39 pairs of c20 are gone, which leaves 741 contacts, each heard by two sides: 1482
    // lines.
    EXPECT_EQ(static_cast<int>(Log().size()), 2 * (all - 39)) << "every other pair stays";
}

TEST_F(TriggerTest, CollidersSwitchedOffAndOnBetweenStepsKeepCreationOrder) {
    // A sensor over a row of members (more than the grid's threshold), switched
    // off and on between steps the way pools do: the leavers' places and the
    // comers, old ids and new, must fall back into creation order.
    Box("sensor", {0, 0}, {40, 4}, true, true);
    std::vector<CircleCollider2D*> row;
    // The members have neither trigger nor body and lie within the sensor's x range of -20 to 20.
    // Each can pair with the sensor and with nothing else, so the contacts number one less than
    // the colliders throughout.
    for (int i = 0; i < 30; ++i) row.push_back(Circle("m" + std::to_string(i), {-15.0f + i, 0}, 0.3f, false, false));
    Step();
    EXPECT_EQ(Physics2D::ContactCount(), 30);
    const auto enters = [] {
        Lines out;
        for (const std::string& l : Log())
            if (l.rfind("sensor>enter:", 0) == 0) out.push_back(l.substr(13));
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        int colliders;
        Lines entering;
    };
    // The cases build on one another. The first keeps all 31 colliders, the second takes four off
    // and adds one back and one new for 29, and the third brings three back and takes two off for
    // 30.
    const std::vector<Case> cases = {
        {"off then on again before the step", [&] { row[5]->SetEnabled(false); row[5]->SetEnabled(true); }, 31, {"m5"}},
        {"several off, one back, one new",
         [&] {
             for (int i : {3, 7, 12, 20}) row[static_cast<size_t>(i)]->SetEnabled(false);
             row[12]->SetEnabled(true);
             row.push_back(Circle("m30", {0.5f, 0}, 0.3f, false, false));
         },
         29, {"m12", "m30"}},
        {"back in reverse order, one leaving again",
         [&] {
             for (int i : {20, 7, 3}) row[static_cast<size_t>(i)]->SetEnabled(true);
             row[30]->SetEnabled(false);
             row[0]->gameObject()->SetActive(false);
         },
         30, {"m3", "m7", "m20"}},
    };
    for (const Case& c : cases) {
        Log().clear();
        c.change();
        EXPECT_EQ(Physics2D::ColliderCount(), c.colliders) << c.what;
        Collider2D* found[64];
        const int n = Physics2D::GetColliders(found);
        ASSERT_EQ(n, c.colliders) << c.what;
        // Instance ids grow with creation, so ascending ids mean creation order. A collider that
        // is switched on again keeps its id and must return to its old place instead of joining at
        // the end.
        EXPECT_TRUE(std::is_sorted(found, found + n, [](Collider2D* a, Collider2D* b) {
            return a->GetInstanceID() < b->GetInstanceID();
        })) << c.what;
        // The change has already delivered the exits of colliders switched off; clearing again
        // leaves only what the step itself reports.
        Log().clear();
        Step();
        EXPECT_EQ(enters(), c.entering) << c.what;
        EXPECT_EQ(Physics2D::ContactCount(), c.colliders - 1) << c.what;
    }
}

TEST_F(TriggerTest, InstantiatedTemplateCollidersTakePart) {
    auto* tmpl = GameObject::CreateTemplate("Pickup");
    tmpl->AddComponent<TriggerLog>();
    tmpl->AddComponent<Rigidbody2D>();
    auto* c = tmpl->AddComponent<CircleCollider2D>();
    c->radius = 0.3f;
    c->isTrigger = true;
    Box("player", {2, 0}, {1, 1}, false, false);
    Step();
    EXPECT_EQ(Physics2D::ColliderCount(), 1) << "templates never register";

    // The copy must carry the template's log, body and collider settings: without the copied body
    // and trigger flag nothing would pair, and without the log its own line would be missing. It
    // is created after the player, so the player's side comes first.
    GameObject* copy = Instantiate(tmpl, Vector3{2, 0, 0}, 0);
    auto* cc = copy->GetComponent<CircleCollider2D>();
    ASSERT_NE(cc, nullptr);
    EXPECT_FLOAT_EQ(cc->radius, 0.3f);
    EXPECT_TRUE(cc->isTrigger);
    Step();
    EXPECT_EQ(Log(), (Lines{"player>enter:Pickup(Clone)", "Pickup(Clone)>enter:player"}));
}

TEST_F(TriggerTest, DynamicBodiesIntegrateVelocityAndSpin) {
    auto* g = Object("rock", {1, 2}, false);
    auto* rb = g->AddComponent<Rigidbody2D>();
    // With gravity left out, velocity alone moves the body. Fifty steps of 0.02 s take it from (1,
    // 2) by (2, -1) to (3, 1) and turn it by 90 degrees.
    rb->gravityScale = 0;
    rb->velocity = {2, -1};
    rb->angularVelocity = 90;
    for (int i = 0; i < 50; ++i) Step();  // one second
    EXPECT_NEAR(rb->position().x, 3, 1e-3);
    EXPECT_NEAR(rb->position().y, 1, 1e-3);
    EXPECT_NEAR(rb->rotation(), 90, 1e-2);

    rb->MovePosition({-4, 4});
    Step();
    EXPECT_NEAR(rb->position().x, -4, 1e-4) << "a move target replaces this step's velocity";
    Step();
    // The move target lasts for one step only. Velocity then takes over again: 2 units per second
    // for 0.02 s adds 0.04 to -4.
    EXPECT_NEAR(rb->position().x, -3.96f, 1e-4);
}

TEST_F(TriggerTest, BroadPhaseAgreesWithBruteForceAtAnyCellSize) {
    Random::InitState(7);
    std::vector<Collider2D*> all;
    // Dense enough that cells hold several layers, triggers and solids together.
    for (int i = 0; i < 150; ++i) {
        // Draws inside braces are evaluated from left to right, so a seed gives the same scene
        // each time; plain function arguments carry no such guarantee.
        Vector2 p{Random::Range(-10.0f, 10.0f), Random::Range(-10.0f, 10.0f)};
        // The trigger flag and the shape both come from i % 3: circles are solid, while boxes and
        // capsules are triggers. Bodies go to the circles and boxes with an even index, and the
        // capsules get none.
        bool trigger = i % 3 != 0, body = i % 2 == 0;
        int kind = i % 3;
        if (kind == 0) all.push_back(Circle("c" + std::to_string(i), p, Random::Range(0.1f, 1.5f), trigger, body));
        if (kind == 1)
            all.push_back(Box("b" + std::to_string(i), p, {Random::Range(0.1f, 3.0f), Random::Range(0.1f, 3.0f)}, trigger, body));
        if (kind == 2) {
            auto* cap = Object("p" + std::to_string(i), p, false)->AddComponent<CapsuleCollider2D>();
            cap->size = {Random::Range(0.2f, 1.0f), Random::Range(0.5f, 3.0f)};
            cap->isTrigger = trigger;
            cap->transform().SetRotationZ(Random::Range(0.0f, 360.0f));
            all.push_back(cap);
        }
    }
    for (size_t i = 0; i < all.size(); ++i) all[i]->gameObject()->SetLayer(8 + static_cast<int>(i % 4));
    // One huge zone lands in the oversized list.
    all.push_back(Box("field", {0, 0}, {40, 40}, true, false));

    // The first pass passes false and so runs without any ignore rule; the second sets them all on
    // the same scene, so contacts that already stand have to end as well.
    for (bool matrix : {false, true}) {
        // Layers kept apart within themselves, from one other, and one kept from all.
        Physics2D::IgnoreLayerCollision(8, 8, matrix);
        Physics2D::IgnoreLayerCollision(9, 10, matrix);
        for (int l = 0; l < 32; ++l) Physics2D::IgnoreLayerCollision(11, l, matrix);
        std::set<std::pair<int, int>> expected;
        // The reference takes each unordered pair once, with the older collider first, and applies
        // the pairing rules directly: a trigger on either side, a body on either side, and layers
        // that may meet. No two colliders share a body here, so that rule needs no check.
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                Collider2D *a = all[i], *b = all[j];
                bool qualifies = (a->isTrigger || b->isTrigger) && (a->attachedRigidbody() || b->attachedRigidbody()) &&
                                 !Physics2D::GetIgnoreLayerCollision(a->layer(), b->layer());
                if (qualifies && a->IsTouching(*b)) expected.insert({a->GetInstanceID(), b->GetInstanceID()});
            }
        // Guards the comparison below, which would prove little if hardly any pairs qualified.
        ASSERT_GT(expected.size(), 20u);

        // The sizes run from cells smaller than many of the shapes up to one larger than the
        // 40-unit field. Cell size may affect speed but never the result.
        for (float cell : {0.25f, 1.0f, 3.0f, 100.0f}) {
            Physics2D::SetCellSize(cell);
            // The bodies made by Circle and Box are kinematic and have no velocity, so nothing
            // moves and the expected set holds for each cell size.
            Step();
            EXPECT_EQ(Physics2D::ContactCount(), static_cast<int>(expected.size()))
                << "cell " << cell << " matrix " << matrix;
            // Overlap queries see the same picture.
            size_t touching = 0;
            std::array<Collider2D*, 256> buf{};
            // Overlap queries ignore triggers, bodies and the layer matrix, so this count is
            // larger than the contacts. Each touching pair is found from both sides, which is why
            // the reference below also walks ordered pairs.
            for (auto* c : all) touching += Physics2D::OverlapCollider(*c, buf);
            size_t brute = 0;
            for (auto* a : all)
                for (auto* b : all) brute += a != b && a->IsTouching(*b);
            EXPECT_EQ(touching, brute) << "cell " << cell;
        }
    }
}

TEST_F(TriggerTest, EntersComeInPairOrderWhateverOrderCollidersCameIn) {
    // Small, middling and large worlds pair by different means; all must deliver by
    // (lower id, higher id), the lower side first.
    for (int count : {15, 90, 4500}) {
        Application::ResetForTests();
        Log().clear();
        Random::InitState(static_cast<uint32_t>(count));
        std::vector<CircleCollider2D*> all;
        std::vector<int> cluster(static_cast<size_t>(count));
        // Neighbouring indices share a cluster number at first, three to a cluster. The shuffle
        // then spreads the members of each cluster over the whole id range, so being close in
        // space says nothing about being close in id.
        for (int i = 0; i < count; ++i) cluster[static_cast<size_t>(i)] = i / 3;
        for (int i = count - 1; i > 0; --i) std::swap(cluster[static_cast<size_t>(i)], cluster[static_cast<size_t>(Random::Range(0, i + 1))]);
        for (int i = 0; i < count; ++i) {
            // Threes far apart, members created far apart in id order.
            const Vector2 at{static_cast<float>(cluster[static_cast<size_t>(i)] % 60) * 10,
                             static_cast<float>(cluster[static_cast<size_t>(i)] / 60) * 10};
            all.push_back(Circle(std::to_string(i), at + Vector2{0.1f * static_cast<float>(i % 3), 0}, 1, i % 2 == 0, i % 3 != 1));
        }
        // Registered again in a shuffled order.
        for (auto* c : all) c->SetEnabled(false);
        std::vector<CircleCollider2D*> shuffled = all;
        for (int i = count - 1; i > 0; --i) std::swap(shuffled[static_cast<size_t>(i)], shuffled[static_cast<size_t>(Random::Range(0, i + 1))]);
        for (auto* c : shuffled) c->SetEnabled(true);

        std::vector<std::pair<int, int>> pairs;  // indices into all, in id order
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j) {
                // Comparing clusters first keeps the double loop cheap; 4500 colliders give about
                // ten million pairs, and nearly all of them stop here.
                if (cluster[static_cast<size_t>(i)] != cluster[static_cast<size_t>(j)]) continue;
                CircleCollider2D *a = all[static_cast<size_t>(i)], *b = all[static_cast<size_t>(j)];
                if ((a->isTrigger || b->isTrigger) && (a->attachedRigidbody() || b->attachedRigidbody())) pairs.push_back({i, j});
            }
        ASSERT_GT(pairs.size(), static_cast<size_t>(count / 4));
        Lines expected;
        for (auto [i, j] : pairs) {
            expected.push_back(std::to_string(i) + ">enter:" + std::to_string(j));
            expected.push_back(std::to_string(j) + ">enter:" + std::to_string(i));
        }
        Step();
        EXPECT_EQ(Log(), expected) << count << " colliders";

        // One of a middle three leaves: its exits name both partners in pair order.
        Log().clear();
        auto [lo, hi] = pairs[pairs.size() / 2];
        all[static_cast<size_t>(hi)]->SetEnabled(false);
        Lines exits;
        // The collider that leaves can be the higher side of one pair and the lower side of
        // another. Filtering the ordered list keeps both its exits in pair order, with the lower
        // id told first in each.
        for (auto [i, j] : pairs)
            if (i == hi || j == hi) {
                exits.push_back(std::to_string(i) + ">exit:" + std::to_string(j));
                exits.push_back(std::to_string(j) + ">exit:" + std::to_string(i));
            }
        EXPECT_EQ(Log(), exits) << count << " colliders, " << lo << " and " << hi;
    }
}

TEST_F(TriggerTest, ShapesFollowEveryChangeOfTheirTransformsParentsAndSettings) {
    // A collider under two parents starts well away from a target; each change
    // must bring it onto the target in the next step, though the step before
    // saw it unchanged (shapes are only derived again when something moved).
    enum class Kind { Circle, Box, Capsule };
    struct Case {
        const char* name;
        Kind kind;
        Vector3 childAt;
        std::function<void(Transform& grand, Transform& parent, Collider2D& c, Transform& anchor)> change;
    };
    // The target covers x from 4.5 to 5.5. Each change either brings the child's centre to (5, 0)
    // or stretches its shape to x = 5. A child at (0, 5) turned by -90 degrees lands on (5, 0),
    // one at (1, 0) under a scale of 5 does too, and a radius of 5 reaches there from the origin.
    const Case cases[] = {
        {"parent moved", Kind::Circle, {}, [](Transform&, Transform& p, Collider2D&, Transform&) { p.SetPosition({5, 0, 0}); }},
        {"grandparent moved", Kind::Circle, {}, [](Transform& g, Transform&, Collider2D&, Transform&) { g.SetLocalPosition({5, 0, 0}); }},
        {"parent turned", Kind::Circle, {0, 5, 0}, [](Transform&, Transform& p, Collider2D&, Transform&) { p.SetLocalRotationZ(-90); }},
        {"grandparent turned", Kind::Circle, {0, 5, 0}, [](Transform& g, Transform&, Collider2D&, Transform&) { g.SetRotationZ(-90); }},
        {"parent scaled", Kind::Circle, {1, 0, 0}, [](Transform&, Transform& p, Collider2D&, Transform&) { p.SetLocalScale({5, 5, 1}); }},
        {"moved to another parent", Kind::Circle, {},
         [](Transform&, Transform&, Collider2D& c, Transform& a) { c.transform().SetParent(&a, false); }},
        {"moved itself", Kind::Circle, {}, [](Transform&, Transform&, Collider2D& c, Transform&) { c.transform().SetLocalPosition({5, 0, 0}); }},
        {"offset", Kind::Circle, {}, [](Transform&, Transform&, Collider2D& c, Transform&) { c.offset = {5, 0}; }},
        {"radius", Kind::Circle, {}, [](Transform&, Transform&, Collider2D& c, Transform&) { static_cast<CircleCollider2D&>(c).radius = 5; }},
        {"box size", Kind::Box, {}, [](Transform&, Transform&, Collider2D& c, Transform&) { static_cast<BoxCollider2D&>(c).size = {10, 1}; }},
        {"capsule direction", Kind::Capsule, {},
         [](Transform&, Transform&, Collider2D& c, Transform&) { static_cast<CapsuleCollider2D&>(c).direction = CapsuleDirection2D::Horizontal; }},
    };
    for (const Case& k : cases) {
        Application::ResetForTests();
        Log().clear();
        Box("target", {5, 0}, {1, 1}, true, true, 3);
        auto* anchor = GameObject::Create("anchor");
        // Reparenting with false keeps the child's local position of zero, so the child lands on
        // the anchor's place over the target.
        anchor->transform().SetPosition(Vector2{5, 0});
        auto* grand = GameObject::Create("grand");
        auto* parent = GameObject::Create("parent", &grand->transform());
        auto* child = Object("child", {}, true);
        child->transform().SetParent(&parent->transform(), false);
        child->transform().SetLocalPosition(k.childAt);
        Collider2D* c = nullptr;
        if (k.kind == Kind::Circle) c = child->AddComponent<CircleCollider2D>();
        if (k.kind == Kind::Box) c = child->AddComponent<BoxCollider2D>();
        if (k.kind == Kind::Capsule) {
            auto* cap = child->AddComponent<CapsuleCollider2D>();
            // Upright, the capsule reaches only 0.5 sideways. Turned horizontal, its length of 10
            // reaches x = 5 and so overlaps the target.
            cap->size = {1, 10};
            c = cap;
        }
        // The first step derives the shape and the second sees it unchanged. A change that fails
        // to mark the shape as outdated would then leave the old one in use and show up below.
        Step();
        Step();
        ASSERT_TRUE(Log().empty()) << k.name;
        k.change(grand->transform(), parent->transform(), *c, anchor->transform());
        // The mask leaves out layer 3, the target's, so the child's collider is the only one that
        // can answer. The query comes before the step and must bring the shape up to date by
        // itself.
        EXPECT_EQ(Physics2D::OverlapPoint(Vector2{4.6f, 0}, ~(1 << 3)), c) << k.name << ": queries see it at once";
        Step();
        EXPECT_EQ(Log(), (Lines{"target>enter:child", "child>enter:target"})) << k.name;
    }
}

TEST_F(TriggerTest, SameSeedGivesTheSameEventsInTheSameOrder) {
    auto run = [this] {
        Application::ResetForTests();
        Log().clear();
        Random::InitState(99);
        for (int i = 0; i < 60; ++i) {
            Vector2 p{Random::Range(-5.0f, 5.0f), Random::Range(-5.0f, 5.0f)};
            auto* c = Circle("o" + std::to_string(i), p, Random::Range(0.2f, 1.0f), i % 4 == 0, i % 3 == 0);
            if (auto* rb = c->GetComponent<Rigidbody2D>()) rb->velocity = {Random::Range(-3.0f, 3.0f), Random::Range(-3.0f, 3.0f)};
        }
        for (int s = 0; s < 100; ++s) Step();
        // The lambda returns a copy of the log, so the clear at the start of the second run
        // doesn't touch the first result.
        return Log();
    };
    Lines first = run();
    ASSERT_GT(first.size(), 100u);
    EXPECT_EQ(run(), first);
}

// An aimed projectile's handlers, as the contract of SetPairsOnlyWith asks: every
// call about another collider is dropped while the aim lives.
class AimedLog : public engine::Behaviour<AimedLog> {
public:
    // Yields null once the object is destroyed. An aim that is merely inactive still counts as
    // alive.
    Ref<GameObject> aim;
    void OnTriggerEnter2D(Collider2D* o) override { Add("enter", o); }
    void OnTriggerStay2D(Collider2D* o) override { Add("stay", o); }
    void OnTriggerExit2D(Collider2D* o) override { Add("exit", o); }

private:
    void Add(const char* kind, Collider2D* o) {
        // With no living aim, whether it was never set, was dropped or has been destroyed, the
        // condition fails and each call is logged.
        if (GameObject* a = aim.get(); a && o->gameObject() != a) return;
        TriggerLog::Note(gameObject(), kind, o);
    }
};

// Arrows aimed into a crowd, with and without the filter, must hear and be heard
// alike: while the aim lives, through its destruction (at the frame end and at
// once), a new aim, an aim dropped by hand and an aim waiting disabled.
TEST_F(TriggerTest, APairFilterChangesNoCallAndSkipsTheCrowdsContacts) {
    struct Run {
        Lines log;
        long contacts = 0;
    };
    // Whether the filter is on never affects how many random numbers are drawn, so both runs of a
    // seed build the same scene and aim alike. Any difference in the log must then come from the
    // filter.
    const auto run = [this](uint32_t seed, int enemies, bool filter) {
        Application::ResetForTests();
        Log().clear();
        Random::InitState(seed);
        // Crowd members don't pair with each other, nor arrows with each other. The contacts that
        // remain are between arrows and crowd, and with the two big zones.
        Physics2D::IgnoreLayerCollision(8, 8);
        Physics2D::IgnoreLayerCollision(9, 9);
        std::vector<Ref<GameObject>> crowd;
        for (int i = 0; i < enemies; ++i) {
            const Vector2 at{Random::Range(-5.0f, 5.0f), Random::Range(-5.0f, 5.0f)};
            // Most hear nothing; every seventh hears everything, so arrows still pair with it.
            const bool listens = i % 7 == 3;
            auto* g = Object("e" + std::to_string(i), at, listens);
            g->SetLayer(8);
            g->AddComponent<Rigidbody2D>()->velocity = {Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
            auto* c = g->AddComponent<CircleCollider2D>();
            c->radius = Random::Range(0.3f, 0.8f);
            c->isTrigger = true;
            crowd.push_back(g);
        }
        // Oversized zones: one that hears nothing on the crowd's layer, one that hears all.
        auto* mute = Object("mute", {0, 0}, false);
        mute->SetLayer(8);
        auto* muteBox = mute->AddComponent<BoxCollider2D>();
        muteBox->size = {30, 30};
        muteBox->isTrigger = true;
        Box("zone", {0, 0}, {30, 30}, true, false);
        std::vector<AimedLog*> arrows;
        for (int i = 0; i < 16; ++i) {
            auto* g = Object("a" + std::to_string(i), {Random::Range(-6.0f, 6.0f), Random::Range(-6.0f, 6.0f)}, false);
            g->SetLayer(9);
            g->AddComponent<Rigidbody2D>()->velocity = {Random::Range(-12.0f, 12.0f), Random::Range(-12.0f, 12.0f)};
            auto* c = g->AddComponent<CircleCollider2D>();
            c->radius = Random::Range(0.1f, 0.4f);
            c->isTrigger = true;
            auto* log = g->AddComponent<AimedLog>();
            arrows.push_back(log);
        }
        // The handler's aim and the collider's filter must always name the same target. If only
        // one changed, the filter could skip contacts that the handler would have acted on. A null
        // target lifts both.
        const auto aimAt = [&](int arrow, GameObject* target) {
            arrows[static_cast<size_t>(arrow)]->aim = target;
            if (filter) arrows[static_cast<size_t>(arrow)]->GetComponent<Collider2D>()->SetPairsOnlyWith(target);
        };
        // Several arrows may draw the same target, so an aim can vanish through an event meant for
        // another arrow; the schedule below checks each aim before using it.
        for (int i = 0; i < 16; ++i) aimAt(i, crowd[static_cast<size_t>(Random::Range(0, enemies))].get());
        const auto aimOf = [&](int arrow) { return arrows[static_cast<size_t>(arrow)]->aim.get(); };
        Run r;
        // The schedule takes arrows through the ways an aim can change: destroyed at the end of a
        // frame (10), destroyed at once (15), replaced by another living enemy (20), dropped by
        // hand (25), and inactive from step 30 to 45. At step 50 the aims of the even arrows from
        // 6 to 14 are destroyed together.
        for (int s = 0; s < 90; ++s) {
            if (s == 10 && aimOf(0)) Destroy(aimOf(0));
            if (s == 15 && aimOf(1)) DestroyImmediate(aimOf(1));
            if (s == 20)
                for (const auto& e : crowd)
                    if (e && e.get() != aimOf(2)) {
                        aimAt(2, e.get());
                        break;
                    }
            if (s == 25) aimAt(3, nullptr);
            if (s == 30 && aimOf(4)) aimOf(4)->SetActive(false);
            if (s == 45 && aimOf(4)) aimOf(4)->SetActive(true);
            if (s == 50)
                for (int a = 5; a < 16; ++a)
                    if (GameObject* t = arrows[static_cast<size_t>(a)]->aim.get(); t && a % 2 == 0) Destroy(t);
            Step();
            // Adds up the contacts standing after each step, so a contact that lasts ten steps
            // counts ten times.
            r.contacts += Physics2D::ContactCount();
        }
        r.log = Log();
        return r;
    };
    for (uint32_t seed : {5u, 11u, 23u})
    for (int enemies : {6, 150}) {  // a world without a grid, and one with
        const Run plain = run(seed, enemies, false);
        const Run filtered = run(seed, enemies, true);
        EXPECT_EQ(filtered.log, plain.log) << enemies << " enemies, seed " << seed;
        // Equal logs alone would also result from a filter that does nothing. The smaller sum
        // shows that pairs were really skipped.
        EXPECT_LT(filtered.contacts, plain.contacts) << enemies << " enemies, seed " << seed;
        // The arrows heard their aims, and the crowd once the aims went.
        const auto arrowLines = std::count_if(plain.log.begin(), plain.log.end(), [](const std::string& l) {
            return l.size() > 2 && l[0] == 'a' && std::isdigit(static_cast<unsigned char>(l[1]));
        });
        if (enemies > 100) {
            EXPECT_GT(arrowLines, 20) << "seed " << seed;
        }
    }
}

// A collider passing through a silent one while aimed elsewhere must not hit it on
// the step after the aim goes, but does hit one it reaches later.
TEST_F(TriggerTest, WhatAFilterPassedByCountsAsEnteredWhenItLifts) {
    auto* aim = Circle("aim", {20, 0}, 0.5f, true, true, 8);
    auto* inside = Object("inside", {0, 0}, false);
    // This object has no log, so whatever the test records comes from the arrow's side.
    inside->AddComponent<CircleCollider2D>()->radius = 1;
    auto* ahead = Object("ahead", {3, 0}, false);
    ahead->AddComponent<CircleCollider2D>()->radius = 1;
    auto* arrow = Object("arrow", {0, 0}, false);
    arrow->AddComponent<Rigidbody2D>();
    auto* tip = arrow->AddComponent<CircleCollider2D>();
    tip->radius = 0.2f;
    tip->isTrigger = true;
    arrow->AddComponent<AimedLog>()->aim = aim->gameObject();
    tip->SetPairsOnlyWith(aim->gameObject());
    Step();
    // The arrow sits inside this circle, yet the filter admits only the aim, so no contact is
    // made.
    EXPECT_EQ(Physics2D::ContactCount(), 0);
    Destroy(aim->gameObject());
    Step();  // the aim goes at this frame's end
    Step();
    EXPECT_EQ(Physics2D::ContactCount(), 1);
    EXPECT_EQ(Log(), (Lines{"arrow>stay:inside"})) << "still inside, as a contact already entered";
    Log().clear();
    // At 2.5 the arrow covers x from 2.3 to 2.7. It has left the inside circle, which ends at 1,
    // and lies within the one ahead, which covers 2 to 4.
    arrow->transform().SetPosition(Vector2{2.5f, 0});
    Step();
    EXPECT_EQ(Log(), (Lines{"arrow>exit:inside", "arrow>enter:ahead"}));
}

// Only what the filter passed by at the last step counts as entered: a collider that
// joined since, or moved onto the arrow since, enters as any other would.
TEST_F(TriggerTest, WhatJoinedOrMovedInSinceTheLastStepEntersWhenAFilterLifts) {
    for (const bool gridded : {false, true}) {
        Application::ResetForTests();
        Log().clear();
        // Far off: a world big enough for the grid, none of it near the arrow.
        if (gridded)
            for (int i = 0; i < 30; ++i) Circle("far" + std::to_string(i), {40.0f + static_cast<float>(i), 0}, 0.2f, true, true);
        auto* aim = Circle("aim", {20, 0}, 0.5f, true, true, 8);
        Object("inside", {0, 0}, false)->AddComponent<CircleCollider2D>()->radius = 1;
        GameObject* mover = Object("mover", {5, 0}, false);
        mover->AddComponent<CircleCollider2D>()->radius = 0.5f;
        GameObject* returner = Object("returner", {0, 0.5f}, false);
        returner->AddComponent<CircleCollider2D>()->radius = 0.5f;
        auto* arrow = Object("arrow", {0, 0}, false);
        arrow->AddComponent<Rigidbody2D>();
        auto* tip = arrow->AddComponent<CircleCollider2D>();
        tip->radius = 0.2f;
        tip->isTrigger = true;
        arrow->AddComponent<AimedLog>()->aim = aim->gameObject();
        tip->SetPairsOnlyWith(aim->gameObject());
        // Switched off before the first step, so the filter never passes it by, although it is
        // older than the arrow and lies right on it.
        returner->SetActive(false);
        Step();
        Destroy(aim->gameObject());
        Step();  // the last step the filter stands; the aim goes at this frame's end
        Object("newcomer", {0, 0}, false)->AddComponent<CircleCollider2D>()->radius = 0.5f;
        // Moved from 5 to 0.3, where its radius of 0.5 covers the arrow at the origin. In the last
        // filtered step the two were still apart.
        mover->transform().SetPosition(Vector2{0.3f, 0});
        returner->SetActive(true);
        Step();
        // The inside circle is the oldest of the four but comes last, because enters are delivered
        // before stays. The three enters follow creation order.
        EXPECT_EQ(Log(), (Lines{"arrow>enter:mover", "arrow>enter:returner", "arrow>enter:newcomer", "arrow>stay:inside"}))
            << (gridded ? "with the grid" : "without it");
    }
}

// A side that quiets its stays while its flag is up hears none then, while the
// other side still does; the flag is read at each step, and registering again
// forgets it.
TEST_F(TriggerTest, AQuietedSideHearsNoStaysWhileItsFlagIsUp) {
    Box("wall", {0, 0}, {2, 2}, true, false);
    auto* walker = Circle("walker", {0, 0}, 0.5f, false, true);
    bool attacking = false;
    // The collider is given the flag's address, not its value, so later changes to the variable
    // count without another call. The variable has to live as long as the collider may read it.
    walker->QuietStaysWhile(&attacking);
    Step();
    Step();
    EXPECT_EQ(Log(), (Lines{"wall>enter:walker", "walker>enter:wall", "wall>stay:walker", "walker>stay:wall"}));
    Log().clear();
    attacking = true;
    Step();
    EXPECT_EQ(Log(), (Lines{"wall>stay:walker"}));
    Log().clear();
    attacking = false;
    Step();
    EXPECT_EQ(Log(), (Lines{"wall>stay:walker", "walker>stay:wall"}));
    Log().clear();
    // The flag stays up through the switch, yet the walker hears its stay again afterwards. That
    // shows the link to the flag was dropped, as the flag itself never went down.
    attacking = true;
    walker->SetEnabled(false);
    walker->SetEnabled(true);
    Step();
    Step();
    EXPECT_EQ(Log(), (Lines{"wall>exit:walker", "walker>exit:wall", "wall>enter:walker", "walker>enter:wall",
                            "wall>stay:walker", "walker>stay:wall"}));
}

// A listener that acts on stays only while it is not busy, logging the stays it acts
// on; now and then it destroys the other side from inside a stay.
class BusyLog : public engine::Behaviour<BusyLog> {
public:
    bool busy = false;
    int staysHeard = 0;
    void OnTriggerEnter2D(Collider2D* o) override { Add("enter", o); }
    void OnTriggerStay2D(Collider2D* o) override {
        // Counted before the busy check so that calls which go on to do nothing show up too; those
        // are the ones quieting should save.
        ++staysHeard;
        if (busy) return;
        Add("stay", o);
        // One acting stay in 40 destroys the other side. The number is drawn only when a stay
        // acts, so a missing or extra acting call would shift all later draws and make the logs
        // drift apart. It comes last because the other object is gone after it.
        if (Random::Range(0, 40) == 0) DestroyImmediate(o->gameObject());
    }
    void OnTriggerExit2D(Collider2D* o) override { Add("exit", o); }

private:
    void Add(const char* kind, Collider2D* o) {
        TriggerLog::Note(gameObject(), kind, o);
    }
};

// A crowd whose listeners go busy and idle at random, with and without quieting
// their stays while busy: the same calls act in the same order, fewer are made.
TEST_F(TriggerTest, QuietedStaysChangeNoCallThatActs) {
    struct Run {
        Lines log;
        long heard = 0;
    };
    const auto run = [this](uint32_t seed, int walkers, bool quiet) {
        Application::ResetForTests();
        Log().clear();
        Random::InitState(seed);
        std::vector<Ref<GameObject>> crowd;
        for (int i = 0; i < walkers; ++i) {
            const Vector2 at{Random::Range(-4.0f, 4.0f), Random::Range(-4.0f, 4.0f)};
            auto* g = Object("w" + std::to_string(i), at, false);
            g->AddComponent<Rigidbody2D>()->velocity = {Random::Range(-2.0f, 2.0f), Random::Range(-2.0f, 2.0f)};
            auto* c = g->AddComponent<CircleCollider2D>();
            c->radius = Random::Range(0.3f, 0.8f);
            c->isTrigger = i % 2 == 0;
            auto* log = g->AddComponent<BusyLog>();
            // The flag belongs to a component on the collider's own object, so the address stays
            // valid for as long as the two exist together.
            if (quiet) c->QuietStaysWhile(&log->busy);
            crowd.push_back(g);
        }
        // The wall never goes busy and is never quieted, so it goes on acting on its stays while
        // the walkers around it fall silent.
        Box("wall", {0, 0}, {6, 6}, true, false)->gameObject()->AddComponent<BusyLog>();
        Run r;
        for (int s = 0; s < 80; ++s) {
            for (const auto& g : crowd)
                if (GameObject* o = g.get(); o && Random::Range(0, 4) == 0) {
                    auto* log = o->GetComponent<BusyLog>();
                    log->busy = !log->busy;
                }
            if (s == 30)  // switched off and on: the quiet is forgotten, as the listener would set it again
                for (const auto& g : crowd)
                    if (GameObject* o = g.get()) {
                        o->SetActive(false);
                        o->SetActive(true);
                        if (quiet) o->GetComponent<Collider2D>()->QuietStaysWhile(&o->GetComponent<BusyLog>()->busy);
                    }
            Step();
        }
        // Only walkers alive at the end are counted. The logs must match, so the same ones should
        // be missing from both runs.
        for (const auto& g : crowd)
            if (GameObject* o = g.get()) r.heard += o->GetComponent<BusyLog>()->staysHeard;
        r.log = Log();
        return r;
    };
    for (uint32_t seed : {3u, 17u})
        for (int walkers : {8, 120}) {  // a world without a grid, and one with
            const Run plain = run(seed, walkers, false);
            const Run quiet = run(seed, walkers, true);
            EXPECT_EQ(quiet.log, plain.log) << walkers << " walkers, seed " << seed;
            EXPECT_LT(quiet.heard, plain.heard) << walkers << " walkers, seed " << seed;
            EXPECT_GT(plain.log.size(), 100u);
        }
}

// A listener that ignores the stays of zones ("z..."), quieting them at the enter when
// asked; entering a zone now and then destroys another walker first, so the quiet is
// asked for after a delivery nested inside the enter.
class ZoneLog : public engine::Behaviour<ZoneLog> {
public:
    // Static, so a run can set up all its listeners at once, and the count survives listeners that
    // are destroyed on the way.
    static inline bool quiet = false;
    static inline long staysHeard = 0;
    static inline std::vector<Ref<GameObject>>* victims = nullptr;
    void OnTriggerEnter2D(Collider2D* o) override {
        Add("enter", o);
        if (!IsZone(o)) return;
        if (victims && Random::Range(0, 6) == 0)
            for (auto& v : *victims)
                if (GameObject* g = v.get(); g && g != gameObject()) {
                    DestroyImmediate(g);
                    break;
                }
        if (quiet) Physics2D::QuietStaysOfThisEnter();
    }
    void OnTriggerStay2D(Collider2D* o) override {
        // Counts the stays of zones as well, although they are never logged, so the saved calls
        // can be measured.
        ++staysHeard;
        if (!IsZone(o)) Add("stay", o);
    }
    void OnTriggerExit2D(Collider2D* o) override { Add("exit", o); }

private:
    static bool IsZone(Collider2D* o) { return o->gameObject()->name()[0] == 'z'; }
    void Add(const char* kind, Collider2D* o) {
        TriggerLog::Note(gameObject(), kind, o);
    }
};

// Walkers crossing zones and each other, with and without quieting the zones' stays at
// their enters: the same calls that act, in the same order, and fewer made; the zones
// still hear their stays. Asked outside an enter, the quiet does nothing.
TEST_F(TriggerTest, StaysQuietedAtTheirEnterChangeNoCallThatActs) {
    {
        // The last enter of a step, between steps, is no enter being delivered.
        Circle("a", {0, 0}, 0.5f, true, true);
        Circle("b", {0.5f, 0}, 0.5f, true, true);
        Step();
        // If this still applied to the enter delivered last, one of the two stays expected below
        // would be missing.
        Physics2D::QuietStaysOfThisEnter();
        Log().clear();
        Step();
        EXPECT_EQ(Log(), (Lines{"a>stay:b", "b>stay:a"}));
    }
    struct Run {
        Lines log;
        long heard = 0;
    };
    const auto run = [this](uint32_t seed, int walkers, bool quiet) {
        Application::ResetForTests();
        Log().clear();
        Random::InitState(seed);
        ZoneLog::quiet = quiet;
        ZoneLog::staysHeard = 0;
        std::vector<Ref<GameObject>> crowd;
        // The pointer refers to a local vector and is set back to null before the lambda returns,
        // so no later enter can follow it to a vector that is gone.
        ZoneLog::victims = &crowd;
        // The zones stand at x = -4, 0 and 4 and are 3 wide, leaving gaps of 1 between them.
        // Walkers can leave one and enter the next, which gives fresh enters throughout the run.
        for (int z = 0; z < 3; ++z) Box("z" + std::to_string(z), {-4.0f + 4.0f * static_cast<float>(z), 0}, {3, 8}, true, false);
        for (int i = 0; i < walkers; ++i) {
            auto* g = Object("w" + std::to_string(i), {Random::Range(-7.0f, 7.0f), Random::Range(-4.0f, 4.0f)}, false);
            g->AddComponent<Rigidbody2D>()->velocity = {Random::Range(-4.0f, 4.0f), Random::Range(-1.0f, 1.0f)};
            auto* c = g->AddComponent<CircleCollider2D>();
            c->radius = Random::Range(0.2f, 0.6f);
            c->isTrigger = i % 2 == 0;
            g->AddComponent<ZoneLog>();
            crowd.push_back(g);
        }
        Run r;
        for (int s = 0; s < 80; ++s) {
            Physics2D::QuietStaysOfThisEnter();  // no enter being delivered: nothing happens
            Step();
        }
        ZoneLog::victims = nullptr;
        r.heard = ZoneLog::staysHeard;
        r.log = Log();
        return r;
    };
    for (uint32_t seed : {4u, 9u})
        for (int walkers : {6, 100}) {  // a world without a grid, and one with
            const Run plain = run(seed, walkers, false);
            const Run quiet = run(seed, walkers, true);
            EXPECT_EQ(quiet.log, plain.log) << walkers << " walkers, seed " << seed;
            EXPECT_LT(quiet.heard, plain.heard) << walkers << " walkers, seed " << seed;
            // The zones' own logs, found by the leading z, must still show stays: quieting acts on
            // the walker's side of a contact, not on the whole contact.
            const auto zoneStays = std::count_if(quiet.log.begin(), quiet.log.end(),
                                                 [](const std::string& l) { return l.rfind("z", 0) == 0 && l.find(">stay:") != std::string::npos; });
            EXPECT_GT(zoneStays, 10) << walkers << " walkers, seed " << seed;
        }
}

// Five colliders without bodies, on two named layers and one left on the default. Queries need
// neither a body nor a step, so tests can ask as soon as SetUp is done.
class QueryTest : public vtest::PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        ASSERT_TRUE(LayerMask::SetLayerName(8, "Enemy"));
        ASSERT_TRUE(LayerMask::SetLayerName(9, "Pickup"));
        enemy = LayerMask::NameToLayer("Enemy");
        pickup = LayerMask::NameToLayer("Pickup");
        // Created out of spatial order so creation order is visible.
        Circle("e2", {2, 0}, 0.5f, false, false, enemy);
        Circle("e0", {0, 0}, 0.5f, false, false, enemy);
        Box("p1", {1, 0}, {1, 1}, true, false, pickup);
        Circle("e1", {1, 0.2f}, 0.5f, true, false, enemy);
        Box("far", {20, 0}, {1, 1}, false, false);
    }
    int enemy = -1, pickup = -1;
};

TEST_F(QueryTest, OverlapsReturnCreationOrderFilteredByMask) {
    Collider2D* buf[8];
    const int all = LayerMask::Everything;
    const int enemies = LayerMask::GetMask({"Enemy"});
    const int both = LayerMask::GetMask({"Enemy", "Pickup", "NoSuchLayer"});

    struct Case {
        const char* what;
        std::function<int()> query;
        Lines names;
    };
    // The circle at (1, 0) with radius 1.2 reaches all but the far box, and results come in
    // creation order, not by distance. The point (1.2, 0.1) lies 0.22 from e1's centre and inside
    // p1, but 0.81 from e2's, beyond its radius of 0.5. The name without a layer adds nothing to
    // its mask.
    const Case cases[] = {
        {"circle all", [&] { return Physics2D::OverlapCircle({1, 0}, 1.2f, buf, all); }, {"e2", "e0", "p1", "e1"}},
        {"circle enemies", [&] { return Physics2D::OverlapCircle({1, 0}, 1.2f, buf, enemies); }, {"e2", "e0", "e1"}},
        {"point", [&] { return Physics2D::OverlapPoint({1.2f, 0.1f}, buf, all); }, {"p1", "e1"}},
        {"point enemies", [&] { return Physics2D::OverlapPoint({1.2f, 0.1f}, buf, enemies); }, {"e1"}},
        {"box turned", [&] { return Physics2D::OverlapBox({0, 0}, {0.2f, 0.2f}, 45, buf, both); }, {"e0"}},
        {"box wide", [&] { return Physics2D::OverlapBox({10, 0}, {22, 0.1f}, 0, buf, all); },
         {"e2", "e0", "p1", "e1", "far"}},
        {"all colliders", [&] { return Physics2D::GetColliders(buf, both); }, {"e2", "e0", "p1", "e1"}},
        {"nothing there", [&] { return Physics2D::OverlapCircle({50, 50}, 1, buf, all); }, {}},
        {"empty mask", [&] { return Physics2D::OverlapCircle({1, 0}, 5, buf, LayerMask::Nothing); }, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Names(buf, c.query()), c.names) << c.what;
}

TEST_F(QueryTest, SmallBufferKeepsTheFirstResultsAndSingleFormReturnsTheFirst) {
    Collider2D* two[2];
    // Four colliders match but only two fit. The return value is the number written, so a caller
    // can't tell from it that others were left out.
    EXPECT_EQ(Physics2D::OverlapCircle({1, 0}, 1.2f, std::span<Collider2D*>(two)), 2);
    EXPECT_EQ(two[0]->gameObject()->name(), "e2");
    EXPECT_EQ(two[1]->gameObject()->name(), "e0");
    EXPECT_EQ(Physics2D::OverlapPoint({1.2f, 0.1f})->gameObject()->name(), "p1");
    EXPECT_EQ(Physics2D::OverlapPoint({1.2f, 0.1f}, LayerMask::GetMask({"Enemy"}))->gameObject()->name(), "e1");
    EXPECT_EQ(Physics2D::OverlapCircle({9, 9}, 0.1f), nullptr);
}

TEST_F(QueryTest, QueriesSeeTransformsMovedSinceTheLastStep) {
    GameObject::Find("far")->transform().SetPosition({0, 5});
    EXPECT_EQ(Physics2D::OverlapPoint({0, 5})->gameObject()->name(), "far");

    // Without automatic syncing a query answers from the shapes as last synced, so the box is
    // still found at y = 5 after moving to 9.
    Physics2D::SetAutoSyncTransforms(false);
    GameObject::Find("far")->transform().SetPosition({0, 9});
    EXPECT_NE(Physics2D::OverlapPoint({0, 5}), nullptr) << "stale until synced";
    Physics2D::SyncTransforms();
    EXPECT_EQ(Physics2D::OverlapPoint({0, 5}), nullptr);
}

TEST_F(QueryTest, DisabledAndInactiveCollidersAreInvisible) {
    GameObject::Find("e0")->GetComponent<Collider2D>()->SetEnabled(false);
    GameObject::Find("p1")->SetActive(false);
    Collider2D* buf[8];
    // One collider is off by its own switch and the other through its inactive object; both drop
    // out, and the others keep their order.
    EXPECT_EQ(Names(buf, Physics2D::OverlapCircle({1, 0}, 1.2f, buf)), (Lines{"e2", "e1"}));
}

TEST_F(QueryTest, RaycastsReturnNearestFirstWithPointNormalAndFraction) {
    RaycastHit2D hits[8];
    int n = Physics2D::RaycastAll({-5, 0}, {1, 0}, 30, hits);
    ASSERT_EQ(n, 5);
    Lines order;
    for (int i = 0; i < n; ++i) order.push_back(hits[i].collider->gameObject()->name());
    // Along y = 0 the ray enters p1 at x = 0.5 and e1 at about 0.54, since e1's centre is 0.2
    // above the ray and its half chord there is 0.46. That small gap puts p1 before e1.
    EXPECT_EQ(order, (Lines{"e0", "p1", "e1", "e2", "far"}));
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4);
    EXPECT_NEAR(hits[0].point.x, -0.5f, 1e-4);
    EXPECT_NEAR(hits[0].normal.x, -1, 1e-4);
    // The fraction is the distance over the length asked for, here 4.5 of 30, or 0.15.
    EXPECT_NEAR(hits[0].fraction, 4.5f / 30, 1e-5);
    EXPECT_NEAR(hits[4].point.x, 19.5f, 1e-4);

    auto pick = Physics2D::Raycast({-5, 0}, {1, 0}, Physics2D::kInfinity, LayerMask::GetMask({"Pickup"}));
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick.collider->gameObject()->name(), "p1");
    // The nearest surface is 4.5 away, so a ray of length 4 falls short. The zero direction after
    // it must give no hit.
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 4));
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {0, 0}));

    auto inside = Physics2D::Raycast({0, 0}, {0, 1}, 10, LayerMask::GetMask({"Enemy"}));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside.distance, 0) << "a ray starting inside hits at once";
}

TEST_F(QueryTest, PairTestsDistanceAndClosestPoint) {
    auto* e0 = GameObject::Find("e0")->GetComponent<Collider2D>();
    auto* e2 = GameObject::Find("e2")->GetComponent<Collider2D>();
    auto* p1 = GameObject::Find("p1")->GetComponent<Collider2D>();
    EXPECT_FALSE(Physics2D::IsTouching(*e0, *e2));
    EXPECT_TRUE(Physics2D::IsTouching(*e0, *p1));

    auto d = Physics2D::Distance(*e0, *e2);
    ASSERT_TRUE(d.isValid);
    // The surfaces facing each other are at x = 0.5 and 1.5. The normal points from the first
    // collider to the second.
    EXPECT_NEAR(d.distance, 1.0f, 1e-4);
    EXPECT_NEAR(d.pointA.x, 0.5f, 1e-4);
    EXPECT_NEAR(d.pointB.x, 1.5f, 1e-4);
    EXPECT_NEAR(d.normal.x, 1, 1e-4);
    auto* e1 = GameObject::Find("e1")->GetComponent<Collider2D>();
    EXPECT_TRUE(Physics2D::Distance(*e1, *p1).isOverlapped());
    // Both edges are at x = 0.5. Contact without depth counts as touching, yet not as overlapping.
    EXPECT_FALSE(Physics2D::Distance(*e0, *p1).isOverlapped()) << "edges touching: distance 0";

    Vector2 c = Physics2D::ClosestPoint({0, 3}, *e0);
    EXPECT_NEAR(c.y, 0.5f, 1e-4);
    EXPECT_EQ(Physics2D::ClosestPoint({0.1f, 0.1f}, *e0), (Vector2{0.1f, 0.1f})) << "inside: the point itself";

    e2->SetEnabled(false);
    // A disabled collider has no usable shape in the world, so callers have to check isValid
    // before they read the distance.
    EXPECT_FALSE(Physics2D::Distance(*e0, *e2).isValid);
}

// The reach check must answer as touching-or-distance does for every pair of shapes,
// rotated and scaled, near and far (its box test may only pass over pairs both reject).
TEST_F(QueryTest, IsWithinAgreesWithTouchingOrDistanceForEveryShapePair) {
    Random::InitState(11);
    std::vector<Collider2D*> all;
    for (int i = 0; i < 24; ++i) {
        Vector2 p{Random::Range(-4.0f, 4.0f), Random::Range(-4.0f, 4.0f)};
        Collider2D* c = nullptr;
        if (i % 3 == 0) {
            c = Circle("c" + std::to_string(i), p, Random::Range(0.1f, 1.5f), true, false);
        } else if (i % 3 == 1) {
            c = Box("b" + std::to_string(i), p, {Random::Range(0.2f, 3.0f), Random::Range(0.2f, 2.0f)}, true, false);
        } else {
            auto* cap = Object("p" + std::to_string(i), p, false)->AddComponent<CapsuleCollider2D>();
            cap->size = {Random::Range(0.2f, 1.0f), Random::Range(0.5f, 3.0f)};
            c = cap;
        }
        c->transform().SetRotationZ(Random::Range(0.0f, 360.0f));
        // Uneven scales on turned shapes make it harder for the quick box test to agree with the
        // exact one.
        c->transform().SetLocalScale({Random::Range(0.5f, 2.0f), Random::Range(0.5f, 2.0f), 1});
        all.push_back(c);
    }
    int within = 0, apart = 0;
    for (Collider2D* a : all)
        for (Collider2D* b : all)
            for (float reach : {0.0f, -1.0f, 0.05f, 0.5f, 2.0f}) {
                const bool expected = a->IsTouching(*b) || (reach > 0.0f && a->Distance(*b).distance <= reach);
                ASSERT_EQ(a->IsWithin(*b, reach), expected)
                    << a->gameObject()->name() << " / " << b->gameObject()->name() << " reach " << reach;
                (expected ? within : apart) += 1;
            }
    EXPECT_GT(within, 200);  // both answers are well represented
    EXPECT_GT(apart, 200);
}

}  // namespace
