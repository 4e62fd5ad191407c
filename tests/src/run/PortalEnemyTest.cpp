/*
 * Plays a portal enemy on a test field and checks the packs it releases, what it leaves at death,
 * how its sprites pulse, and the flight effect between two portals. The fixture builds inactive
 * templates first, and each test then places pooled copies of them, so a template must be complete
 * before the first copy is placed. Time moves only through the frame helpers, which is why the
 * tests can compare releases and flights with exact seconds. The flight tests reuse the same field
 * and spawner, with plain walkers standing in as the two ends.
 */
#include "combat/enemy/EnemyMovement.h"
#include "run/PortalEnemy.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "run/ElitePortalBurstFx.h"
#include "run/EliteSpawns.h"
#include "run/GoblinMovement.h"
#include "src/run/RunTestField.h"
#include "src/combat/enemy/EnemyProbe.h"

namespace {

class Portals : public runtest::RunField {
protected:
    // The base field and the spawner come first, because the templates and the later placing rely
    // on them. The pack and goblin speeds are set here so the tests know the numbers that the
    // multipliers are applied to.
    void SetUp() override {
        RunField::SetUp();
        MakeSpawner();
        pack = MakeTemplate("PackWalker");
        pack->GetComponent<EnemyMovement>()->speed = 1.5f;
        goblin = engine::GameObject::CreateTemplate("Goblin");
        goblin->AddComponent<GoblinMovement>()->speed = 2;
        portalTemplate = MakeTemplate("Portal");
        auto* p = portalTemplate->AddComponent<PortalEnemy>();
        p->enemiesToSpawnPrefabs = {pack};
        p->goblinOnDeathPrefab = goblin;
    }
    // Takes the portal from the pool and then registers it by hand. Both steps are needed for the
    // portal to count as an enemy of the field.
    PortalEnemy* Place(engine::Vector3 at = {2, 1, 0}) {
        auto* g = spawner->SpawnViaPool(portalTemplate, at, worldRoot);
        spawner->AddEnemy(g, true);
        return g->GetComponent<PortalEnemy>();
    }
    // Counts the walkers registered now, not all those ever released, so it works as a running
    // total only while none of them leaves the field. The name is compared by its beginning, which
    // still matches a copy whose name has something appended.
    int Released() const {
        int n = 0;
        for (auto& r : spawner->enemyRegister.Enemies())
            if (r && r->name().rfind("PackWalker", 0) == 0) ++n;
        return n;
    }
    std::vector<GoblinMovement*> Goblins() const {
        std::vector<GoblinMovement*> out;
        for (auto* g : engine::FindObjectsOfType<GoblinMovement>()) out.push_back(g);
        return out;
    }
    engine::GameObject* pack = nullptr;
    engine::GameObject* goblin = nullptr;
    engine::GameObject* portalTemplate = nullptr;
};

TEST_F(Portals, PacksDoubleWhileTheWaitsShrink) {
    PortalEnemy* portal = Place();
    // The waits follow 4 - 2.5 * (i / 4)^2 seconds: for i = 2 that is 4 - 2.5 * 0.25 = 3.375, and
    // for i = 4 it is 1.5. They add up to about 15.3 s, so the 25 s played below leave room for
    // all five packs.
    const float expectedWaits[] = {4.0f, 3.84375f, 3.375f, 2.59375f, 1.5f};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(portal->GetWaitBeforePack(i), expectedWaits[i]) << i;

    // Group the releases by the quiet spells between packs.
    std::vector<int> packs;
    // Far enough in the past that the very first release opens a group; without that, packs.back()
    // would be called on an empty list.
    float lastRelease = -100;
    int seen = 0;
    const float start = engine::Time::time();
    while (engine::Time::time() < start + 25.0f) {
        Frame(0.02f);
        for (int n = Released(); seen < n; ++seen) {
            // Even the shortest wait, 1.5 s, is longer than this gap, so each pack opens its own
            // group. Walkers found in the same frame share one time and stay together.
            if (engine::Time::time() - lastRelease > 1.0f) packs.push_back(0);
            ++packs.back();
            lastRelease = engine::Time::time();
        }
    }
    EXPECT_EQ(packs, (std::vector<int>{1, 2, 4, 8, 16}));
    for (auto& r : spawner->enemyRegister.Enemies())
        if (r->name().rfind("PackWalker", 0) == 0) {
            // The factor must be 2 with a spread of 8 % either way, so 1.84 to 2.16. Only the
            // first walker found is looked at.
            const float k = enemyprobe::SpawnMoveSpeedMultiplier(r->GetComponent<EnemyMovement>());
            EXPECT_TRUE(k >= 2 * 0.92f && k <= 2 * 1.08f) << k;
            break;
        }
}

TEST_F(Portals, ADyingPortalStopsItsPacksAndLeavesAFasterGoblin) {
    PortalEnemy* portal = Place({-1, 1, 0});
    Run(6.0f, false);  // the first pack is out
    const int released = Released();
    EXPECT_EQ(released, 1);
    enemyprobe::Die(portal->GetComponent<EnemyMovement>());
    Run(0.5f, false);
    auto goblins = Goblins();
    ASSERT_EQ(goblins.size(), 1u);
    // The goblin's own speed of 2 is raised by 38 %, to 2.76.
    EXPECT_FLOAT_EQ(goblins[0]->speed, 2.0f * 1.38f);
    EXPECT_TRUE(goblins[0]->movingLeftToRight) << "placed left of centre, it runs to the right";
    EXPECT_GT(goblins[0]->transform().position().x, -1.0f);
    // The second pack would have been due after 4 + 3.84 s, well inside this stretch, so an
    // unchanged count shows that death stopped it.
    Run(10.0f, false);
    EXPECT_EQ(Released(), released) << "no pack after death";
    EXPECT_TRUE(Goblins().empty()) << "uncaught, it leaves at the far edge";
}

TEST_F(Portals, ADormantPortalReleasesNothingAndLeavesNothingUntilItIsUsedAgain) {
    PortalEnemy* portal = Place();
    portal->SetExternalSpawnSuppressed(true);
    // Longer than the 15.3 s that all five waits take together, so an awake portal would have
    // released every pack by now.
    Run(20.0f, false);
    EXPECT_EQ(Released(), 0);
    // Held on its own because the test goes on using the object after the portal has died.
    engine::Ref<engine::GameObject> object = portal->gameObject();
    enemyprobe::Die(portal->GetComponent<EnemyMovement>());
    Run(3.0f, false);
    EXPECT_TRUE(Goblins().empty());
    ASSERT_TRUE(object);
    object->SetActive(true);  // a pooled portal comes back awake
    EXPECT_FALSE(portal->IsExternalSpawnSuppressed());
}

TEST_F(Portals, SpritesBreatheThroughCopiesExceptTheHitFlash) {
    engine::SpriteRegistry::RegisterGenerated("test_box", engine::ShapeSpec::Box(engine::Color::White(), 8, 8));
    // Both sprites go onto the template before Place, since the placed copy is what the portal
    // reads them from.
    portalTemplate->AddComponent<engine::SpriteRenderer>()->SetSprite("test_box");
    auto* flash = engine::GameObject::CreateTemplate("HitFlashSprite");
    flash->transform().SetParent(&portalTemplate->transform(), false);
    flash->AddComponent<engine::SpriteRenderer>()->SetSprite("test_box");
    PortalEnemy* portal = Place();
    // Two renderers exist but only one binding is expected: the hit flash gets no copy and keeps
    // drawing itself.
    ASSERT_EQ(portal->Bindings().size(), 1u);
    const auto& b = portal->Bindings()[0];
    EXPECT_TRUE(b.Source->forceRenderingOff) << "the source stays hidden";
    EXPECT_FALSE(portal->transform().FindDeep("HitFlashSprite")->gameObject()->GetComponent<engine::SpriteRenderer>()->forceRenderingOff);
    // The limits start outside the possible range, so the first sample replaces both. Two seconds
    // are sampled, enough to meet both ends of the swing of 5.5 % around 1.
    float lo = 10, hi = 0;
    for (int i = 0; i < 200; ++i) {
        Frame(0.01f);
        lo = std::min(lo, b.Target->transform().localScale().x);
        hi = std::max(hi, b.Target->transform().localScale().x);
    }
    EXPECT_NEAR(lo, 0.945f, 0.002f);
    EXPECT_NEAR(hi, 1.055f, 0.002f);
}

// --- the flight between chain portals --------------------------------------------------------------

class PortalFlight : public Portals {
protected:
    // Builds a flight directly, without the spawner's list of flights. Jitter is the one setting
    // the tests change; the three nulls go with the fallback projectile that the first test
    // expects.
    ElitePortalBurstFx* Fly(engine::GameObject* from, engine::GameObject* to, float jitter = 0.03f) {
        auto* go = engine::GameObject::Create("ElitePortalBurstFx", &worldRoot->transform());
        auto* fx = go->AddComponent<ElitePortalBurstFx>();
        fx->Configure(from, to, &worldRoot->transform(), nullptr, nullptr, nullptr, "layer1", 0.26f, 0.18f, jitter, 1.0f,
                      engine::Color::White(), engine::Color{1, 0.55f, 0.12f, 1}, 4);
        return fx;
    }
    engine::GameObject* At(engine::Vector3 p) {
        auto* g = spawner->SpawnViaPool(pack, p, worldRoot);
        spawner->AddEnemy(g, true);
        return g;
    }
};

TEST_F(PortalFlight, LastsAQuarterSecondAndLandsWhereADeadEndPortalStood) {
    auto* from = At({0, 0, 0});
    auto* to = At({2, 1, 0});
    engine::Ref<ElitePortalBurstFx> fx = Fly(from, to);
    EXPECT_TRUE(fx->UsingFallbackProjectile());
    engine::Ref<engine::GameObject> projectile = fx->Projectile();
    for (const char* part : {"Core", "Sparks", "Glow"}) EXPECT_TRUE(projectile->transform().Find(part)) << part;
    // One step with the target still alive lets the flight note its place at (2, 1). The move and
    // the death that follow happen with no frame between them, so (5, 5) must never be seen.
    Frame(0.1f);
    to->transform().SetPosition({5, 5, 0});
    enemyprobe::Die(to->GetComponent<EnemyMovement>());  // dead: the flight keeps its last place
    float elapsed = 0.1f;
    // The reference turns empty when the effect is destroyed, which ends the loop. The 1 s limit
    // keeps a flight that never ends from hanging the test.
    while (fx && elapsed < 1.0f) {
        Frame(0.01f);
        elapsed += 0.01f;
    }
    EXPECT_LE(elapsed, 0.265f);
    EXPECT_GE(elapsed, 0.2f);
    // Two puffs: the small one where it left, the larger one where the dead portal stood.
    std::vector<engine::Vector3> puffs;
    for (auto* ps : engine::FindObjectsOfType<engine::ParticleSystem>())
        if (ps->gameObject()->name() == "ElitePortalBurstPulse") puffs.push_back(ps->transform().position());
    ASSERT_EQ(puffs.size(), 2u);
    // The puff sits 0.05 above the portal's last place, hence 1.05 for a portal at y = 1.
    const bool landedAtTheOldPlace = std::any_of(puffs.begin(), puffs.end(), [](engine::Vector3 p) {
        return std::fabs(p.x - 2.0f) < 1e-4f && std::fabs(p.y - 1.05f) < 1e-4f;
    });
    EXPECT_TRUE(landedAtTheOldPlace);
    EXPECT_FALSE(projectile) << "the projectile is gone with the flight";
}

TEST_F(PortalFlight, StartAndEndInOnePlaceRiseAndFallStraightAndWithoutJitterFollowTheCurve) {
    auto* a = At({1, 1, 0});
    auto* b = At({1, 1, 0});
    ElitePortalBurstFx* same = Fly(a, b);
    // Two equal ends give no direction to take a sideways vector from, so the flight must fall
    // back to (1, 0) instead of dividing by a zero length.
    EXPECT_FLOAT_EQ(same->LateralDirection().x, 1.0f);
    EXPECT_FLOAT_EQ(same->LateralDirection().y, 0.0f);

    auto* c = At({3, 1, 0});
    ElitePortalBurstFx* plain = Fly(a, c, 0.0f);
    const engine::Vector3 mid = plain->EvaluatePosition(0.5f);
    const engine::Vector3 s = plain->StartPosition(), e = plain->LastKnownEndPosition(), k = plain->ControlPoint();
    // A quadratic curve at its middle weighs start, control point and end by 0.25, 0.5 and 0.25.
    // This holds only with zero jitter, which would otherwise push the point aside.
    EXPECT_NEAR(mid.x, 0.25f * s.x + 0.5f * k.x + 0.25f * e.x, 1e-5f);
    EXPECT_NEAR(mid.y, 0.25f * s.y + 0.5f * k.y + 0.25f * e.y, 1e-5f);
}

TEST_F(PortalFlight, RemovingAnEndFromTheFieldStopsItWithoutAnImpact) {
    auto* from = At({0, 0, 0});
    auto* to = At({2, 1, 0});
    // Goes through the spawner this time, so the flight is listed in portalChains and can be
    // stopped when one of its ends leaves.
    EliteSpawns::PlayBurstFx(*spawner, from, to);
    ASSERT_EQ(spawner->portalChains.FlightCount(), 1u);
    engine::Ref<ElitePortalBurstFx> fx = spawner->portalChains.Flight(0);
    spawner->RemoveEnemyWithoutKill(to);
    EXPECT_EQ(spawner->portalChains.FlightCount(), 0u);
    // The effect object must still exist here, since the next lines ask it how it ended: finished,
    // but not landed.
    ASSERT_TRUE(fx);
    EXPECT_TRUE(fx->IsFinished());
    EXPECT_FALSE(fx->Landed());
    EXPECT_FALSE(fx->Projectile()) << "the projectile went back";
}

}  // namespace
