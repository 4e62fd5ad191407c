/*
 * Checks a beam that ties itself to the castle: every frame it puts the two ends of a line on
 * itself and on the castle, and lays a particle edge along the same gap. The fixture makes the
 * castle and the beam and keeps pointers to the line and the particles, so that tests can disturb
 * them and see what the beam puts right. Without a castle the beam must change nothing, and
 * without particles the line must still work.
 */
#include "combat/enemy/LaserBeam.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "support/EngineFixture.h"

using engine::Vector3;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class LaserBeamTest : public vtest::EngineTest {
protected:
    // No test hands this object to the beam, which has to find it by itself, so it is made before
    // the frames run.
    engine::GameObject* MakeCastle(Vector3 at) {
        auto* castle = engine::GameObject::Create("Castle");
        castle->SetTag("castle");
        castle->transform().SetPosition(at);
        return castle;
    }

    // A beam with its line and, when asked, a particle child whose sparks stand still.
    LaserBeam* MakeBeam(Vector3 at, bool withParticles = true) {
        auto* go = engine::GameObject::Create("LaserBeam");
        go->transform().SetPosition(at);
        line = go->AddComponent<engine::LineRenderer>();
        // These points lie on neither the beam nor a castle, so a later check can tell an updated
        // line from an untouched one.
        line->SetPositions({{9, 9, 0}, {8, 8, 0}});
        particles = nullptr;
        if (withParticles) {
            auto* child = engine::GameObject::Create("Sparks", &go->transform());
            particles = child->AddComponent<engine::ParticleSystem>();
            // With no speed a spark stays where it was emitted, and the long lifetime keeps it
            // there, so its position shows the shape of the emitter.
            particles->main.startSpeed = 0.0f;
            particles->main.startLifetime = 10.0f;
            particles->emission.rateOverTime = 200;
        }
        // Added last, so the line and the particle child already exist when the beam looks for
        // them.
        return go->AddComponent<LaserBeam>();
    }

    engine::LineRenderer* line = nullptr;
    engine::ParticleSystem* particles = nullptr;
};

TEST_F(LaserBeamTest, LineEndsFollowTheMovingBeamAndCastleEveryFrame) {
    engine::GameObject* castle = MakeCastle({-3, -1, 0});
    LaserBeam* beam = MakeBeam({2, 1, 0});
    Frame();
    EXPECT_EQ(beam->target.get(), castle);
    EXPECT_EQ(beam->lineRenderer.get(), line);
    ASSERT_EQ(line->positionCount(), 2);
    ExpectNear(line->GetPosition(0), {2, 1, 0}, "start at the beam");
    ExpectNear(line->GetPosition(1), {-3, -1, 0}, "end at the castle");

    beam->transform().SetPosition({1, 3, 0});
    castle->transform().SetPosition({-2, -2, 0});
    Frame();
    ExpectNear(line->GetPosition(0), {1, 3, 0}, "start follows the beam");
    ExpectNear(line->GetPosition(1), {-2, -2, 0}, "end follows the castle");
}

TEST_F(LaserBeamTest, SparksSpanTheGapFromTheBeamToTheCastle) {
    MakeCastle({-3, -1, 0});
    LaserBeam* beam = MakeBeam({2, 2, 0});
    // Whatever the designer left on the shape is put right every frame.
    particles->shape.enabled = false;
    particles->shape.position = {1, 1, 0};
    particles->shape.rotation = 30;
    particles->shape.scale = {2, 2, 1};
    particles->shape.radius = 3;
    particles->transform().SetLocalPosition({0.7f, -0.4f, 0});
    particles->transform().SetLocalRotationZ(45);
    Frames(10);
    EXPECT_EQ(beam->lightningParticles.get(), particles);

    const Vector3 from{2, 2, 0}, to{-3, -1, 0};
    const float distance = Vector3::Distance(from, to);
    const auto& shape = particles->shape;
    EXPECT_EQ(shape.type, engine::ParticleShape::SingleSidedEdge);
    EXPECT_TRUE(shape.enabled);
    ExpectNear(shape.position, {}, "shape position");
    EXPECT_EQ(shape.rotation, 0);
    ExpectNear(shape.scale, {1, 1, 1}, "shape scale");
    EXPECT_EQ(shape.radius, 0);
    EXPECT_NEAR(shape.length, distance, 1e-4f);

    engine::Transform& sparks = particles->transform();
    ExpectNear(sparks.position(), from, "placed at the beam");
    // Divided by the distance to get a unit vector, which the projections below need to give real
    // lengths.
    const Vector3 toward = (to - from) * (1.0f / distance);
    ExpectNear(sparks.right(), toward, "faces the castle");

    // Every spark lies on the segment between the two, and they reach both ends.
    ASSERT_GT(particles->particleCount(), 20);
    // Both start at the opposite end, so the first spark replaces them.
    float nearest = distance, farthest = 0;
    for (const auto& p : particles->particles()) {
        Vector3 w = sparks.TransformPoint(p.position);
        Vector3 offset = w - from;
        // The dot product gives the distance along the beam and the cross product the distance
        // beside it. For the midpoint (-0.5, 0.5) the offset is (-2.5, -1.5), which gives about
        // 2.92 along, half of 5.83, and 0 across.
        float along = offset.x * toward.x + offset.y * toward.y;
        float across = offset.x * toward.y - offset.y * toward.x;
        EXPECT_NEAR(across, 0.0f, 1e-3f);
        EXPECT_GE(along, -1e-3f);
        EXPECT_LE(along, distance + 1e-3f);
        nearest = std::min(nearest, along);
        farthest = std::max(farthest, along);
    }
    // Staying on the segment is not enough, as sparks bunched in the middle would pass that too.
    // They must come within a fifth of each end.
    EXPECT_LT(nearest, distance * 0.2f);
    EXPECT_GT(farthest, distance * 0.8f);
}

TEST_F(LaserBeamTest, WithoutACastleTheBeamLeavesEverythingAlone) {
    LaserBeam* beam = MakeBeam({2, 1, 0});
    engine::Transform& sparks = particles->transform();
    sparks.SetLocalPosition({0.5f, 0, 0});
    Frames(3);
    EXPECT_FALSE(beam->target);
    ASSERT_EQ(line->positionCount(), 2);
    ExpectNear(line->GetPosition(0), {9, 9, 0}, "line untouched");
    ExpectNear(line->GetPosition(1), {8, 8, 0}, "line untouched");
    EXPECT_EQ(particles->shape.type, engine::ParticleShape::Circle) << "shape untouched";
    EXPECT_EQ(particles->shape.length, 1.0f);
    // The beam's x of 2 plus the local offset of 0.5: the child keeps its place beside the beam.
    ExpectNear(sparks.position(), {2.5f, 1, 0}, "sparks not moved");
}

TEST_F(LaserBeamTest, WithoutParticlesOnlyTheLineRuns) {
    MakeCastle({-3, 0, 0});
    LaserBeam* beam = MakeBeam({1, 0, 0}, false);
    // Setting an end needs a point to set, so the beam has to bring the count to two itself.
    line->SetPositionCount(0);  // a bare line still gets both ends
    Frames(2);
    EXPECT_FALSE(beam->lightningParticles);
    ASSERT_EQ(line->positionCount(), 2);
    ExpectNear(line->GetPosition(0), {1, 0, 0}, "start at the beam");
    ExpectNear(line->GetPosition(1), {-3, 0, 0}, "end at the castle");
}

}  // namespace
