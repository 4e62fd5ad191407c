/*
 * Spawns, moves and draws particles. Once a frame a render-phase hook takes a snapshot of the
 * registered systems and calls Tick on each active one, then steps the trail renderers. Tick emits
 * through Emit(count) and Spawn, ages and moves the particles, drops the dead ones and raises
 * stopped at the end. Drawing happens later and only reads the particles: Emit(DrawList) places
 * them in the world, EmitPlaced through a caller's function. playing_ stays true after emission
 * ends, until a Tick finds no particles left.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

uint32_t& SeedCounter() {
    static uint32_t n = 0;
    return n;
}

// The multiplier is odd, so seeds differ until the 32-bit counter wraps. Unsigned overflow is well
// defined here: the first seed comes out as 0x1d81f5ce.
uint32_t NextSeed() { return 0x9e3779b9u * ++SeedCounter() + 0x7f4a7c15u; }

// Cosmetics move after everything else has moved this frame, just before drawing.
void SimulateCosmetics() {
    float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    static std::vector<Ref<ParticleSystem>> systems;  // kept: its capacity serves every frame
    Registry<ParticleSystem>::Snapshot(systems);
    // Tick raises stopped, and a handler may destroy or disable other systems, so the loop walks a
    // snapshot and checks each entry again just before its step.
    for (auto& ref : systems) {
        ParticleSystem* p = ref.get();
        if (!p || !p->isActiveAndEnabled()) continue;
        // A negative speed counts as 0 and freezes the system. At speed 2 a frame of 0.016 s
        // becomes a step of 0.032 s.
        float dt = (p->main.useUnscaledTime ? unscaled : scaled) * std::max(0.0f, p->main.simulationSpeed);
        p->Tick(dt);
    }
    // Drops the references but keeps the capacity for the next frame.
    systems.clear();
    double now = Time::timeAsDouble();
    static std::vector<Ref<TrailRenderer>> trails;
    for (TrailRenderer* t : TrailRenderer::Enabled()) trails.emplace_back(t);
    for (auto& ref : trails)
        if (TrailRenderer* t = ref.get(); t && t->isActiveAndEnabled()) t->Tick(now);
    trails.clear();
}

FrameHook cosmeticsHook(FramePhase::Render, "Cosmetics", [] { SimulateCosmetics(); }, -100);
// After a reset the first system made gets the first seed again, so the same creation order gives
// the same random streams.
ResetHook particlesReset("ParticleSystem", [] { SeedCounter() = 0; });

// Turns counter-clockwise about z and leaves z alone: (1, 0, 0) by 90 degrees gives (0, 1, 0).
Vector3 Rotate(Vector3 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * Mathf::Deg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

ParticleSystem::ParticleSystem() : seed_(NextSeed()) {}

// Copies the settings only. Live particles, play state, clock and stopped's handlers start fresh,
// and a new seed keeps a clone from repeating its source's stream. A new settings member must be
// added to this list, or clones will get its default.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Cloneable<ParticleSystem, Renderer2D>(o),
      main(o.main),
      emission(o.emission),
      shape(o.shape),
      colorOverLifetime(o.colorOverLifetime),
      sizeOverLifetime(o.sizeOverLifetime),
      trails(o.trails),
      material(o.material),
      trailMaterial(o.trailMaterial),
      seed_(NextSeed()) {}

std::mt19937& ParticleSystem::Rng() {
    if (!rng_) rng_.emplace(seed_);
    return *rng_;
}

namespace {
// Like GetComponentsInChildren(true), into a kept list: effects stop their bursts on every kill.
void CollectSystems(GameObject* g, std::vector<ParticleSystem*>& out) {
    for (auto& c : g->components())
        if (auto* p = ComponentCast<ParticleSystem>(c.get()); p && !p->IsDestroyed()) out.push_back(p);
    const Transform& t = g->transform();
    for (int i = 0; i < t.childCount(); ++i) CollectSystems(t.GetChild(i)->gameObject(), out);
}
}  // namespace

// The list is one static shared by all systems, so the loops over it in Play, Stop, Clear and
// HasLiveParticles touch only fields; a nested call would refill the list being walked. This
// system is put in front if the search did not find it.
const std::vector<ParticleSystem*>& ParticleSystem::Family(bool withChildren) {
    static std::vector<ParticleSystem*> family;
    family.clear();
    if (withChildren && gameObject()) CollectSystems(gameObject(), family);
    if (std::find(family.begin(), family.end(), this) == family.end()) family.insert(family.begin(), this);
    return family;
}

void ParticleSystem::Play(bool withChildren) {
    for (auto* p : Family(withChildren)) {
        // A system that is still emitting keeps its cycle. One that has stopped emitting but has
        // particles left starts a new cycle and keeps those particles.
        if (p->playing_ && p->emitting_) continue;
        p->playing_ = true;
        p->emitting_ = true;
        p->pendingStopped_ = false;
        p->time_ = -1;  // bursts at 0 fire in the first step
        p->emitCarry_ = 0;
    }
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    for (auto* p : Family(withChildren)) {
        if (!p->playing_) continue;
        // playing_ is left on for Tick to clear, so even StopEmittingAndClear raises stopped from
        // the next Tick, not from this call.
        p->emitting_ = false;
        if (behavior == StopBehavior::StopEmittingAndClear) p->particles_.clear();
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (auto* p : Family(withChildren)) p->particles_.clear();
}

bool ParticleSystem::HasLiveParticles(bool withChildren) const {
    auto* self = const_cast<ParticleSystem*>(this);
    for (auto* p : self->Family(withChildren))
        if (!p->particles_.empty() || p->isEmitting()) return true;
    return false;
}

void ParticleSystem::SetRegistered(bool joined) {
    Renderer2D::SetRegistered(joined);
    if (joined)
        Registry<ParticleSystem>::Join(this);
    else
        Registry<ParticleSystem>::Leave(this);
}

void ParticleSystem::OnEnable() {
    UiLayout::MarkChanged(gameObject());  // on a widget: its canvas's kept draw list takes it in
    if (!main.playOnAwake) return;
    particles_.clear();
    // Play skips a system that is already emitting, so this reset is what makes each enable
    // restart the cycle.
    playing_ = false;
    Play(false);
}

float ParticleSystem::Pick(const MinMaxFloat& m) {
    // A constant uses up no random draw, so turning one into a range shifts the values that later
    // draws get.
    if (m.min == m.max) return m.min;
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    return m.min + (m.max - m.min) * d(Rng());
}

void ParticleSystem::Emit(int count) {
    // Whatever exceeds the cap is dropped, not queued: with 990 alive and a maximum of 1000,
    // Emit(50) adds 10.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, main.maxParticles); ++i) Spawn();
}

void ParticleSystem::Spawn() {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    Vector3 pos{}, dir{};
    float a = u(Rng()) * 2 * Mathf::PI;
    if (!shape.enabled) {
        dir = {std::cos(a), std::sin(a), 0};
    } else {
        switch (shape.type) {
            case ParticleShape::Circle: {
                // The square root spreads particles evenly over the area. The inner half of the
                // radius holds a quarter of the disc, and a draw of 0.25 lands exactly at half the
                // radius.
                float r = shape.radius * std::sqrt(u(Rng()));
                pos = {std::cos(a) * r, std::sin(a) * r, 0};
                dir = {std::cos(a), std::sin(a), 0};
                break;
            }
            case ParticleShape::Edge:
                pos = {(u(Rng()) - 0.5f) * shape.length, 0, 0};
                dir = {0, 1, 0};
                break;
            case ParticleShape::SingleSidedEdge:
                pos = {u(Rng()) * shape.length, 0, 0};
                dir = {0, 1, 0};
                break;
            case ParticleShape::Box:
                pos = {(u(Rng()) - 0.5f) * shape.box.x, (u(Rng()) - 0.5f) * shape.box.y, 0};
                dir = {0, 1, 0};
                break;
        }
        // Scale comes first, then rotation, then offset, so the scale acts along the shape's own
        // axes. The direction is only rotated, which keeps its length at 1.
        pos = Rotate(Vector3::Scale(pos, shape.scale), shape.rotation) + shape.position;
        dir = Rotate(dir, shape.rotation);
    }
    // World particles are converted once, at birth, and no longer follow the object. Local ones
    // stay in object space and go through ToWorld when drawn. Normalizing keeps startSpeed the
    // true speed.
    if (main.simulationSpace == SimulationSpace::World) {
        pos = transform().TransformPoint(pos);
        dir = transform().TransformDirection(dir).Normalized();
    }
    Particle p;
    p.position = pos;
    p.velocity = dir * Pick(main.startSpeed);
    // The floor keeps age / lifetime from dividing by zero when colours are evaluated.
    p.lifetime = std::max(1e-3f, Pick(main.startLifetime));
    p.size = Pick(main.startSize);
    p.color = Color::Lerp(main.startColor.a, main.startColor.b,
                          main.startColor.a == main.startColor.b ? 0.0f : u(Rng()));
    if (trails.enabled) p.trail.push_back({p.position, 0});
    particles_.push_back(std::move(p));
}

void ParticleSystem::Tick(float dt) {
    dt = std::max(0.0f, dt);
    if (playing_ && emitting_) {
        float duration = std::max(1e-3f, main.duration);
        float prev = time_;  // -1 at the start of a cycle so bursts at 0 fire
        float now = std::max(0.0f, time_) + dt;
        for (int guard = 0; guard < 64; ++guard) {
            // Each pass covers one stretch of a cycle. With a duration of 1, time 0.9 and dt 0.3,
            // the first pass runs from 0.9 to 1 and the second from 0 to 0.2.
            float end = std::min(now, duration);
            if (emission.enabled) {
                // The window leaves out prev and takes in end, so a burst on the boundary between
                // two steps fires once.
                for (auto& b : emission.bursts)
                    if (b.time > prev && b.time <= end) Emit(b.count);
                // The fraction carries over: at rate 10 and steps of 0.016 s each step adds 0.16,
                // so the seventh reaches 1.12, emits one and keeps 0.12.
                emitCarry_ += emission.rateOverTime * (end - std::max(0.0f, prev));
                int n = Mathf::SaturatingCast<int>(std::floor(emitCarry_ + 1e-4f));  // float steps fall just short
                emitCarry_ -= static_cast<float>(n);
                // A rate past what the system can hold carries nothing over (and never an infinity).
                if (n >= main.maxParticles || !std::isfinite(emitCarry_)) emitCarry_ = 0;
                Emit(n);
            }
            if (now < duration) {
                time_ = now;
                break;
            }
            if (!main.loop) {
                time_ = duration;
                emitting_ = false;
                break;
            }
            now -= duration;
            prev = -1;
            time_ = now;
        }
    }
    float trailLifeFraction = std::max(0.0f, trails.lifetime);
    // Runs for stopped systems too, so particles from a direct Emit call still move and expire.
    for (auto& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
        if (trails.enabled) {
            Vector2 here = p.position;
            if (p.trail.empty() || Vector2::Distance(p.trail.back().position, here) >= trails.minVertexDistance)
                p.trail.push_back({here, p.age});
            // A fraction of 0.3 on a particle that lives 2 s keeps each point for 0.6 s.
            float life = trailLifeFraction * p.lifetime;
            std::erase_if(p.trail, [&](const TrailPoint& t) { return p.age - t.born > life; });
        }
    }
    // Removing the expired here keeps age / lifetime below 1 for drawing; the survivors keep their
    // order.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (playing_ && !emitting_ && particles_.empty()) {
        playing_ = false;
        pendingStopped_ = true;
    }
    // Raised last, when no loop is walking particles_ any more, and with the flag already cleared,
    // so a handler can call Play or Emit on this system.
    if (pendingStopped_) {
        pendingStopped_ = false;
        stopped.Raise(this);
    }
}

float ParticleSystem::DrawnSize(const Particle& p) const {
    if (!sizeOverLifetime.enabled) return p.size;
    const float age = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return p.size * sizeOverLifetime.size.Evaluate(age);
}

bool ParticleSystem::DrawnByCanvas() const { return gameObject() && RectTransform::Of(gameObject()) != nullptr; }

void ParticleSystem::EmitPlaced(DrawList& out, const std::function<Vector2(Vector3)>& place, Color tint) const {
    if (particles_.empty() || !place) return;
    std::shared_ptr<Sprite> sprite = material && material->sprite ? material->sprite : SpriteRegistry::Get("soft_circle");
    if (!sprite) return;
    const Color m = material ? material->color : Color::White();
    const BlendMode blend = material ? material->blend : BlendMode::Alpha;
    for (auto& p : particles_) {
        Color c = p.color;
        if (colorOverLifetime.enabled) {
            Color g = colorOverLifetime.color.Evaluate(p.age / p.lifetime);
            c = {c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a};
        }
        c = {c.r * m.r * tint.r, c.g * m.g * tint.g, c.b * m.b * tint.b, c.a * m.a * tint.a};
        const float size = DrawnSize(p);
        if (c.a <= 0 || size <= 0) continue;
        const float r = size * 0.5f;
        const Vector3& at = p.position;
        // The square is built in simulation space and each corner placed on its own, so any scale
        // or turn in place shapes the quad as well.
        Vector2 q[4] = {place({at.x - r, at.y - r, 0}), place({at.x + r, at.y - r, 0}), place({at.x + r, at.y + r, 0}),
                        place({at.x - r, at.y + r, 0})};
        out.AddQuad(sprite->texture(), blend, this, q, sprite->uvRect(), c);
    }
}

Vector3 ParticleSystem::ToWorld(Vector3 p) const {
    return main.simulationSpace == SimulationSpace::World ? p : transform().TransformPoint(p);
}

Rect ParticleSystem::bounds() const {
    Vector3 here = transform().position();
    if (particles_.empty()) return Rect(here.x, here.y, 0, 0);
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (auto& p : particles_) {
        Vector3 w = ToWorld(p.position);
        float r = std::max(0.0f, DrawnSize(p)) * 0.5f;
        x0 = std::min(x0, w.x - r);
        x1 = std::max(x1, w.x + r);
        y0 = std::min(y0, w.y - r);
        y1 = std::max(y1, w.y + r);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

void ParticleSystem::Emit(DrawList& out) const {
    if (particles_.empty()) return;
    std::shared_ptr<Sprite> sprite = material && material->sprite ? material->sprite : SpriteRegistry::Get("soft_circle");
    Color tint = material ? material->color : Color::White();
    BlendMode blend = material ? material->blend : BlendMode::Alpha;
    // Trails go in first so that the particles are added over them. They need no sprite, so they
    // are drawn even when none is found.
    if (trails.enabled) {
        BlendMode tb = trailMaterial ? trailMaterial->blend : BlendMode::Alpha;
        for (auto& p : particles_) {
            size_t n = p.trail.size();
            if (n < 2) continue;
            std::vector<Vector2> pts;
            std::vector<float> widths;
            std::vector<Color> colors;
            Color base = p.color;
            const float headSize = std::max(0.0f, DrawnSize(p));
            if (colorOverLifetime.enabled) {
                Color c = colorOverLifetime.color.Evaluate(p.age / p.lifetime);
                base = {base.r * c.r, base.g * c.g, base.b * c.b, base.a * c.a};
            }
            for (size_t i = 0; i < n; ++i) {
                float t = static_cast<float>(i) / static_cast<float>(n - 1);  // 0 at the head
                // Points are stored newest last and read backwards. Three points get t of 0, 0.5
                // and 1, and widths of full, half and zero.
                pts.push_back(ToWorld(p.trail[n - 1 - i].position));
                Color g = trails.colorOverTrail.Evaluate(t);
                colors.push_back({base.r * g.r, base.g * g.g, base.b * g.b, base.a * g.a});
                widths.push_back(headSize * trails.widthOverTrail * (1.0f - t));
            }
            out.AddStrip(this, tb, pts, widths, colors);
        }
    }
    if (!sprite) return;
    for (auto& p : particles_) {
        Color c = p.color;
        if (colorOverLifetime.enabled) {
            Color g = colorOverLifetime.color.Evaluate(p.age / p.lifetime);
            c = {c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a};
        }
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        const float size = DrawnSize(p);
        if (c.a <= 0 || size <= 0) continue;
        Vector3 w = ToWorld(p.position);
        float r = size * 0.5f;
        // Built around the world position, so the object's scale and rotation move a particle but
        // do not resize or turn its square.
        Vector2 q[4] = {{w.x - r, w.y - r}, {w.x + r, w.y - r}, {w.x + r, w.y + r}, {w.x - r, w.y + r}};
        out.AddQuad(sprite->texture(), blend, this, q, sprite->uvRect(), c);
    }
}

}  // namespace engine
