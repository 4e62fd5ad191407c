// The pixie's beam: a two-point line from the pixie to the beam's end with a pulsing
// width and colour and a sideways jitter, a stream of particles along it, and an effect at
// its end that fades out when the beam stops, with a pooled group of trails. Built on the first sweep, hidden between
// sweeps, destroyed when the passive ends. Cosmetic only: the damage is the sweep's.
#include <algorithm>
#include <cmath>

#include "combat/pets/PixieLaserPassive.h"
#include "combat/feedback/ScreenShake.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/PerlinNoise.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PoolUtils.h"
#include "app/pools/PooledId.h"
#include "app/pools/TrailGroupPoolHelper.h"
#include "pets/PetManager.h"
#include "state/RunView.h"

namespace {

// The pixie's template may carry its own line: a child of that name, else its only line.
engine::LineRenderer* ResolvePrefabBeamRenderer(engine::GameObject* pet) {
    // Named children are looked for directly under the pet, while the fallback searches its
    // components in the hierarchy. With no line, or with two or more, the answer is null rather
    // than a guess, and EnsureBeamVisual then builds its own line.
    for (int i = 0; i < pet->transform().childCount(); ++i) {
        engine::GameObject* child = pet->transform().GetChild(i)->gameObject();
        if (child->name() == PixieLaserPassiveSO::BeamPrefabChildName)
            if (auto* line = child->GetComponent<engine::LineRenderer>()) return line;
    }
    const std::vector<engine::LineRenderer*> lines = pet->GetComponentsInChildren<engine::LineRenderer>(true);
    return lines.size() == 1 ? lines[0] : nullptr;
}

// Takes null and answers false for it.
bool HasTrailRenderers(engine::GameObject* g) {
    return g && !g->GetComponentsInChildren<engine::TrailRenderer>(true).empty();
}

// The effect's trail group: "Container", else "TrailrendererContainer1", else the first
// child holding a trail.
engine::GameObject* ResolveImpactTrailContainer(engine::GameObject* fx) {
    // The names are the outer loop, so a "Container" that comes last among the children still
    // beats a "TrailrendererContainer1" that comes first. A child with the right name but no trail
    // in it is passed over.
    engine::Transform& root = fx->transform();
    for (const char* name : {"Container", "TrailrendererContainer1"})
        for (int i = 0; i < root.childCount(); ++i) {
            engine::GameObject* child = root.GetChild(i)->gameObject();
            if (child->name() == name && HasTrailRenderers(child)) return child;
        }
    for (int i = 0; i < root.childCount(); ++i)
        if (engine::GameObject* child = root.GetChild(i)->gameObject(); HasTrailRenderers(child)) return child;
    return nullptr;
}

// Gives 0 when the group has no trail. ReleaseImpactTrailContainer uses the result as the wait
// before it gives back a group that has no helper.
float GetMaxTrailLifetime(engine::GameObject* g) {
    float longest = 0;
    for (const engine::TrailRenderer* t : g->GetComponentsInChildren<engine::TrailRenderer>(true)) longest = std::max(longest, t->time);
    return longest;
}

// UpdateBeamImpact calls this on every update of a visible effect, so a system whose particles
// have run out starts again while one with live particles is left to finish. That keeps one-shot
// systems going for as long as the beam is on.
void PlayAll(engine::GameObject* fx) {
    const std::vector<engine::ParticleSystem*> systems = fx->GetComponentsInChildren<engine::ParticleSystem>(true);
    for (engine::ParticleSystem* ps : systems)
        if (!ps->HasLiveParticles(false)) ps->Play(false);
}

// An effect without particle systems counts as not alive, which lets ImpactFadeOut hide it without
// waiting.
bool AnyAlive(engine::GameObject* fx) {
    const std::vector<engine::ParticleSystem*> systems = fx->GetComponentsInChildren<engine::ParticleSystem>(true);
    return std::any_of(systems.begin(), systems.end(), [](engine::ParticleSystem* ps) { return ps->HasLiveParticles(false); });
}

}  // namespace

// Can be called again at no cost: once BeamRenderer is set it returns at once. The line is left
// disabled, and SetBeamVisible turns it on.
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
        // The default curve runs from full width at the pixie, point 0, to 92% at the far end. The
        // curve is scaled by widthMultiplier, which UpdateBeamVisual rewrites as the beam pulses.
        line->widthCurve = beamWidthCurve.length() > 0 ? beamWidthCurve : engine::AnimationCurve::Linear(0, 1, 1, 0.92f);
        s.BeamVisual = go;
        // Tells DestroyBeam that the object is ours to destroy. A line that came with the pet is
        // switched off and given its old material back instead.
        s.BeamVisualRuntimeOwned = true;
    }
    // UpdateBeamVisual writes world positions, so the pet's own movement and scale must not be
    // applied to them a second time.
    line->useWorldSpace = true;
    line->SetPositionCount(2);
    line->widthMultiplier = std::max(0.01f, beamVisualWidth);
    line->startColor = line->endColor = beamColor;
    line->SetEnabled(false);
    // Has to be read before the copy below replaces it, or DestroyBeam would put the runtime copy
    // back on the pet's line.
    if (!s.BeamVisualRuntimeOwned) s.BeamRendererOriginalMaterial = line->material;
    // A copy of its own, so this beam's scroll moves no other line.
    if (const std::shared_ptr<engine::Material>& base = beamMaterial ? beamMaterial : FallbackBeamMaterial()) {
        auto copy = std::make_shared<engine::Material>(*base);
        copy->name = "PixieLaserBeam_Runtime";
        line->material = copy;
        s.BeamMaterialInstance = copy;
    }
    // Set last, as this is the field that marks the beam as built.
    s.BeamRenderer = line;
}

// Made on first use and shared from then on. Callers copy it before changing anything, so its own
// values stay as created.
const std::shared_ptr<engine::Material>& PixieLaserPassiveSO::FallbackBeamMaterial() {
    static const std::shared_ptr<engine::Material> fallback = engine::Material::Create("PixieLaserBeam_Fallback");
    return fallback;
}

// The static takes its colour from whichever passive asks first. EnsureBeamParticles sets the
// colour again on its copy, so another passive's particles still get their own.
const std::shared_ptr<engine::Material>& PixieLaserPassiveSO::FallbackBeamParticleMaterial() const {
    static const std::shared_ptr<engine::Material> fallback =
        engine::Material::Create("PixieLaserParticle_Fallback", nullptr, beamParticleColor);
    return fallback;
}

void PixieLaserPassiveSO::UpdateBeamTextureScroll(State& s, float deltaTime) const {
    engine::Material* m = s.BeamMaterialInstance.get();
    // Without a sprite on the material there is no texture to move. A speed of zero or below also
    // leaves the offset as it is.
    if (!m || !beamTextureScrollEnabled || beamTextureScrollSpeed <= 0 || !m->sprite) return;
    // The offset runs downwards and wraps into 0 to 1, so it never grows with time. From 0.1 with
    // speed 2 and a step of 0.1 s, v is -0.1, its floor is -1, and the new offset is 0.9.
    const float v = s.BeamTextureOffset.y - beamTextureScrollSpeed * deltaTime;
    s.BeamTextureOffset.y = std::clamp(v - std::floor(v), 0.0f, 1.0f);
    m->mainTextureOffset = s.BeamTextureOffset;
}

// Prefers the run's world root, then the transform the screen shake moves. Null means the effect
// is created without a parent.
engine::Transform* PixieLaserPassiveSO::ResolveFxWorldParent() {
    if (RunView* run = RunView::Current(); run && run->WorldRoot()) return &run->WorldRoot()->transform();
    if (ScreenShake* shake = ScreenShake::Instance; shake && shake->IsAlive() && shake->worldTransform)
        return &shake->worldTransform->transform();
    return nullptr;
}

// Sets the look of a system built from scratch. EnsureBeamParticles then applies the settings that
// a template's system needs as well.
void PixieLaserPassiveSO::ConfigureFallbackBeamParticleSystem(engine::ParticleSystem& ps) const {
    ps.main.loop = false;
    ps.main.playOnAwake = false;
    ps.main.simulationSpace = engine::SimulationSpace::World;
    ps.main.maxParticles = 512;
    ps.main.startLifetime = std::max(0.01f, beamParticleLifetime);
    ps.main.startSpeed = 0;
    ps.main.startSize = std::max(0.005f, beamParticleSize);
    ps.main.startColor = engine::MinMaxColor(beamParticleColor);
    ps.emission.enabled = false;
    // Bright at birth, a touch dimmer by the middle, gone at the end, shrinking as it goes.
    const engine::Color c = beamParticleColor;
    ps.colorOverLifetime.enabled = true;
    // Alpha is scaled by the colour's own alpha: with c.a at 0.5 it is 0.5 at birth, 0.4 at 45% of
    // the lifetime and 0 at the end. The colour keys are all the same, so only the alpha changes.
    ps.colorOverLifetime.color = engine::Gradient({{c, 0}, {c, 0.55f}, {c, 1}}, {{c.a, 0}, {0.8f * c.a, 0.45f}, {0, 1}});
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.size = engine::AnimationCurve::EaseInOut(0, 0.85f, 1, 0);
}

// Call after EnsureBeamVisual, since the sorting is taken from the line; without a line the system
// keeps its own layer and order.
void PixieLaserPassiveSO::EnsureBeamParticles(State& s) const {
    if (!useBeamParticleOverlay || s.BeamParticleSystem) return;
    engine::Transform* parent = ResolveFxWorldParent();
    engine::GameObject* go = nullptr;
    if (engine::GameObject* templ = beamParticleOverlayPrefab.get()) {
        go = engine::Instantiate(templ, {0, 0, 0}, templ->transform().localRotationZ(), parent);
    } else {
        go = engine::GameObject::Create("PixieLaserBeamParticles", parent);
        go->transform().SetLocalPosition({0, 0, 0});
        ConfigureFallbackBeamParticleSystem(*go->AddComponent<engine::ParticleSystem>());
    }
    go->SetName("PixieLaserBeamParticles");
    engine::ParticleSystem* ps = go->GetComponentInChildren<engine::ParticleSystem>(true);
    // A template without a particle system is of no use here. BeamParticleSystem stays null, so a
    // later call tries again.
    if (!ps) {
        engine::Destroy(go);
        return;
    }
    ps->main.playOnAwake = false;
    ps->main.loop = false;
    // Particles must stay where they were born, because EmitBeamParticles moves the one emitter to
    // a new spot for each of them.
    ps->main.simulationSpace = engine::SimulationSpace::World;
    // Nothing is emitted by the system on its own: EmitBeamParticles decides the count and calls
    // Emit.
    ps->emission.enabled = false;
    // One particle at a time, placed by moving the emitter: a point that shoots along the beam.
    ps->shape.enabled = true;
    ps->shape.type = engine::ParticleShape::Edge;
    ps->shape.length = 0;
    if (const std::shared_ptr<engine::Material>& base = beamParticleMaterial ? beamParticleMaterial : FallbackBeamParticleMaterial()) {
        auto copy = std::make_shared<engine::Material>(*base);
        copy->name = "PixieLaserBeamParticles_Runtime";
        copy->color = beamParticleColor;
        ps->material = copy;
        s.BeamParticleMaterialInstance = copy;
    }
    if (const engine::LineRenderer* line = s.BeamRenderer.get()) {
        ps->sortingLayerName = line->sortingLayerName;
        // One above the line, so the particles are drawn over the beam.
        ps->sortingOrder = line->sortingOrder + 1;
    }
    go->SetActive(false);
    s.BeamParticleObject = go;
    s.BeamParticleSystem = ps;
    s.BeamParticleEmitterCarry = 0;
}

// With no effect template BeamImpactObject stays null, and the other impact methods return early
// on that.
void PixieLaserPassiveSO::EnsureBeamImpact(State& s) const {
    engine::GameObject* templ = beamImpactEffectPrefab.get();
    if (!templ || s.BeamImpactObject) return;
    engine::GameObject* fx = engine::Instantiate(templ, {0, 0, 0}, templ->transform().localRotationZ(), ResolveFxWorldParent());
    fx->SetName("PixieLaserImpactFx");
    // The setting multiplies the template's own scale instead of replacing it: a template at 2
    // with a setting of 0.5 ends at 1.
    fx->transform().SetLocalScale(templ->transform().localScale() * std::max(0.01f, beamImpactScale));
    fx->SetActive(false);
    s.BeamImpactObject = fx;
    ConfigureImpactTrailTemplate(s);
}

std::string PixieLaserPassiveSO::TrailPoolTag() const {
    return PoolManager::IsBlankTag(beamImpactTrailPoolTag) ? std::string(DefaultTrailPoolTag) : beamImpactTrailPoolTag;
}

void PixieLaserPassiveSO::ConfigureImpactTrailTemplate(State& s) const {
    // Cleared first, so an effect without a trail group leaves no values from an earlier one, and
    // ActivateImpactTrailContainer finds no template and does nothing.
    s.BeamImpactTrailContainerTemplate = nullptr;
    s.BeamImpactTrailContainerHelper = nullptr;
    s.BeamImpactTrailLifetime = 0;
    engine::GameObject* fx = s.BeamImpactObject.get();
    engine::GameObject* group = fx ? ResolveImpactTrailContainer(fx) : nullptr;
    if (!group) return;
    auto* id = group->GetComponent<PooledId>();
    if (!id) id = group->AddComponent<PooledId>();
    id->tag = TrailPoolTag();
    // The larger of the group's own count and the setting wins, and never less than one: 3 and 5
    // give 5, 0 and 0 give 1.
    id->prewarm = std::max(1, std::max(id->prewarm, beamImpactTrailPoolPrewarm));
    id->expandable = true;
    s.BeamImpactTrailLifetime = GetMaxTrailLifetime(group);
    // The group's place within the effect is kept here because pooled copies are spawned elsewhere
    // and must be put back into this pose by ActivateImpactTrailContainer.
    s.BeamImpactTrailLocalPosition = group->transform().localPosition();
    s.BeamImpactTrailLocalRotationZ = group->transform().localRotationZ();
    s.BeamImpactTrailLocalScale = group->transform().localScale();
    // It stays inside the effect as the pool's template, switched off.
    group->SetActive(false);
    if (PoolManager* pools = PoolManager::Instance; pools && pools->IsAlive()) pools->EnsurePool(id->tag, group, id->prewarm, true);
    s.BeamImpactTrailContainerTemplate = group;
}

void PixieLaserPassiveSO::ActivateImpactTrailContainer(State& s) const {
    engine::GameObject* fx = s.BeamImpactObject.get();
    engine::GameObject* templ = s.BeamImpactTrailContainerTemplate.get();
    // At most one group is held at a time, so showing a beam that is already visible spawns no
    // second one.
    if (!fx || !templ || s.BeamImpactTrailContainerInstance) return;
    engine::GameObject* group =
        PoolUtils::Spawn(templ, fx->transform().position(), fx->transform().localRotationZ(), nullptr, 1, true, true);
    if (!group) return;
    if (!group->activeSelf()) group->SetActive(true);
    // Parented so the trails follow the effect as UpdateBeamImpact moves it. The local pose is
    // written after this, since it is relative to the new parent.
    group->transform().SetParent(&fx->transform(), false);
    group->transform().SetLocalPosition(s.BeamImpactTrailLocalPosition);
    group->transform().SetLocalRotationZ(s.BeamImpactTrailLocalRotationZ);
    group->transform().SetLocalScale(s.BeamImpactTrailLocalScale);
    auto* helper = group->GetComponent<TrailGroupPoolHelper>();
    if (!helper) helper = group->AddComponent<TrailGroupPoolHelper>();
    s.BeamImpactTrailContainerInstance = group;
    s.BeamImpactTrailContainerHelper = helper;
    ++s.BeamImpactTrailGroupsShown;
    // Comes last, when the group already has its parent and its pose.
    helper->ResetAndStart();
}

void PixieLaserPassiveSO::ReleaseImpactTrailContainer(State& s) const {
    // Both handles are taken and cleared before the release. A second call then does nothing, and
    // a new sweep can spawn its own group while this one is still fading.
    engine::GameObject* group = s.BeamImpactTrailContainerInstance.get();
    TrailGroupPoolHelper* helper = s.BeamImpactTrailContainerHelper.get();
    s.BeamImpactTrailContainerInstance = nullptr;
    s.BeamImpactTrailContainerHelper = nullptr;
    if (!group) return;
    const float extra = std::max(0.0f, beamImpactTrailExtraLifetime);
    if (helper) {
        // The trails fade where they are, in the field, then the group goes back to its pool.
        helper->DetachAndRelease(extra, [held = PoolLife(group)] {
            // By the time this runs the group may be gone; the handle then gives null and there is
            // nothing to return.
            if (engine::GameObject* g = held.get()) PoolUtils::DespawnOrDestroy(g);
        }, false);
        return;
    }
    // Without a helper the same is done by hand: the group leaves the effect, stops adding to its
    // trails, and is given back once the longest one has faded. A trail time of 0.4 s and an extra
    // of 0.2 s make a delay of 0.6 s.
    group->transform().SetParent(TrailGroupPoolHelper::DetachParent(), true);
    for (engine::TrailRenderer* t : group->GetComponentsInChildren<engine::TrailRenderer>(true)) t->emitting = false;
    PoolUtils::DespawnOrDestroy(group, std::max(0.0f, s.BeamImpactTrailLifetime) + extra);
}

void PixieLaserPassiveSO::UpdateBeamVisual(State& s, engine::Vector3 start, engine::Vector3 end, float elapsed) const {
    engine::LineRenderer* line = s.BeamRenderer.get();
    if (!line) return;
    const engine::Vector3 d = end - start;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A beam of almost no length has no direction, so it is taken to point straight down, which
    // avoids dividing by zero.
    const engine::Vector2 u = len <= 0.0001f ? engine::Vector2{0, -1} : engine::Vector2{d.x / len, d.y / len};
    const float n = engine::Mathf::PerlinNoise(s.BeamJitterSeed + std::max(0.0f, beamJitterSpeed) * elapsed, s.BeamJitterSeed);
    const float pulse = std::sin(s.BeamPulseSeed + std::max(0.0f, beamPulseSpeed) * elapsed);
    // The pulse is limited to a quarter of the width at the least. With a width of 0.2 and an
    // amplitude of 0.3 it swings between 0.14 and 0.26; an amplitude of 1 would reach zero but
    // stops at 0.05.
    line->widthMultiplier =
        std::max(0.01f, beamVisualWidth * std::max(0.25f, 1 + std::max(0.0f, beamPulseAmplitude) * pulse));
    // Turns the sine's -1 to 1 into a blend of 0 to 1, so the beam has its pulse colour when it is
    // widest.
    const float k = std::clamp(0.5f * pulse + 0.5f, 0.0f, 1.0f);
    const engine::Color c{beamColor.r + (beamPulseColor.r - beamColor.r) * k, beamColor.g + (beamPulseColor.g - beamColor.g) * k,
                          beamColor.b + (beamPulseColor.b - beamColor.b) * k, beamColor.a + (beamPulseColor.a - beamColor.a) * k};
    line->startColor = line->endColor = c;
    // Noise around 0.5 becomes an offset to either side: 0.75 with an amount of 0.1 gives 0.05,
    // and 0.25 gives -0.05.
    const float j = (n - 0.5f) * 2 * std::max(0.0f, beamJitterAmount);
    const engine::Vector2 q{-u.y * j, u.x * j};
    // The pixie's end takes 35% of the offset and the far end all of it, so the beam swings about
    // its source. Both points use the start's z, which keeps the line flat.
    const engine::Vector3 p0{start.x + 0.35f * q.x, start.y + 0.35f * q.y, start.z};
    const engine::Vector3 p1{end.x + q.x, end.y + q.y, start.z};
    line->SetPosition(0, p0);
    line->SetPosition(1, p1);
    UpdateBeamTextureScroll(s, engine::Time::deltaTime());
    // Gets the shifted points, so the particles follow the line as drawn.
    EmitBeamParticles(s, p0, p1);
}

void PixieLaserPassiveSO::EmitBeamParticles(State& s, engine::Vector3 start, engine::Vector3 end) const {
    engine::GameObject* go = s.BeamParticleObject.get();
    engine::ParticleSystem* ps = s.BeamParticleSystem.get();
    if (!go || !ps || !go->activeSelf()) return;
    const float rate = std::max(0.0f, beamParticleEmissionRate);
    if (rate <= 0) return;
    // The fraction left over is carried between frames, so the rate holds at any frame rate. At 40
    // per second and 0.016 s a frame, the first adds 0.64 and emits nothing; the second reaches
    // 1.28, emits one and keeps 0.28.
    s.BeamParticleEmitterCarry += rate * engine::Time::deltaTime();
    const int n = static_cast<int>(std::floor(s.BeamParticleEmitterCarry));
    if (n < 1) return;
    s.BeamParticleEmitterCarry -= static_cast<float>(n);
    const engine::Vector3 d = end - start;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // The whole particles were already taken off the carry, so a beam without length drops them
    // instead of saving them for a burst later.
    if (len <= 0.0001f) return;
    const engine::Vector2 u{d.x / len, d.y / len};
    // The 90 degrees are taken off because the angle is measured from the x axis: a beam pointing
    // up gives 0, one pointing right gives -90.
    ps->shape.rotation = std::atan2(u.y, u.x) * 57.2957795f - 90.0f;  // the edge shoots "up": along the beam
    ps->main.startSpeed = std::max(0.0f, beamParticleVelocity);
    const float w = std::max(0.0f, beamParticleSpread);
    for (int i = 0; i < n; ++i) {
        // A random point between the two ends, then moved sideways across the beam by up to the
        // spread.
        engine::Vector3 at = start + d * engine::Random::value();
        if (w > 0) {
            const float o = engine::Random::Range(-w, w);
            at = at + engine::Vector3{-u.y * o, u.x * o, 0};
        }
        go->transform().SetPosition(at);
        // The start values are set before each Emit so that every particle gets its own size and
        // lifetime. A size of 0.1 comes out between 0.08 and 0.12.
        ps->main.startColor = engine::MinMaxColor(beamParticleColor);
        ps->main.startSize = std::max(0.005f, beamParticleSize) * engine::Random::Range(0.8f, 1.2f);
        ps->main.startLifetime = std::max(0.01f, beamParticleLifetime) * engine::Random::Range(0.8f, 1.15f);
        ps->Emit(1);
        ++s.BeamParticlesEmitted;
    }
}

void PixieLaserPassiveSO::UpdateBeamImpact(State& s, engine::Vector3 end) const {
    engine::GameObject* fx = s.BeamImpactObject.get();
    if (!fx) return;
    // Moved even while hidden, so the effect is already in place when it is shown.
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
        ActivateImpactTrailContainer(s);
        return;
    }
    // The trails must leave before the effect is switched off, or they would vanish with it
    // instead of fading.
    ReleaseImpactTrailContainer(s);
    if (!fx->activeSelf()) {
        if (m) m->StopRoutine(s.BeamImpactFadeRoutine);
        s.BeamImpactFading = false;
        return;
    }
    const std::vector<engine::ParticleSystem*> systems = fx->GetComponentsInChildren<engine::ParticleSystem>(true);
    // Living particles are kept to finish their lives; ImpactFadeOut waits for them.
    for (engine::ParticleSystem* ps : systems) ps->Stop(false, engine::StopBehavior::StopEmitting);
    if (!m) return;
    m->StopRoutine(s.BeamImpactFadeRoutine);
    // The routine needs a StateRef of its own, and here there is just a plain reference, so the
    // shared one is looked up by key. If the state is no longer listed, the effect is hidden at
    // once without a fade.
    auto it = ActiveStates().find(PetPassiveRuntimeKey::Of(s.Context));
    if (it == ActiveStates().end()) {
        fx->SetActive(false);
        return;
    }
    // Set before the start, so that a routine which finishes within StartRoutine would still leave
    // it false.
    s.BeamImpactFading = true;
    s.BeamImpactFadeRoutine = m->StartRoutine(ImpactFadeOut(it->second));
}

// Takes the StateRef by value because the coroutine goes on after the call that started it has
// returned.
engine::Routine PixieLaserPassiveSO::ImpactFadeOut(StateRef s) {
    const float timeout = std::max(0.1f, beamImpactFadeOutTimeout);
    float waited = 0;
    // The object is checked again after each wait, as it can be destroyed in between. The timeout
    // ends the fade even if particles live on: with a limit of 1 s and frames of 0.25 s it waits
    // four frames, then hides whatever is left.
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
        // Acts on a change alone, so repeated calls with the same value neither clear the
        // particles nor restart them.
        if (visible && !go->activeSelf()) {
            go->SetActive(true);
            s.BeamParticleEmitterCarry = 0;
            s.BeamParticleSystem->Clear();
            s.BeamParticleSystem->Play();
        } else if (!visible && go->activeSelf()) {
            // Particles along the beam are removed together with the line, unlike the effect at
            // its end, which is left to fade.
            s.BeamParticleSystem->Stop(true, engine::StopBehavior::StopEmittingAndClear);
            s.BeamParticleEmitterCarry = 0;
            go->SetActive(false);
        }
    }
    SetBeamImpactVisible(s, visible);
}

// Puts the state back so that the Ensure methods can build everything anew. The counts of
// particles emitted and trail groups shown are kept.
void PixieLaserPassiveSO::DestroyBeam(State& s) {
    if (engine::LineRenderer* line = s.BeamRenderer.get()) {
        // Has to be read before the flag is reset further down.
        if (s.BeamVisualRuntimeOwned) {
            engine::Destroy(line->gameObject());
        } else {
            line->SetEnabled(false);
            line->material = s.BeamRendererOriginalMaterial;
        }
    }
    s.BeamRendererOriginalMaterial = nullptr;
    s.BeamMaterialInstance = nullptr;
    s.BeamTextureOffset = {0, 0};
    s.BeamRenderer = nullptr;
    s.BeamVisual = nullptr;
    s.BeamVisualRuntimeOwned = false;
    if (engine::GameObject* go = s.BeamParticleObject.get()) engine::Destroy(go);
    s.BeamParticleObject = nullptr;
    s.BeamParticleSystem = nullptr;
    s.BeamParticleMaterialInstance = nullptr;
    s.BeamParticleEmitterCarry = 0;
    // Stopped first, so no fade goes on working with an effect that is about to be destroyed.
    if (PetManager* m = s.Manager.get()) m->StopRoutine(s.BeamImpactFadeRoutine);
    // A group still shown goes back to its pool before the effect it sits in is destroyed.
    if (engine::GameObject* group = s.BeamImpactTrailContainerInstance.get()) {
        // Taken out of the effect because destroying a parent destroys its children too, and the
        // pool would lose the group.
        group->transform().SetParent(nullptr, true);
        PoolUtils::DespawnOrDestroy(group);
    }
    s.BeamImpactTrailContainerInstance = nullptr;
    s.BeamImpactTrailContainerHelper = nullptr;
    s.BeamImpactTrailContainerTemplate = nullptr;
    s.BeamImpactTrailLifetime = 0;
    s.BeamImpactTrailLocalPosition = {0, 0, 0};
    s.BeamImpactTrailLocalRotationZ = 0;
    s.BeamImpactTrailLocalScale = {1, 1, 1};
    // The trail template is a child of the effect and goes with it, which is why its handle is
    // cleared above.
    if (engine::GameObject* fx = s.BeamImpactObject.get()) engine::Destroy(fx);
    s.BeamImpactObject = nullptr;
    s.BeamImpactFading = false;
}
