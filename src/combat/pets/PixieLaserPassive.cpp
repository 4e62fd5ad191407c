/*
 * Builds the passive from its data record and runs its attack cycle as a coroutine, one for each
 * activation. OnEquip puts a shared State in a class-wide map and starts BehaviourLoop, which
 * picks an enemy, fixes a straight sweep line, and flies out, sweeps, flies home and cools down in
 * turn. The routines and OnUnequip work on that one State, so a pet reference is fetched again
 * after a wait and Active decides whether a flight goes on. Damage comes from a circle at the
 * beam's far end, not from the line of the beam.
 */
#include "combat/pets/PixieLaserPassive.h"

#include <algorithm>
#include <cmath>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveClasses.h"
#include "combat/archer/Archer.h"
#include "spells/SpellManager.h"

namespace {

using PetPassiveClasses::ReadVector3;

// Shared by all activations; the search by tag is repeated only while this reference tests empty.
engine::Ref<engine::GameObject> cachedCastle;

// Takes three or four numbers. With three, alpha becomes 1, so 1, 0.5, 0 reads as an opaque
// colour; with fewer, the field keeps its fallback.
engine::Color ReadColor(const MyGame::DataFile& r, std::string_view path, engine::Color fallback) {
    const std::vector<float> v = r.Numbers<float>(path, 0.0f, 1.0f);
    return v.size() >= 3 ? engine::Color{v[0], v[1], v[2], v.size() > 3 ? v[3] : 1.0f} : fallback;
}

// A namespace-scope object, so the class name gets its factory during static initialisation and no
// other code has to call in here.
PetPassiveClasses::Registrar registrar(PixieLaserPassiveSO::Class, [](const MyGame::DataFile& r) -> PetPassiveRef {
    auto p = std::make_shared<PixieLaserPassiveSO>();
    using Table = MyGame::TuningTable<PixieLaserPassiveSO>;
    // Built on the first record and reused for later ones: it holds member pointers, not addresses
    // inside one asset. The materials, prefabs and the width curve have no row here, so this
    // factory leaves them at their defaults.
    static const Table table{
        Table::Field("cooldownSeconds", &PixieLaserPassiveSO::cooldownSeconds, 0.0f, 3600.0f),
        Table::Field("initialDelaySeconds", &PixieLaserPassiveSO::initialDelaySeconds, 0.0f, 3600.0f),
        Table::Field("retryDelaySeconds", &PixieLaserPassiveSO::retryDelaySeconds, 0.01f, 60.0f),
        Table::Field("approachDuration", &PixieLaserPassiveSO::approachDuration, 0.0f, 60.0f),
        Table::Field("returnDuration", &PixieLaserPassiveSO::returnDuration, 0.0f, 60.0f),
        Table::Field("approachArcHeight", &PixieLaserPassiveSO::approachArcHeight, -50.0f, 50.0f),
        Table::Field("returnArcHeight", &PixieLaserPassiveSO::returnArcHeight, -50.0f, 50.0f),
        Table::Read("flightOffset", &PixieLaserPassiveSO::flightOffset, ReadVector3),
        Table::Field("castleStartOffset", &PixieLaserPassiveSO::castleStartOffset, 0.0f, 50.0f),
        Table::Field("overshootDistance", &PixieLaserPassiveSO::overshootDistance, 0.0f, 50.0f),
        Table::Field("sweepDownwardOffset", &PixieLaserPassiveSO::sweepDownwardOffset, -50.0f, 50.0f),
        Table::Field("pixieScaleMultiplier", &PixieLaserPassiveSO::pixieScaleMultiplier, 0.1f, 20.0f),
        Table::Field("laserDurationSeconds", &PixieLaserPassiveSO::laserDurationSeconds, 0.0f, 60.0f),
        Table::Field("beamTickInterval", &PixieLaserPassiveSO::beamTickInterval, 0.01f, 10.0f),
        Table::Field("beamDamagePercentPerSecond", &PixieLaserPassiveSO::beamDamagePercentPerSecond, 0.0f, 1.0e6f),
        Table::Field("beamHitWidth", &PixieLaserPassiveSO::beamHitWidth, 0.01f, 50.0f),
        Table::Field("beamMaxLength", &PixieLaserPassiveSO::beamMaxLength, 0.05f, 100.0f),
        Table::Read("beamColor", &PixieLaserPassiveSO::beamColor, ReadColor),
        Table::Field("beamVisualWidth", &PixieLaserPassiveSO::beamVisualWidth, 0.01f, 10.0f),
        Table::Field("beamSortingOrder", &PixieLaserPassiveSO::beamSortingOrder, -10000, 10000),
        Table::Read("beamPulseColor", &PixieLaserPassiveSO::beamPulseColor, ReadColor),
        Table::Field("beamPulseAmplitude", &PixieLaserPassiveSO::beamPulseAmplitude, 0.0f, 10.0f),
        Table::Field("beamPulseSpeed", &PixieLaserPassiveSO::beamPulseSpeed, 0.0f, 1000.0f),
        Table::Field("beamJitterAmount", &PixieLaserPassiveSO::beamJitterAmount, 0.0f, 10.0f),
        Table::Field("beamJitterSpeed", &PixieLaserPassiveSO::beamJitterSpeed, 0.0f, 1000.0f),
        Table::Field("beamTextureScrollEnabled", &PixieLaserPassiveSO::beamTextureScrollEnabled),
        Table::Field("beamTextureScrollSpeed", &PixieLaserPassiveSO::beamTextureScrollSpeed, -100.0f, 100.0f),
        Table::Field("beamImpactTrailPoolTag", &PixieLaserPassiveSO::beamImpactTrailPoolTag),
        Table::Field("beamImpactTrailPoolPrewarm", &PixieLaserPassiveSO::beamImpactTrailPoolPrewarm, 0, 64),
        Table::Field("beamImpactTrailExtraLifetime", &PixieLaserPassiveSO::beamImpactTrailExtraLifetime, 0.0f, 10.0f),
        Table::Read("beamImpactOffset", &PixieLaserPassiveSO::beamImpactOffset, ReadVector3),
        Table::Field("beamImpactScale", &PixieLaserPassiveSO::beamImpactScale, 0.01f, 100.0f),
        Table::Field("beamImpactFadeOutTimeout", &PixieLaserPassiveSO::beamImpactFadeOutTimeout, 0.1f, 60.0f),
        Table::Field("useBeamParticleOverlay", &PixieLaserPassiveSO::useBeamParticleOverlay),
        Table::Read("beamParticleColor", &PixieLaserPassiveSO::beamParticleColor, ReadColor),
        Table::Field("beamParticleEmissionRate", &PixieLaserPassiveSO::beamParticleEmissionRate, 0.0f, 10000.0f),
        Table::Field("beamParticleLifetime", &PixieLaserPassiveSO::beamParticleLifetime, 0.01f, 60.0f),
        Table::Field("beamParticleSize", &PixieLaserPassiveSO::beamParticleSize, 0.005f, 10.0f),
        Table::Field("beamParticleSpread", &PixieLaserPassiveSO::beamParticleSpread, 0.0f, 10.0f),
        Table::Field("beamParticleVelocity", &PixieLaserPassiveSO::beamParticleVelocity, 0.0f, 100.0f),
    };
    MyGame::ApplyTuning(r, table, *p);
    const std::vector<float> dir = r.Numbers<float>("beamDirection", -1.0f, 1.0f);
    // Fewer than two numbers leave the default, straight down. The vector need not have unit
    // length, because GetDefaultBeamEnd normalises it.
    if (dir.size() >= 2) p->beamDirection = {dir[0], dir[1]};
    for (const nlohmann::json& j : r.Array("enemyLayer")) {
        // An entry that is not a string is reported and skipped, and the rest of the list still
        // loads.
        if (j.is_string())
            p->enemyLayer.push_back(j.get<std::string>());
        else
            r.Warn("enemyLayer", "expected a layer name, found " + j.dump());
    }
    return p;
});

// Null when nothing carries the tag; BehaviourLoop then waits and tries again.
engine::Transform* ResolveCastleTransform() {
    if (!cachedCastle) cachedCastle = engine::GameObject::FindWithTag("castle");
    return cachedCastle ? &cachedCastle->transform() : nullptr;
}

}  // namespace

// The map is created on first use, so it does not depend on the order in which static objects of
// different files are built.
std::map<PetPassiveRuntimeKey, PixieLaserPassiveSO::StateRef>& PixieLaserPassiveSO::ActiveStates() {
    static std::map<PetPassiveRuntimeKey, StateRef> states;
    return states;
}

// The pointer is borrowed from the map and may be null. Don't keep it past an unequip, since the
// State dies with its last shared owner.
const PixieLaserPassiveSO::State* PixieLaserPassiveSO::Find(const PetPassiveContext& context) {
    auto it = ActiveStates().find(PetPassiveRuntimeKey::Of(context));
    return it == ActiveStates().end() ? nullptr : it->second.get();
}

std::string PixieLaserPassiveSO::GetDescription(const PetPassiveContext& context) const {
    const PetManager* m = context.Manager();
    // With a manager at hand the text shows the effective percentage for this pet; without one it
    // falls back to the raw tuning value.
    const float p = m ? m->GetEffectivePetPassiveDamagePercent(context, beamDamagePercentPerSecond) : beamDamagePercentPerSecond;
    return "Flies over enemies and channels a continuous laser for <color=#66FF66>" + FormatOneDecimal(std::max(0.0f, p)) +
           "%</color> damage per second. " + FormatPassiveCooldownSentence(context, std::max(0.0f, cooldownSeconds), 0.05f);
}

// --- activation ---------------------------------------------------------------------------------

void PixieLaserPassiveSO::OnEquip(const PetPassiveContext& context) {
    PetPassiveRuntimeKey key;
    // A null result ends the equip before anything is locked or started. On success the key is
    // ready for the map entry below.
    auto s = NewPassiveActivation<State>(context, ActiveStates(), "[PixieLaserPassiveSO] Equipped without PetManager context.", key);
    if (!s) return;
    PetManager* manager = s->Manager.get();
    s->BeamTargets.reserve(16);
    // Random offsets for each activation, the pulse one spread over a full turn, so that two
    // pixies don't start from the same phase.
    s->BeamPulseSeed = engine::Random::value() * 6.28318530718f;
    s->BeamJitterSeed = engine::Random::value() * 512.0f;
    // Entered in the map before the routine starts, so a lookup made during the loop's first steps
    // already finds this State.
    ActiveStates()[key] = s;
    RequestSlotLock(*s);
    // The coroutine holds its own shared reference, which keeps the State alive after OnUnequip
    // takes it out of the map. It also reads the tuning fields through this asset, so the asset
    // must outlive the routine.
    s->Routine = manager->StartRoutine(BehaviourLoop(s));
}

void PixieLaserPassiveSO::OnUnequip(const PetPassiveContext& context) {
    // Takes the activation out of the map first; a second unequip with the same key gets null and
    // does nothing.
    StateRef s = EndPassiveActivation(ActiveStates(), PetPassiveRuntimeKey::Of(context));
    if (!s) return;
    // A loop that finds Active false during the way out or the sweep returns without CloseSweep,
    // so idle motion, beam and scale are put back here.
    if (PetManager* m = s->Manager.get()) m->SetWorldInstanceIdleSuppressed(s->Context.slotIndex, false);
    SetBeamVisible(*s, false);
    ReleaseSlotLock(*s);
    RestoreConfiguredScale(*s);
    // Only a pet that has set out has a recorded home; one that never flew stays where it is.
    if (engine::GameObject* pet = GetPet(*s); pet && s->hasHomePosition) pet->transform().SetPosition(s->homePosition);
    // Comes last because hiding the beam above still works on the objects that this call disposes
    // of.
    DestroyBeam(*s);
}

// --- the seal -----------------------------------------------------------------------------------

bool PixieLaserPassiveSO::TryResolveSpellManager(State& s) {
    // Looked up again whenever the reference is empty, so a passive equipped before the spell
    // manager exists finds it on a later pass.
    if (!s.SpellManagerRef) s.SpellManagerRef = SpellManager::Instance && SpellManager::Instance->IsAlive() ? SpellManager::Instance : nullptr;
    return s.SpellManagerRef != nullptr;
}

void PixieLaserPassiveSO::RequestSlotLock(State& s) {
    // May be called repeatedly: OnEquip asks once and each loop pass asks again, until a spell
    // manager is there to take the lock. After that the flag makes it a no-op.
    if (s.slotLockRequested || !TryResolveSpellManager(s)) return;
    // Kept by the spell manager until released: a slot unlocked later is sealed then.
    s.SpellManagerRef->AcquireExternalRightmostSlotLock(&s, s.Manager.get());
    // The held slot shows this pet.
    if (s.Context.pet) s.SpellManagerRef->SetExternalSlotLockIcon(&s, s.Context.pet->icon);
    // The address of the State is the lock's owner key, and the release must pass the same one.
    // That holds because the State stays in one shared allocation and is never copied.
    s.slotLockRequested = true;
}

void PixieLaserPassiveSO::ReleaseSlotLock(State& s) {
    // Without a granted lock there is nothing to give back. The flag is cleared even if no spell
    // manager can be found any more, so a later request starts afresh.
    if (!s.slotLockRequested) return;
    if (!s.SpellManagerRef) TryResolveSpellManager(s);
    if (SpellManager* spells = s.SpellManagerRef.get()) spells->ReleaseExternalSlotLock(&s);
    s.slotLockRequested = false;
}

// --- the sweeps ---------------------------------------------------------------------------------

EnemyMovement* PixieLaserPassiveSO::ResolveStrikeTarget(SpellManager* spells) {
    if (!spells) return nullptr;
    engine::Transform* t = spells->ResolveLightningTarget(nullptr);
    EnemyMovement* e = t ? t->gameObject()->GetComponent<EnemyMovement>() : nullptr;
    // A dead enemy counts as no target, which sends the loop into its short retry wait instead of
    // a sweep.
    return e && !e->isDead ? e : nullptr;
}

// Aims at the middle of the collider's bounds rather than the object's pivot, but keeps the
// transform's z because the bounds are read in two dimensions. Without a collider the pivot has to
// do.
engine::Vector3 PixieLaserPassiveSO::GetEnemyCenter(const EnemyMovement* enemy) {
    if (!enemy) return {0, 0, 0};
    if (const auto* c = enemy->gameObject()->GetComponent<engine::Collider2D>()) {
        const engine::Vector2 centre = c->bounds().center;
        return {centre.x, centre.y, enemy->transform().position().z};
    }
    return enemy->transform().position();
}

// Shifts castle and enemy by flightOffset, then moves the start forward and the end onward along
// the line between them. With the defaults, a castle at (0, 0) and an enemy centred on (4, 0) give
// a start of (0.4, 1.75) and an end of (5.25, 1.75). Returns false, with both points zeroed, only
// when target or castle is null.
bool PixieLaserPassiveSO::TryBuildFlightPath(const EnemyMovement* target, const engine::Transform* castle, float z,
                                             engine::Vector3& start, engine::Vector3& end) const {
    start = end = {0, 0, 0};
    if (!target || !castle) return false;
    const engine::Vector3 c = castle->position();
    const engine::Vector3 e = GetEnemyCenter(target);
    const engine::Vector2 k{c.x + flightOffset.x, c.y + flightOffset.y};
    const engine::Vector2 en{e.x + flightOffset.x, e.y + flightOffset.y};
    engine::Vector2 u{en.x - k.x, en.y - k.y};
    const float sq = u.x * u.x + u.y * u.y;
    // Points no more than 0.01 apart give no usable direction and would make the division below
    // blow up, so the sweep runs towards positive x.
    if (sq <= 0.0001f) {
        u = {1, 0};
    } else {
        const float len = std::sqrt(sq);
        u = {u.x / len, u.y / len};
    }
    const float a = std::max(0.0f, castleStartOffset), b = std::max(0.0f, overshootDistance);
    start = {k.x + u.x * a, k.y + u.y * a, z};
    end = {en.x + u.x * b, en.y + u.y * b, z};
    return true;
}

// Sets one bit per named layer: layers 3 and 5 give 8 + 32 = 40. Unknown names add nothing, so a
// list of nothing but unknown names gives 0, unlike the empty list, which gives every layer.
int PixieLaserPassiveSO::EnemyLayerMask() const {
    if (enemyLayer.empty()) return engine::LayerMask::Everything;
    int mask = 0;
    for (const std::string& name : enemyLayer)
        if (const int layer = engine::LayerMask::NameToLayer(name); layer >= 0) mask |= 1 << layer;
    return mask;
}

// The beam has a fixed length and does not stop at what it crosses. With the defaults, an origin
// of (2, 5) ends at (2, -1). A direction of almost no length falls back to straight down.
engine::Vector3 PixieLaserPassiveSO::GetDefaultBeamEnd(engine::Vector3 origin) const {
    engine::Vector2 u = beamDirection;
    const float sq = u.x * u.x + u.y * u.y;
    if (sq <= 0.0001f) {
        u = {0, -1};
    } else {
        const float len = std::sqrt(sq);
        u = {u.x / len, u.y / len};
    }
    const float l = std::max(0.05f, beamMaxLength);
    return {origin.x + u.x * l, origin.y + u.y * l, origin.z};
}

engine::GameObject* PixieLaserPassiveSO::GetPet(State& s) {
    // Asks the manager only while the cached reference is empty. BehaviourLoop clears it after
    // each cooldown, so the next cycle takes whichever pet then stands in the slot.
    if (!s.Pet)
        if (PetManager* m = s.Manager.get()) s.Pet = m->GetWorldInstanceForSlot(s.Context.slotIndex);
    return s.Pet.get();
}

void PixieLaserPassiveSO::ApplyConfiguredScale(State& s, float multiplier) {
    engine::GameObject* pet = GetPet(s);
    if (!pet) return;
    // The base scale is measured once per pet, before it is enlarged. Measuring again on a pet
    // already at 1.69 would take that as the base and give about 2.86 on the next call.
    if (pet != s.ScaledPet.get() || !s.hasConfiguredBaseScale) {
        s.configuredBaseScale = pet->transform().localScale();
        s.hasConfiguredBaseScale = true;
        s.ScaledPet = pet;
    }
    pet->transform().SetLocalScale(s.configuredBaseScale * std::max(0.1f, multiplier));
}

engine::Vector3 PixieLaserPassiveSO::ConfiguredBaseScale(State& s) {
    // The recorded base wins, because during a sweep the pet's own scale is the enlarged one.
    if (s.hasConfiguredBaseScale) return s.configuredBaseScale;
    if (engine::GameObject* pet = GetPet(s)) return pet->transform().localScale();
    return {1, 1, 1};
}

void PixieLaserPassiveSO::RestoreConfiguredScale(State& s) {
    if (!s.hasConfiguredBaseScale) return;
    // Prefers the object that was really scaled, since the slot may by now hold another pet.
    engine::GameObject* target = s.ScaledPet ? s.ScaledPet.get() : GetPet(s);
    if (target) target->transform().SetLocalScale(s.configuredBaseScale);
    // Dropping the record makes a second call do nothing, so CloseSweep and OnUnequip can both run
    // for one sweep.
    s.hasConfiguredBaseScale = false;
    s.ScaledPet = nullptr;
}

// Undoes what the loop switched on for a flight. The pet's position and the slot lock are left
// alone; the lock lasts across sweeps until the unequip.
void PixieLaserPassiveSO::CloseSweep(State& s) {
    if (PetManager* m = s.Manager.get()) m->SetWorldInstanceIdleSuppressed(s.Context.slotIndex, false);
    SetBeamVisible(s, false);
    RestoreConfiguredScale(s);
}

engine::Routine PixieLaserPassiveSO::BehaviourLoop(StateRef s) {
    // The first delay goes through the same cooldown adjustment as later ones, and a result of
    // zero starts the first pass without waiting.
    if (const float w0 = GetAdjustedPassiveCooldownSeconds(s->Context, std::max(0.0f, initialDelaySeconds), 0.05f); w0 > 0)
        co_await engine::WaitForSeconds(w0);
    while (s->Active) {
        RequestSlotLock(*s);
        // Each lookup runs only if the one before it succeeded, so a castle that is not null also
        // vouches for target and pet. That is why the single test below is enough.
        EnemyMovement* target = TryResolveSpellManager(*s) ? ResolveStrikeTarget(s->SpellManagerRef.get()) : nullptr;
        engine::GameObject* pet = target ? GetPet(*s) : nullptr;
        engine::Transform* castle = pet ? ResolveCastleTransform() : nullptr;
        if (!castle) {
            co_await engine::WaitForSeconds(retryDelaySeconds);
            continue;
        }
        const engine::Vector3 home = pet->transform().position();
        // Kept in the State as well as in the local, so that OnUnequip can put the pet back when
        // it breaks off a flight.
        s->homePosition = home;
        s->hasHomePosition = true;
        if (PetManager* m = s->Manager.get()) m->SetWorldInstanceIdleSuppressed(s->Context.slotIndex, true);
        ApplyConfiguredScale(*s, pixieScaleMultiplier);
        engine::Vector3 a, b;
        // Both ends are fixed here. The enemy may move or die during the flight without bending
        // the sweep, and the target pointer is not touched after this call, so no wait can leave
        // it stale in use.
        if (!TryBuildFlightPath(target, castle, home.z, a, b)) {
            CloseSweep(*s);
            co_await engine::WaitForSeconds(retryDelaySeconds);
            continue;
        }
        co_await MoveAlongCurve(s, home, a, approachDuration, approachArcHeight, false, {}, {});
        if (!s->Active) co_return;
        co_await SweepWithBeam(s, a, b);
        if (!s->Active) co_return;
        engine::GameObject* p = GetPet(*s);
        // The sweep ends sweepDownwardOffset below b, so the way home starts from the pet's real
        // position; b only stands in when the pet is gone.
        const engine::Vector3 from = p ? p->transform().position() : b;
        const engine::Vector3 size = p ? p->transform().localScale() : engine::Vector3{1, 1, 1};
        // Read before CloseSweep drops the record. The pet shrinks from its present size to this
        // one on the way home.
        const engine::Vector3 normal = ConfiguredBaseScale(*s);
        co_await MoveAlongCurve(s, from, home, returnDuration, returnArcHeight, true, size, normal);
        if (s->Active)
            if (engine::GameObject* q = GetPet(*s)) {
                q->transform().SetPosition(home);
                q->transform().SetLocalScale(normal);
            }
        CloseSweep(*s);
        if (!s->Active) co_return;
        // The cooldown starts once the pet is home. With default durations and an unchanged 18
        // seconds, one cycle takes about 0.42 + 1.75 + 0.36 + 18 = 20.53 seconds.
        const float c = GetAdjustedPassiveCooldownSeconds(s->Context, std::max(0.0f, cooldownSeconds), 0.05f);
        // Even with no cooldown left the loop gives up one frame before it looks for the next
        // target.
        if (c > 0)
            co_await engine::WaitForSeconds(c);
        else
            co_await engine::NextFrame{};
        // Forgetting pet and home makes the next pass fetch the slot's pet and measure its resting
        // place anew.
        s->Pet = nullptr;
        s->hasHomePosition = false;
    }
}

engine::Routine PixieLaserPassiveSO::MoveAlongCurve(StateRef s, engine::Vector3 from, engine::Vector3 to, float duration,
                                                    float arcHeight, bool scales, engine::Vector3 scaleFrom,
                                                    engine::Vector3 scaleTo) {
    engine::GameObject* pet = GetPet(*s);
    if (!pet) co_return;
    // Without a duration the pet jumps to the end and the routine finishes without a wait, which
    // also avoids dividing by zero below.
    if (duration <= 0) {
        pet->transform().SetPosition(to);
        if (scales) pet->transform().SetLocalScale(scaleTo);
        co_return;
    }
    const engine::Vector3 span = to - from;
    const engine::Vector3 up{0, arcHeight, 0};
    // The control points sit a quarter of the way in from each end, raised by arcHeight. Together
    // they weigh 3/4 at the midpoint, so the path rises 0.75 of that height there: 0.35 gives
    // about 0.26.
    const engine::Vector3 c1 = from + span * 0.25f + up, c2 = to - span * 0.25f + up;
    float elapsed = 0;
    while (elapsed < duration) {
        // Fetched every frame, because the pet may vanish between two of them.
        pet = GetPet(*s);
        if (!s->Active || !pet) co_return;
        elapsed += engine::Time::deltaTime();
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        const float u = 1 - t;
        pet->transform().SetPosition(from * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + to * (t * t * t));
        if (scales) pet->transform().SetLocalScale(scaleFrom + (scaleTo - scaleFrom) * t);
        // No wait after the last step, so the next stage of the cycle begins in the same frame.
        if (elapsed < duration) co_await engine::NextFrame{};
    }
    if (engine::GameObject* p = GetPet(*s)) {
        p->transform().SetPosition(to);
        if (scales) p->transform().SetLocalScale(scaleTo);
    }
}

engine::Routine PixieLaserPassiveSO::SweepWithBeam(StateRef s, engine::Vector3 from, engine::Vector3 to) {
    if (!GetPet(*s)) co_return;
    const float length = std::max(0.05f, laserDurationSeconds);
    // The floor matters: with a tick of zero, nextTick would never advance and the damage loop
    // below would not end.
    const float tick = std::max(0.01f, beamTickInterval);
    // The first tick is due at time zero, so damage starts on the first frame. With a tick of 0.1,
    // a first frame of 0.25 seconds runs three ticks, for 0, 0.1 and 0.2.
    float elapsed = 0, nextTick = 0;
    // A positive sweepDownwardOffset lowers the end point, so the pet sinks gradually along the
    // sweep.
    const engine::Vector3 end = to + engine::Vector3{0, -sweepDownwardOffset, 0};
    EnsureBeamVisual(*s);
    EnsureBeamParticles(*s);
    EnsureBeamImpact(*s);
    engine::Vector3 beamEnd = GetDefaultBeamEnd(from);
    // Beam and end effect are placed before they are shown, so they don't appear for a moment
    // where the last sweep left them.
    UpdateBeamVisual(*s, from, beamEnd, 0);
    UpdateBeamImpact(*s, beamEnd);
    SetBeamVisible(*s, true);
    while (true) {
        engine::GameObject* pet = GetPet(*s);
        // Tested before moving, so the position reached at full time stays on screen for a frame
        // before the beam goes out.
        if (elapsed >= length) {
            if (pet) pet->transform().SetPosition(end);
            SetBeamVisible(*s, false);
            co_return;
        }
        if (!s->Active || !pet) co_return;
        elapsed += engine::Time::deltaTime();
        const float t = std::clamp(elapsed / length, 0.0f, 1.0f);
        const engine::Vector3 p = from + (end - from) * t;
        pet->transform().SetPosition(p);
        beamEnd = GetDefaultBeamEnd(p);
        UpdateBeamVisual(*s, p, beamEnd, elapsed);
        UpdateBeamImpact(*s, beamEnd);
        // A long frame runs every tick it passed, each on a fresh look at the circle.
        while (elapsed >= nextTick) {
            CollectEnemiesAtBeamImpact(*s, beamEnd, s->BeamTargets);
            for (EnemyMovement* e : s->BeamTargets) ApplyBeamDamage(*s, e, tick);
            // Counts ticks that ran, including those that found nobody in the circle.
            ++s->ticks;
            nextTick += tick;
        }
        co_await engine::NextFrame{};
    }
}

void PixieLaserPassiveSO::CollectEnemiesAtBeamImpact(State& s, engine::Vector3 point, std::vector<EnemyMovement*>& result) const {
    result.clear();
    // The value serves as a radius: the default 0.5 searches a circle one unit across.
    const float r = std::max(0.01f, beamHitWidth);
    const engine::Vector2 at{point.x, point.y};
    const int mask = EnemyLayerMask();
    // The buffer has room for 64 colliders, not 64 enemies; an enemy with several colliders uses
    // several places.
    const int n = engine::Physics2D::OverlapCircle(at, r, s.BeamHitBuffer, mask);
    for (int i = 0; i < n; ++i) {
        engine::Collider2D* c = s.BeamHitBuffer[static_cast<size_t>(i)];
        // The collider may sit on a child object, so the enemy is looked for up the hierarchy.
        EnemyMovement* e = c ? c->gameObject()->GetComponentInParent<EnemyMovement>() : nullptr;
        if (!e || e->isDead) continue;
        const engine::Vector2 q = c->ClosestPoint(at);
        // Keeps a collider only if its nearest point lies within the radius, comparing squares to
        // avoid a root.
        if ((q.x - at.x) * (q.x - at.x) + (q.y - at.y) * (q.y - at.y) > r * r) continue;
        // An enemy with several colliders in the circle takes one tick.
        if (std::find(result.begin(), result.end(), e) == result.end()) result.push_back(e);
    }
}

void PixieLaserPassiveSO::ApplyBeamDamage(State& s, EnemyMovement* enemy, float tick) const {
    const PetManager* m = s.Manager.get();
    if (!enemy || enemy->isDead || !m) return;
    const Archer* archer = Archer::Instance && Archer::Instance->IsAlive() ? Archer::Instance : nullptr;
    if (!archer) return;
    // The share for one tick is the rate times the tick length: 0.1 seconds at 250 percent per
    // second gives 25 percent. The archer's damage is read anew for each hit, so a change during
    // the sweep counts from the next tick.
    const engine::BigDouble damage = m->CalculatePetPassiveDamage(
        s.Context, std::max(0.0f, tick) * std::max(0.0f, beamDamagePercentPerSecond), archer->CalculateFinalDamage());
    if (damage > engine::BigDouble::Zero) enemy->TakeDamageNoText(damage, "Pixie Laser");
}
