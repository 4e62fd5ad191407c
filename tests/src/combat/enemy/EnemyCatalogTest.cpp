/*
 * Checks how enemy templates are built from JSON. Each test hands a small document to
 * EnemyCatalog::Build, then inspects the list of kinds and the templates fetched by id. The first
 * test also spawns a pooled enemy to see its beam working on the field; the others check values
 * carried into EnemyBody and the handling of faulty fields. The catalog is static, so each test
 * builds the kinds it needs.
 */
#include "combat/enemy/EnemyCatalog.h"

#include <gtest/gtest.h>

#include "app/data/DataFile.h"
#include "combat/enemy/EnemyBody.h"
#include "combat/enemy/LaserBeam.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "src/combat/CombatTestField.h"

namespace {

class EnemyCatalogTest : public vtest::CombatField {};

TEST_F(EnemyCatalogTest, FlaggedKindIsTetheredToTheCastleAcrossTheTrueDistance) {
    // Two kinds that differ in the beam flag alone, apart from their names, so the missing beam on
    // the plain one comes from the flag.
    EnemyCatalog::Build(MyGame::DataFile::FromText("enemies.json", R"({"kinds":[
        {"id":"tethered","poolTag":"Tethered","size":1.1,"speed":0,"laserBeam":true},
        {"id":"plain","poolTag":"Plain","size":1.1,"speed":0}]})"));
    ASSERT_EQ(EnemyCatalog::Kinds().size(), 2u);
    EXPECT_TRUE(EnemyCatalog::Kinds()[0].laserBeam);
    EXPECT_FALSE(EnemyCatalog::Kinds()[1].laserBeam) << "off unless the data asks";
    EXPECT_EQ(EnemyCatalog::GetTemplate("plain")->transform().Find("LaserBeam"), nullptr);
    EXPECT_EQ(EnemyCatalog::GetTemplate("plain")->GetComponentInChildren<LaserBeam>(true), nullptr);

    engine::GameObject* templ = EnemyCatalog::GetTemplate("tethered");
    // The tag is the kind's poolTag, and the pool is made ready before anything is spawned from
    // the template.
    poolManager->EnsurePool("Tethered", templ, 1, true);
    EnemyBody* e = SpawnAt(templ, 1, {2, 1, 0});
    ASSERT_NE(e, nullptr);
    // Half a second for the beam to settle its line and for sparks to be emitted.
    Frames(30);

    engine::Transform* beamObject = e->transform().Find("LaserBeam");
    ASSERT_NE(beamObject, nullptr);
    auto* beam = beamObject->gameObject()->GetComponent<LaserBeam>();
    ASSERT_NE(beam, nullptr);
    ASSERT_TRUE(beam->lineRenderer && beam->lightningParticles);
    const engine::Vector3 from = beamObject->position();
    const engine::Vector3 to = castleObject->transform().position();
    EXPECT_NEAR(beam->lineRenderer->GetPosition(0).x, from.x, 1e-4f);
    // The line has to end at the castle itself and not at a fixed length from the enemy.
    EXPECT_NEAR(beam->lineRenderer->GetPosition(1).x, to.x, 1e-4f);
    EXPECT_LT(beam->lineRenderer->sortingOrder, e->SortingOrder()) << "drawn under the enemy";

    // The enemy's scale must not stretch the sparks past the castle.
    engine::ParticleSystem* sparks = beam->lightningParticles.get();
    // Enough sparks are needed for the spread measured below to mean anything.
    ASSERT_GT(sparks->particleCount(), 5);
    const float distance = engine::Vector3::Distance(from, to);
    // Unit direction from the beam to the castle. The dot product with it tells how far a spark
    // has travelled along the beam.
    const engine::Vector3 toward = (to - from) * (1.0f / distance);
    float farthest = 0;
    for (const auto& p : sparks->particles()) {
        // Particle positions are local to the system, so they are brought into world space first;
        // this is where a scale such as the kind's size of 1.1 would show as overshoot.
        engine::Vector3 offset = sparks->transform().TransformPoint(p.position) - from;
        float along = offset.x * toward.x + offset.y * toward.y;
        EXPECT_GE(along, -1e-3f);
        EXPECT_LE(along, distance + 1e-3f);
        farthest = std::max(farthest, along);
    }
    // Staying within bounds would also hold for sparks bunched at the enemy, so at least one must
    // get past 70 percent of the way.
    EXPECT_GT(farthest, distance * 0.7f);
}

// The designer values of the attacks reach the enemies, and only melee kinds
// strike through their attack clip: a ranged kind's shots are its whole attack.
TEST_F(EnemyCatalogTest, AttackValuesAndHitEventsFollowTheKind) {
    EnemyCatalog::Build(MyGame::DataFile::FromText("enemies.json", R"({"kinds":[
        {"id":"melee","poolTag":"Melee"},
        {"id":"archer","poolTag":"Archer","isRanged":true,"projectileSpeed":7},
        {"id":"runner","poolTag":"Runner","isSuicideRunner":true,"explosionDamagePercent":8},
        {"id":"boss","poolTag":"Boss","isBoss":true,"bossDamagePercent":150}]})"));
    // Counts the Hit events on the clip of the Attack state, the points at which a melee strike
    // lands.
    auto hitEvents = [](const char* id) {
        auto* animator = EnemyCatalog::GetTemplate(id)->GetComponent<engine::Animator>();
        const auto* attack = animator->controller()->FindState("Attack");
        int n = 0;
        for (const auto& ev : attack->clip->events) n += ev.functionName == "Hit";
        return n;
    };
    EXPECT_EQ(hitEvents("melee"), 1);
    EXPECT_EQ(hitEvents("archer"), 0);
    auto* ranged = EnemyCatalog::GetTemplate("archer")->GetComponent<EnemyBody>();
    EXPECT_FLOAT_EQ(ranged->projectileSpeed, 7);
    auto* runner = EnemyCatalog::GetTemplate("runner")->GetComponent<EnemyBody>();
    EXPECT_TRUE(runner->isSuicideRunner);
    EXPECT_FLOAT_EQ(runner->explosionDamagePercent, 8);
    auto* boss = EnemyCatalog::GetTemplate("boss")->GetComponent<EnemyBody>();
    EXPECT_FLOAT_EQ(boss->bossDamagePercent, 150);
    // Every kind shares the one pooled ground-crack template.
    ASSERT_TRUE(boss->bodenRissPrefab);
    // The pointers are compared, not the contents: two equal copies would not do.
    EXPECT_EQ(boss->bodenRissPrefab.get(), runner->bodenRissPrefab.get());
    EXPECT_EQ(boss->bodenRissPrefab->GetComponent<PooledId>()->tag, "GroundCrack");
    ASSERT_TRUE(runner->floatingTextPrefab);
    EXPECT_NE(runner->floatingTextPrefab->GetComponent<engine::Label>(), nullptr);
}

// A wrong-typed or outsized field once left the game with no enemies at all.
TEST_F(EnemyCatalogTest, ABadFieldCostsOnlyThatFieldAndOversizedCountsAreClamped) {
    // Must exist before Build runs, as the warnings are logged during that call.
    engine::LogCapture logs;
    // Holds a number written as text, two values far out of range, a word in place of a speed and
    // a kind whose id is not text. The last kind is sound and shows that reading goes on after the
    // faults.
    EnemyCatalog::Build(MyGame::DataFile::FromText("enemies.json", R"({"kinds":[
        {"id":"walker","poolTag":"Walker","prewarm":"12","speed":3},
        {"id":"big","poolTag":"Big","prewarm":4000000,"attackRate":500000,"speed":"fast"},
        {"id":7},
        {"id":"ranged","poolTag":"Ranged","prewarm":2}]})"));
    // The kind without a usable id is dropped as a whole, since it could not be looked up; the
    // other three stay, in order.
    ASSERT_EQ(EnemyCatalog::Kinds().size(), 3u);
    EXPECT_EQ(EnemyCatalog::Kinds()[0].prewarm, 4) << "the default";
    EXPECT_EQ(EnemyCatalog::GetTemplate("walker")->GetComponent<EnemyBody>()->speed, 3) << "the rest of the kind stands";
    // Out of range is treated differently from a wrong type: 4000000 is cut to the upper limit of
    // 256, while the text "12" falls back to the default. The attack rate is cut to 60 in the same
    // way.
    EXPECT_EQ(EnemyCatalog::Kinds()[1].prewarm, 256);
    EXPECT_EQ(EnemyCatalog::GetTemplate("big")->GetComponent<EnemyBody>()->attackRate, 60);
    // Index 2 in the catalog is the fourth entry of the data, because the dropped one leaves no
    // gap.
    EXPECT_EQ(EnemyCatalog::Kinds()[2].prewarm, 2);
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "enemies.json: field 'kinds.0.prewarm': expected a number"));
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "enemies.json: field 'kinds.1.prewarm': out of range"));
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "enemies.json: field 'kinds.1.speed': expected a number"));
    // Warnings count positions in the data, so kinds.2 here names the dropped entry and not the
    // kind at catalog index 2.
    EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, "enemies.json: field 'kinds.2.id'"));
}

}  // namespace
