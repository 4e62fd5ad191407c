/*
 * Drives tap targeting from a tap point to the mark held by TargetManager. The fixture lays a
 * ground box under the field, and each test places enemies, sends a tap through HandleTapAt or a
 * queued mouse press, and reads CurrentTarget. The cases cover a direct hit, a near miss, the bare
 * ground, empty space, a pickup under the tap and manual targeting switched off.
 */
#include "combat/archer/TargetSelector.h"

#include <gtest/gtest.h>

#include "state/CastleStats.h"

#include "app/ui/CollectorInput.h"
#include "combat/archer/TargetManager.h"
#include "combat/enemy/EnemyBody.h"
#include "rewards/LootBox.h"
#include "engine/core/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/LayerMask.h"
#include "engine/core/Screen.h"
#include "src/combat/CombatTestField.h"

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int GroundLayer = 10;
constexpr int PickupLayer = 11;

class TapSelection : public vtest::CombatField {
protected:
    void SetUp() override {
        CombatField::SetUp();
        marks = engine::GameObject::Create("Targets")->AddComponent<TargetManager>();
        selector = engine::GameObject::Create("Selector")->AddComponent<TargetSelector>();
        // This mask matches the ground and pickup layers as well, so a layer match alone does not
        // make a collider an enemy here.
        selector->enemyMask = engine::LayerMask::Everything;
        selector->groundMask = 1 << GroundLayer;
        auto* ground = engine::GameObject::Create("Ground");
        ground->SetLayer(GroundLayer);
        // The box reaches from -3 to 3 on both axes, so a tap at (2, 2) is on the ground and one
        // at (10, 10) is off it.
        ground->AddComponent<engine::BoxCollider2D>()->size = {6, 6};
    }

    // Spawns one enemy with its collider radius set on the template beforehand. The frame lets the
    // spawn settle with movement still on, so the position is written again once canMove is off;
    // tap distances in the tests rely on that exact spot.
    EnemyBody* Enemy(const char* kind, Vector3 at, float radius = 0.2f, bool boss = false) {
        auto* t = MakeEnemyTemplate(kind);
        t->GetComponent<engine::CircleCollider2D>()->radius = radius;
        t->GetComponent<EnemyBody>()->isBoss = boss;
        t->GetComponent<EnemyBody>()->bossInitialInvincibilityDuration = 0;  // targetable at once
        EnemyBody* e = SpawnAt(t, 1, at);
        Frame();
        e->canMove = false;
        e->transform().SetPosition(at);
        return e;
    }

    TargetManager* marks = nullptr;
    TargetSelector* selector = nullptr;
};

TEST_F(TapSelection, PriorityWinsADirectHitOnlyWithinItsBias) {
    struct Case {
        float bossCentreOffset;
        bool bossWins;
    };
    // The boss's centre is 0.13 or 0.15 from the tap and the common enemy's is 0, so the point
    // where priority stops outweighing distance lies between the two.
    for (Case k : {Case{0.13f, true}, Case{0.15f, false}}) {
        SCOPED_TRACE(k.bossCentreOffset);
        EnemyBody* common = Enemy("Common", {0, 0, 0});
        EnemyBody* boss = Enemy("Boss", {k.bossCentreOffset, 0, 0}, 0.5f, true);
        selector->HandleTapAt({0, 0});  // on the common one's centre, inside the boss too
        EXPECT_EQ(marks->CurrentTarget.get(), k.bossWins ? boss : common);
        // Both enemies leave the field before the next case, or the old pair would compete for its
        // tap.
        common->Despawn();
        boss->Despawn();
        Frame();
    }
    EXPECT_EQ(TargetSelector::GetTargetPriority(nullptr), 0);
}

TEST_F(TapSelection, NearTapsUseTheMagnetAndTapsOnTheGroundClear) {
    EnemyBody* e = Enemy("Walker", {0, 0, 0});
    selector->HandleTapAt({0.6f, 0});  // 0.4 from its edge
    EXPECT_EQ(marks->CurrentTarget.get(), e);
    selector->HandleTapAt({10, 10});  // on nothing at all: the mark stays
    EXPECT_EQ(marks->CurrentTarget.get(), e);
    // With the hit at 0.4 above, this miss puts the magnet's reach between 0.4 and 0.6 from the
    // collider's edge.
    selector->HandleTapAt({0.8f, 0});  // 0.6 from its edge, on the ground
    EXPECT_EQ(marks->CurrentTarget.get(), nullptr);
}

TEST_F(TapSelection, PickupsTakeTheTapAndLockedMarkingStillClearsOnTheGround) {
    auto* collector = engine::GameObject::Create("Collector")->AddComponent<CollectorInput>();
    collector->collectableLayer = 1 << PickupLayer;
    auto* chestObject = engine::GameObject::Create("Chest");
    chestObject->SetLayer(PickupLayer);
    chestObject->transform().SetPosition({0, 0});
    chestObject->AddComponent<engine::CircleCollider2D>()->radius = 0.1f;
    auto* chest = chestObject->AddComponent<LootBox>();
    EnemyBody* e = Enemy("Walker", {1, 0, 0});

    selector->HandleTapAt({0, 0});
    EXPECT_TRUE(chest->alreadyOpened);
    EXPECT_EQ(marks->CurrentTarget.get(), nullptr);

    CastleStats::SetManualTargetingUnlocked(false);
    // The unlock flag lives in CastleStats; the manager is told to take it over before the tap.
    marks->SyncStats();
    selector->HandleTapAt({1, 0});  // straight on the enemy
    EXPECT_EQ(marks->CurrentTarget.get(), nullptr);
    // Marks the enemy without a tap, so the ground tap that follows has a mark to clear while
    // manual marking is locked.
    marks->SetTargetFromPassive(e);
    selector->HandleTapAt({2, 2});
    EXPECT_EQ(marks->CurrentTarget.get(), nullptr);
}

TEST_F(TapSelection, AClickOnTheScreenReachesTheFieldThroughTheCamera) {
    engine::Screen::SetSize(800, 600);
    auto* camObject = engine::GameObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    auto* cam = camObject->AddComponent<engine::Camera>();
    EnemyBody* e = Enemy("Walker", {1, -1, 0});
    // The same camera turns the world point into pixels, so the test need not know the projection,
    // only that the click's way back ends at the enemy.
    Vector3 screen = cam->WorldToScreenPoint({1, -1, 0});
    engine::Input::QueueMouseButton(0, true, {screen.x, screen.y});
    Frame();
    EXPECT_EQ(marks->CurrentTarget.get(), e);
    engine::Input::QueueMouseButton(0, false, {screen.x, screen.y});
    Frame();
    EXPECT_EQ(marks->CurrentTarget.get(), e);  // only the press taps
}

}  // namespace
