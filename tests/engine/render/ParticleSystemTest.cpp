/*
 * Steps particle systems through frames of fixed length and checks their counts, states, stop
 * reports, particle values and emitted vertices. Most tests start from Burst, a system that emits
 * once and ends, and change its fields before the first frame, because particles take their start
 * values when they are born. Frame and Frames move the simulation on; Emit then turns the current
 * particles into a DrawList. The expected numbers follow from frame count times step, so changing
 * a step, lifetime or duration means working them out again.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ParticleSystemTest : public vtest::EngineTest {
protected:
    // A one-shot burst: 12 particles living 0.3 to 0.5 s.
    ParticleSystem* Burst(const char* name = "hit") {
        auto* ps = GameObject::Create(name)->AddComponent<ParticleSystem>();
        ps->main.loop = false;
        ps->main.duration = 0.2f;
        ps->main.startLifetime = MinMaxFloat::Range(0.3f, 0.5f);
        // With no steady rate, the count after the first frame is exactly the size of the burst.
        ps->emission.rateOverTime = 0;
        ps->emission.bursts = {{0.0f, 12}};
        return ps;
    }
};

TEST_F(ParticleSystemTest, ReportsItsStopOnceAfterTheLastParticleDies) {
    auto* ps = Burst();
    int stops = 0;
    auto sub = ps->stopped.Subscribe([&](ParticleSystem* p) {
        EXPECT_EQ(p, ps);
        ++stops;
    });
    EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
    Frame(0.01f);
    EXPECT_EQ(ps->particleCount(), 12);
    // 26 steps of 0.01 s are past the 0.2 s of emission but short of 0.3 s, the shortest life, so
    // no particle can have died yet.
    Frames(25, 0.01f);  // 0.26 s: emission is over, particles live on
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(stops, 0);
    // Now at 0.56 s, past the longest life of 0.5 s. The report must have come once, and the 30
    // frames after it must not bring a second.
    Frames(30, 0.01f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(stops, 1);
    Frames(30, 0.01f);
    EXPECT_EQ(stops, 1);
}

TEST_F(ParticleSystemTest, StopEmittingLetsParticlesLiveAndStopAndClearEndsAtOnce) {
    struct Case {
        StopBehavior behavior;
        bool particlesRemain;
    };
    for (Case c : {Case{StopBehavior::StopEmitting, true}, Case{StopBehavior::StopEmittingAndClear, false}}) {
        auto* ps = GameObject::Create("smoke")->AddComponent<ParticleSystem>();
        ps->main.startLifetime = 1.0f;
        ps->emission.rateOverTime = 50;
        int stops = 0;
        auto sub = ps->stopped.Subscribe([&](ParticleSystem*) { ++stops; });
        // 50 a second for 0.2 s is 10 particles; the tolerance of 1 allows for rounding in the
        // summed steps.
        Frames(20, 0.01f);
        int before = ps->particleCount();
        EXPECT_NEAR(before, 10, 1);
        ps->Stop(true, c.behavior);
        EXPECT_EQ(stops, 0) << "reported from the simulation, not inside Stop";
        // Stop only changes the state; the next step finds the system empty and reports it. With
        // StopEmitting the particles are still there, so the count of stops stays 0 here.
        Frame(0.01f);
        EXPECT_EQ(ps->particleCount() > 0, c.particlesRemain);
        EXPECT_EQ(stops, c.particlesRemain ? 0 : 1);
        // 1.1 s outlasts the 1 s life of the last particle. The cleared system must still stand at
        // one report after it.
        Frames(110, 0.01f);
        EXPECT_EQ(ps->particleCount(), 0);
        EXPECT_EQ(stops, 1);
        Destroy(ps->gameObject());
        Frame();
    }
}

TEST_F(ParticleSystemTest, LoopingSystemRepeatsItsBurstsEachCycleAtTheRate) {
    auto* ps = GameObject::Create("fountain")->AddComponent<ParticleSystem>();
    ps->main.duration = 1.0f;
    // Longer than the whole test, so no particle dies and the count is the sum of what was
    // emitted.
    ps->main.startLifetime = 10.0f;
    ps->emission.rateOverTime = 20;
    ps->emission.bursts = {{0.0f, 5}, {0.5f, 3}};
    Frames(245, 0.01f);  // 2.45 s: bursts at 0, 1, 2 and at 0.5, 1.5; 49 from the rate
    EXPECT_EQ(ps->particleCount(), 5 * 3 + 3 * 2 + 49);
    // The 70 particles so far would grow by 20 from the rate, 3 at 2.5 s and 5 at 3 s, to 98. The
    // cap of 90 is therefore really reached.
    ps->main.maxParticles = 90;
    Frames(100, 0.01f);
    EXPECT_EQ(ps->particleCount(), 90) << "capped";
}

TEST_F(ParticleSystemTest, PlayStopAndClearReachChildSystems) {
    auto* parent = Burst("parent");
    auto* child = Burst("child");
    child->transform().SetParent(&parent->transform());
    auto* grandchild = Burst("grandchild");
    grandchild->transform().SetParent(&child->transform());
    Frame(0.01f);
    parent->Clear();
    EXPECT_EQ(parent->particleCount() + child->particleCount() + grandchild->particleCount(), 0);
    // HasLiveParticles is true with a count of 0 as long as emission goes on, and turns false
    // right after Stop, without a frame in between.
    EXPECT_TRUE(parent->HasLiveParticles()) << "still emitting until its duration ends";
    parent->Stop();
    EXPECT_FALSE(child->isEmitting());
    EXPECT_FALSE(parent->HasLiveParticles());
    // The stopped state is only reached in a simulation step, so the grandchild is looked at after
    // a frame.
    Frame(0.01f);
    EXPECT_TRUE(grandchild->isStopped());
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    // The parent is already playing from Play(false), yet this call must still start the systems
    // below it, down to the grandchild.
    parent->Play();
    Frame(0.01f);
    EXPECT_EQ(grandchild->particleCount(), 12);
}

TEST_F(ParticleSystemTest, StartValuesComeFromTheirRangesAndColoursChangeOverLifetime) {
    auto* ps = Burst();
    ps->main.startSpeed = MinMaxFloat::Range(2, 4);
    ps->main.startSize = MinMaxFloat::Range(0.1f, 0.3f);
    ps->main.startColor = MinMaxColor::TwoColors(Color::Red(), Color::Blue());
    ps->main.startLifetime = 1.0f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::Between(Color::White(), Color::White().WithAlpha(0));
    ps->emission.bursts = {{0.0f, 200}};
    Frame(0.01f);
    ASSERT_EQ(ps->particleCount(), 200);
    // The starting values lie outside both ranges, so the first particle replaces them.
    float minSpeed = 9, maxSpeed = 0, minSize = 9, maxSize = 0;
    for (auto& p : ps->particles()) {
        float s = p.velocity.Magnitude();
        minSpeed = std::min(minSpeed, s);
        maxSpeed = std::max(maxSpeed, s);
        minSize = std::min(minSize, p.size);
        maxSize = std::max(maxSize, p.size);
        // Red and blue mix as (1 - t, 0, t), so red and blue add up to 1 whatever t is. The
        // particle keeps this start colour; the fade over its life appears only in the emitted
        // vertices.
        EXPECT_NEAR(p.color.r + p.color.b, 1.0f, 1e-4f) << "a blend of the two colours";
        EXPECT_EQ(p.color.g, 0);
    }
    EXPECT_GE(minSpeed, 2.0f);
    EXPECT_LE(maxSpeed, 4.0f);
    // Guards against a range that yields one value only: 200 speeds spread over 2 to 4 should come
    // within 0.2 of both ends.
    EXPECT_LT(minSpeed, 2.2f);
    EXPECT_GT(maxSpeed, 3.8f);
    EXPECT_GE(minSize, 0.1f);
    EXPECT_LE(maxSize, 0.3f);
    // With the first frame this makes about 0.51 s of a 1 s life, so alpha has fallen from 1 to
    // about 0.49.
    Frames(50, 0.01f);
    DrawList list;
    ps->Emit(list);
    ASSERT_FALSE(list.batches.empty());
    EXPECT_NEAR(list.batches[0].vertices[0].color.a, 0.49f, 0.02f) << "half-way through its life";
}

TEST_F(ParticleSystemTest, SizeOverLifetimeScalesTheDrawnQuadByAgeAndStaysOffUntilEnabled) {
    auto* ps = Burst();
    ps->main.startLifetime = 1.0f;
    ps->main.startSpeed = 0.0f;
    ps->main.startSize = 0.4f;
    ps->main.simulationSpace = SimulationSpace::World;
    ps->shape.enabled = false;
    ps->emission.bursts = {{0.0f, 1}};
    Frame(0.01f);
    ASSERT_EQ(ps->particleCount(), 1);
    // Vertices 0 and 1 share a side of the quad that runs along x, so their distance is the drawn
    // size. Each call emits into a new list and so sees the fields as they are now.
    auto width = [&] {
        DrawList list;
        ps->Emit(list);
        const auto& v = list.batches.at(0).vertices;
        return v.at(1).position.x - v.at(0).position.x;
    };
    EXPECT_NEAR(width(), 0.4f, 1e-4f) << "off: the start size";
    ps->sizeOverLifetime.enabled = true;
    // Falls from 1 at birth to 0 at death. After 50 frames in all the factor is about 0.5, and 0.4
    // * 0.5 = 0.2.
    ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0);
    Frames(49, 0.01f);  // half-way through its life
    const ParticleSystem::Particle& p = ps->particles().at(0);
    EXPECT_NEAR(ps->DrawnSize(p), 0.2f, 0.005f);
    EXPECT_NEAR(width(), 0.2f, 0.005f);
    // The factor is applied while drawing. Writing it back to the particle would shrink it again
    // on each frame.
    EXPECT_FLOAT_EQ(p.size, 0.4f) << "the start size is kept";
    // A copy carries the curve.
    auto* copy = Instantiate(ps->gameObject())->GetComponent<ParticleSystem>();
    EXPECT_TRUE(copy->sizeOverLifetime.enabled);
    EXPECT_FLOAT_EQ(copy->sizeOverLifetime.size.Evaluate(1), 0.0f);
}

TEST_F(ParticleSystemTest, ShapesPlaceAndAimParticles) {
    struct Case {
        ParticleShape shape;
        const char* name;
    };
    for (Case c : {Case{ParticleShape::Circle, "circle"}, Case{ParticleShape::Edge, "edge"},
                   Case{ParticleShape::SingleSidedEdge, "single-sided edge"}, Case{ParticleShape::Box, "box"}}) {
        SCOPED_TRACE(c.name);
        auto* ps = Burst(c.name);
        ps->emission.bursts = {{0.0f, 100}};
        ps->main.startSpeed = 1.0f;
        ps->shape.type = c.shape;
        ps->shape.radius = 2;
        ps->shape.length = 4;
        // Turning by 90 swaps the sides: 6 now lies along x, 3 to each side of x 1, and 2 along y,
        // 1 to each side of 0.
        ps->shape.box = {2, 6};
        ps->shape.position = {1, 0, 0};
        ps->shape.rotation = 90;  // edge and box now aim along -x
        // A step of no time still fires the burst at 0 but moves nothing, so the positions are
        // those of birth.
        Frame(0.0f);
        for (auto& p : ps->particles()) {
            Vector3 d = p.velocity.Normalized();
            switch (c.shape) {
                case ParticleShape::Circle:
                    EXPECT_LE(Vector3::Distance(p.position, {1, 0, 0}), 2.0f + 1e-4f);
                    break;
                case ParticleShape::Edge:
                    EXPECT_NEAR(p.position.x, 1.0f, 1e-4f);
                    EXPECT_LE(std::fabs(p.position.y), 2.0f + 1e-4f);
                    EXPECT_NEAR(d.x, -1.0f, 1e-4f);
                    break;
                case ParticleShape::SingleSidedEdge:  // turned by 90: runs from the origin up to y 4 only
                    EXPECT_NEAR(p.position.x, 1.0f, 1e-4f);
                    EXPECT_GE(p.position.y, -1e-4f);
                    EXPECT_LE(p.position.y, 4.0f + 1e-4f);
                    EXPECT_NEAR(d.x, -1.0f, 1e-4f);
                    break;
                case ParticleShape::Box:
                    EXPECT_LE(std::fabs(p.position.x - 1), 3.0f + 1e-4f);
                    EXPECT_LE(std::fabs(p.position.y), 1.0f + 1e-4f);
                    EXPECT_NEAR(d.x, -1.0f, 1e-4f);
                    break;
            }
        }
        Destroy(ps->gameObject());
        Frame(0.0f);
    }
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitterAndLocalOnesFollow) {
    auto* world = Burst("world");
    world->main.simulationSpace = SimulationSpace::World;
    world->main.startSpeed = 0.0f;
    auto* local = Burst("local");
    local->main.startSpeed = 0.0f;
    // With radius and speed both 0 the particles sit on the emitter, so the centre of the bounds
    // tells where they were placed.
    world->shape.radius = local->shape.radius = 0;
    Frame(0.01f);
    world->transform().SetPosition({5, 0, 0});
    local->transform().SetPosition({5, 0, 0});
    // No frame runs between the move and these checks: local particles follow the transform as
    // soon as bounds are asked for, and world ones keep the place where they were born.
    EXPECT_NEAR(world->bounds().center().x, 0, 0.1f);
    EXPECT_NEAR(local->bounds().center().x, 5, 0.1f);
}

TEST_F(ParticleSystemTest, TrailsFollowParticlesWithTheirGradientAndMaterialOverridesDrawing) {
    auto* ps = Burst();
    ps->main.startLifetime = 1.0f;
    ps->main.startSpeed = 5.0f;
    ps->trails.enabled = true;
    ps->trails.lifetime = 0.2f;
    ps->trails.colorOverTrail = Gradient::Between(Color::Yellow(), Color::Yellow().WithAlpha(0));
    auto glow = Material::Create("glow", nullptr, Color(1, 1, 1, 0.5f), BlendMode::Additive);
    ps->material = glow;
    // 0.4 s is twice the trail life, so old points must have been dropped, yet well inside the 1 s
    // life, so the particles are still there.
    Frames(40, 0.01f);
    for (auto& p : ps->particles()) {
        ASSERT_GE(p.trail.size(), 2u);
        EXPECT_LE(p.age - p.trail.front().born, 0.2f + 1e-4f) << "points older than the trail life are gone";
    }
    DrawList list;
    ps->Emit(list);
    bool sawStrip = false, sawGlow = false;
    for (auto& b : list.batches) {
        // Trail strips have no texture while the particle quads do, which is how the two are told
        // apart here.
        if (!b.texture) {
            sawStrip = true;
            // Both ends of the gradient are the same yellow and differ only in alpha, so green is
            // right at whichever end the strip begins.
            EXPECT_NEAR(b.vertices.front().color.g, Color::Yellow().g, 1e-3f);
        } else {
            sawGlow = true;
            EXPECT_EQ(b.blend, BlendMode::Additive);
            EXPECT_NEAR(b.vertices.front().color.a, 0.5f, 1e-3f);
        }
    }
    EXPECT_TRUE(sawStrip);
    EXPECT_TRUE(sawGlow);
}

TEST_F(ParticleSystemTest, EffectsNeverDrawFromTheGameRandomStream) {
    Random::InitState(7);
    float expected = Random::value();
    Random::InitState(7);
    auto* ps = Burst();
    ps->emission.bursts = {{0.0f, 50}};
    // The burst picks random lifetimes in these frames. If it took them from the game's stream,
    // the next value would no longer be the first one after seed 7.
    Frames(5, 0.01f);
    EXPECT_EQ(Random::value(), expected);
}

TEST_F(ParticleSystemTest, ReactivatingAPlayOnAwakeSystemStartsItAgain) {
    auto* ps = Burst();
    // 0.8 s is more than the 0.2 s of emission plus the longest life of 0.5 s, so the system has
    // surely ended.
    Frames(80, 0.01f);
    EXPECT_TRUE(ps->isStopped());
    ps->gameObject()->SetActive(false);
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    Frame(0.01f);
    EXPECT_EQ(ps->particleCount(), 12);
    // Set while the system is playing, this does not stop it; it counts at the next activation,
    // which is why the test first lets the burst run out.
    ps->main.playOnAwake = false;
    Frames(80, 0.01f);
    ps->gameObject()->SetActive(false);
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isStopped());
    Frame(0.01f);
    EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
