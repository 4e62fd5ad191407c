/*
 * Keeps a line and a particle stream stretched from this object to the castle. Start looks up the
 * parts and the castle, and Update lays both out afresh each frame from the two positions, so
 * either end may move.
 */
#include "combat/enemy/LaserBeam.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

void LaserBeam::Start() {
    lineRenderer = GetComponent<engine::LineRenderer>();
    // The castle is looked up once, here; one that appears later is not picked up.
    target = engine::GameObject::FindWithTag("castle");
    if (!target) return;  // nothing to tether to: the beam stays dark
    lightningParticles = GetComponentInChildren<engine::ParticleSystem>();
    // One-sided, so the stream starts at the beam and ends at the castle.
    if (engine::ParticleSystem* ps = lightningParticles.get()) ps->shape.type = engine::ParticleShape::SingleSidedEdge;
}

void LaserBeam::Update() {
    engine::GameObject* castle = target.get();
    if (!castle) return;
    const engine::Vector3 from = transform().position();
    const engine::Vector3 to = castle->transform().position();

    if (engine::LineRenderer* line = lineRenderer.get()) {
        if (line->positionCount() < 2) line->SetPositionCount(2);
        line->SetPosition(0, from);
        line->SetPosition(1, to);
    }

    engine::ParticleSystem* ps = lightningParticles.get();
    if (!ps) return;
    auto& shape = ps->shape;
    shape.enabled = true;
    // Offsets are cleared so that length and the transform alone place the edge.
    shape.position = {};
    shape.rotation = 0;
    shape.scale = {1, 1, 1};
    shape.radius = 0;
    shape.length = engine::Vector3::Distance(from, to);
    engine::Transform& t = ps->transform();
    t.SetPosition(from);
    const engine::Vector3 d = to - from;
    // An offset of (3, 4) gives about 53 degrees. With no offset there is no direction, so the
    // last rotation stays.
    if (d.x != 0 || d.y != 0) t.SetRotationZ(std::atan2(d.y, d.x) * engine::Mathf::Rad2Deg);
}

void LaserBeam::OnCloned(const engine::CloneMap& map) {
    // The target is not mapped: Start finds it by tag.
    lineRenderer = map.Map(lineRenderer);
    lightningParticles = map.Map(lightningParticles);
}
