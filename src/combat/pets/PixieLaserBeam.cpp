// The pixie's beam: a two-point line from the pixie to the beam's end with a pulsing
// width and colour and a sideways jitter, a stream of particles along it, and an effect at
// its end that fades out when the beam stops. Built on the first sweep, hidden between
// sweeps, destroyed when the passive ends. Cosmetic only: the damage is the sweep's.
#include <algorithm>
#include <cmath>

#include "combat/pets/PixieLaserPassive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/PerlinNoise.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "pets/PetManager.h"

namespace {

// The pixie's template may carry its own line: a child of that name, else its only line.
engine::LineRenderer* ResolvePrefabBeamRenderer(engine::GameObject* pet) {
    for (int i = 0; i < pet->transform().childCount(); ++i) {
        engine::GameObject* child = pet->transform().GetChild(i)->gameObject();
        if (child->name() == PixieLaserPassiveSO::BeamPrefabChildName)
            if (auto* line = child->GetComponent<engine::LineRenderer>()) return line;
    }
    const std::vector<engine::LineRenderer*> lines = pet->GetComponentsInChildren<engine::LineRenderer>(true);
    return lines.size() == 1 ? lines[0] : nullptr;
}

void PlayAll(engine::GameObject* fx) {
    const std::vector<engine::ParticleSystem*> systems = fx->GetComponentsInChildren<engine::ParticleSystem>(true);
    for (engine::ParticleSystem* ps : systems)
        if (!ps->HasLiveParticles(false)) ps->Play(false);
}

bool AnyAlive(engine::GameObject* fx) {
    const std::vector<engine::ParticleSystem*> systems = fx->GetComponentsInChildren<engine::ParticleSystem>(true);
    return std::any_of(systems.begin(), systems.end(), [](engine::ParticleSystem* ps) { return ps->HasLiveParticles(false); });
}

}  // namespace

void PixieLaserPassiveSO::EnsureBeamVisual(State& s) const {
    engine::GameObject* pet = GetPet(s);
    if (!pet || s.BeamRenderer) return;
    engine::LineRenderer* line = ResolvePrefabBeamRenderer(pet);
    if (line) {
        s.BeamVisual = line->gameObject();
    } else {
        auto* go = engine::GameObject::Create(std::string(BeamPrefabChildName), &pet->transform());
        go->transform().SetLocalPosition({0, 0, 0});
        line = go->AddComponent<engine::LineRenderer>();
        line->sortingLayerName = "layer1";
        line->sortingOrder = beamSortingOrder;
        line->widthCurve = beamWidthCurve.length() > 0 ? beamWidthCurve : engine::AnimationCurve::Linear(0, 1, 1, 0.92f);
        s.BeamVisual = go;
        s.BeamVisualRuntimeOwned = true;
    }
    line->useWorldSpace = true;
    line->SetPositionCount(2);
    line->widthMultiplier = std::max(0.01f, beamVisualWidth);
    line->startColor = line->endColor = beamColor;
    line->SetEnabled(false);
    s.BeamRenderer = line;
}

void PixieLaserPassiveSO::EnsureBeamParticles(State& s) const {
    if (!useBeamParticleOverlay || s.BeamParticleSystem) return;
    auto* go = engine::GameObject::Create("PixieLaserBeamParticles");
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->main.loop = false;
    ps->main.playOnAwake = false;
    ps->main.simulationSpace = engine::SimulationSpace::World;
    ps->main.maxParticles = 512;
    ps->main.startColor = engine::MinMaxColor(beamParticleColor);
    ps->emission.enabled = false;
    // One particle at a time, placed by moving the emitter: a point that shoots along the beam.
    ps->shape.type = engine::ParticleShape::Edge;
    ps->shape.length = 0;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = engine::Gradient::Between(beamParticleColor, {beamParticleColor.r, beamParticleColor.g, beamParticleColor.b, 0});
    ps->sortingLayerName = "layer1";
    ps->sortingOrder = beamSortingOrder + 1;
    go->SetActive(false);
    s.BeamParticleObject = go;
    s.BeamParticleSystem = ps;
    s.BeamParticleEmitterCarry = 0;
}

void PixieLaserPassiveSO::EnsureBeamImpact(State& s) const {
    engine::GameObject* templ = beamImpactEffectPrefab.get();
    if (!templ || s.BeamImpactObject) return;
    engine::GameObject* fx = engine::Instantiate(templ, {0, 0, 0}, templ->transform().localRotationZ());
    fx->SetName("PixieLaserImpactFx");
    fx->transform().SetLocalScale(templ->transform().localScale() * std::max(0.01f, beamImpactScale));
    fx->SetActive(false);
    s.BeamImpactObject = fx;
}

void PixieLaserPassiveSO::UpdateBeamVisual(State& s, engine::Vector3 start, engine::Vector3 end, float elapsed) const {
    engine::LineRenderer* line = s.BeamRenderer.get();
    if (!line) return;
    const engine::Vector3 d = end - start;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    const engine::Vector2 u = len <= 0.0001f ? engine::Vector2{0, -1} : engine::Vector2{d.x / len, d.y / len};
    const float n = engine::Mathf::PerlinNoise(s.BeamJitterSeed + std::max(0.0f, beamJitterSpeed) * elapsed, s.BeamJitterSeed);
    const float pulse = std::sin(s.BeamPulseSeed + std::max(0.0f, beamPulseSpeed) * elapsed);
    line->widthMultiplier =
        std::max(0.01f, beamVisualWidth * std::max(0.25f, 1 + std::max(0.0f, beamPulseAmplitude) * pulse));
    const float k = std::clamp(0.5f * pulse + 0.5f, 0.0f, 1.0f);
    const engine::Color c{beamColor.r + (beamPulseColor.r - beamColor.r) * k, beamColor.g + (beamPulseColor.g - beamColor.g) * k,
                          beamColor.b + (beamPulseColor.b - beamColor.b) * k, beamColor.a + (beamPulseColor.a - beamColor.a) * k};
    line->startColor = line->endColor = c;
    const float j = (n - 0.5f) * 2 * std::max(0.0f, beamJitterAmount);
    const engine::Vector2 q{-u.y * j, u.x * j};
    const engine::Vector3 p0{start.x + 0.35f * q.x, start.y + 0.35f * q.y, start.z};
    const engine::Vector3 p1{end.x + q.x, end.y + q.y, start.z};
    line->SetPosition(0, p0);
    line->SetPosition(1, p1);
    EmitBeamParticles(s, p0, p1);
}

void PixieLaserPassiveSO::EmitBeamParticles(State& s, engine::Vector3 start, engine::Vector3 end) const {
    engine::GameObject* go = s.BeamParticleObject.get();
    engine::ParticleSystem* ps = s.BeamParticleSystem.get();
    if (!go || !ps || !go->activeSelf()) return;
    const float rate = std::max(0.0f, beamParticleEmissionRate);
    if (rate <= 0) return;
    s.BeamParticleEmitterCarry += rate * engine::Time::deltaTime();
    const int n = static_cast<int>(std::floor(s.BeamParticleEmitterCarry));
    if (n < 1) return;
    s.BeamParticleEmitterCarry -= static_cast<float>(n);
    const engine::Vector3 d = end - start;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len <= 0.0001f) return;
    const engine::Vector2 u{d.x / len, d.y / len};
    ps->shape.rotation = std::atan2(u.y, u.x) * 57.2957795f - 90.0f;  // the edge shoots "up": along the beam
    ps->main.startSpeed = std::max(0.0f, beamParticleVelocity);
    const float w = std::max(0.0f, beamParticleSpread);
    for (int i = 0; i < n; ++i) {
        engine::Vector3 at = start + d * engine::Random::value();
        if (w > 0) {
            const float o = engine::Random::Range(-w, w);
            at = at + engine::Vector3{-u.y * o, u.x * o, 0};
        }
        go->transform().SetPosition(at);
        ps->main.startSize = std::max(0.005f, beamParticleSize) * engine::Random::Range(0.8f, 1.2f);
        ps->main.startLifetime = std::max(0.01f, beamParticleLifetime) * engine::Random::Range(0.8f, 1.15f);
        ps->Emit(1);
        ++s.BeamParticlesEmitted;
    }
}

void PixieLaserPassiveSO::UpdateBeamImpact(State& s, engine::Vector3 end) const {
    engine::GameObject* fx = s.BeamImpactObject.get();
    if (!fx) return;
    fx->transform().SetPosition({end.x + beamImpactOffset.x, end.y + beamImpactOffset.y, end.z});
    if (fx->activeSelf()) PlayAll(fx);
}

void PixieLaserPassiveSO::SetBeamImpactVisible(State& s, bool visible) {
    engine::GameObject* fx = s.BeamImpactObject.get();
    if (!fx) return;
    PetManager* m = s.Manager.get();
    if (visible) {
        // A fade still running from the last sweep never hides a beam that is on.
        if (m) m->StopRoutine(s.BeamImpactFadeRoutine);
        s.BeamImpactFading = false;
        if (!fx->activeSelf()) fx->SetActive(true);
        PlayAll(fx);
        return;
    }
    if (!fx->activeSelf()) {
        if (m) m->StopRoutine(s.BeamImpactFadeRoutine);
        s.BeamImpactFading = false;
        return;
    }
    const std::vector<engine::ParticleSystem*> systems = fx->GetComponentsInChildren<engine::ParticleSystem>(true);
    for (engine::ParticleSystem* ps : systems) ps->Stop(false, engine::StopBehavior::StopEmitting);
    if (!m) return;
    m->StopRoutine(s.BeamImpactFadeRoutine);
    auto it = ActiveStates().find(PetPassiveRuntimeKey::Of(s.Context));
    if (it == ActiveStates().end()) {
        fx->SetActive(false);
        return;
    }
    s.BeamImpactFading = true;
    s.BeamImpactFadeRoutine = m->StartRoutine(ImpactFadeOut(it->second));
}

engine::Routine PixieLaserPassiveSO::ImpactFadeOut(StateRef s) {
    const float timeout = std::max(0.1f, beamImpactFadeOutTimeout);
    float waited = 0;
    while (s->BeamImpactObject && s->BeamImpactObject->activeSelf() && AnyAlive(s->BeamImpactObject.get()) && waited < timeout) {
        waited += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    if (engine::GameObject* fx = s->BeamImpactObject.get()) fx->SetActive(false);
    s->BeamImpactFading = false;
    s->BeamImpactFadeRoutine = {};
}

void PixieLaserPassiveSO::SetBeamVisible(State& s, bool visible) {
    if (engine::LineRenderer* line = s.BeamRenderer.get()) line->SetEnabled(visible);
    if (engine::GameObject* go = s.BeamParticleObject.get(); go && s.BeamParticleSystem) {
        if (visible && !go->activeSelf()) {
            go->SetActive(true);
            s.BeamParticleEmitterCarry = 0;
            s.BeamParticleSystem->Clear();
            s.BeamParticleSystem->Play();
        } else if (!visible && go->activeSelf()) {
            s.BeamParticleSystem->Stop(true, engine::StopBehavior::StopEmittingAndClear);
            s.BeamParticleEmitterCarry = 0;
            go->SetActive(false);
        }
    }
    SetBeamImpactVisible(s, visible);
}

void PixieLaserPassiveSO::DestroyBeam(State& s) {
    if (engine::LineRenderer* line = s.BeamRenderer.get()) {
        if (s.BeamVisualRuntimeOwned)
            engine::Destroy(line->gameObject());
        else
            line->SetEnabled(false);
    }
    s.BeamRenderer = nullptr;
    s.BeamVisual = nullptr;
    s.BeamVisualRuntimeOwned = false;
    if (engine::GameObject* go = s.BeamParticleObject.get()) engine::Destroy(go);
    s.BeamParticleObject = nullptr;
    s.BeamParticleSystem = nullptr;
    s.BeamParticleEmitterCarry = 0;
    if (PetManager* m = s.Manager.get()) m->StopRoutine(s.BeamImpactFadeRoutine);
    if (engine::GameObject* fx = s.BeamImpactObject.get()) engine::Destroy(fx);
    s.BeamImpactObject = nullptr;
    s.BeamImpactFading = false;
}
