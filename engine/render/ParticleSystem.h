#pragma once
// Particle systems: emission over time and in bursts from a simple shape,
// particles that fly straight with a start lifetime, speed, size and colour,
// colour and size over lifetime, optional trails, drawn with a material.
//
//   auto* ps = go->AddComponent<engine::ParticleSystem>();   // plays on awake
//   ps->main.loop = false;
//   ps->main.duration = 0.3f;
//   ps->main.startLifetime = engine::MinMaxFloat::Range(0.3f, 0.6f);
//   ps->emission.rateOverTime = 0;
//   ps->emission.bursts = {{0.0f, 12}};
//   ps->shape.type = engine::ParticleShape::Circle;
//
// Simulation runs once a frame after LateUpdate and UI layout, just before
// drawing, on game time (or unscaled time with main.useUnscaledTime). A
// system "stops" when it no longer emits and its last particle is gone;
// `stopped` is raised then, once, from the simulation pass. Every system has
// its own random stream, so effects never disturb the game's random draws.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/render/Gradient.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer2D.h"

namespace engine {

// A constant or a uniform random pick in [min, max].
struct MinMaxFloat {
    float min = 0, max = 0;
    MinMaxFloat() = default;
    MinMaxFloat(float constant) : min(constant), max(constant) {}  // NOLINT
    static MinMaxFloat Range(float lo, float hi) { return MinMaxFloat(lo, hi); }
private:
    MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

// A constant colour or a random blend between two.
struct MinMaxColor {
    Color a = Color::White(), b = Color::White();
    MinMaxColor() = default;
    MinMaxColor(Color c) : a(c), b(c) {}  // NOLINT
    static MinMaxColor TwoColors(Color x, Color y) { return MinMaxColor(x, y); }
private:
    MinMaxColor(Color x, Color y) : a(x), b(y) {}
};

enum class ParticleShape { Circle, Edge, SingleSidedEdge, Box };
enum class SimulationSpace { Local, World };
enum class StopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Cloneable<ParticleSystem, Renderer2D> {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        MinMaxFloat startLifetime = 5.0f;
        MinMaxFloat startSpeed = 5.0f;
        MinMaxFloat startSize = 1.0f;  // diameter, world units
        MinMaxColor startColor;
        bool playOnAwake = true;
        int maxParticles = 1000;
        SimulationSpace simulationSpace = SimulationSpace::Local;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
    };
    struct Burst {
        float time = 0;
        int count = 10;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;
        std::vector<Burst> bursts;
    };
    // Circle: from inside the radius, outwards. Edge: along a segment of
    // `length` on x centred on the origin, upwards. SingleSidedEdge: the same
    // segment from the origin to +x only, so an object turned towards a point
    // `length` away fills the gap to it. Box: inside `box`, upwards. The shape
    // is placed by position, rotation (degrees about z) and scale within the object.
    struct ShapeModule {
        bool enabled = true;
        ParticleShape type = ParticleShape::Circle;
        float radius = 1.0f;
        float length = 1.0f;
        Vector2 box{1, 1};
        Vector3 position{};
        float rotation = 0;
        Vector3 scale{1, 1, 1};
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;
    };
    // A factor of each particle's start size by its age (0 born, 1 gone); trails follow.
    struct SizeOverLifetimeModule {
        bool enabled = false;
        AnimationCurve size = AnimationCurve::Constant(0, 1, 1);
    };
    struct TrailModule {
        bool enabled = false;
        float lifetime = 0.3f;  // fraction of the particle's lifetime
        float minVertexDistance = 0.05f;
        float widthOverTrail = 1.0f;  // fraction of the particle size at the head
        Gradient colorOverTrail;      // head (0) to tail (1)
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    TrailModule trails;
    // The renderer's material; assign another to override it (null: soft dot).
    std::shared_ptr<Material> material;
    std::shared_ptr<Material> trailMaterial;
    // Raised once when the system has stopped and its last particle is gone.
    Event<ParticleSystem*> stopped;

    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits now, whether playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isStopped() const { return !playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }
    // Particles alive, or still emitting.
    bool HasLiveParticles(bool withChildren = true) const;

    // One simulation step (the cosmetic pass calls it).
    void Tick(float dt);

    void OnEnable() override;
    Rect bounds() const override;
    void Emit(DrawList& out) const override;
    // On a widget (an object with a RectTransform) the system belongs to its canvas: the
    // world pass leaves it out and the canvas draws it in the widget's own units.
    bool DrawnByCanvas() const override;
    // The particles as quads, each corner placed by `place` from simulation space and each
    // colour multiplied by `tint` (trails are left out): how a canvas draws the system.
    void EmitPlaced(DrawList& out, const std::function<Vector2(Vector3)>& place, Color tint) const;

    struct TrailPoint {
        Vector2 position;  // simulation space
        float born;        // particle age when recorded
    };
    struct Particle {
        Vector3 position;  // simulation space
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color;
        std::vector<TrailPoint> trail;  // newest last
    };
    const std::vector<Particle>& particles() const { return particles_; }
    // The size a particle is drawn at now: its start size times the size-over-lifetime factor.
    float DrawnSize(const Particle& p) const;

protected:
    void SetRegistered(bool joined) override;

private:
    // This system, or it and every system below its object; a shared list,
    // good until the next call.
    const std::vector<ParticleSystem*>& Family(bool withChildren);
    void Spawn();
    float Pick(const MinMaxFloat& m);
    Vector3 ToWorld(Vector3 p) const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool pendingStopped_ = false;
    float time_ = 0;
    float emitCarry_ = 0;
    // The seed is taken when the system is made, so seeds follow creation order; the engine
    // is built from it at the first draw. Most systems (pooled effects, every headless one)
    // never draw, and building one fills 2.5 KB of state.
    std::mt19937& Rng();
    uint32_t seed_;
    std::optional<std::mt19937> rng_;
};

}  // namespace engine
