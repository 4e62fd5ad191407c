/*
 * Exercises the object and component lifecycle: creation, activation, start, the per-frame phases,
 * cloning, parenting and destruction. Components defined here append to one shared log from their
 * callbacks, and tests compare that log with the order they expect, clearing it when the set-up is
 * of no interest. Awake and OnEnable run inside the call that activates an object, whereas Start
 * and the updates need a frame, so tests step frames between a change and its check. The Transform
 * tests use a plain TEST and so reset the application themselves at both ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Shared by the components of all the tests, so whatever runs in one frame lands in a single
// sequence; LifecycleTest empties it before each test.
std::vector<std::string> gLog;

// Logs each callback as id.Callback. The id is read when the callback runs, so one assigned after
// AddComponent on an active object comes too late for Awake and OnEnable, which are logged as "r".
class Recorder : public Behaviour<Recorder> {
public:
    std::string id = "r";
    bool disableSelfInAwake = false;
    bool destroySelfInUpdate = false;
    void Awake() override {
        gLog.push_back(id + ".Awake");
        // Switching off from inside Awake comes before OnEnable, so neither OnEnable nor OnDisable
        // is heard for it.
        if (disableSelfInAwake) SetEnabled(false);
    }
    void OnEnable() override { gLog.push_back(id + ".OnEnable"); }
    void Start() override { gLog.push_back(id + ".Start"); }
    void Update() override {
        gLog.push_back(id + ".Update");
        // Destroy only queues the object, so the rest of this frame still finds it alive.
        if (destroySelfInUpdate) Destroy(gameObject());
    }
    void OnDisable() override { gLog.push_back(id + ".OnDisable"); }
    void OnDestroy() override { gLog.push_back(id + ".OnDestroy"); }
};

class Holder : public Behaviour<Holder> {
public:
    Ref<GameObject> child;
    Ref<Recorder> recorder;
    // Both references point into the template after the copy; without the mapping the clone would
    // go on using the template's child.
    void OnCloned(const CloneMap& map) override {
        child = map.Map(child);
        recorder = map.Map(recorder);
    }
};

class LifecycleTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gLog.clear();
    }
};

TEST_F(LifecycleTest, InstantiateRunsAwakeAndOnEnableBeforeReturningThenStartNextFrame) {
    GameObject* tmpl = GameObject::CreateTemplate("Enemy");
    tmpl->AddComponent<Recorder>();
    EXPECT_TRUE(gLog.empty()) << "templates never run";

    GameObject* copy = Instantiate(tmpl);
    gLog.push_back("returned");
    EXPECT_EQ(copy->name(), "Enemy(Clone)");
    // The first frame runs Start and then Update, the second only Update, which is why the log
    // ends with two updates after one start.
    Frame();
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"r.Awake", "r.OnEnable", "returned", "r.Start", "r.Update", "r.Update"}));
}

TEST_F(LifecycleTest, StartRunsOnceAcrossDisableAndEnable) {
    auto* g = GameObject::Create("g");
    g->AddComponent<Recorder>();
    Frame();
    g->SetActive(false);
    g->SetActive(true);
    Frame();
    // OnEnable is counted twice because the first one came from AddComponent; Awake and Start
    // belong to the component's whole life and stay at one.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "r.Start"), 1);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "r.Awake"), 1);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "r.OnEnable"), 2);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "r.OnDisable"), 1);
}

TEST_F(LifecycleTest, DisablingItselfInAwakeSkipsOnEnableAndStartUntilEnabled) {
    auto* g = GameObject::Create("g");
    auto* r = g->AddComponent<Recorder>();
    // Re-add with the flag set: configure before activation via an inactive object.
    g->SetActive(false);
    // Added while the object is off, so its Awake waits and the id and flag set below are in place
    // by the time it runs.
    auto* r2 = g->AddComponent<Recorder>();
    r2->id = "q";
    r2->disableSelfInAwake = true;
    gLog.clear();
    g->SetActive(true);
    Frame();
    // r was awake already and only gets OnEnable. q wakes, switches itself off, and so takes no
    // part in the frame's Start and Update.
    EXPECT_EQ(gLog, (std::vector<std::string>{"r.OnEnable", "q.Awake", "r.Start", "r.Update"}));
    gLog.clear();
    r2->SetEnabled(true);
    Frame();
    // OnEnable comes at once from SetEnabled. In the frame q.Start precedes even r.Update, since
    // pending starts run before the updates, and q then updates after r because it was enabled
    // later.
    EXPECT_EQ(gLog, (std::vector<std::string>{"q.OnEnable", "q.Start", "r.Update", "q.Update"}));
    (void)r;
}

TEST_F(LifecycleTest, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
    auto* g = GameObject::Create("g");
    auto* r = g->AddComponent<Recorder>();
    r->destroySelfInUpdate = true;
    Ref<GameObject> ref(g);
    Frame();
    EXPECT_TRUE(ref == nullptr);
    // OnDisable comes before OnDestroy, and both follow the Update that asked for the destruction.
    EXPECT_EQ(gLog, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.OnDisable", "r.OnDestroy"}));
}

// A three-level chain a > b > c, another root d, and a template t with an inactive
// child: each step changes one thing and every object must read what its parents say.
TEST_F(LifecycleTest, ActiveInHierarchyFollowsEveryChangeOfParentsAndSwitches) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b", &a->transform());
    auto* c = GameObject::Create("c", &b->transform());
    auto* d = GameObject::Create("d");
    auto* t = GameObject::CreateTemplate("t");
    auto* tChild = GameObject::Create("tc", &t->transform());
    tChild->SetActive(false);
    GameObject* copy = nullptr;
    // Gives one digit per object, 1 for active in the hierarchy. The last two appear only once the
    // copy exists, so the expected strings grow from four digits to six.
    const auto read = [&] {
        std::string out;
        for (GameObject* g : {a, b, c, d}) out += g->activeInHierarchy() ? '1' : '0';
        if (copy) {
            out += copy->activeInHierarchy() ? '1' : '0';
            out += copy->transform().GetChild(0)->gameObject()->activeInHierarchy() ? '1' : '0';
        }
        return out;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* expected;  // a b c d [copy copy's child]
    };
    const std::vector<Step> steps = {
        {"all on", [] {}, "1111"},
        {"middle off", [&] { b->SetActive(false); }, "1001"},
        {"root off too", [&] { a->SetActive(false); }, "0001"},
        {"middle on under an off root", [&] { b->SetActive(true); }, "0001"},
        {"root on", [&] { a->SetActive(true); }, "1111"},
        {"leaf moved under an off root", [&] { d->SetActive(false); c->transform().SetParent(&d->transform()); }, "1100"},
        {"moved back", [&] { c->transform().SetParent(&b->transform()); }, "1110"},
        {"off root switched on", [&] { d->SetActive(true); }, "1111"},
        {"subtree moved under the leaf of another", [&] {
             // With b off, c beneath it is off as well, and d takes the same state on being hung
             // under c: only a stays on, giving 1000.
             b->SetActive(false);
             d->transform().SetParent(&c->transform());
         }, "1000"},
        {"the switch above it flips", [&] { b->SetActive(true); }, "1111"},
        {"back to the root", [&] { d->transform().SetParent(nullptr); }, "1111"},
        {"a copy of a template under an off parent", [&] {
             // Turning a off takes b and c with it, while d is a root again and stays on. The copy
             // under c starts off along with its child, hence 000100.
             a->SetActive(false);
             copy = Instantiate(t, &c->transform());
         }, "000100"},
        {"its parents come on, its off child stays off", [&] { a->SetActive(true); }, "111110"},
        {"the copy's child switched on", [&] { copy->transform().GetChild(0)->gameObject()->SetActive(true); }, "111111"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(read(), step.expected) << step.what;
    }
    // Changes to the copy and its parents must leave the template itself inactive.
    EXPECT_FALSE(t->activeInHierarchy());
    EXPECT_FALSE(tChild->activeInHierarchy());
}

TEST_F(LifecycleTest, InactiveParentHoldsBackChildrenUntilActivated) {
    auto* parent = GameObject::Create("parent");
    // Switched off before the child exists, so adding the Recorder to an object that is on by
    // itself must still not wake it.
    parent->SetActive(false);
    auto* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Recorder>();
    EXPECT_TRUE(gLog.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(gLog, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(gLog.back(), "r.OnDisable");
}

// A parent that hands a child back from its own OnDisable (a pooled effect returned when its
// wearer is switched off): the child must really go off, or its renderer keeps drawing.
class ReleasesChild : public Behaviour<ReleasesChild> {
public:
    Ref<GameObject> child;
    Ref<GameObject> home;
    // When set, the child is left switched on and goes off only because its new parent is
    // inactive.
    bool viaParentOnly = false;
    void OnDisable() override {
        // OnDisable can run again after the child has been destroyed, or before one was given, and
        // then there is nothing to release.
        if (!child) return;
        if (!viaParentOnly) child->SetActive(false);
        // The child leaves its parent's list while the parent is being switched off, so the
        // engine's walk over the children has to cope with a list that shrinks.
        child->transform().SetParent(home ? &home->transform() : nullptr, false);
    }
};

TEST_F(LifecycleTest, AChildSwitchedOffOrMovedOutFromItsParentsOnDisableGoesOff) {
    // The two routes end alike but differ in what turns the child off: its own switch in the first
    // round, an inactive new parent in the second.
    for (bool viaParentOnly : {false, true}) {
        SCOPED_TRACE(viaParentOnly ? "moved under an inactive home" : "switched off, then moved home");
        gLog.clear();
        auto* home = GameObject::Create("home");
        if (viaParentOnly) home->SetActive(false);
        auto* parent = GameObject::Create("parent");
        auto* child = GameObject::Create("child", &parent->transform());
        child->AddComponent<Recorder>();
        auto* releaser = parent->AddComponent<ReleasesChild>();
        releaser->child = child;
        releaser->home = home;
        releaser->viaParentOnly = viaParentOnly;
        ASSERT_EQ(gLog, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));

        parent->SetActive(false);
        EXPECT_EQ(child->transform().parent(), &home->transform());
        EXPECT_FALSE(child->activeInHierarchy());
        EXPECT_EQ(gLog.back(), "r.OnDisable");

        // Taken out again it wakes once, as a fresh copy would.
        if (viaParentOnly) home->SetActive(true);
        // Wakes the child in the first round. In the second it was never switched off itself, so
        // turning its home on has woken it already and this call must not add another OnEnable.
        child->SetActive(true);
        EXPECT_EQ(gLog.back(), "r.OnEnable");
        EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "r.OnEnable"), 2);
    }
}

TEST_F(LifecycleTest, ExecutionOrderSortsUpdates) {
    struct Late : Behaviour<Late> {
        int ExecutionOrder() const override { return 100; }
        void Update() override { gLog.push_back("late"); }
    };
    struct Early : Behaviour<Early> {
        int ExecutionOrder() const override { return -100; }
        void Update() override { gLog.push_back("early"); }
    };
    // The late one is made first, so creation order alone would give the opposite of the expected
    // log.
    GameObject::Create("a")->AddComponent<Late>();
    GameObject::Create("b")->AddComponent<Early>();
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"early", "late"}));
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour<Thrower> {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // Made before the Recorder, so its throw comes earlier in the same walk and the Recorder's
    // update shows that the walk went on.
    GameObject::Create("a")->AddComponent<Thrower>();
    GameObject::Create("b")->AddComponent<Recorder>();
    LogCapture logs;
    Frame();
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "Thrower.Update: boom"));
    EXPECT_EQ(gLog.back(), "r.Update");
}

TEST_F(LifecycleTest, DestroyedReferencesReadAsMissingEverywhere) {
    auto* g = GameObject::Create("g");
    auto* r = g->AddComponent<Recorder>();
    Ref<GameObject> go(g);
    Ref<Recorder> comp(r);
    // A reference to the base type taken from a typed one has to go empty along with it.
    Ref<Component> base = comp;
    Destroy(g);
    EXPECT_TRUE(go) << "alive until the end of the frame";
    Frame();
    EXPECT_FALSE(go);
    EXPECT_TRUE(comp == nullptr);
    EXPECT_TRUE(base == nullptr);
    EXPECT_EQ(go.get(), nullptr);
    EXPECT_EQ(FindObjectOfType<Recorder>(), nullptr);

    auto* g2 = GameObject::Create("g2");
    Ref<Recorder> viaComponent(g2->AddComponent<Recorder>());
    // Queued like an object would be: the reference goes empty after the frame, while g2 stays.
    Destroy(viaComponent.get());
    Frame();
    EXPECT_FALSE(viaComponent);
    EXPECT_TRUE(Ref<GameObject>(g2)) << "destroying a component keeps its object";
}

TEST_F(LifecycleTest, ClonesRemapReferencesIntoTheirOwnTree) {
    GameObject* tmpl = GameObject::CreateTemplate("T");
    auto* holder = tmpl->AddComponent<Holder>();
    GameObject* child = GameObject::Create("Bar", &tmpl->transform());
    holder->child = child;
    holder->recorder = child->AddComponent<Recorder>();
    child->transform().SetLocalPosition({1, 2, 0});

    // The copy's root is placed at (10, 0, 0) and the child keeps its local (1, 2, 0), so the
    // child's world position is (11, 2, 0).
    GameObject* copy = Instantiate(tmpl, Vector3{10, 0, 0}, 0);
    auto* h = copy->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->child.get(), copy->transform().Find("Bar")->gameObject());
    EXPECT_EQ(h->recorder.get(), copy->transform().Find("Bar")->gameObject()->GetComponent<Recorder>());
    EXPECT_EQ(copy->transform().Find("Bar")->position(), (Vector3{11, 2, 0}));
}

TEST(Transform, ALeaverFromAnyPlaceKeepsItsSiblingsInOrder) {
    Application::ResetForTests();
    auto* holder = GameObject::Create("holder");
    auto* elsewhere = GameObject::Create("elsewhere");
    std::vector<GameObject*> kids;
    for (int i = 0; i < 6; ++i) kids.push_back(GameObject::Create("k" + std::to_string(i), &holder->transform()));
    const auto names = [&] {
        std::string out;
        for (int i = 0; i < holder->transform().childCount(); ++i) out += holder->transform().GetChild(i)->gameObject()->name() + " ";
        return out;
    };
    kids[5]->transform().SetParent(&elsewhere->transform(), false);  // the last
    kids[0]->transform().SetParent(&elsewhere->transform(), false);  // the first
    kids[2]->transform().SetParent(nullptr, false);                  // one between, to the scene's roots
    EXPECT_EQ(names(), "k1 k3 k4 ");
    // One that comes back joins at the end and does not return to its old place, hence k0 after
    // k4.
    kids[0]->transform().SetParent(&holder->transform(), false);
    EXPECT_EQ(names(), "k1 k3 k4 k0 ");
    EXPECT_EQ(elsewhere->transform().childCount(), 1);
    EXPECT_EQ(kids[2]->transform().GetSiblingIndex(), 2);  // after holder and elsewhere
    Application::ResetForTests();
}

// Leavers leave holes that reads close: through a long run of leaves from any
// place, joins, sibling moves and destroys between two holders and the scene's
// roots, with reads only now and then (so holes pile up and adds must close them),
// every read must show the order an erase at each leave would have left.
TEST(Transform, SiblingListsAgreeWithErasingListsThroughALongMixedRun) {
    Application::ResetForTests();
    GameObject* holders[2] = {GameObject::Create("h0"), GameObject::Create("h1")};
    std::vector<GameObject*> model[3];  // the two holders' children, then the scene's roots
    model[2] = {holders[0], holders[1]};
    std::vector<GameObject*> all;
    // Finds the model list from the object's present parent, so it must be asked before SetParent
    // or a destroy changes that parent.
    const auto listOf = [&](GameObject* g) -> std::vector<GameObject*>& {
        GameObject* p = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr;
        return model[p == holders[0] ? 0 : p == holders[1] ? 1 : 2];
    };
    const auto check = [&](int step) {
        for (int h = 0; h < 2; ++h) {
            // Each child is read both ways, from index to object and from object to index, because
            // the two answers must agree after holes have been closed.
            const Transform& t = holders[h]->transform();
            ASSERT_EQ(t.childCount(), static_cast<int>(model[h].size())) << "step " << step;
            for (int i = 0; i < t.childCount(); ++i) {
                ASSERT_EQ(t.GetChild(i)->gameObject(), model[h][static_cast<size_t>(i)]) << "step " << step;
                EXPECT_EQ(t.GetChild(i)->GetSiblingIndex(), i);
            }
        }
        EXPECT_EQ(holders[0]->scene()->GetRootGameObjects(), model[2]) << "step " << step;
    };
    // A fixed seed makes the run the same each time, so a failing step number can be reached
    // again.
    uint32_t draw = 12345;
    const auto next = [&draw](uint32_t n) {
        draw = draw * 1664525u + 1013904223u;
        // The low bits of a generator of this kind repeat after short periods, so they are shifted
        // away before the remainder is taken. The product above wraps as unsigned arithmetic does.
        return (draw >> 8) % n;
    };
    for (int step = 0; step < 6000; ++step) {
        const uint32_t op = next(10);
        // Below 40 objects a newcomer is always made, so the branches that pick from all never
        // find it empty and next is not asked for a remainder by zero.
        if (all.size() < 40 || op < 3) {  // a newcomer under a holder
            const int h = static_cast<int>(next(2));
            all.push_back(GameObject::Create("o", &holders[h]->transform()));
            model[h].push_back(all.back());
        } else if (op < 8) {  // any object to another list, from wherever it sits
            GameObject* g = all[next(static_cast<uint32_t>(all.size()))];
            const uint32_t to = next(3);
            // Also skips the draw for a check at the end of the loop; the next step goes straight
            // on.
            if (&listOf(g) == &model[to]) continue;  // already there: nothing moves
            // The model forgets the object before SetParent runs, as listOf would afterwards name
            // the new list.
            std::erase(listOf(g), g);
            g->transform().SetParent(to < 2 ? &holders[to]->transform() : nullptr, false);
            model[to].push_back(g);
        } else if (op < 9) {  // a sibling move
            GameObject* g = all[next(static_cast<uint32_t>(all.size()))];
            auto& list = listOf(g);
            std::erase(list, g);
            // Runs up to two past the end on purpose: with 3 others left the index is 0 to 5, and
            // 3, 4 and 5 all mean last. The model clamps it, and SetSiblingIndex is given the raw
            // value and must do the same.
            const int index = static_cast<int>(next(static_cast<uint32_t>(list.size() + 3)));
            list.insert(list.begin() + std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(list.size())), g);
            g->transform().SetSiblingIndex(index);
        } else {  // destroyed at once
            const size_t at = next(static_cast<uint32_t>(all.size()));
            GameObject* g = all[at];
            // Both model lists drop the object while it is still alive, because listOf reads its
            // parent.
            std::erase(listOf(g), g);
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(at));
            DestroyImmediate(g);
        }
        // Checks come about once in fifty steps. Reading closes the holes, so checking at every
        // step would keep them from piling up.
        if (next(50) == 0) check(step);
    }
    check(6000);
    Application::ResetForTests();
}

TEST(Transform, HierarchyAndWorldPositions) {
    Application::ResetForTests();
    auto* root = GameObject::Create("root");
    root->transform().SetLocalPosition({1, 1, 0});
    root->transform().SetLocalRotationZ(90);
    root->transform().SetLocalScale({2, 2, 1});
    auto* a = GameObject::Create("a", &root->transform());
    a->transform().SetLocalPosition({1, 0, 0});
    // The local (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (1, 1),
    // which gives (1, 3).
    auto p = a->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 3, 1e-5);
    auto back = root->transform().InverseTransformPoint(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 0, 1e-5);

    auto* b = GameObject::Create("b");
    b->transform().SetPosition({5, 5, 0});
    // With true the world position is kept, so the local one has to absorb root's scale and
    // rotation as well as a's offset.
    b->transform().SetParent(&a->transform(), true);
    EXPECT_NEAR(b->transform().position().x, 5, 1e-4);
    EXPECT_NEAR(b->transform().position().y, 5, 1e-4);
    // With false the local values are kept as they are; b then joins after a, which is why its
    // index is 1.
    b->transform().SetParent(&root->transform(), false);
    EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(root->transform().GetChild(0)->gameObject(), b);
    auto* deep = GameObject::Create("deep", &a->transform());
    EXPECT_EQ(root->transform().FindDeep("deep")->gameObject(), deep);
    EXPECT_EQ(root->transform().Find("a/deep")->gameObject(), deep);
    // Find follows a path of direct children, so the bare name of a grandchild yields null, while
    // FindDeep looks at every depth.
    EXPECT_EQ(root->transform().Find("deep"), nullptr);
    // No cycles.
    LogCapture logs;
    // deep sits below root by way of a, so this would close a loop; the move is refused and root
    // stays without a parent.
    root->transform().SetParent(&deep->transform());
    EXPECT_EQ(root->transform().parent(), nullptr);
    Application::ResetForTests();
}

TEST_F(LifecycleTest, QueriesSkipTemplatesAndInactiveUnlessAsked) {
    GameObject::CreateTemplate("tmpl")->AddComponent<Recorder>();
    auto* active = GameObject::Create("active");
    active->AddComponent<Recorder>();
    active->SetTag("Enemy");
    auto* inactive = GameObject::Create("inactive");
    inactive->AddComponent<Recorder>();
    inactive->SetActive(false);
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    // The flag lets in the inactive one, making 2, but the template's component is still left out.
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), active);
    EXPECT_EQ(GameObject::Find("inactive"), nullptr);
    EXPECT_EQ(GameObject::Find("active"), active);
}

}  // namespace

namespace {

// These classes override a single phase or none and hand their own type to Behaviour, so the mask
// from Phases() is expected to hold exactly what they override.
struct OnlyUpdates : Behaviour<OnlyUpdates> {
    void Update() override { gLog.push_back("update"); }
};
struct OnlyFixed : Behaviour<OnlyFixed> {
    void FixedUpdate() override {}
};
struct OnlyLate : Behaviour<OnlyLate> {
    void LateUpdate() override {}
};
struct Quiet : Behaviour<Quiet> {};
// Derives from a copyable class without naming itself: its own Update must still run.
struct LateAddition : OnlyFixed {
    void Update() override { gLog.push_back("late addition"); }
};
// Keeps its Update out of sight of the check: counted as overriding.
class Hidden : public Behaviour<Hidden> {
    // Private by the class default, which is what puts it out of reach of the check.
    void Update() override { gLog.push_back("hidden"); }
};

}  // namespace

TEST_F(LifecycleTest, EachPhaseCallsOnlyTheClassesThatOverrideIt) {
    struct Case {
        const char* what;
        unsigned phases;
        unsigned expected;
    };
    const unsigned F = Component::kFixedUpdatePhase, U = Component::kUpdatePhase, L = Component::kLateUpdatePhase;
    // LateAddition passes OnlyFixed's type on to Behaviour, so nothing says it added an Update and
    // it is counted in all three phases. The last two rows are masked because only the bits of
    // interest are claimed.
    const Case cases[] = {
        {"update", OnlyUpdates{}.Phases(), U},
        {"fixed", OnlyFixed{}.Phases(), F},
        {"late", OnlyLate{}.Phases(), L},
        {"none", Quiet{}.Phases(), 0},
        {"derived without its own copy", LateAddition{}.Phases() & (F | U | L), F | U | L},
        {"hidden", Hidden{}.Phases() & U, U},
    };
    for (const auto& c : cases) EXPECT_EQ(c.phases, c.expected) << c.what;

    auto* g = GameObject::Create("g");
    g->AddComponent<Quiet>();
    g->AddComponent<LateAddition>();
    g->AddComponent<Hidden>();
    g->AddComponent<OnlyUpdates>();
    // A single frame starts them and updates them in the order they were added; Quiet is on the
    // object too and leaves no trace.
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"late addition", "hidden", "update"}));
}

namespace {
// Derived from a Behaviour without a copy of their own, so counted in every phase.
struct FixedBase : Behaviour<FixedBase> {
    void FixedUpdate() override { gLog.push_back("fixed base"); }
};
struct UpdatesToo : FixedBase {
    void Update() override { gLog.push_back("updates too"); }
};
// Overrides nothing itself: Update comes from its parent and FixedUpdate from its grandparent, and
// both must be reached.
struct Grandchild : UpdatesToo {};
struct LateToo : Quiet {
    void LateUpdate() override { gLog.push_back("late too"); }
};
}  // namespace

// Each phase calls the override a member reaches, however far up its classes, whatever
// phases its class is counted in.
TEST_F(LifecycleTest, ADerivedMemberIsCalledInEachPhaseItHasAnOverrideFor) {
    auto* g = GameObject::Create("g");
    g->AddComponent<Grandchild>();
    g->AddComponent<LateToo>();
    g->AddComponent<FixedBase>();
    Frame();  // starts them
    gLog.clear();
    Frame(0.02f);  // one fixed step
    // The fixed step is logged twice, once by Grandchild through its inherited override and once
    // by the plain FixedBase.
    EXPECT_EQ(gLog, (std::vector<std::string>{"fixed base", "fixed base", "updates too", "late too"}));
}

TEST_F(LifecycleTest, ComponentEnabledDuringAPhaseJoinsFromTheNextInItsOrder) {
    struct Marker : Behaviour<Marker> {
        std::string id;
        int order = 0;
        int ExecutionOrder() const override { return order; }
        void Update() override { gLog.push_back(id + ".Update"); }
        void LateUpdate() override { gLog.push_back(id + ".Late"); }
    };
    struct Switcher : Behaviour<Switcher> {
        Ref<Marker> target;
        bool on = false;
        void Update() override {
            gLog.push_back("switch");
            if (target) target->SetEnabled(on);
        }
    };
    auto* first = GameObject::Create("first")->AddComponent<Marker>();
    first->id = "first";
    // The order is read at enabling, so -10 takes hold when the component is next switched on;
    // until then it leads only by having been made first.
    first->order = -10;
    auto* sw = GameObject::Create("sw")->AddComponent<Switcher>();
    sw->target = first;
    auto* last = GameObject::Create("last")->AddComponent<Marker>();
    last->id = "last";
    Frame();  // all start
    gLog.clear();

    // Leaves before the frame, so the walk begins without it and the switch brings it back halfway
    // through.
    first->SetEnabled(false);
    sw->on = true;  // re-enabled from inside the Update walk
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"switch", "last.Update", "first.Late", "last.Late"}))
        << "not updated in the walk that enabled it, back in its place for LateUpdate";
    gLog.clear();
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"first.Update", "switch", "last.Update", "first.Late", "last.Late"}));
    gLog.clear();

    sw->on = false;  // disabled mid-walk: leaves without disturbing the others
    Frame();
    // first runs ahead of the switch and gets its Update; by LateUpdate it is off, so only last is
    // heard there.
    EXPECT_EQ(gLog, (std::vector<std::string>{"first.Update", "switch", "last.Update", "last.Late"}));
}

// A call that clears the world (a reset from inside a frame) ends that phase's walk: the
// members after it are freed, and what the call builds anew runs from the next frame.
TEST_F(LifecycleTest, AnUpdateThatClearsTheWorldEndsTheWalkAndWhatItBuildsRunsNextFrame) {
    struct Clearer : Behaviour<Clearer> {
        bool armed = false;
        void Update() override {
            gLog.push_back("clearer.Update");
            // Unarmed in the first frame, so that all three components start and run normally
            // before the world is cleared.
            if (!armed) return;
            // From here on the method uses only what it makes anew and none of its own members, as
            // the world that held this component has been emptied.
            World::Get().Clear();
            auto* fresh = GameObject::Create("fresh")->AddComponent<Recorder>();
            fresh->id = "fresh";
        }
    };
    auto* before = GameObject::Create("before")->AddComponent<Recorder>();
    before->id = "before";
    auto* clearer = GameObject::Create("clearer")->AddComponent<Clearer>();
    auto* after = GameObject::Create("after")->AddComponent<Recorder>();
    after->id = "after";
    Frame();
    gLog.clear();
    clearer->armed = true;
    Frame();
    const std::vector<std::string> cleared = gLog;
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), "after.Update"), 0) << "freed with the world";
    // Counted rather than compared as a whole log, because the cleared and the fresh components
    // also log their destroy, wake and enable calls.
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), "fresh.Update"), 0);
    EXPECT_EQ(cleared.front(), "before.Update");
    gLog.clear();
    Frame();
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "fresh.Update"), 1);

    // The cut walk still ended as a walk: a member made inside a later walk waits beside it,
    // then runs once a frame after the others.
    struct Maker : Behaviour<Maker> {
        void Update() override {
            // Makes one object only, so the counts of later.Update below depend on frames and not
            // on how often this runs.
            if (made) return;
            made = true;
            GameObject::Create("later")->AddComponent<Recorder>()->id = "later";
        }
        bool made = false;
    };
    GameObject::Create("maker")->AddComponent<Maker>();
    Frame();
    // Drops the frame in which the new member was made; the two frames after it must give two
    // updates each to it and to fresh.
    gLog.clear();
    Frame();
    Frame();
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "later.Update"), 2);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "fresh.Update"), 2);
    EXPECT_EQ(gLog.back(), "later.Update");
}

TEST_F(LifecycleTest, AHeadlessStepPassesByUpdatesThatOnlyChangeWhatIsDrawn) {
    struct Shown : Behaviour<Shown> {
        std::string id;
        void Update() override { gLog.push_back(id + ".Update"); }
        void LateUpdate() override { gLog.push_back(id + ".Late"); }

    private:
        // Names Update alone, so a headless step leaves that out and still calls LateUpdate.
        unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    };
    struct Rule : Behaviour<Rule> {
        std::string id;
        void Update() override { gLog.push_back(id + ".Update"); }
    };
    auto* before = GameObject::Create("before")->AddComponent<Rule>();
    before->id = "before";
    auto* shown = GameObject::Create("shown")->AddComponent<Shown>();
    shown->id = "shown";
    auto* after = GameObject::Create("after")->AddComponent<Rule>();
    after->id = "after";
    Frame();
    gLog.clear();

    Engine::SetHeadlessStep(true);
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"before.Update", "after.Update", "shown.Late"}))
        << "only the shown-only phase is passed by";
    gLog.clear();
    // The switch belongs to the engine and not to this object, so it is turned back before the
    // next frame is compared.
    Engine::SetHeadlessStep(false);
    Frame();
    EXPECT_EQ(gLog, (std::vector<std::string>{"before.Update", "shown.Update", "after.Update", "shown.Late"}))
        << "in the window it is called again in its place";
}

// The shown-only members are walked apart from the rest headless; in the window they
// must still be called in the one order of all: by execution order, then by enabling,
// also after members of both kinds left, came back or joined during the walk.
TEST_F(LifecycleTest, ShownOnlyAndPlainUpdatesKeepOneOrderInTheWindow) {
    struct Plain : Behaviour<Plain> {
        std::string id;
        int order = 0;
        int ExecutionOrder() const override { return order; }
        void Update() override { gLog.push_back(id); }
    };
    struct Shown : Behaviour<Shown> {
        std::string id;
        int order = 0;
        // Held as a Component, so a Shown can wake a member of either kind.
        Ref<Component> wake;  // enabled from inside the walk
        int ExecutionOrder() const override { return order; }
        void Update() override {
            gLog.push_back(id);
            if (wake) wake->SetEnabled(true);
        }

    private:
        unsigned ShownOnlyPhases() const override { return kUpdatePhase; }
    };
    // The order is read when a member is enabled: each is enabled again once it has one.
    const auto make = []<class T>(T*, const char* id, int order) {
        auto* c = GameObject::Create(id)->AddComponent<T>();
        c->id = id;
        c->order = order;
        c->SetEnabled(false);
        c->SetEnabled(true);
        return c;
    };
    // The null pointer is never read; it only tells the generic lambda which class to create.
    const auto plain = [&](const char* id, int order) { return make(static_cast<Plain*>(nullptr), id, order); };
    const auto shown = [&](const char* id, int order) { return make(static_cast<Shown*>(nullptr), id, order); };
    auto* p1 = plain("p1", 0);
    auto* s1 = shown("s1", 0);
    shown("s2", -5);
    plain("p2", 0);
    auto* s3 = shown("s3", 5);
    plain("p3", -5);
    Frame();
    gLog.clear();
    Frame();
    // Order -5 gives s2 and p3, order 0 gives p1, s1 and p2, and order 5 gives s3, each group in
    // the order its members were enabled. The two kinds alternate, so walking one kind after the
    // other would show.
    EXPECT_EQ(gLog, (std::vector<std::string>{"s2", "p3", "p1", "s1", "p2", "s3"}));

    // Leavers come back last of their order; one woken mid-walk waits for the next frame.
    s1->SetEnabled(false);
    s1->SetEnabled(true);
    p1->SetEnabled(false);
    p1->SetEnabled(true);
    auto* late = plain("late", 5);
    late->SetEnabled(false);
    // late has the same order as s3 and is enabled during this frame's walk, so it is first
    // updated in the next one, behind s3.
    s3->wake = late;
    Frame();
    gLog.clear();
    Frame();
    // s1 was switched back on before p1, so within order 0 the row is now p2, s1, p1.
    EXPECT_EQ(gLog, (std::vector<std::string>{"s2", "p3", "p2", "s1", "p1", "s3", "late"}));

    gLog.clear();
    Engine::SetHeadlessStep(true);
    Frame();
    Engine::SetHeadlessStep(false);
    // The plain ones keep their relative order when the shown-only ones are taken out of the row
    // above.
    EXPECT_EQ(gLog, (std::vector<std::string>{"p3", "p2", "p1", "late"}));
}

namespace {

// Has no tie to Component, so finding it through GetComponent means looking at the sides of a
// component's class and not only up its main line.
struct Tagged {
    virtual ~Tagged() = default;
    virtual std::string Tag() const = 0;
};
struct Plain : Behaviour<Plain> {
    int value = 1;
};
struct WithTag : Behaviour<WithTag>, Tagged {
    std::string Tag() const override { return "with-tag"; }
};
struct OtherTag : Behaviour<OtherTag>, Tagged {
    int padding[7] = {};
    std::string Tag() const override { return "other-tag"; }
};

}  // namespace

TEST_F(LifecycleTest, GetComponentFindsClassesBasesAndSideInterfaces) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    a->AddComponent<Plain>();
    auto* withTag = a->AddComponent<WithTag>();
    auto* otherTag = b->AddComponent<OtherTag>();
    for (int round = 0; round < 2; ++round) {  // the second round answers from the per-type table
        SCOPED_TRACE(round);
        // The interface is a second base and lies at another address than the component, so the
        // expected pointer comes from a cast that shifts it.
        ASSERT_EQ(a->GetComponent<Tagged>(), static_cast<Tagged*>(withTag));
        EXPECT_EQ(a->GetComponent<Tagged>()->Tag(), "with-tag");
        ASSERT_EQ(b->GetComponent<Tagged>(), static_cast<Tagged*>(otherTag));
        EXPECT_EQ(b->GetComponent<Tagged>()->Tag(), "other-tag");
        // A miss has to hold in both rounds too, as an answer of none may be remembered like any
        // other.
        EXPECT_EQ(b->GetComponent<Plain>(), nullptr);
        // Every component matches this type, so the answer is the first one on the object.
        EXPECT_EQ(a->GetComponent<Component>(), a->components().front().get());
        EXPECT_EQ(a->GetComponents<Tagged>().size(), 1u);
    }
    // Destroyed after the table has been filled, so an answer remembered for the type must not
    // lead to the freed component.
    DestroyImmediate(withTag);
    EXPECT_EQ(a->GetComponent<Tagged>(), nullptr);
}

// An effect that lets its trail go to the scene's root from its own OnDisable, as pooled
// effects do; the trail must not outlive the scene still switched on (it would stay registered
// for drawing after it is freed).
class LetsTrailGo : public Behaviour<LetsTrailGo> {
public:
    Ref<GameObject> trail;
    Ref<GameObject> into;
    void OnDisable() override {
        // An empty into sends the trail to the scene's root; otherwise it goes under the given
        // object. Either way this happens in the middle of the engine's walk.
        if (trail) trail->transform().SetParent(into ? &into->transform() : nullptr, false);
    }
};

// A moved subtree takes its new parent's scene on every object, holes left in a child
// list by an earlier leaver included; one let go to the root stays in its scene.
TEST_F(LifecycleTest, AMovedSubtreeTakesItsNewParentsSceneThroughout) {
    World& w = World::Get();
    Scene* home = w.NewScene("Home", 5);
    Scene* away = w.NewScene("Away", 6);
    // New objects join the active scene, so what is made until the next SetActiveScene belongs to
    // home.
    w.SetActiveScene(home);
    auto* top = GameObject::Create("top");
    auto* mid = GameObject::Create("mid", &top->transform());
    GameObject* leaves[3];
    for (int i = 0; i < 3; ++i) leaves[i] = GameObject::Create("leaf", &mid->transform());
    auto* elsewhere = GameObject::Create("elsewhere");
    leaves[0]->transform().SetParent(&elsewhere->transform(), false);  // a hole at the front of mid's list
    w.SetActiveScene(away);
    auto* host = GameObject::Create("host");
    ASSERT_EQ(host->scene(), away);
    top->transform().SetParent(&host->transform(), true);
    for (GameObject* g : {top, mid, leaves[1], leaves[2]}) EXPECT_EQ(g->scene(), away) << g->name();
    // It had left mid before the move, so it is not part of the subtree and keeps its scene.
    EXPECT_EQ(leaves[0]->scene(), home);
    // Losing its parent does not send the subtree back: it stays in away, the scene it was brought
    // into.
    top->transform().SetParent(nullptr, true);
    for (GameObject* g : {top, mid, leaves[1], leaves[2]}) EXPECT_EQ(g->scene(), away) << g->name();
    EXPECT_EQ(mid->transform().childCount(), 2);
    w.UnloadScene(away);
    w.UnloadScene(home);
}

TEST_F(LifecycleTest, AnObjectHandedBackWhileItsSceneUnloadsGoesWithTheScene) {
    World& w = World::Get();
    Scene* scene = w.NewScene("Field", 3);
    w.SetActiveScene(scene);
    auto* effect = GameObject::Create("effect");
    auto* trail = GameObject::Create("trail", &effect->transform());
    trail->AddComponent<Recorder>();
    effect->AddComponent<LetsTrailGo>()->trail = trail;
    Ref<GameObject> trailRef(trail);

    // Unloading switches effect off, whose OnDisable moves trail to the scene's roots while those
    // roots are being taken down. The log must still show one OnDisable and one OnDestroy for it.
    w.UnloadScene(scene);
    EXPECT_FALSE(trailRef) << "handed to the root mid-unload, it must still be destroyed";
    EXPECT_EQ(gLog, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(LifecycleTest, AnObjectMovedUnderAWalkedChildWhileTheParentGoesOffGoesOffToo) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "parent destroyed" : "parent switched off");
        gLog.clear();
        auto* parent = GameObject::Create("parent");
        auto* first = GameObject::Create("first", &parent->transform());
        auto* second = GameObject::Create("second", &parent->transform());
        auto* loose = GameObject::Create("loose");
        loose->AddComponent<Recorder>();
        // The second child's OnDisable runs after the first child was walked.
        auto* mover = second->AddComponent<LetsTrailGo>();
        mover->trail = loose;
        // The target is a child the walk has already passed, so nothing would visit loose there
        // later; it has to go off as part of the move.
        mover->into = first;
        Ref<GameObject> looseRef(loose);

        // Both ways of losing the parent run the OnDisable calls, but only the destroy must free
        // loose along with first, its new parent.
        if (destroy)
            World::Get().DestroyNow(parent);
        else
            parent->SetActive(false);
        EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "r.OnDisable"), 1);
        if (destroy) {
            EXPECT_FALSE(looseRef);
        } else {
            EXPECT_FALSE(loose->activeInHierarchy());
            // loose is now below first and was not switched off itself, so turning the parent on
            // wakes it: its second OnEnable after the one at creation.
            parent->SetActive(true);
            EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "r.OnEnable"), 2);
        }
    }
}

// Switches its object's parent off from its own OnDisable, halfway through its object's walk.
class SwitchesParentOff : public Behaviour<SwitchesParentOff> {
public:
    void OnDisable() override { transform().parent()->gameObject()->SetActive(false); }
};

TEST_F(LifecycleTest, AParentSwitchedOffFromAChildsWalkFinishesThatChildFirst) {
    auto* parent = GameObject::Create("parent");
    auto* first = GameObject::Create("first", &parent->transform());
    // Added ahead of the Recorder, so the parent is switched off before this object's Recorder and
    // the child below have heard anything.
    first->AddComponent<SwitchesParentOff>();
    first->AddComponent<Recorder>()->id = "first";
    GameObject::Create("below", &first->transform())->AddComponent<Recorder>()->id = "below";
    GameObject::Create("second", &parent->transform())->AddComponent<Recorder>()->id = "second";
    gLog.clear();

    // The first child is off itself by the time the parent's walk reaches it, but its own
    // walk is not done: the parent's walk finishes it before going on to the second.
    first->SetActive(false);
    // Each name appears once: first and below are finished from within the parent's walk, and the
    // interrupted walk must not call them again when it resumes.
    EXPECT_EQ(gLog, (std::vector<std::string>{"first.OnDisable", "below.OnDisable", "second.OnDisable"}));
    EXPECT_FALSE(parent->activeSelf());
}
