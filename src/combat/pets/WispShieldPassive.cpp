/*
 * Gives the castle a temporary shield on a cooldown, with one ShieldLoop coroutine for each
 * equipped activation. When both pet and archer are present, FlightSequence carries the pet to the
 * archer, applies the shield on arrival, holds there and flies home; otherwise the shield is
 * applied on the spot. Draining and the scale pop run as separate coroutines beside the flight,
 * and they meet in the shared State: HoldAtArcher watches DecayRunning and the castle's current
 * shield to decide when the pet may leave. Code that stops the drain must therefore also clear
 * that flag.
 */
#include "combat/pets/WispShieldPassive.h"

#include <algorithm>
#include <cmath>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/pools/PoolUtils.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveClasses.h"

namespace {

using PetPassiveClasses::ReadVector3;

PetPassiveClasses::Registrar registrar(WispShieldPassiveSO::Class, [](const MyGame::DataFile& r) -> PetPassiveRef {
    auto p = std::make_shared<WispShieldPassiveSO>();
    using Table = MyGame::TuningTable<WispShieldPassiveSO>;
    // Shared by all assets of this class and built on the first call, so it must hold nothing that
    // belongs to a single asset.
    static const Table table{
        Table::Field("shieldPercent", &WispShieldPassiveSO::shieldPercent, 0.0f, 100.0f),
        Table::Field("cooldownSeconds", &WispShieldPassiveSO::cooldownSeconds, 0.0f, 3600.0f),
        Table::Field("shieldHoldSeconds", &WispShieldPassiveSO::shieldHoldSeconds, 0.0f, 600.0f),
        Table::Field("shieldDecaySeconds", &WispShieldPassiveSO::shieldDecaySeconds, 0.0f, 600.0f),
        Table::Field("canStack", &WispShieldPassiveSO::canStack),
        Table::Read("effectOffset", &WispShieldPassiveSO::effectOffset, ReadVector3),
        Table::Field("parentEffectToArcher", &WispShieldPassiveSO::parentEffectToArcher),
        Table::Field("outboundDuration", &WispShieldPassiveSO::outboundDuration, 0.0f, 60.0f),
        Table::Field("returnDuration", &WispShieldPassiveSO::returnDuration, 0.0f, 60.0f),
        Table::Field("outboundArcHeight", &WispShieldPassiveSO::outboundArcHeight, -50.0f, 50.0f),
        Table::Field("returnArcHeight", &WispShieldPassiveSO::returnArcHeight, -50.0f, 50.0f),
        Table::Read("archerHoldOffset", &WispShieldPassiveSO::archerHoldOffset, ReadVector3),
        Table::Field("popScaleMultiplier", &WispShieldPassiveSO::popScaleMultiplier, 0.0f, 10.0f),
        Table::Field("popDuration", &WispShieldPassiveSO::popDuration, 0.0f, 10.0f),
    };
    MyGame::ApplyTuning(r, table, *p);
    return p;
});

}  // namespace

std::string WispShieldPassiveSO::GetDescription(const PetPassiveContext& context) const {
    // shieldPercent is a fraction despite its name: 0.25 is shown as 25 percent, and ShieldLoop
    // multiplies maximum health by it directly, giving 250 on 1000.
    return "Shields the castle for " + FormatOneDecimal(std::max(0.0f, shieldPercent) * 100.0f) + "% max HP and decays over " +
           FormatOneDecimal(std::max(0.0f, shieldDecaySeconds)) + "s. " +
           FormatPassiveCooldownSentence(context, std::max(0.0f, cooldownSeconds), 0.1f);
}

const WispShieldPassiveSO::State* WispShieldPassiveSO::Find(const PetPassiveContext& context) const {
    auto it = activeStates.find(PetPassiveRuntimeKey::Of(context));
    return it == activeStates.end() ? nullptr : it->second.get();
}

float WispShieldPassiveSO::Cooldown(const PetPassiveContext& context) const {
    return GetAdjustedPassiveCooldownSeconds(context, std::max(0.0f, cooldownSeconds), 0.1f);
}

// Lets the loop skip a flight that would achieve nothing. A stacking shield counts whenever the
// amount is positive; otherwise the amount must exceed the maximum or the current shield. With
// both at 100, an amount of 80 is refused, but once the current shield has drained to 60 it
// passes.
bool WispShieldPassiveSO::WouldShieldChange(const LifeManager* life, const engine::BigDouble& amount, bool allowStacking) {
    if (!life || !(amount > engine::BigDouble::Zero)) return false;
    if (allowStacking) return true;
    return amount > life->MaxShield() || amount > life->CurrentShield();
}

engine::Vector3 WispShieldPassiveSO::EvaluateBezier(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                                    engine::Vector3 p3, float t) {
    // The four weights add up to 1 for any t, so the curve starts exactly at p0 and ends exactly
    // at p3.
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

void WispShieldPassiveSO::OnEquip(const PetPassiveContext& context) {
    PetPassiveRuntimeKey key;
    auto s = NewPassiveActivation<State>(context, activeStates, "[WispShieldPassiveSO] Equipped without PetManager context.", key);
    if (!s) return;
    PetManager* manager = s->Manager.get();
    activeStates[key] = s;
    s->Routine = manager->StartRoutine(ShieldLoop(s));
}

void WispShieldPassiveSO::OnUnequip(const PetPassiveContext& context) {
    StateRef s = EndPassiveActivation(activeStates, PetPassiveRuntimeKey::Of(context));
    if (!s) return;
    // Repeats the tail of FlightSequence, so an interrupted flight leaves neither a suppressed
    // idle motion nor a stray effect behind.
    if (PetManager* m = s->Manager.get()) {
        m->StopRoutine(s->DecayRoutine);
        m->StopRoutine(s->PopRoutine);
        m->SetWorldInstanceIdleSuppressed(s->Context.slotIndex, false);
    }
    s->DecayRunning = false;
    RemoveFollowEffect(*s);
    // A shield already given stays with the castle; only its drain stops.
    if (engine::GameObject* pet = s->Pet.get(); pet && s->hasHomePosition) pet->transform().SetPosition(s->homePosition);
}

// Life is kept once found, while the pet figure is looked up again on each pass. Only Life decides
// the result: with no pet the shield can still be given, just without a flight.
bool WispShieldPassiveSO::TryResolveTargets(State& s) {
    if (!s.Life) s.Life = LifeManager::Instance && LifeManager::Instance->IsAlive() ? LifeManager::Instance : nullptr;
    PetManager* m = s.Manager.get();
    s.Pet = m ? m->GetWorldInstanceForSlot(s.Context.slotIndex) : nullptr;
    return s.Life != nullptr;
}

engine::Transform* WispShieldPassiveSO::ArcherTransform() {
    Archer* a = Archer::Instance;
    return a && a->IsAlive() ? &a->transform() : nullptr;
}

engine::Routine WispShieldPassiveSO::ShieldLoop(StateRef s) {
    // The first shield comes after a cooldown. Later waits have a floor of 0.1 seconds, but this
    // one is skipped entirely when the cooldown is zero.
    if (const float c = Cooldown(s->Context); c > 0) co_await engine::WaitForSeconds(c);
    while (s->Active) {
        if (!TryResolveTargets(*s)) {
            co_await engine::WaitForSeconds(0.25f);
            continue;
        }
        // Worked out anew each round, so a change in maximum health counts from the next shield
        // on.
        const engine::BigDouble amount = s->Life->GetDisplayedMaxHealth() * engine::BigDouble(shieldPercent);
        if (WouldShieldChange(s->Life.get(), amount, canStack)) {
            if (s->Pet && ArcherTransform()) {
                co_await FlightSequence(s, amount);
            } else if (s->Life->ApplyShield(amount, canStack)) {
                PlayEffectOnTheSpot(*s);
                StartShieldDecay(s, amount);
            }
        }
        if (!s->Active) co_return;
        // Counts from the end of the flight, so the time between shields is flight plus cooldown.
        // The floor makes the loop suspend on each round even when no shield was due; without it,
        // a zero cooldown could spin within one frame.
        co_await engine::WaitForSeconds(std::max(0.1f, Cooldown(s->Context)));
    }
}

engine::Routine WispShieldPassiveSO::FlightSequence(StateRef s, engine::BigDouble amount) {
    PetManager* m = s->Manager.get();
    engine::GameObject* pet = s->Pet.get();
    engine::Transform* archer = ArcherTransform();
    if (!m || !pet || !archer) co_return;
    // The idle motion must be off before the home position is read and for the whole flight, or
    // two sources would be moving the same figure. Paths that leave after this point have to turn
    // it back on.
    m->SetWorldInstanceIdleSuppressed(s->Context.slotIndex, true);
    s->Flying = true;
    const engine::Vector3 home = pet->transform().position();
    s->homePosition = home;
    s->hasHomePosition = true;
    engine::Vector3 hold = archer->position() + archerHoldOffset;
    // Keeps the pet's own depth, so the flight does not change its z relative to other objects.
    hold.z = home.z;
    SpawnFollowEffect(*s);
    co_await MoveAlongCurve(s, home, hold, outboundDuration, outboundArcHeight);
    if (s->Active && s->Life) {
        // Must be read before ApplyShield: HoldAtArcher compares against what the castle had
        // without this shield.
        const engine::BigDouble baseline = s->Life->CurrentShield();
        // If the shield is refused on arrival, there is no pop, drain or hold, and the pet goes
        // straight home.
        if (s->Life->ApplyShield(amount, canStack)) {
            TriggerPop(s);
            StartShieldDecay(s, amount);
            co_await HoldAtArcher(s, hold, baseline);
        }
        if (s->Active) {
            RemoveFollowEffect(*s);
            // Starts the return from where the pet really is, falling back to the hold point if
            // the figure is gone.
            const engine::Vector3 from = s->Pet ? s->Pet->transform().position() : hold;
            co_await MoveAlongCurve(s, from, home, returnDuration, returnArcHeight);
            if (s->Active && s->Pet) s->Pet->transform().SetPosition(home);
        }
    }
    // Reached also when the activation ended in mid-flight. The effect may already have been
    // removed above, which does no harm because the reference was cleared then.
    RemoveFollowEffect(*s);
    s->Flying = false;
    if (PetManager* mm = s->Manager.get()) mm->SetWorldInstanceIdleSuppressed(s->Context.slotIndex, false);
}

// Stops where it is when the activation ends or the pet disappears, so callers must check Active
// afterwards. A duration of zero or less places the pet at the goal without suspending, which also
// avoids a division by zero.
engine::Routine WispShieldPassiveSO::MoveAlongCurve(StateRef s, engine::Vector3 from, engine::Vector3 to, float duration,
                                                    float arcHeight) {
    if (!s->Pet) co_return;
    if (duration <= 0) {
        s->Pet->transform().SetPosition(to);
        co_return;
    }
    const engine::Vector3 span = to - from;
    // The inner control points lie a quarter of the way in from each end and are raised by
    // arcHeight. They carry three quarters of the weight at the middle, so a height of 0.4 lifts
    // the path by 0.3 there.
    const engine::Vector3 a = from + span * 0.25f + engine::Vector3{0, arcHeight, 0};
    const engine::Vector3 b = to - span * 0.25f + engine::Vector3{0, arcHeight, 0};
    float elapsed = 0;
    while (elapsed < duration) {
        if (!s->Active || !s->Pet) co_return;
        elapsed += engine::Time::deltaTime();
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        s->Pet->transform().SetPosition(EvaluateBezier(from, a, b, to, t));
        // No suspension after the last step, so the caller goes on in the same frame in which the
        // pet arrives.
        if (elapsed < duration) co_await engine::NextFrame{};
    }
    if (s->Pet) s->Pet->transform().SetPosition(to);
}

void WispShieldPassiveSO::StopDecay(State& s) {
    if (PetManager* m = s.Manager.get()) m->StopRoutine(s.DecayRoutine);
    // A stopped coroutine does not get to its own closing lines, so the handle and flag are
    // cleared here; otherwise HoldAtArcher would take the drain to be still running.
    s.DecayRoutine = {};
    s.DecayRunning = false;
}

void WispShieldPassiveSO::StartShieldDecay(const StateRef& s, const engine::BigDouble& amount) {
    PetManager* m = s->Manager.get();
    // A decay time of zero or less means no drain at all: the shield stays, and DecayRunning is
    // not set by this call.
    if (!m || shieldDecaySeconds <= 0) return;
    StopDecay(*s);
    // The flag goes up before the start, because the coroutine may finish at once and lower it. In
    // that case the handle is dropped rather than stored for a drain that is already over.
    s->DecayRunning = true;
    engine::RoutineHandle h = m->StartRoutine(DecayShieldOverTime(s, amount, shieldHoldSeconds, shieldDecaySeconds));
    if (s->DecayRunning) s->DecayRoutine = h;
}

engine::Routine WispShieldPassiveSO::DecayShieldOverTime(StateRef s, engine::BigDouble amount, float holdSeconds,
                                                         float durationSeconds) {
    if (!s->Active || !(amount > engine::BigDouble::Zero) || !s->Life || durationSeconds <= 0) {
        s->DecayRunning = false;
        co_return;
    }
    if (holdSeconds > 0) co_await engine::WaitForSeconds(holdSeconds);
    if (!s->Active) {
        s->DecayRunning = false;
        co_return;
    }
    engine::BigDouble consumed = engine::BigDouble::Zero;
    float elapsed = 0;
    while (s->Active && elapsed < durationSeconds) {
        elapsed += engine::Time::deltaTime();
        const float t = std::clamp(elapsed / durationSeconds, 0.0f, 1.0f);
        // Tracks the total that should be gone by now and takes only the difference, so uneven
        // frames do not change the sum. For 100 over 4 seconds, the total is 25 after one second;
        // if 20 was taken before, this step takes 5.
        const engine::BigDouble target = amount * engine::BigDouble(t);
        if (target - consumed > engine::BigDouble::Zero && s->Life) {
            s->Life->ConsumeShield(target - consumed);
            consumed = target;
        }
        if (elapsed < durationSeconds) co_await engine::NextFrame{};
    }
    if (amount - consumed > engine::BigDouble::Zero && s->Life) s->Life->ConsumeShield(amount - consumed);
    s->DecayRunning = false;
    s->DecayRoutine = {};
}

engine::Routine WispShieldPassiveSO::HoldAtArcher(StateRef s, engine::Vector3 holdPosition, engine::BigDouble baseline) {
    // A backstop in case neither the shield nor the drain ends the hold: a hold of 2 and a decay
    // of 3 seconds allow 5.5. The normal exits are the two returns below.
    const float timeout = std::max(0.25f, shieldHoldSeconds + shieldDecaySeconds + 0.5f);
    float elapsed = 0;
    while (s->Active && elapsed < timeout) {
        if (s->Pet) s->Pet->transform().SetPosition(holdPosition);
        if (!s->Life || !(s->Life->CurrentShield() > baseline)) {
            // Broken early (or drained back to what was there): stop draining, fly home.
            StopDecay(*s);
            co_return;
        }
        // With the shield still above the baseline and no drain running there is nothing left to
        // wait for. This also ends the hold at once when decay is turned off.
        if (!s->DecayRunning) co_return;
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
}

void WispShieldPassiveSO::TriggerPop(const StateRef& s) {
    PetManager* m = s->Manager.get();
    // A multiplier of 1 or less would not enlarge the pet, so it counts as switched off.
    if (!m || !s->Pet || popDuration <= 0 || popScaleMultiplier <= 1) return;
    m->StopRoutine(s->PopRoutine);
    s->PopRoutine = m->StartRoutine(Pop(s));
}

engine::Routine WispShieldPassiveSO::Pop(StateRef s) {
    if (!s->Pet) co_return;
    const engine::Vector3 base = s->Pet->transform().localScale();
    const engine::Vector3 peak = base * popScaleMultiplier;
    // Two fifths of the time go to swelling and the rest to shrinking: a popDuration of 0.5 gives
    // 0.2 up and 0.3 down. The lower limit on the fall guards the division below.
    const float rise = 0.4f * popDuration;
    const float fall = std::max(0.0001f, popDuration - rise);
    for (float e = 0; e < rise;) {
        if (!s->Active || !s->Pet) co_return;
        e += engine::Time::deltaTime();
        const float t = std::clamp(e / std::max(0.0001f, rise), 0.0f, 1.0f);
        // Cubic ease-out: fast at first, then settling, with 0.875 of the growth reached at half
        // time. The fall uses t squared instead, so it starts slowly and speeds up.
        const float k = 1 - (1 - t) * (1 - t) * (1 - t);
        s->Pet->transform().SetLocalScale(base + (peak - base) * k);
        co_await engine::NextFrame{};
    }
    for (float e = 0; e < fall;) {
        if (!s->Active || !s->Pet) co_return;
        e += engine::Time::deltaTime();
        const float t = std::clamp(e / fall, 0.0f, 1.0f);
        s->Pet->transform().SetLocalScale(peak + (base - peak) * (t * t));
        co_await engine::NextFrame{};
    }
    // Sets the exact starting scale, so rounding does not build up over repeated pops.
    if (s->Pet) s->Pet->transform().SetLocalScale(base);
    s->PopRoutine = {};
}

void WispShieldPassiveSO::PlayEffectOnTheSpot(State& s) const {
    engine::GameObject* templ = shieldCastEffectPrefab.get();
    engine::GameObject* pet = s.Pet.get();
    if (!templ || !pet) return;
    // parentEffectToArcher attaches the effect to the pet's transform here; when it is off, the
    // effect has no parent and does not travel with the pet.
    engine::Transform* parent = parentEffectToArcher ? &pet->transform() : nullptr;
    engine::GameObject* fx = PoolUtils::Spawn(templ, pet->transform().position() + effectOffset, 0, parent);
    if (fx) PoolUtils::DespawnOrDestroy(fx, GetEffectLifetime(fx));
}

// Takes the longest non-looping particle system, counting its duration plus the longest particle
// life, so 1.0 and 0.5 give 1.5 seconds. If there are only looping systems, or none, it falls back
// to 2 seconds.
float WispShieldPassiveSO::GetEffectLifetime(const engine::GameObject* effect) {
    if (!effect) return 0;
    float life = 0;
    for (const engine::ParticleSystem* ps : effect->GetComponentsInChildren<engine::ParticleSystem>(true))
        if (!ps->main.loop) life = std::max(life, ps->main.duration + ps->main.startLifetime.max);
    return life > 0 ? life : 2.0f;
}

void WispShieldPassiveSO::SpawnFollowEffect(State& s) const {
    engine::GameObject* templ = shieldCastEffectPrefab.get();
    engine::GameObject* pet = s.Pet.get();
    if (!templ || !pet) return;
    // Gets no timed removal, unlike the effect on the spot, because the flight's length is not
    // known in advance. RemoveFollowEffect has to end it.
    s.FollowEffect = PoolUtils::Spawn(templ, pet->transform().position() + effectOffset, 0, &pet->transform());
}

void WispShieldPassiveSO::RemoveFollowEffect(State& s) {
    if (engine::GameObject* fx = s.FollowEffect.get()) PoolUtils::DespawnOrDestroy(fx);
    // Clearing the reference lets this be called more than once without handing the same object
    // back to the pool twice.
    s.FollowEffect = nullptr;
}
