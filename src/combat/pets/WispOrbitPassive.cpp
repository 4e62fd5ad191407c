/*
 * Builds a WispPassiveSO from tuning data and runs one coroutine for each equipped activation,
 * which waits out a cooldown and then hands the flight to a WispAgent on the pet's figure. Without
 * shared sync the loop simply alternates orbit and cooldown. With it, activations of the same
 * PetManager meet in a SyncGroup held in a process-wide map: the leader publishes its next start
 * time, and followers derive their own starts from it. Because the coroutines suspend between
 * choosing a start and flying, they look up the group, leader and agent again after the wait.
 */
#include "combat/pets/WispOrbitPassive.h"

#include <algorithm>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/LayerMask.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveClasses.h"

namespace {

engine::Ref<engine::GameObject> cachedCastle;

// Searches by tag while the cached reference is empty, and returns null when there is no castle,
// so callers must pass that possibility on.
engine::Transform* ResolveCastleTransform() {
    if (!cachedCastle) cachedCastle = engine::GameObject::FindWithTag("castle");
    return cachedCastle ? &cachedCastle->transform() : nullptr;
}

// One group per pet manager, shared by every orbit asset.
std::map<const PetManager*, WispPassiveSO::SyncGroup>& Groups() {
    // A function-local static is built on first use, so the map does not depend on the order in
    // which other files' globals are initialised.
    static std::map<const PetManager*, WispPassiveSO::SyncGroup> groups;
    return groups;
}

// Fewer than two numbers give the fallback; numbers after the second are ignored.
engine::Vector2 ReadVector2(const MyGame::DataFile& r, std::string_view path, engine::Vector2 fallback) {
    const std::vector<float> v = r.Numbers<float>(path, -100.0f, 100.0f);
    return v.size() >= 2 ? engine::Vector2{v[0], v[1]} : fallback;
}

PetPassiveClasses::Registrar registrar(WispPassiveSO::Class, [](const MyGame::DataFile& r) -> PetPassiveRef {
    auto p = std::make_shared<WispPassiveSO>();
    using Table = MyGame::TuningTable<WispPassiveSO>;
    // Built on the first call and reused for later assets, so it may hold member pointers and
    // ranges but nothing belonging to one particular asset.
    static const Table table{
        Table::Field("secondsPerLap", &WispPassiveSO::secondsPerLap, 0.05f, 600.0f),
        Table::Field("laps", &WispPassiveSO::laps, 1, 100),
        Table::Read("ellipseRadii", &WispPassiveSO::ellipseRadii, ReadVector2),
        Table::Field("ellipseRotationDegrees", &WispPassiveSO::ellipseRotationDegrees, -360.0f, 360.0f),
        Table::Read("centerOffset", &WispPassiveSO::centerOffset, ReadVector2),
        Table::Field("useHomeAngle", &WispPassiveSO::useHomeAngle),
        Table::Field("approachDuration", &WispPassiveSO::approachDuration, 0.0f, 60.0f),
        Table::Field("returnDuration", &WispPassiveSO::returnDuration, 0.0f, 60.0f),
        Table::Field("cooldownSeconds", &WispPassiveSO::cooldownSeconds, 0.0f, 3600.0f),
        Table::Field("colliderRadius", &WispPassiveSO::colliderRadius, 0.01f, 20.0f),
        Table::Field("effectRefreshSeconds", &WispPassiveSO::effectRefreshSeconds, 0.01f, 60.0f),
        Table::Field("burnStacksPerApplication", &WispPassiveSO::burnStacksPerApplication, 1, 1000),
        Table::Field("directDamagePercentPerHit", &WispPassiveSO::directDamagePercentPerHit, 0.0f, 1.0e6f),
        Table::Field("directDamageSourceId", &WispPassiveSO::directDamageSourceId),
        Table::Field("slowDuration", &WispPassiveSO::slowDuration, 0.0f, 60.0f),
        Table::Field("slowMultiplier", &WispPassiveSO::slowMultiplier, 0.0f, 1.0f),
        Table::Enum("hitEffectType", &WispPassiveSO::hitEffectType,
                    {{"Slow", WispAgent::HitEffectType::Slow}, {"Burn", WispAgent::HitEffectType::Burn}}),
        Table::Field("usePhaseLock", &WispPassiveSO::usePhaseLock),
        Table::Field("phaseOffsetDegrees", &WispPassiveSO::phaseOffsetDegrees, -3600.0f, 3600.0f),
        Table::Field("phaseLockUsesHomeAngle", &WispPassiveSO::phaseLockUsesHomeAngle),
        Table::Field("useSharedCycleSync", &WispPassiveSO::useSharedCycleSync),
        Table::Field("followerStartLagSeconds", &WispPassiveSO::followerStartLagSeconds, 0.0f, 60.0f),
    };
    MyGame::ApplyTuning(r, table, *p);
    for (const nlohmann::json& j : r.Array("enemyLayer")) {
        if (j.is_string())
            p->enemyLayer.push_back(j.get<std::string>());
        else
            r.Warn("enemyLayer", "expected a layer name, found " + j.dump());
    }
    // Three numbers are enough for a tint: 0.2, 0.4, 0.6 gets alpha 1. With fewer than three, the
    // default colour of the class stays.
    const std::vector<float> tint = r.Numbers<float>("slowTint", 0.0f, 1.0f);
    if (tint.size() >= 3) p->slowTint = {tint[0], tint[1], tint[2], tint.size() > 3 ? tint[3] : 1.0f};
    return p;
});

}  // namespace

// --- sync groups --------------------------------------------------------------------------------

void WispPassiveSO::SyncGroup::CleanupInactiveMembers() {
    // Walks from the back so that an erase moves only entries already visited. The leader is
    // compared before the erase, because afterwards the slot holds another member or lies past the
    // end.
    for (size_t i = members.size(); i-- > 0;)
        if (!members[i] || !members[i]->Active) {
            if (leader == members[i]) leader = nullptr;
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

// Keeps a leader that is still active and enrolled, otherwise picks the active member with the
// lowest SyncOrder. The published timing survives a handover, so the successor can take up the
// planned start; it is reset only when nobody is left to lead.
void WispPassiveSO::SyncGroup::EnsureLeader() {
    if (leader && leader->Active && std::find(members.begin(), members.end(), leader) != members.end()) return;
    leader = nullptr;
    for (const StateRef& m : members)
        if (m && m->Active && (!leader || m->SyncOrder < leader->SyncOrder)) leader = m;
    if (!leader) {
        hasNextLeaderStartTime = false;
        nextLeaderStartTime = 0;
        leaderCycleDuration = 0.05f;
    }
}

// Can be called repeatedly for the same state: a present member is not added twice, and a
// SyncOrder once given is kept, with UINT64_MAX meaning not yet given. If the group has no leader
// at this point, the caller takes the role without a comparison of orders.
void WispPassiveSO::SyncGroup::Register(const StateRef& s) {
    CleanupInactiveMembers();
    if (std::find(members.begin(), members.end(), s) == members.end()) {
        if (s->SyncOrder == UINT64_MAX) s->SyncOrder = nextOrder++;
        members.push_back(s);
    }
    if (!leader)
        leader = s;
    else
        EnsureLeader();
}

void WispPassiveSO::SyncGroup::Unregister(const StateRef& s) {
    members.erase(std::remove(members.begin(), members.end(), s), members.end());
    if (leader == s) leader = nullptr;
    CleanupInactiveMembers();
    EnsureLeader();
}

WispPassiveSO::SyncGroup* WispPassiveSO::GroupOf(const PetManager* manager) {
    auto it = Groups().find(manager);
    return it == Groups().end() ? nullptr : &it->second;
}

// Creates the manager's group on demand. The pointer refers to a map node, so it stays valid while
// other groups come and go, but not once UnregisterSyncState erases this group; do not hold it
// across a co_await.
WispPassiveSO::SyncGroup* WispPassiveSO::RegisterSyncState(const StateRef& s) {
    if (!s || !s->Manager) return nullptr;
    SyncGroup& g = Groups()[s->Manager.get()];
    g.Register(s);
    return &g;
}

void WispPassiveSO::UnregisterSyncState(const StateRef& s) {
    if (!s) return;
    // Visits all groups, since the manager reference is not consulted here, and drops those left
    // empty. Erase returns the next iterator, so the loop must not advance again in that case.
    for (auto it = Groups().begin(); it != Groups().end();) {
        it->second.Unregister(s);
        it = it->second.members.empty() ? Groups().erase(it) : std::next(it);
    }
}

// --- the passive ---------------------------------------------------------------------------------

std::string WispPassiveSO::GetDescription(const PetPassiveContext& context) const {
    const std::string c = FormatHighlightedPassiveCooldownSeconds(context, std::max(0.0f, cooldownSeconds), 0.05f);
    const std::string stacks = std::to_string(std::max(1, burnStacksPerApplication));
    if (directDamagePercentPerHit <= 0)
        return "Orbits around the castle every " + c + " and " +
               (hitEffectType == WispAgent::HitEffectType::Slow ? std::string("slows enemies")
                                                                 : "applies " + stacks + " burn stacks") +
               ".";
    // Without a manager the raw tuning percent is shown, so a description can still be produced
    // for a context that has none.
    const PetManager* m = context.Manager();
    const float p = m ? m->GetEffectivePetPassiveDamagePercent(context, directDamagePercentPerHit) : directDamagePercentPerHit;
    return "Orbits around the castle every " + c + ", hits for <color=#66FF66>" + FormatOneDecimal(std::max(0.0f, p)) +
           "%</color> and applies " + stacks + " burn stacks.";
}

// Uses the same lower limits wherever it is called: at least one lap of at least 0.05 seconds.
// With the class defaults it is 0.15 + 2 * 3 + 0.35 = 6.5 seconds.
float WispPassiveSO::GetOrbitDurationSeconds() const {
    return std::max(0.0f, approachDuration) + std::max(0.05f, secondsPerLap) * static_cast<float>(std::max(1, laps)) +
           std::max(0.0f, returnDuration);
}

const WispPassiveSO::State* WispPassiveSO::Find(const PetPassiveContext& context) const {
    auto it = activeStates.find(PetPassiveRuntimeKey::Of(context));
    return it == activeStates.end() ? nullptr : it->second.get();
}

// Copies the tuning as it is now. A null state is allowed and leaves the context and manager of
// the config at their defaults.
WispAgent::AgentConfig WispPassiveSO::BuildConfig(const State* s) const {
    WispAgent::AgentConfig c;
    c.secondsPerLap = secondsPerLap;
    c.laps = laps;
    c.ellipseRadii = ellipseRadii;
    c.rotationDegrees = ellipseRotationDegrees;
    c.centerOffset = centerOffset;
    c.useHomeAngle = useHomeAngle;
    c.approachDuration = approachDuration;
    c.returnDuration = returnDuration;
    c.colliderRadius = colliderRadius;
    c.enemyLayer = 0;
    // Turns layer names into a bit mask: layers 3 and 5 give 8 | 32 = 40. Names that resolve to a
    // negative index are left out, which also avoids a negative shift.
    for (const std::string& name : enemyLayer)
        if (const int layer = engine::LayerMask::NameToLayer(name); layer >= 0) c.enemyLayer |= 1 << layer;
    c.slowDuration = slowDuration;
    c.slowMultiplier = slowMultiplier;
    c.slowTint = slowTint;
    c.hitEffectType = hitEffectType;
    c.effectRefreshSeconds = effectRefreshSeconds;
    c.burnStacksPerApplication = burnStacksPerApplication;
    c.directDamagePercent = directDamagePercentPerHit;
    c.directDamageSourceId = directDamageSourceId;
    c.usePhaseLock = usePhaseLock;
    c.phaseOffsetDegrees = phaseOffsetDegrees;
    c.phaseLockUsesHomeAngle = phaseLockUsesHomeAngle;
    if (s) {
        c.passiveContext = s->Context;
        c.manager = s->Manager;
    }
    return c;
}

// Binds the agent once and then returns early, so the config and home position are those of the
// moment of binding. It fails while the pet has no world figure, and the loop tries again after a
// quarter second.
bool WispPassiveSO::TryResolveAgent(State& s) const {
    if (s.Agent) return true;
    PetManager* m = s.Manager.get();
    engine::GameObject* figure = m ? m->GetWorldInstanceForSlot(s.Context.slotIndex) : nullptr;
    if (!figure) return false;
    WispAgent* agent = figure->GetComponent<WispAgent>();
    if (!agent) agent = figure->AddComponent<WispAgent>();
    agent->Configure(BuildConfig(&s), ResolveCastleTransform());
    agent->SetHomePosition(figure->transform().position());
    s.Agent = agent;
    return true;
}

void WispPassiveSO::OnEquip(const PetPassiveContext& context) {
    PetPassiveRuntimeKey key;
    auto s = NewPassiveActivation<State>(context, activeStates, "[WispPassiveSO] Equipped without PetManager context.", key);
    if (!s) return;
    PetManager* manager = s->Manager.get();
    // Enrolling before the loop starts fixes SyncOrder in order of equipping. Left to the loop, it
    // would depend on whose first cooldown ran out first.
    if (useSharedCycleSync) RegisterSyncState(s);
    activeStates[key] = s;
    s->Routine = manager->StartRoutine(BehaviourLoop(s));
}

void WispPassiveSO::OnUnequip(const PetPassiveContext& context) {
    StateRef s = EndPassiveActivation(activeStates, PetPassiveRuntimeKey::Of(context));
    if (!s) return;
    // Leaving the group lets another active member take over the lead, so followers are not left
    // waiting on a schedule that nobody renews.
    UnregisterSyncState(s);
    if (WispAgent* agent = s->Agent.get()) agent->ResetImmediate();
}

engine::Routine WispPassiveSO::BehaviourLoop(StateRef s) {
    // The first orbit also comes after a full cooldown, not straight on equipping.
    if (const float c = GetAdjustedPassiveCooldownSeconds(s->Context, std::max(0.0f, cooldownSeconds), 0.05f); c > 0)
        co_await engine::WaitForSeconds(c);
    while (s->Active) {
        if (!TryResolveAgent(*s)) {
            co_await engine::WaitForSeconds(0.25f);
            continue;
        }
        if (s->Agent->IsOrbiting()) {
            co_await engine::NextFrame{};
            continue;
        }
        if (!useSharedCycleSync) {
            s->orbitStarts.push_back(engine::Time::timeAsDouble());
            co_await s->Agent->RunOrbit();
            if (!s->Active) co_return;
            if (const float c = GetAdjustedPassiveCooldownSeconds(s->Context, std::max(0.0f, cooldownSeconds), 0.05f); c > 0)
                co_await engine::WaitForSeconds(c);
            continue;
        }
        SyncGroup* g = RegisterSyncState(s);
        if (!g) {
            co_await engine::WaitForSeconds(0.25f);
            continue;
        }
        // Start-to-start time, not a pause: an adjusted cooldown of 15 seconds plus a 6.5 second
        // orbit gives 21.5. The floor keeps the period above zero.
        const float cycle = std::max(
            0.05f, std::max(0.0f, GetAdjustedPassiveCooldownSeconds(s->Context, std::max(0.0f, cooldownSeconds), 0.05f)) +
                       GetOrbitDurationSeconds());
        g->CleanupInactiveMembers();
        g->EnsureLeader();
        const double now = engine::Time::timeAsDouble();
        double target = now;
        if (g->leader == s) {
            // The leader keeps to its planned start, with a millisecond of tolerance for rounding.
            // If that time has passed, it starts now instead of catching up on missed cycles.
            if (g->hasNextLeaderStartTime && g->nextLeaderStartTime >= now - 0.001) target = g->nextLeaderStartTime;
        } else {
            // Until a leader has launched once there is no schedule to follow, so followers check
            // again every frame.
            if (!g->hasNextLeaderStartTime) {
                co_await engine::NextFrame{};
                continue;
            }
            // Takes the lag after the leader's start and skips whole cycles until it lies ahead.
            // With a leader start at 121.5, lag 0.12 and cycle 21.5, the target is 121.62; at time
            // 121.7 that has passed, so it becomes 143.12.
            target = g->nextLeaderStartTime + std::max(0.0f, followerStartLagSeconds);
            while (target <= now + 0.001) target += std::max(0.05f, g->leaderCycleDuration);
        }
        if (const double wait = target - engine::Time::timeAsDouble(); wait > 0)
            co_await engine::WaitForSeconds(static_cast<float>(wait));
        if (!s->Active) co_return;
        // The wait may have lasted many seconds, so the figure and the orbiting state are checked
        // afresh before launch.
        if (!TryResolveAgent(*s)) {
            co_await engine::WaitForSeconds(0.25f);
            continue;
        }
        if (s->Agent->IsOrbiting()) {
            co_await engine::NextFrame{};
            continue;
        }
        // The group may have gone with its last other member meanwhile.
        g = RegisterSyncState(s);
        g->CleanupInactiveMembers();
        g->EnsureLeader();
        // Leadership is tested again because it may have changed during the wait. The next start
        // counts from the target, not from the clock, so late frames do not add up: a target of
        // 100 launched at 100.01 still yields 121.5.
        if (g->leader == s) {
            g->hasNextLeaderStartTime = true;
            g->nextLeaderStartTime = target + cycle;
            g->leaderCycleDuration = std::max(0.05f, cycle);
        }
        s->orbitStarts.push_back(engine::Time::timeAsDouble());
        // No cooldown wait follows on this path, because the next target already contains it.
        co_await s->Agent->RunOrbit();
    }
}
