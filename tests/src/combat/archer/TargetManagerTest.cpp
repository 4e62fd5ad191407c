/*
 * Follows the target mark as it is tapped, moved by a pet, hopped on from a fallen enemy or lost.
 * Tests set it with SetTarget or SetTargetFromPassive, end it with lethal damage or by making the
 * enemy invincible, then read CurrentTarget at once or some frames later. Hop depth and the tap
 * unlock are static CastleStats values, so each change is handed to the manager with SyncStats
 * before the outcome is read. The last test queries the same mark through TargetHelper.
 */
#include "combat/archer/TargetManager.h"

#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include <limits>

#include "combat/archer/TargetHelper.h"
#include "combat/enemy/EnemyBody.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "src/combat/CombatTestField.h"

using engine::Vector3;

namespace {

class TargetMarks : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        ring = engine::GameObject::CreateTemplate("Ring");
        ring->AddComponent<engine::SpriteRenderer>()->sprite = engine::SpriteRegistry::Get("ring");
        auto* g = engine::GameObject::Create("Targets");
        // The object is off while the component is added, so markerPrefab is in place by the time
        // the manager becomes active.
        g->SetActive(false);
        marks = g->AddComponent<TargetManager>();
        marks->markerPrefab = ring;
        g->SetActive(true);
    }

    EnemyBody* StillAt(Vector3 at) {
        EnemyBody* e = ReadyWalker(1, at);
        e->canMove = false;
        // Placed again once walking is off, so the enemy stands exactly at the point the distance
        // checks rely on.
        e->transform().SetPosition(at);
        return e;
    }

    // The attempts after the first one, one per frame.
    static constexpr int HopAttemptFrames = TargetManager::HopAttempts - 1;

    engine::GameObject* ring = nullptr;
    TargetManager* marks = nullptr;
};

TEST_F(TargetMarks, ATappedMarkIsLockedAgainstPetsWhileItLives) {
    EnemyBody* a = StillAt({0, 0, 0});
    EnemyBody* b = StillAt({1, 0, 0});
    marks->SetTarget(a);
    EXPECT_EQ(marks->CurrentTarget.get(), a);
    EXPECT_TRUE(marks->HasManualTargetLock());
    marks->SetTargetFromPassive(b);
    EXPECT_EQ(marks->CurrentTarget.get(), a);
    marks->SetTargetFromPassive(nullptr);  // an absent enemy cannot clear a live lock
    EXPECT_EQ(marks->CurrentTarget.get(), a);

    // The lock ends with the enemy: the hopped mark is the pet's to move.
    EnemyBody* c = StillAt({-2, 0, 0});
    CastleStats::SetTargetHopDepth(1);
    marks->SyncStats();
    // Marked afresh, because the earlier tap came before the hop depth of 1 was synced.
    marks->SetTarget(a);
    // The first hop attempt runs inside this call, so the new mark is readable without a frame.
    // From the fall at the origin b is 1 away and c is 2.
    a->TakeDamage(1000, "Arrow");
    EXPECT_EQ(marks->CurrentTarget.get(), b);  // the nearest to where it fell
    EXPECT_FALSE(marks->HasManualTargetLock());
    marks->SetTargetFromPassive(c);
    EXPECT_EQ(marks->CurrentTarget.get(), c);
    EXPECT_FALSE(marks->manualTargetLocked);
}

TEST_F(TargetMarks, AFallenMarkHopsAsDeepAsTheSkillTreeAllows) {
    struct Case {
        const char* what;
        int depth;
        int others;
        bool marked;
    };
    const Case cases[] = {
        {"depth 0: the mark goes with the enemy", 0, 2, false},
        {"depth 2 with one other: the farthest of one", 2, 1, true},
        {"depth 1 with nobody left", 1, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EnemyBody* marked = StillAt({0, 0, 0});
        std::vector<EnemyBody*> others;
        for (int i = 0; i < k.others; ++i) others.push_back(StillAt({0.5f + i, 1, 0}));
        CastleStats::SetTargetHopDepth(k.depth);
        marks->SyncStats();
        marks->SetTarget(marked);
        marked->TakeDamage(1000, "Arrow");
        Frames(13);  // every hop attempt and the fallback
        EXPECT_FALSE(marks->IsHopping());
        EXPECT_EQ(marks->CurrentTarget.get() != nullptr, k.marked);
        if (k.marked) {
            EXPECT_EQ(marks->CurrentTarget.get(), others.back());
        }
        EXPECT_EQ(marks->markerGO->activeSelf(), k.marked);
        // Leftover enemies would be hop targets in the next case, and a leftover mark would hide a
        // missing one.
        for (auto* o : others) o->Despawn();
        marks->ClearTarget();
        Frame();
    }
}

TEST_F(TargetMarks, AHopWaitsUpToTwelveFramesForAnEnemyToAppear) {
    EnemyBody* marked = StillAt({0, 0, 0});
    CastleStats::SetTargetHopDepth(1);
    marks->SyncStats();
    marks->SetTarget(marked);
    marked->TakeDamage(1000, "Arrow");
    // Nobody else is on the field, so the attempt made during the kill found no one and the hop
    // stays pending.
    EXPECT_TRUE(marks->IsHopping());
    Frames(3);
    EnemyBody* late = SpawnAt(walker, 1, {1, 0, 0});  // targetable one frame after it appears
    Frames(3);
    EXPECT_EQ(marks->CurrentTarget.get(), late);
    EXPECT_FALSE(marks->IsHopping());
}

TEST_F(TargetMarks, AHopThatFindsNobodyForTwelveFramesFallsBackToTheArchersNearest) {
    EnemyBody* marked = StillAt({2, 0, 0});
    EnemyBody* nearFall = StillAt({2.5f, 0, 0});
    EnemyBody* nearArcher = StillAt({-2, 1, 0});  // the archer stands at (-3, 1)
    // Invincible enemies cannot be marked, so the hop finds nobody although two stand on the
    // field.
    nearFall->isInvincible = nearArcher->isInvincible = true;
    CastleStats::SetTargetHopDepth(1);
    marks->SyncStats();
    marks->SetTarget(marked);
    marked->TakeDamage(1000, "Arrow");
    // One frame fewer than the attempts, since the first was already made during the kill. The hop
    // is therefore still open here, and the next frame brings the fallback.
    Frames(HopAttemptFrames);
    ASSERT_TRUE(marks->IsHopping());
    EXPECT_EQ(marks->CurrentTarget.get(), nullptr);
    nearFall->isInvincible = nearArcher->isInvincible = false;
    Frame();
    EXPECT_FALSE(marks->IsHopping());
    // The choice tells the two measures apart: nearFall is 0.5 from where the mark fell but about
    // 5.6 from the archer, while nearArcher is 1 from the archer.
    EXPECT_EQ(marks->CurrentTarget.get(), nearArcher);
    EXPECT_FALSE(marks->HasManualTargetLock());
}

TEST_F(TargetMarks, TheRingSurroundsTheMarkAndAnUntargetableMarkIsLost) {
    EnemyBody* e = StillAt({1, 1, 0});
    marks->SetTarget(e);
    ASSERT_TRUE(marks->markerGO);
    // This is the live marker's transform; inside this test the name hides the fixture's ring
    // template.
    engine::Transform& ring = marks->markerGO->transform();
    const float diameter = engine::SpriteRegistry::Get("ring")->size().x;
    // The ring leaves 0.075 free on each side of the enemy, 0.55 across in all. Dividing by the
    // sprite's own width turns that into a scale.
    const float s = (0.4f + 2 * 0.075f) / diameter;  // the walker's circle is 0.4 across
    EXPECT_NEAR(ring.localScale().x, 2.5f * s, 1e-5);  // it appears large and settles
    EXPECT_EQ(marks->markerSR->color.a, 0);
    Frames(40);
    EXPECT_NEAR(ring.localScale().x, s, 1e-4);
    EXPECT_NEAR(marks->markerSR->color.a, marks->markerColor.a, 1e-3);
    EXPECT_NEAR(ring.position().x, 1, 1e-5);

    e->transform().SetPosition({1.5f, 0.5f, 0});
    Frame();
    EXPECT_NEAR(ring.position().x, 1.5f, 1e-5);
    EXPECT_NEAR(ring.position().y, 0.5f, 1e-5);

    e->isInvincible = true;  // no longer a valid mark: lost, and without hops cleared
    Frame();
    EXPECT_EQ(marks->CurrentTarget.get(), nullptr);
    EXPECT_FALSE(marks->markerGO->activeSelf());
}

TEST_F(TargetMarks, LockedTapMarkingIgnoresTapsAndClearsTheMark) {
    EnemyBody* e = StillAt({0, 0, 0});
    marks->SetTarget(e);
    CastleStats::SetManualTargetingUnlocked(false);
    marks->SyncStats();
    // The sync itself drops the mark; no frame has to pass.
    EXPECT_EQ(marks->CurrentTarget.get(), nullptr);
    marks->SetTarget(e);
    EXPECT_EQ(marks->CurrentTarget.get(), nullptr);
    marks->SetTargetFromPassive(e);  // pets still mark, without hops
    EXPECT_EQ(marks->CurrentTarget.get(), e);
    EXPECT_EQ(marks->remainingHops, 0);
}

TEST_F(TargetMarks, TheMarkedEnemyForSpellsHonoursTheDistanceUnlessItIsInfinite) {
    EnemyBody* e = StillAt({3, 0, 0});
    // With nothing marked the answer is null, however large the distance.
    EXPECT_EQ(TargetHelper::GetMarkedEnemy(100), nullptr);
    marks->SetTarget(e);
    struct Case {
        float distance;
        std::optional<Vector3> from;
        bool found;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The limit is inclusive: with no starting point the enemy is 3 away, found at 3 but not at
    // 2.9. From x 2.6 it is 0.4 away, within 0.5. An infinite limit finds it even from x -500.
    const Case cases[] = {{3, std::nullopt, true}, {2.9f, std::nullopt, false}, {0.5f, Vector3{2.6f, 0, 0}, true},
                          {inf, Vector3{-500, 0, 0}, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.distance);
        EXPECT_EQ(TargetHelper::GetMarkedEnemy(k.distance, k.from) == e, k.found);
    }
    e->isInvincible = true;
    // Infinity lifts only the distance limit; the mark must still be targetable.
    EXPECT_EQ(TargetHelper::GetMarkedEnemy(inf), nullptr);
}

}  // namespace
