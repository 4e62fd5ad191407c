// Each collider keeps its proxy in a fixed slot while others join and leave, and the
// sync reads again only what moved or changed; laying everything out afresh and
// reading it all each time must give the very same calls, contacts and query answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using vtest::TriggerLog;

namespace {

using Lines = std::vector<std::string>;

class SyncTest : public vtest::PhysicsTest {
protected:
    // A seeded field changed in every way that reaches a proxy, one change after
    // another between the steps and between queries: moves of colliders and of the
    // parents above them, shape settings, trigger flags, layers, bodies switched and
    // destroyed, colliders and objects switched off and on, reparenting, handlers
    // coming and going, filters set, lifted and their targets destroyed. The log
    // holds every call, each step's contact count and each query's answer.
    Lines Run(uint32_t seed, int count, bool readAll) {
        Application::ResetForTests();
        Log().clear();
        Physics2D::SetReadAllEachSync(readAll);
        Random::InitState(seed);
        Physics2D::IgnoreLayerCollision(9, 9);
        // About as crowded at either size.
        const float half = count < 40 ? 2.5f : 8.0f;
        const auto at = [half] { return Vector2{Random::Range(-half, half), Random::Range(-half, half)}; };
        std::vector<GameObject*> holders;
        for (int i = 0; i < 6; ++i) {
            holders.push_back(GameObject::Create("h" + std::to_string(i)));
            holders.back()->transform().SetPosition(at());
        }
        std::vector<Ref<Collider2D>> all;
        for (int i = 0; i < count; ++i) {
            const std::string name = "o" + std::to_string(i);
            const bool trigger = i % 3 != 0, body = i % 2 == 0;
            Collider2D* c = nullptr;
            if (i % 3 == 0) c = Circle(name, at(), Random::Range(0.2f, 1.0f), trigger, body, 8 + i % 2);
            if (i % 3 == 1) c = Box(name, at(), {Random::Range(0.3f, 2.0f), Random::Range(0.3f, 2.0f)}, trigger, body, 8 + i % 2);
            if (i % 3 == 2) {
                auto* g = Object(name, at());
                g->SetLayer(8 + i % 2);
                if (body) g->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
                auto* cap = g->AddComponent<CapsuleCollider2D>();
                cap->size = {Random::Range(0.2f, 0.8f), Random::Range(0.5f, 2.0f)};
                cap->isTrigger = trigger;
                c = cap;
            }
            if (i % 5 == 0) c->transform().SetParent(&holders[static_cast<size_t>(i) % holders.size()]->transform(), true);
            if (auto* rb = c->GetComponent<Rigidbody2D>()) rb->velocity = {Random::Range(-2.0f, 2.0f), Random::Range(-2.0f, 2.0f)};
            all.push_back(c);
        }
        Lines log;
        const auto pick = [&]() -> Collider2D* { return all[static_cast<size_t>(Random::Range(0, count))].get(); };
        const auto query = [&] {
            std::array<Collider2D*, 64> found{};
            const int n = Physics2D::OverlapCircle(at(), Random::Range(0.5f, 3.0f), found);
            std::string line = "query:";
            for (int k = 0; k < n; ++k) line += found[static_cast<size_t>(k)]->gameObject()->name() + ",";
            log.push_back(line);
        };
        for (int s = 0; s < 160; ++s) {
            for (int m = 0; m < 6; ++m) {
                Collider2D* c = pick();
                const int kind = Random::Range(0, 15);
                if (!c) continue;
                GameObject* g = c->gameObject();
                switch (kind) {
                    case 0: holders[static_cast<size_t>(Random::Range(0, 6))]->transform().SetPosition(at()); break;
                    case 1: holders[static_cast<size_t>(Random::Range(0, 6))]->transform().SetLocalRotationZ(Random::Range(0.0f, 360.0f)); break;
                    case 2: g->transform().SetPosition(at()); break;
                    case 3:
                        if (auto* circle = dynamic_cast<CircleCollider2D*>(c)) circle->radius = Random::Range(0.1f, 1.5f);
                        if (auto* box = dynamic_cast<BoxCollider2D*>(c)) box->size = {Random::Range(0.2f, 2.5f), Random::Range(0.2f, 2.5f)};
                        if (auto* cap = dynamic_cast<CapsuleCollider2D*>(c))
                            cap->direction = cap->direction == CapsuleDirection2D::Vertical ? CapsuleDirection2D::Horizontal
                                                                                           : CapsuleDirection2D::Vertical;
                        break;
                    case 4: c->offset = {Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)}; break;
                    case 5: c->isTrigger = !c->isTrigger; break;
                    case 6: g->SetLayer(g->layer() == 8 ? 9 : 8); break;
                    case 7:
                        if (auto* rb = g->GetComponent<Rigidbody2D>()) rb->SetEnabled(!rb->enabled());
                        else g->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
                        break;
                    case 8: c->SetEnabled(!c->enabled()); break;
                    case 9:
                        g->SetActive(false);
                        g->SetActive(true);
                        break;
                    case 10:
                        g->transform().SetParent(Random::Range(0, 2) ? &holders[static_cast<size_t>(Random::Range(0, 6))]->transform() : nullptr, true);
                        break;
                    case 11:
                        if (auto* heard = g->GetComponent<TriggerLog>()) DestroyImmediate(heard);
                        else g->AddComponent<TriggerLog>();
                        break;
                    case 12: {
                        Collider2D* aim = Random::Range(0, 3) != 0 ? pick() : nullptr;
                        c->SetPairsOnlyWith(aim ? aim->gameObject() : nullptr);
                        break;
                    }
                    case 13:
                        if (Random::Range(0, 8) == 0) DestroyImmediate(g);
                        break;
                    case 14:
                        if (auto* rb = g->GetComponent<Rigidbody2D>(); rb && Random::Range(0, 4) == 0) DestroyImmediate(rb);
                        break;
                }
                if (m % 2 == 0) query();
            }
            Step();
            log.insert(log.end(), Log().begin(), Log().end());
            Log().clear();
            log.push_back("contacts:" + std::to_string(Physics2D::ContactCount()));
            query();
        }
        return log;
    }
    // A crowd that walks into one spot and piles there (every cell's entries outgrow
    // their room many times over), is thinned below the grid's size and refilled by a
    // pool, spreads out again (rooms left behind, the pool packed), and a cell size
    // change half way. Arrows fly through it, each aimed at one of the crowd.
    Lines Pile(uint32_t seed, bool readAll) {
        Application::ResetForTests();
        Log().clear();
        Physics2D::SetReadAllEachSync(readAll);
        Random::InitState(seed);
        const auto at = [](float half) { return Vector2{Random::Range(-half, half), Random::Range(-half, half)}; };
        std::vector<Ref<Collider2D>> crowd, arrows;
        for (int i = 0; i < 90; ++i) crowd.push_back(Circle("e" + std::to_string(i), at(12), 0.3f, i % 10 == 0, true, 8));
        Box("wall", {0, 0}, {1, 6}, true, false, 9);
        for (int i = 0; i < 12; ++i) arrows.push_back(Circle("a" + std::to_string(i), at(12), 0.1f, true, true, 10));
        Lines log;
        const auto query = [&](Vector2 where, float radius) {
            std::array<Collider2D*, 128> found{};
            const int n = Physics2D::OverlapCircle(where, radius, found);
            std::string line = "query:";
            for (int k = 0; k < n; ++k) line += found[static_cast<size_t>(k)]->gameObject()->name() + ",";
            log.push_back(line);
        };
        for (int s = 0; s < 240; ++s) {
            const bool gather = s < 90 || (s >= 150 && s < 200);
            for (auto& c : crowd) {
                if (!c) continue;
                Transform& t = c->transform();
                const Vector2 here{t.position().x, t.position().y};
                const Vector2 to = gather ? Vector2{0.5f, 0.0f} - here : here * 0.08f;
                t.SetPosition(here + to * 0.1f + at(0.05f));
            }
            // A pool's turnover: some switched off, some back, a few sent elsewhere.
            for (int k = 0; k < 6; ++k) {
                Collider2D* c = crowd[static_cast<size_t>(Random::Range(0, static_cast<int>(crowd.size())))].get();
                if (!c) continue;
                if (Random::Range(0, 3) == 0) c->transform().SetPosition(at(12));
                else c->gameObject()->SetActive(!c->gameObject()->activeSelf());
            }
            // Thinned below the grid and refilled.
            if (s >= 110 && s < 120)
                for (auto& c : crowd)
                    if (c && Random::Range(0, 2) == 0) c->gameObject()->SetActive(false);
            if (s == 125)
                for (auto& c : crowd)
                    if (c) c->gameObject()->SetActive(true);
            if (s == 170) Physics2D::SetCellSize(1.0f);
            for (auto& a : arrows) {
                Transform& t = a->transform();
                Collider2D* aim = crowd[static_cast<size_t>(Random::Range(0, static_cast<int>(crowd.size())))].get();
                if (Random::Range(0, 10) == 0) a->SetPairsOnlyWith(aim && aim->gameObject()->activeSelf() ? aim->gameObject() : nullptr);
                const Vector2 here{t.position().x, t.position().y};
                t.SetPosition(Random::Range(0, 12) == 0 ? at(12) : here + Vector2{-0.6f, 0.0f} * (here.x > -12 ? 1.0f : -40.0f));
            }
            if (s % 7 == 0) query({0.5f, 0}, Random::Range(0.2f, 2.0f));
            Step();
            log.insert(log.end(), Log().begin(), Log().end());
            Log().clear();
            log.push_back("contacts:" + std::to_string(Physics2D::ContactCount()));
        }
        return log;
    }
    // A crowd standing at a wall, most of it still for many steps while arrows fly
    // through it (some aimed at one of the crowd), with the changes a standing crowd
    // sees one or two at a time: one walks off and stops again, one leaves and comes
    // back, one's handlers, layer, trigger flag or size change, one is aimed at; the
    // layer matrix and the cell size changing while it stands, and queries over it.
    Lines Standing(uint32_t seed, bool readAll) {
        Application::ResetForTests();
        Log().clear();
        Physics2D::SetReadAllEachSync(readAll);
        Random::InitState(seed);
        const auto at = [](Vector2 c, float half) { return c + Vector2{Random::Range(-half, half), Random::Range(-half, half)}; };
        std::vector<Ref<Collider2D>> crowd, arrows;
        for (int i = 0; i < 120; ++i)
            crowd.push_back(Circle("e" + std::to_string(i), at({1.5f, 0}, 1.5f), 0.25f, i % 8 == 0, true, 8));
        Box("wall", {0, 0}, {1, 6}, true, false, 9);
        for (int i = 0; i < 24; ++i) arrows.push_back(Circle("a" + std::to_string(i), at({0, 0}, 8), 0.1f, true, true, 10));
        Lines log;
        const auto query = [&](Vector2 where, float radius) {
            std::array<Collider2D*, 160> found{};
            const int n = Physics2D::OverlapCircle(where, radius, found);
            std::string line = "query:";
            for (int k = 0; k < n; ++k) line += found[static_cast<size_t>(k)]->gameObject()->name() + ",";
            log.push_back(line);
        };
        const auto one = [&]() -> Collider2D* { return crowd[static_cast<size_t>(Random::Range(0, 120))].get(); };
        Collider2D* walker = nullptr;
        for (int s = 0; s < 220; ++s) {
            if (walker && Random::Range(0, 6) == 0) walker = nullptr;  // it stops
            if (!walker && Random::Range(0, 4) == 0) walker = one();
            if (walker) walker->transform().SetPosition(walker->transform().position() + Vector3(Random::Range(-0.3f, 0.3f), Random::Range(-0.3f, 0.3f), 0));
            if (Random::Range(0, 3) == 0) one()->gameObject()->SetActive(!one()->gameObject()->activeSelf());
            switch (Random::Range(0, 8)) {
                case 0:
                    if (auto* heard = one()->GetComponent<TriggerLog>()) DestroyImmediate(heard);
                    else one()->gameObject()->AddComponent<TriggerLog>();
                    break;
                case 1: {
                    GameObject* g = one()->gameObject();
                    g->SetLayer(g->layer() == 8 ? 11 : 8);
                    break;
                }
                case 2: one()->isTrigger = !one()->isTrigger; break;
                case 3: static_cast<CircleCollider2D*>(one())->radius = Random::Range(0.1f, 0.6f); break;
                case 4: one()->SetPairsOnlyWith(Random::Range(0, 2) ? one()->gameObject() : nullptr, 1 << 8); break;
                default: break;
            }
            for (auto& a : arrows) {
                Transform& t = a->transform();
                if (Random::Range(0, 10) == 0) {
                    Collider2D* aim = one();
                    a->SetPairsOnlyWith(aim->gameObject()->activeSelf() ? aim->gameObject() : nullptr, 1 << 8);
                }
                const Vector2 here{t.position().x, t.position().y};
                t.SetPosition(here.x < -8 ? at({8, 0}, 1) : here + Vector2{-0.45f, Random::Range(-0.05f, 0.05f)});
            }
            if (s == 120) Physics2D::SetCellSize(0.75f);
            if (s == 60 || s == 90) Physics2D::IgnoreLayerCollision(8, 9, s == 60);  // the wall, with nothing moved
            if (s % 5 == 0) query(at({1.5f, 0}, 1.5f), Random::Range(0.2f, 1.5f));
            Step();
            log.insert(log.end(), Log().begin(), Log().end());
            Log().clear();
            log.push_back("contacts:" + std::to_string(Physics2D::ContactCount()));
        }
        return log;
    }
};

TEST_F(SyncTest, ReadingOnlyWhatChangedGivesTheCallsContactsAndQueriesOfReadingEverything) {
    // A world small enough to pair every two, and one with a grid.
    for (int count : {14, 140})
        for (uint32_t seed : {3u, 17u}) {
            const Lines everything = Run(seed, count, true);
            const Lines changed = Run(seed, count, false);
            ASSERT_GT(everything.size(), 400u);
            size_t calls = 0;
            for (const auto& line : everything) calls += line.find('>') != std::string::npos;
            EXPECT_GT(calls, static_cast<size_t>(count)) << "the field made too few calls to show anything";
            EXPECT_EQ(changed, everything) << count << " colliders, seed " << seed;
        }
}

TEST_F(SyncTest, APileThatGrowsThinsAndSpreadsGivesTheCallsContactsAndQueriesOfReadingEverything) {
    for (uint32_t seed : {5u, 29u}) {
        const Lines everything = Pile(seed, true);
        const Lines changed = Pile(seed, false);
        size_t calls = 0, most = 0;
        for (const auto& line : everything) {
            calls += line.find('>') != std::string::npos;
            if (line.rfind("contacts:", 0) == 0) most = std::max<size_t>(most, std::stoul(line.substr(9)));
        }
        EXPECT_GT(calls, 2000u) << "the pile made too few calls to show anything";
        EXPECT_GT(most, 100u) << "the crowd never piled up";
        EXPECT_EQ(changed, everything) << "seed " << seed;
    }
}

// The crowd that stands is binned apart from what moves; what changes among it leaves
// that bin and the bin is laid out again as the crowd settles.
TEST_F(SyncTest, AStandingCrowdWithArrowsFlyingThroughGivesTheCallsContactsAndQueriesOfReadingEverything) {
    for (uint32_t seed : {2u, 41u}) {
        const Lines everything = Standing(seed, true);
        const Lines changed = Standing(seed, false);
        size_t calls = 0, most = 0;
        for (const auto& line : everything) {
            calls += line.find('>') != std::string::npos && line.find(">stay:") == std::string::npos;
            if (line.rfind("contacts:", 0) == 0) most = std::max<size_t>(most, std::stoul(line.substr(9)));
        }
        EXPECT_GT(calls, 500u) << "the crowd saw too few enters and exits to show anything";
        EXPECT_GT(most, 150u) << "the crowd never stood packed";
        EXPECT_EQ(changed, everything) << "seed " << seed;
    }
}

// A collider deep under a parent that alone moves, and one whose settings alone
// change while nothing moves: the world reads them again (queries at once, the step
// at its sync), though nothing else about them or their objects changed.
TEST_F(SyncTest, MovesAboveAndSettingsAloneReachTheProxy) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid", &root->transform());
    auto* deep = Circle("deep", {}, 0.3f, true, true);
    deep->transform().SetParent(&mid->transform(), false);
    auto* still = Box("still", {5, 3}, {0.5f, 0.5f}, true, true);
    Box("target", {5, 0}, {1, 1}, true, true, 3);
    Step();
    Step();
    ASSERT_TRUE(Log().empty());
    const int allButTarget = ~(1 << 3);
    root->transform().SetPosition(Vector2{5, 0});
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2{5, 0}, allButTarget), deep);
    Step();
    EXPECT_EQ(Log(), (Lines{"deep>enter:target", "target>enter:deep"}));
    root->transform().SetPosition(Vector2{0, 0});
    Step();
    Log().clear();
    still->size = {1, 6};
    EXPECT_EQ(Physics2D::OverlapPoint(Vector2{4.7f, 0.2f}, allButTarget), still);
    Step();
    EXPECT_EQ(Log(), (Lines{"still>enter:target", "target>enter:still"}));
}

// The sync reads a collider's transform only when it or one above it reported a change.
// Each way a shape can be carried onto a zone must reach the next step, in a world small
// enough to pair every two and in one with a grid (the still colliders far away).
TEST_F(SyncTest, EachWayATransformCanMoveReachesTheNextStep) {
    struct Rig {
        GameObject* root;
        GameObject* mid;
        CircleCollider2D* c;
        GameObject* holder;  // at the zone, never carried a collider
    };
    struct Case {
        const char* name;
        Vector2 local;  // of the collider under mid, which is under root, both at the origin
        void (*change)(Rig&);
    };
    const Case cases[] = {
        {"own move", {}, [](Rig& r) { r.c->transform().SetPosition(Vector2{5, 0}); }},
        {"parent move", {}, [](Rig& r) { r.mid->transform().SetLocalPosition({5, 0, 0}); }},
        {"grandparent move", {}, [](Rig& r) { r.root->transform().SetPosition(Vector2{5, 0}); }},
        {"parent turn", {0, 5}, [](Rig& r) { r.mid->transform().SetLocalRotationZ(-90); }},
        {"parent scale", {2.5f, 0}, [](Rig& r) { r.mid->transform().SetLocalScale({2, 2, 1}); }},
        {"reparent", {}, [](Rig& r) { r.c->transform().SetParent(&r.holder->transform(), false); }},
        {"new parent moved later",
         {},
         [](Rig& r) {
             r.holder->transform().SetPosition(Vector2{0, 10});
             r.c->transform().SetParent(&r.holder->transform(), true);
             Step();
             r.holder->transform().SetPosition(Vector2{5, 10});
         }},
        {"moved while switched off",
         {},
         [](Rig& r) {
             r.root->SetActive(false);
             r.mid->transform().SetLocalPosition({5, 0, 0});
             Step();
             r.root->SetActive(true);
         }},
        {"moved between queries",
         {},
         [](Rig& r) {
             r.mid->transform().SetLocalPosition({2, 0, 0});
             EXPECT_EQ(Physics2D::OverlapPoint(Vector2{2, 0}), r.c);
             r.c->transform().SetLocalPosition({3, 0, 0});
         }},
    };
    for (const int still : {0, 40})
        for (const Case& k : cases) {
            Application::ResetForTests();
            Log().clear();
            for (int i = 0; i < still; ++i) Circle("still" + std::to_string(i), {i * 2.0f, -30}, 0.4f, true, true);
            Rig r{GameObject::Create("root"), nullptr, nullptr, GameObject::Create("holder")};
            r.mid = GameObject::Create("mid", &r.root->transform());
            r.c = Circle("c", {}, 0.3f, true, true);
            r.c->transform().SetParent(&r.mid->transform(), false);
            r.c->transform().SetLocalPosition({k.local.x, k.local.y, 0});
            r.holder->transform().SetPosition(Vector2{5, 0});
            Box("zone", {5, 0}, {1, 1}, true, false);
            Step();
            Step();
            ASSERT_EQ(Log(), Lines{}) << k.name;
            k.change(r);
            Log().clear();
            Step();
            EXPECT_EQ(Log(), (Lines{"c>enter:zone", "zone>enter:c"})) << k.name << ", " << still << " still";
        }
}

// Objects destroyed or switched off after their moves were listed: the next sync passes
// them by, and the moves listed beside them still arrive.
TEST_F(SyncTest, ObjectsDestroyedOrSwitchedOffAfterMovingLeaveTheOtherMovesToArrive) {
    auto* holder = GameObject::Create("holder");
    // Solid, so that they pair with the zone alone.
    auto* under = Circle("under", {}, 0.3f, false, true);
    under->transform().SetParent(&holder->transform(), false);
    auto* now = Circle("now", {0, 2}, 0.3f, false, true);
    auto* later = Circle("later", {0, 4}, 0.3f, false, true);
    auto* off = Circle("off", {0, 6}, 0.3f, false, true);
    auto* mover = Circle("mover", {0, 8}, 0.3f, false, true);
    Box("zone", {5, 0}, {1, 1}, true, false);
    Step();
    for (Collider2D* c : std::initializer_list<Collider2D*>{now, later, off, mover}) c->transform().SetPosition(Vector2{5, 0});
    holder->transform().SetPosition(Vector2{5, 0});
    DestroyImmediate(now->gameObject());
    DestroyImmediate(holder);  // and the collider under it
    Destroy(later->gameObject());
    off->gameObject()->SetActive(false);
    Log().clear();
    Step();  // the deferred destroy ends this frame, after the step
    EXPECT_EQ(Log(), (Lines{"later>enter:zone", "zone>enter:later", "mover>enter:zone", "zone>enter:mover",
                            "later>exit:zone", "zone>exit:later"}));
    Log().clear();
    mover->transform().SetPosition(Vector2{0, 8});
    Step();
    EXPECT_EQ(Log(), (Lines{"mover>exit:zone", "zone>exit:mover"}));
}

// A collider with no body of its own moves with the nearest one above it: that is looked
// up again when a body on its object or above comes or goes or its parents change, and
// only then.
TEST_F(SyncTest, ABodyAboveAColliderIsFoundAgainWhenBodiesOrParentsChange) {
    for (const int still : {0, 40}) {
        Application::ResetForTests();
        Log().clear();
        for (int i = 0; i < still; ++i) Circle("still" + std::to_string(i), {i * 2.0f, -30}, 0.4f, true, true);
        auto* top = GameObject::Create("top");
        auto* parent = GameObject::Create("parent", &top->transform());
        auto* other = GameObject::Create("other");
        auto* probe = Circle("probe", {}, 0.3f, true, false);
        probe->transform().SetParent(&parent->transform(), false);
        Box("zone", {0, 0}, {1, 1}, true, false);
        const auto after = [](const std::string& what, Lines want) {
            Log().clear();
            Step();
            EXPECT_EQ(Log(), want) << what;
        };
        after("no body anywhere", {});
        auto* body = top->AddComponent<Rigidbody2D>();
        body->bodyType = RigidbodyType2D::Kinematic;
        after("a body two above", {"probe>enter:zone", "zone>enter:probe"});
        body->SetEnabled(false);
        after("that body off", {"probe>exit:zone", "zone>exit:probe"});
        body->SetEnabled(true);
        after("back on", {"probe>enter:zone", "zone>enter:probe"});
        probe->transform().SetParent(&other->transform(), true);
        after("moved out from under it", {"probe>exit:zone", "zone>exit:probe"});
        probe->transform().SetParent(&parent->transform(), true);
        after("moved back", {"probe>enter:zone", "zone>enter:probe"});
        parent->transform().SetParent(&other->transform(), true);
        after("its parent moved out", {"probe>exit:zone", "zone>exit:probe"});
        other->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        after("a body on the new top", {"probe>enter:zone", "zone>enter:probe"});
        DestroyImmediate(other->GetComponent<Rigidbody2D>());
        after("that body destroyed", {"probe>exit:zone", "zone>exit:probe"});
    }
}

// A field at rest while colliders leave and come back between steps (a pool): the ones
// that stay keep their shapes and places, and each step and query sees exactly the
// colliders that are on, also when only leavers changed the list.
TEST_F(SyncTest, CollidersLeavingAndReturningOverAStillFieldLeaveTheRestAsTheyWere) {
    std::vector<Collider2D*> sensors;
    for (int i = 0; i < 20; ++i) {
        Box("z" + std::to_string(i), {i * 3.0f, 0}, {1, 1}, true, false);
        sensors.push_back(Circle("s" + std::to_string(i), {i * 3.0f, 0}, 0.3f, false, true));
    }
    const auto zonesAndSensors = [](std::initializer_list<int> off) {
        Lines out;
        for (int i = 0; i < 20; ++i) {
            Collider2D* found[4];
            const int n = Physics2D::OverlapPoint(Vector2{i * 3.0f, 0}, found);
            const Lines got = Names(found, n);
            Lines want{"z" + std::to_string(i)};
            if (std::find(off.begin(), off.end(), i) == off.end()) want.push_back("s" + std::to_string(i));
            if (got != want) out.push_back("at " + std::to_string(i) + ": " + std::to_string(n) + " found");
        }
        return out;
    };
    const auto notStays = [] {
        Lines out;
        for (const auto& line : Log())
            if (line.find(">stay:") == std::string::npos) out.push_back(line);
        Log().clear();
        return out;
    };
    Step();
    ASSERT_EQ(Physics2D::ContactCount(), 20);
    notStays();

    sensors[3]->SetEnabled(false);
    EXPECT_EQ(notStays(), (Lines{"z3>exit:s3", "s3>exit:z3"}));
    EXPECT_EQ(zonesAndSensors({3}), Lines{});
    Step();
    EXPECT_EQ(Physics2D::ContactCount(), 19);
    EXPECT_EQ(notStays(), Lines{});
    EXPECT_EQ(zonesAndSensors({3}), Lines{});

    // One back and another gone in the same sync, and the last one gone.
    sensors[3]->SetEnabled(true);
    sensors[12]->SetEnabled(false);
    sensors[19]->SetEnabled(false);
    notStays();
    Step();
    EXPECT_EQ(Physics2D::ContactCount(), 18);
    EXPECT_EQ(notStays(), (Lines{"z3>enter:s3", "s3>enter:z3"}));
    EXPECT_EQ(zonesAndSensors({12, 19}), Lines{});
}

}  // namespace
