/*
 * Exercises PoolManager, which keeps tagged queues of copies made from templates and hands them
 * out again in place of creating new ones. Copies are made inactive under the manager, leave
 * through one of the spawn calls, and come back through Despawn or ReturnToPool. The spawn calls
 * differ in parent, placement and whether IPoolable is told, so the tests check each of these
 * apart. The manager instance and the shutdown flag are static, and the call log is shared by the
 * file, so SetUp renews the manager and clears the log.
 */
#include "app/pools/PoolManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Screen.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiLayout.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

// Shared log of the pool callbacks in the order they ran. Tests also clear it midway to look at
// one step alone.
std::vector<std::string> gCalls;

// Writes its id into the log at each callback, so a test can see which object was told and in what
// order. Awake is counted apart, because it belongs to making a copy and not to spawning it.
class Poolable : public engine::Behaviour<Poolable>, public PoolManager::IPoolable {
public:
    std::string id = "p";
    int awakes = 0;
    void Awake() override { ++awakes; }
    void OnSpawnedFromPool() override { gCalls.push_back(id + ".spawned"); }
    void OnDespawnedToPool() override { gCalls.push_back(id + ".despawned"); }
};

class PoolManagerTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        vtest::EngineTest::SetUp();
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        gCalls.clear();
        managerObject = GameObject::Create("Pools");
        manager = managerObject->AddComponent<PoolManager>();
        // A template serves as the source of copies; the id set on its component is carried into
        // each copy.
        prefab = GameObject::CreateTemplate("Arrow");
        prefab->AddComponent<Poolable>()->id = "root";
    }

    // Kept next to the component so that tests can destroy the manager and compare parents with
    // its transform.
    GameObject* managerObject = nullptr;
    PoolManager* manager = nullptr;
    GameObject* prefab = nullptr;
};

TEST_F(PoolManagerTest, FixedPoolRunsDryThenHandsBackTheReturnedCopy) {
    manager->EnsurePool("arrow", prefab, 2, false);
    GameObject* a = manager->SpawnFromPool("arrow", {1, 2, 0}, 0);
    GameObject* b = manager->SpawnFromPool("arrow", {}, 0);
    // Both must exist before they are compared; two nulls would only fail the next check with a
    // less clear message.
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // A fixed pool answers null when all its copies are out, so callers must be ready for that.
    EXPECT_EQ(manager->SpawnFromPool("arrow", {}, 0), nullptr);
    manager->Despawn(a);
    EXPECT_EQ(manager->SpawnFromPool("arrow", {}, 0), a);
    // The count covers copies in use as well as free ones.
    EXPECT_EQ(manager->CountOf("arrow"), 2);
}

TEST_F(PoolManagerTest, ExpandablePoolGrowsByOneCopyPerDrySearch) {
    manager->EnsurePool("arrow", prefab, 2, true);
    manager->SpawnFromPool("arrow", {}, 0);
    manager->SpawnFromPool("arrow", {}, 0);
    GameObject* third = manager->SpawnFromPool("arrow", {}, 0);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->activeSelf());
    // The pool grows by one from 2 to 3; it does not double.
    EXPECT_EQ(manager->CountOf("arrow"), 3);
}

// A caller may leave out a copy only where the spawn could not have failed: the answer
// must follow what SpawnFromPool would really do, pool by pool, with every copy out.
TEST_F(PoolManagerTest, NeverRunsDryOnlyWhereASpawnMustSucceed) {
    GameObject* lost = GameObject::CreateTemplate("Lost");
    manager->EnsurePool("fixed", prefab, 1, false);
    manager->EnsurePool("grows", prefab, 1, true);
    manager->EnsurePool("orphan", lost, 1, true);
    // The orphan pool still has its one copy but nothing to make another from. Being expandable is
    // therefore not enough for it to count as never dry.
    engine::DestroyImmediate(lost);
    struct Case {
        const char* tag;
        bool neverDry;
    };
    for (const Case& c : {Case{"missing", false}, Case{"fixed", false}, Case{"grows", true}, Case{"orphan", false}}) {
        SCOPED_TRACE(c.tag);
        // Asked while copies are still free, so the answer has to foresee what happens once they
        // are gone.
        EXPECT_EQ(manager->NeverRunsDry(c.tag), c.neverDry);
        // Every copy taken out, then one more asked for.
        while (manager->FreeCountOf(c.tag) > 0) manager->SpawnFromPool(c.tag, {}, 0);
        EXPECT_EQ(manager->SpawnFromPool(c.tag, {}, 0) != nullptr, c.neverDry);
    }
}

TEST_F(PoolManagerTest, CopiesAreMadeInactiveUnderTheManagerAndSetUpOnce) {
    manager->EnsurePool("arrow", prefab, 3, false);
    EXPECT_EQ(manager->FreeCountOf("arrow"), 3);
    GameObject* a = manager->SpawnFromPool("arrow", {4, 5, 0}, 30);
    ASSERT_NE(a, nullptr);
    // SpawnFromPool places and turns the copy but leaves it under the manager, unlike
    // SpawnUnderParent.
    EXPECT_EQ(a->transform().parent(), &managerObject->transform());
    EXPECT_FLOAT_EQ(a->transform().position().x, 4);
    EXPECT_FLOAT_EQ(a->transform().rotationZ(), 30);
    manager->Despawn(a);
    manager->SpawnFromPool("arrow", {}, 0);
    // Awake runs once in a copy's life, so anything that must be fresh for each use cannot be set
    // up there.
    EXPECT_EQ(a->GetComponent<Poolable>()->awakes, 1);
}

TEST_F(PoolManagerTest, EnsurePoolNeverFillsAnExistingQueueButRecordsTheLargestSize) {
    manager->EnsurePool("arrow", prefab, 5, false);
    manager->EnsurePool("arrow", prefab, 20, true);
    EXPECT_EQ(manager->CountOf("arrow"), 5);
    manager->EnsurePool("arrow", prefab, 3, false);
    ASSERT_EQ(manager->pools.size(), 1u);
    // The recorded size is the largest request, max(5, 20, 3) = 20, although the queue still holds
    // the 5 copies it was first filled with.
    EXPECT_EQ(manager->pools[0].size, 20);
    EXPECT_FALSE(manager->pools[0].expandable);  // the flag follows the latest request
}

TEST_F(PoolManagerTest, BlankTagsAndMissingTemplatesMakeNoPool) {
    // Tags made only of spaces or tabs count as blank, just like an empty one.
    for (const char* tag : {"", "   ", "\t"}) {
        manager->EnsurePool(tag, prefab, 2, true);
        EXPECT_FALSE(manager->HasPool(tag));
    }
    manager->EnsurePool("x", nullptr, 2, true);
    EXPECT_FALSE(manager->HasPool("x"));
    // Rejected requests leave no entry in the recorded list either.
    EXPECT_TRUE(manager->pools.empty());
    EXPECT_EQ(manager->SpawnFromPool("x", {}, 0), nullptr);
    EXPECT_EQ(manager->BorrowFromPool("x"), nullptr);
    EXPECT_EQ(manager->SpawnUI("x", nullptr, false), nullptr);
    EXPECT_EQ(manager->SpawnUnderParent("x", nullptr, {}), nullptr);
}

TEST_F(PoolManagerTest, CopyDestroyedWithAForeignParentIsReplacedForTheNextSearch) {
    manager->EnsurePool("arrow", prefab, 1, false);
    GameObject* holder = GameObject::Create("Holder");
    // The copy now hangs under an object the pool does not own, so destroying that holder destroys
    // the copy too.
    ASSERT_NE(manager->SpawnUnderParent("arrow", &holder->transform(), {}), nullptr);
    engine::Destroy(holder);
    // Destroy takes effect with the frame, so the pool finds the loss only after it.
    Frame();
    // The replacement joins the back of the queue and is not looked at in the same search.
    EXPECT_EQ(manager->SpawnFromPool("arrow", {}, 0), nullptr);
    // The lost copy is replaced and not just dropped, so a fixed pool keeps its size.
    EXPECT_EQ(manager->CountOf("arrow"), 1);
    EXPECT_NE(manager->SpawnFromPool("arrow", {}, 0), nullptr);
    EXPECT_EQ(manager->CountOf("arrow"), 1);
}

TEST_F(PoolManagerTest, BorrowLeavesTheCopyFreeUntilTheCallerTakesIt) {
    manager->EnsurePool("arrow", prefab, 1, false);
    GameObject* a = manager->BorrowFromPool("arrow");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->activeSelf());
    // Borrowing does not mark the copy as taken. Until the caller takes it, the next borrow
    // returns the same one.
    EXPECT_EQ(manager->BorrowFromPool("arrow"), a);
}

TEST_F(PoolManagerTest, OnlySpawnUiSpawnUnderParentAndDespawnCallIPoolable) {
    GameObject* uiPrefab = GameObject::CreateTemplate("Row");
    uiPrefab->AddComponent<Poolable>()->id = "row";
    GameObject* child = GameObject::Create("Inner", &uiPrefab->transform());
    child->AddComponent<Poolable>()->id = "inner";
    // The inner component is inactive on purpose, to show which calls reach inactive children.
    child->SetActive(false);
    manager->EnsurePool("row", uiPrefab, 2, false);
    manager->EnsurePool("arrow", prefab, 2, false);
    GameObject* parent = GameObject::Create("Panel");

    GameObject* a = manager->SpawnFromPool("arrow", {}, 0);
    // ReturnToPool is the quiet way back: it tells no IPoolable, where Despawn does.
    manager->ReturnToPool(a);
    EXPECT_TRUE(gCalls.empty());

    GameObject* row = manager->SpawnUI("row", &parent->transform(), false);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->transform().parent(), &parent->transform());
    // SpawnUI tells the root first and then its children, the inactive one included.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"row.spawned", "inner.spawned"}));

    gCalls.clear();
    GameObject* row2 = manager->SpawnUnderParent("row", &parent->transform(), {3, 0, 0}, 90.0f);
    ASSERT_NE(row2, nullptr);
    EXPECT_FLOAT_EQ(row2->transform().localPosition().x, 3);
    EXPECT_FLOAT_EQ(row2->transform().localRotationZ(), 90);
    manager->Despawn(row2);
    // SpawnUnderParent and Despawn leave the inactive inner component out, so only the row itself
    // is logged.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"row.spawned", "row.despawned"}));
    EXPECT_EQ(row2->transform().parent(), &managerObject->transform());
}

TEST_F(PoolManagerTest, ReusedUiCopyLandsOnItsAnchorsEveryTime) {
    engine::Screen::SetSize(800, 600);
    engine::Canvas* canvas = engine::UiFactory::CreateCanvas("Hud", 0, {0, 0});
    engine::RectTransform* panel = engine::UiFactory::CreateNode("Panel", &canvas->transform());
    panel->sizeDelta = {400, 300};
    panel->anchoredPosition = {50, 20};
    GameObject* rowPrefab = GameObject::CreateTemplate("Row");
    auto* rowRect = rowPrefab->AddComponent<engine::RectTransform>();
    // Anchored to a corner, so a position kept from another parent would show up as an offset.
    rowRect->anchorMin = rowRect->anchorMax = rowRect->pivot = {0, 1};  // top-left corner
    rowRect->sizeDelta = {100, 20};
    // With a single copy, each round of the loop must reuse the same widget.
    manager->EnsurePool("row", rowPrefab, 1, false);
    // Layout has to run before the panel's box is read, since that box comes from the layout.
    engine::UiLayout::Run();
    const engine::Rect panelBox = panel->ScreenRect();

    for (bool worldPositionStays : {false, true}) {
        // Repeated because the second and third use start from a copy that has already been placed
        // and returned, and old placement must not leak into the new one.
        for (int use = 0; use < 3; ++use) {
            GameObject* row = manager->SpawnUI("row", &panel->transform(), worldPositionStays);
            ASSERT_NE(row, nullptr);
            auto* rect = engine::RectTransform::Of(row);
            rect->anchoredPosition = {10, -5};  // callers place the widget after spawning
            engine::UiLayout::Run();
            EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 10) << worldPositionStays << " use " << use;
            EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -5) << worldPositionStays << " use " << use;
            // The pivot is on the left edge, so the row starts exactly 10 to the right of the
            // panel.
            EXPECT_NEAR(rect->ScreenRect().x, panelBox.x + 10, 0.01f) << worldPositionStays << " use " << use;
            manager->Despawn(row);
        }
    }

    // Outside any box no layout places the copy: it sits at the parent's origin.
    GameObject* loose = GameObject::Create("Loose");
    GameObject* row = manager->SpawnUI("row", &loose->transform(), false);
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->transform().localPosition().x, 0);
    EXPECT_FLOAT_EQ(row->transform().localPosition().y, 0);
}

TEST_F(PoolManagerTest, DespawnWhileShuttingDownLeavesTheObjectButReturnToPoolStillWorks) {
    manager->EnsurePool("arrow", prefab, 1, false);
    GameObject* holder = GameObject::Create("Holder");
    GameObject* a = manager->SpawnUnderParent("arrow", &holder->transform(), {});
    PoolManager::IsShuttingDown = true;
    // While shutting down, Despawn leaves the object active and under its parent.
    manager->Despawn(a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), &holder->transform());
    // ReturnToPool does not look at the flag and still brings the copy home.
    manager->ReturnToPool(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), &managerObject->transform());
}

TEST_F(PoolManagerTest, DespawnChildrenGoesFromLastToFirst) {
    GameObject* parent = GameObject::Create("Panel");
    for (const char* id : {"first", "second", "third"}) {
        GameObject* c = GameObject::Create(id, &parent->transform());
        c->AddComponent<Poolable>()->id = id;
    }
    manager->DespawnChildren(&parent->transform());
    // Despawning takes a child out of the parent, so going from the last to the first keeps the
    // remaining indices valid; going forward would skip children.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"third.despawned", "second.despawned", "first.despawned"}));
    // These children came from no pool, and they still leave the parent.
    EXPECT_EQ(parent->transform().childCount(), 0);
    // Null is accepted by both calls and does nothing.
    manager->DespawnChildren(nullptr);
    manager->Despawn(nullptr);
}

TEST_F(PoolManagerTest, SpawnLikeNeedsAPooledIdWithATag) {
    EXPECT_EQ(manager->SpawnLike(prefab, nullptr, {}), nullptr);
    auto* id = prefab->AddComponent<PooledId>();
    id->tag = " ";
    // A blank tag is treated like a missing PooledId: no copy and no pool.
    EXPECT_EQ(manager->SpawnLike(prefab, nullptr, {}), nullptr);
    id->tag = "arrow";
    id->prewarm = 3;
    GameObject* parent = GameObject::Create("Field");
    GameObject* a = manager->SpawnLike(prefab, &parent->transform(), {1, 1, 0});
    ASSERT_NE(a, nullptr);
    // The first SpawnLike makes the pool itself, with the prewarm number as its size.
    EXPECT_EQ(manager->CountOf("arrow"), 3);
    EXPECT_EQ(a->transform().parent(), &parent->transform());
}

TEST_F(PoolManagerTest, EditorListBuildsPoolsOnWakeWithoutRecordingTwice) {
    // Removed at once and not at the end of the frame, because a manager that wakes while another
    // exists destroys itself.
    engine::DestroyImmediate(managerObject);
    GameObject* go = GameObject::Create("Pools2");
    // Kept inactive so that waking waits until the list below is filled in.
    go->SetActive(false);
    auto* configured = go->AddComponent<PoolManager>();
    // The first arrow entry wins with 4 copies and the later 9 are ignored. The blank tag and the
    // missing template make no pool.
    configured->pools = {{"arrow", prefab, 4, false}, {"arrow", prefab, 9, true}, {"  ", prefab, 2, true},
                         {"none", nullptr, 2, true}};
    go->SetActive(true);
    ASSERT_EQ(PoolManager::Instance, configured);
    EXPECT_EQ(configured->CountOf("arrow"), 4);
    EXPECT_FALSE(configured->HasPool("none"));
    // Building pools from the list must not add its entries a second time, nor drop the ones it
    // skipped.
    EXPECT_EQ(configured->pools.size(), 4u);
}

TEST_F(PoolManagerTest, SecondManagerDestroysItselfAndTheFirstSetsShutdownWhenItGoes) {
    // Ref compares equal to null once its object is destroyed, which a plain pointer would not do.
    engine::Ref<GameObject> second = GameObject::Create("Pools2");
    second->AddComponent<PoolManager>();
    Frame();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(PoolManager::Instance, manager);
    // The extra manager's removal must not raise the flag, or despawning would stop while the
    // first one is still at work.
    EXPECT_FALSE(PoolManager::IsShuttingDown);
    engine::Destroy(managerObject);
    Frame();
    EXPECT_EQ(PoolManager::Instance, nullptr);
    EXPECT_TRUE(PoolManager::IsShuttingDown);
    GameObject::Create("Pools3")->AddComponent<PoolManager>();
    // A new manager lowers the flag again, so pooling works after the old one has gone.
    EXPECT_FALSE(PoolManager::IsShuttingDown);
}

// Has no behaviour of its own; it only gives the routine an object to run on.
class Driver : public engine::Behaviour<Driver> {};

TEST_F(PoolManagerTest, BudgetedPrewarmSpreadsCopiesOverFrames) {
    struct Case {
        int size, budget;
        std::vector<int> countsAfterEachFrame;
    };
    // Size 10 with a budget of 3 gives 3, 6, 9 and 10. A budget of 0 acts as 1, so the routine
    // still moves on. A size of 0 or less makes no copies, but the pool exists.
    const Case cases[] = {
        {10, 3, {3, 6, 9, 10}},
        {4, 0, {1, 2, 3, 4}},
        {0, 5, {0, 0}},
        {-2, 5, {0, 0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each row uses a new tag, since an existing queue would not be filled again.
        std::string tag = "t" + std::to_string(n++);
        auto* driver = GameObject::Create("Warm")->AddComponent<Driver>();
        auto handle = driver->StartRoutine(manager->EnsurePoolRoutine(tag, prefab, c.size, true, c.budget));
        EXPECT_TRUE(manager->HasPool(tag));
        // The first batch is made when the routine starts.
        for (size_t i = 0; i < c.countsAfterEachFrame.size(); ++i) {
            EXPECT_EQ(manager->CountOf(tag), c.countsAfterEachFrame[i]) << tag << " step " << i;
            Frame();
        }
        // By now one frame has run for each expected count, so the routine must have ended.
        EXPECT_FALSE(handle.Running()) << tag;
        ASSERT_FALSE(manager->pools.empty());
        EXPECT_EQ(manager->pools.back().tag, tag);
        // The size is recorded as requested, even when it is -2.
        EXPECT_EQ(manager->pools.back().size, c.size);
    }
}

TEST_F(PoolManagerTest, SteadyStateSearchRotatesWithoutLosingOrder) {
    manager->EnsurePool("arrow", prefab, 3, false);
    std::vector<GameObject*> got;
    for (int i = 0; i < 3; ++i) got.push_back(manager->SpawnFromPool("arrow", {}, 0));
    for (auto* g : got) manager->Despawn(g);
    // Free copies come out in queue order, each exactly once per round.
    for (int round = 0; round < 3; ++round) {
        std::vector<GameObject*> again;
        for (int i = 0; i < 3; ++i) again.push_back(manager->SpawnFromPool("arrow", {}, 0));
        // Compares the whole order, so a lost, repeated or swapped copy fails here.
        EXPECT_EQ(again, got);
        for (auto* g : again) manager->Despawn(g);
    }
}

TEST_F(PoolManagerTest, ManyTagsAskedInTurnEachDealTheirOwnCopies) {
    // More tags than the manager keeps at hand, made between searches, asked for
    // out of order: every answer is the tag's own pool.
    const std::vector<std::string> tags = {"m", "c", "x", "a", "q", "f", "k"};
    std::vector<GameObject*> templates;
    for (size_t i = 0; i < tags.size(); ++i) {
        templates.push_back(GameObject::CreateTemplate("T" + tags[i]));
        // Pool i gets i + 1 copies, so CountOf alone reveals an answer from the wrong pool.
        manager->EnsurePool(tags[i], templates.back(), static_cast<int>(i) + 1, false);
        // All earlier tags are asked again after each new pool, as adding one must not disturb the
        // lookup of the others.
        for (size_t j = 0; j <= i; ++j) EXPECT_TRUE(manager->HasPool(tags[j])) << tags[j];
        // m2 begins like the existing tag m, so a lookup that compared only the start would
        // wrongly find it.
        EXPECT_FALSE(manager->HasPool("m2"));
    }
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < tags.size(); ++k) {
            // 5 and 7 share no factor, so each round visits each tag once in a mixed order; round
            // 0 goes 0, 5, 3, 1, 6, 4, 2.
            const size_t i = (k * 5 + static_cast<size_t>(round)) % tags.size();
            GameObject* g = manager->SpawnFromPool(tags[i], {}, 0);
            ASSERT_NE(g, nullptr) << tags[i];
            // rfind with position 0 tests whether the name starts with the template's name, so
            // extra characters after it are allowed.
            EXPECT_EQ(g->name().rfind("T" + tags[i], 0), 0u) << g->name() << " for " << tags[i];
            EXPECT_EQ(manager->CountOf(tags[i]), static_cast<int>(i) + 1);
            manager->Despawn(g);
        }
    EXPECT_EQ(manager->SpawnFromPool("m2", {}, 0), nullptr);
}

}  // namespace
