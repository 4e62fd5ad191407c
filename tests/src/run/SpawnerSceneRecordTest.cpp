// The spawner's scene objects: handed over whole, with the two gaps the run fills itself (the
// castle as the run starts, the overflow portal's area found by name), and carried by a copied
// spawner as a record of its own.
#include "run/SpawnerSceneRecord.h"

#include <gtest/gtest.h>

#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "run/EnemySpawnerBody.h"
#include "src/run/RunTestField.h"

namespace {

class SpawnerSceneRecordTest : public savetest::SaveTest {
protected:
    // Inactive, so no castle claims the running slot.
    static LifeManager* Castle(const char* name) {
        auto* go = engine::GameObject::Create(name);
        // Switched off before the component goes on: a LifeManager added to an active object would
        // wake inside AddComponent and could take the running slot before the caller had it back.
        go->SetActive(false);
        return go->AddComponent<LifeManager>();
    }
    // The name only tells the objects apart, since the tests compare pointers and no search by
    // name runs here.
    static engine::Collider2D* Area(const char* name) {
        return engine::GameObject::Create(name)->AddComponent<engine::BoxCollider2D>();
    }
};

TEST_F(SpawnerSceneRecordTest, TheCastleFallbackFillsOnlyAMissingOrGoneCastle) {
    LifeManager* handed = Castle("Handed");
    LifeManager* running = Castle("Running");
    LifeManager* gone = Castle("Gone");
    // Only the last row destroys its castle, and no other row uses that one, so the rows do not
    // depend on their order.
    struct Case {
        const char* what;
        LifeManager* inRecord;
        bool destroyFirst;
        LifeManager* runningOne;
        LifeManager* expected;
    } cases[] = {
        {"none handed: the running one", nullptr, false, running, running},
        {"none handed and none running: still none", nullptr, false, nullptr, nullptr},
        {"a handed castle is kept", handed, false, running, handed},
        {"a handed castle that is gone: the running one", gone, true, running, running},
    };
    for (const Case& c : cases) {
        SpawnerSceneRecord record;
        SpawnerSceneRefs refs;
        refs.lifeManager = c.inRecord;
        record.Replace(refs);
        // The castle dies after Replace, so the record holds a reference whose object is gone, not
        // one that was null from the start. DestroyImmediate removes it now instead of at the end
        // of the frame. The fallback has to treat both cases alike and take the running castle.
        if (c.destroyFirst) engine::DestroyImmediate(c.inRecord->gameObject());
        record.FallBackToCastle(c.runningOne);
        EXPECT_EQ(record.Get().lifeManager.get(), c.expected) << c.what;
    }
}

TEST_F(SpawnerSceneRecordTest, ARememberedAreaStaysUntilTheRecordIsReplacedWhole) {
    engine::Collider2D* spawn = Area("SpawnPanel");
    engine::Collider2D* found = Area("OverflowPortalSpawnPanel");
    SpawnerSceneRecord record;
    SpawnerSceneRefs refs;
    refs.spawnPanel = spawn;
    record.Replace(refs);

    record.RememberOverflowPortalSpawnPanel(found);
    EXPECT_EQ(record.Get().overflowPortalSpawnPanel.get(), found);
    EXPECT_EQ(record.Get().spawnPanel.get(), spawn) << "only the overflow area changes";
    // Null overwrites like any other result: the field does not go back to the area found before.
    record.RememberOverflowPortalSpawnPanel(nullptr);
    EXPECT_EQ(record.Get().overflowPortalSpawnPanel.get(), nullptr) << "a search that found none is kept too";

    // Remembered again first, so that the null read below comes from Replace and not from the
    // empty search above.
    record.RememberOverflowPortalSpawnPanel(found);
    record.Replace(SpawnerSceneRefs{});
    EXPECT_EQ(record.Get().overflowPortalSpawnPanel.get(), nullptr);
    EXPECT_EQ(record.Get().spawnPanel.get(), nullptr);
}

TEST_F(SpawnerSceneRecordTest, ACopiedSpawnerKeepsTheObjectsItWasHanded) {
    auto* go = engine::GameObject::Create("Spawner");
    // Inactive, so that the record is tested without the spawner waking.
    go->SetActive(false);
    auto* original = go->AddComponent<EnemySpawnerBody>();
    EnemySpawner* face = original;
    auto* root = engine::GameObject::Create("World");
    engine::Collider2D* spawn = Area("SpawnPanel");
    engine::Collider2D* portal = Area("PortalSpawnPanel");
    SpawnerSceneRefs refs;
    refs.fieldRoot = root;
    refs.spawnPanel = spawn;
    refs.portalSpawnPanel = portal;
    face->SetSceneRefs(refs);
    EXPECT_EQ(face->WorldRoot(), root);
    EXPECT_EQ(face->SpawnArea(), spawn);
    EXPECT_EQ(face->PortalSpawnArea(), portal);

    EnemySpawner* copy = engine::Instantiate(original);
    ASSERT_NE(copy, face);
    // Emptied after the copy is made: a record shared by the two would now read null through the
    // copy as well.
    face->SetSceneRefs(SpawnerSceneRefs{});
    EXPECT_EQ(face->WorldRoot(), nullptr);
    EXPECT_EQ(copy->WorldRoot(), root) << "the copy's record is its own";
    EXPECT_EQ(copy->SpawnArea(), spawn);
    EXPECT_EQ(copy->PortalSpawnArea(), portal);
}

class SpawnerSceneRecordRun : public runtest::RunField {};

// The castle gap is filled as the run starts, from the castle running then; a castle the scene
// handed is the one the run protects.
TEST_F(SpawnerSceneRecordRun, TheRunTakesTheRunningCastleAsItStartsWhenNoneWasHanded) {
    MakeSpawner(false);
    // The spawner was made inactive, so its record can still be changed before it wakes. Clearing
    // the castle opens the gap that the run has to fill.
    spawnerprobe::SceneRefsOf(spawner).lifeManager = nullptr;
    ASSERT_EQ(LifeManager::Instance, life);
    spawnerObject->SetActive(true);
    EXPECT_EQ(spawner->SceneRefs().lifeManager.get(), nullptr) << "waking alone does not fill it";
    Activate();
    EXPECT_EQ(spawner->SceneRefs().lifeManager.get(), life);

    RestartGame();
    MakeSpawner(false);
    auto* other = engine::GameObject::Create("OtherCastle");
    // Kept inactive so that it cannot become the running castle. A fallback that wrote over the
    // handed castle would then show as a different pointer at the end.
    other->SetActive(false);
    auto* handed = other->AddComponent<LifeManager>();
    spawnerprobe::SceneRefsOf(spawner).lifeManager = handed;
    Activate();
    EXPECT_EQ(spawner->SceneRefs().lifeManager.get(), handed);
}

}  // namespace
