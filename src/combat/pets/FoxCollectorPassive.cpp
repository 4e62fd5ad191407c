/*
 * Sends a running agent from the pet's place after the nearest targetable goblin, kills the goblin
 * on reach and brings the agent home. OnEquip creates one State per activation and starts
 * MainRoutine, which waits out the cooldown, searches, and awaits RunToTarget for the whole trip.
 * The State is shared between the map and the coroutines, so it outlives its map entry while a
 * coroutine still holds it. While the agent is out the pet's standing figure is hidden, and
 * CleanUp undoes both, whether the run ends by itself or OnUnequip cuts it short.
 */
#include "combat/pets/FoxCollectorPassive.h"

#include <algorithm>
#include <cmath>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "combat/pets/FoxAgentController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveClasses.h"
#include "state/BonusGoblin.h"

namespace {

using PetPassiveClasses::ReadVector3;

// Shared by all activations. The tag search runs only while this reference tests empty, not on
// each frame of a chase.
engine::Ref<engine::GameObject> cachedCastle;

const engine::Transform* ResolveCastle() {
    if (!cachedCastle) cachedCastle = engine::GameObject::FindWithTag("castle");
    return cachedCastle ? &cachedCastle->transform() : nullptr;
}

float SqrDistance(engine::Vector3 a, engine::Vector3 b) {
    const engine::Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

PetPassiveClasses::Registrar registrar(FoxCollectorPassiveSO::Class, [](const MyGame::DataFile& r) -> PetPassiveRef {
    auto p = std::make_shared<FoxCollectorPassiveSO>();
    using Table = MyGame::TuningTable<FoxCollectorPassiveSO>;
    // Built once, on the first record, and reused for later ones. The limits let cooldownSeconds
    // and searchRetrySeconds be 0; the code that uses them raises them to at least 1 and 0.1
    // seconds.
    static const Table table{
        Table::Field("fallbackSprite", &FoxCollectorPassiveSO::fallbackSprite),
        Table::Read("fallbackSpriteScale", &FoxCollectorPassiveSO::fallbackSpriteScale, ReadVector3),
        Table::Field("foxMoveSpeed", &FoxCollectorPassiveSO::foxMoveSpeed, 0.0f, 100.0f),
        Table::Field("lockAgentZRotation", &FoxCollectorPassiveSO::lockAgentZRotation),
        Table::Field("agentZRotation", &FoxCollectorPassiveSO::agentZRotation, -360.0f, 360.0f),
        Table::Field("cooldownSeconds", &FoxCollectorPassiveSO::cooldownSeconds, 0.0f, 3600.0f),
        Table::Field("searchRetrySeconds", &FoxCollectorPassiveSO::searchRetrySeconds, 0.0f, 60.0f),
        Table::Field("interactionDistance", &FoxCollectorPassiveSO::interactionDistance, 0.0f, 20.0f),
        Table::Field("maxRunDurationSeconds", &FoxCollectorPassiveSO::maxRunDurationSeconds, 0.0f, 600.0f),
        Table::Field("postInteractionDespawnDelay", &FoxCollectorPassiveSO::postInteractionDespawnDelay, 0.0f, 60.0f),
        Table::Field("castleAvoidRadius", &FoxCollectorPassiveSO::castleAvoidRadius, 0.0f, 20.0f),
        Table::Field("castleAvoidStrength", &FoxCollectorPassiveSO::castleAvoidStrength, 0.0f, 100.0f),
    };
    MyGame::ApplyTuning(r, table, *p);
    return p;
});

bool IsValidGoblin(const engine::GameObject* goblinObject) {
    const BonusGoblin* g = BonusGoblin::On(goblinObject);
    return g && goblinObject->activeInHierarchy() && g->IsTargetable();
}

}  // namespace

std::string FoxCollectorPassiveSO::GetDescription(const PetPassiveContext& context) const {
    // Uses the same floors, 1 and 0.1, as the waits in MainRoutine, so the text and the real
    // cooldown agree. Change them together.
    return "Hunts goblins only. Does not collect lootboxes. " +
           FormatPassiveCooldownSentence(context, std::max(1.0f, cooldownSeconds), 0.1f);
}

const FoxCollectorPassiveSO::State* FoxCollectorPassiveSO::Find(const PetPassiveContext& context) const {
    auto it = activeStates.find(PetPassiveRuntimeKey::Of(context));
    return it == activeStates.end() ? nullptr : it->second.get();
}

void FoxCollectorPassiveSO::OnEquip(const PetPassiveContext& context) {
    PetPassiveRuntimeKey key;
    auto s = NewPassiveActivation<State>(context, activeStates, "[FoxCollectorPassiveSO] Passive equipped without PetManager context.", key);
    if (!s) return;
    // Stored before the routine starts, so Find and OnUnequip can reach this activation from its
    // first step on.
    activeStates[key] = s;
    s->Routine = s->Manager->StartRoutine(MainRoutine(s));
}

void FoxCollectorPassiveSO::OnUnequip(const PetPassiveContext& context) {
    StateRef s = EndPassiveActivation(activeStates, PetPassiveRuntimeKey::Of(context));
    if (!s) return;
    // The routine may have been anywhere in a run, with the figure hidden and the agent out, so
    // the field is put back here rather than left to the routine.
    CleanUp(*s);
}

BonusGoblin* FoxCollectorPassiveSO::FindNearestGoblin(engine::Vector3 origin) {
    BonusGoblin* best = nullptr;
    float bestSq = 0;
    for (BonusGoblin* g : BonusGoblin::Live()) {
        engine::GameObject* go = g->GoblinObject();
        if (!go || !go->activeInHierarchy() || !g->IsTargetable()) continue;
        const float sq = SqrDistance(go->transform().position(), origin);
        // The first candidate is taken whatever its distance, so the initial bestSq of 0 is never
        // compared. On a tie the earlier goblin in the list stays.
        if (!best || sq < bestSq) {
            best = g;
            bestSq = sq;
        }
    }
    return best;
}

// The pet's own figure comes first, then the container that holds the figures, then the world's
// zero point. The result is also where the agent starts when the slot has no figure.
engine::Vector3 FoxCollectorPassiveSO::SearchOrigin(State& s) const {
    PetManager* m = s.Manager.get();
    if (!m) return {0, 0, 0};
    if (engine::GameObject* figure = m->GetWorldInstanceForSlot(s.Context.slotIndex)) return figure->transform().position();
    if (engine::Transform* container = m->GetWorldSpawnContainer()) return container->position();
    return {0, 0, 0};
}

engine::Vector3 FoxCollectorPassiveSO::SteerAroundCastle(engine::Vector3 agent, engine::Vector3 dir,
                                                         const engine::Transform* castle) const {
    if (!castle) return dir;
    const engine::Vector3 away = castle->position() - agent;
    const float d = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
    // At the castle's exact point there is no way to tell which side is out.
    if (d <= 0.001f || d >= castleAvoidRadius) return dir;
    const float share = std::clamp(d / std::max(0.001f, castleAvoidRadius), 0.0f, 1.0f);
    // The vector named away runs from the agent to the castle, so subtracting it pushes outward,
    // harder the closer the agent is. With radius 2, strength 1 and the castle 0.5 straight above,
    // share is 0.25 and the push 0.75: direction (1, 0) bends to (1, -0.75) and is scaled back to
    // (0.8, -0.6). If push and direction cancel out, the old direction is kept.
    const engine::Vector3 bent = dir - away * (1.0f / d) * ((1 - share) * castleAvoidStrength);
    const float sq = bent.x * bent.x + bent.y * bent.y + bent.z * bent.z;
    return sq > 0.0001f ? bent * (1.0f / std::sqrt(sq)) : dir;
}

engine::Routine FoxCollectorPassiveSO::MainRoutine(StateRef s) {
    const float retry = std::max(0.1f, searchRetrySeconds);
    // The first hunt also waits a full cooldown, so equipping the pet does not release the fox at
    // once.
    if (const float c = GetAdjustedPassiveCooldownSeconds(s->Context, std::max(1.0f, cooldownSeconds), 0.1f); c > 0)
        co_await engine::WaitForSeconds(c);
    while (s->Active) {
        PetManager* m = s->Manager.get();
        if (!m || !m->isActiveAndEnabled()) {
            co_await engine::WaitForSeconds(retry);
            continue;
        }
        const engine::Vector3 origin = SearchOrigin(*s);
        BonusGoblin* goblin = FindNearestGoblin(origin);
        if (!goblin) {
            co_await engine::WaitForSeconds(retry);
            continue;
        }
        co_await RunToTarget(s, goblin->GoblinObject(), origin);
        // The run spans many frames and the passive may have ended meanwhile. The cooldown below
        // starts only once the fox is home, so a full cycle is run time plus cooldown.
        if (!s->Active) co_return;
        if (s->LastAttemptConsumedCooldown)
            co_await engine::WaitForSeconds(GetAdjustedPassiveCooldownSeconds(s->Context, std::max(1.0f, cooldownSeconds), 0.1f));
    }
}

engine::GameObject* FoxCollectorPassiveSO::MakeAgent(State& s, engine::Vector3 at) const {
    PetManager* m = s.Manager.get();
    engine::Transform* container = m ? m->GetWorldSpawnContainer() : nullptr;
    engine::GameObject* agent = nullptr;
    if (const engine::GameObject* templ = foxAgentPrefab.get()) {
        agent = engine::Instantiate(templ, at, 0, container);
    } else {
        agent = engine::GameObject::Create(std::string(AgentName));
        agent->transform().SetPosition(at);
        agent->transform().SetLocalScale(fallbackSpriteScale);
        if (container) agent->transform().SetParent(container, true);
        auto* look = agent->AddComponent<engine::SpriteRenderer>();
        look->SetSprite(fallbackSprite);
        look->sortingOrder = 5;
        // The zones of the field see the fox through a trigger on a body of its own.
        auto* body = agent->AddComponent<engine::Rigidbody2D>();
        // Kinematic, because the run sets the position itself and physics forces must not move the
        // fox as well.
        body->bodyType = engine::RigidbodyType2D::Kinematic;
        auto* touch = agent->AddComponent<engine::CircleCollider2D>();
        touch->isTrigger = true;
        touch->radius = 0.2f;
    }
    return agent;
}

engine::Routine FoxCollectorPassiveSO::RunToTarget(StateRef s, engine::Ref<engine::GameObject> goblin, engine::Vector3 origin) {
    // Turns true only once an agent is out. From then on the attempt costs the cooldown even if
    // the goblin escapes or the time runs out.
    s->LastAttemptConsumedCooldown = false;
    if (!goblin) co_return;
    PetManager* m = s->Manager.get();
    s->WorldInstance = m ? m->GetWorldInstanceForSlot(s->Context.slotIndex) : nullptr;
    s->SpawnPosition = s->WorldInstance ? s->WorldInstance->transform().position() : origin;
    s->WorldInstanceTemporarilyDisabled = false;
    engine::GameObject* agent = MakeAgent(*s, s->SpawnPosition);
    if (!agent) co_return;
    s->Agent = agent;
    // A controller on the prefab's root or among its children keeps its own settings; one is added
    // only when neither has it.
    FoxAgentController* controller = agent->GetComponent<FoxAgentController>();
    if (!controller) controller = agent->GetComponentInChildren<FoxAgentController>(true);
    if (!controller) controller = agent->AddComponent<FoxAgentController>();
    s->AgentController = controller;
    // Only a figure that was showing is hidden and marked, so CleanUp does not switch on one that
    // something else had turned off.
    if (engine::GameObject* figure = s->WorldInstance.get(); figure && figure->activeSelf()) {
        figure->SetActive(false);
        s->WorldInstanceTemporarilyDisabled = true;
    }
    controller->Initialize(&goblin->transform(), agentZRotation, lockAgentZRotation);
    float elapsed = 0;
    s->LastAttemptConsumedCooldown = true;
    ++s->runs;
    const float reachSq = interactionDistance * interactionDistance;

    // Out: after the goblin until it is caught, gone, or the chase takes too long.
    while (s->Active && goblin && IsValidGoblin(goblin.get())) {
        if (FoxAgentController* c = s->AgentController.get()) c->SetTarget(&goblin->transform());
        engine::GameObject* a = s->Agent.get();
        if (!a) break;
        const engine::Vector3 here = a->transform().position();
        const engine::Vector3 to = goblin->transform().position() - here;
        const float toSq = to.x * to.x + to.y * to.y + to.z * to.z;
        // Must stay ahead of the division below: reachSq is never negative, so a distance of 0
        // ends here and never reaches it.
        if (toSq <= reachSq) {
            if (BonusGoblin* g = BonusGoblin::On(goblin.get()); g && g->IsTargetable()) {
                g->KillGoblin();
                ++s->catches;
            }
            co_await engine::WaitForSeconds(postInteractionDespawnDelay);
            break;
        }
        engine::Vector3 dir = to * (1.0f / std::sqrt(toSq));
        // The tilt follows the straight line to the goblin; the bend around the castle made next
        // changes only the path.
        if (FoxAgentController* c = s->AgentController.get()) c->SetMovementDirection(dir.x, dir.y);
        dir = SteerAroundCastle(here, dir, ResolveCastle());
        const float dt = engine::Time::deltaTime();
        // A step is at most 1 unit, so a long frame cannot throw the fox across the field: speed 3
        // over 0.5 seconds would be 1.5 and becomes 1.
        a->transform().SetPosition(here + dir * std::min(foxMoveSpeed * dt, 1.0f));
        elapsed += dt;
        if (elapsed >= maxRunDurationSeconds) break;
        co_await engine::NextFrame{};
    }

    // Back: to the figure where it stands now, or to where the run began.
    if (FoxAgentController* c = s->AgentController.get()) c->ClearTarget();
    if (!s->Active || !s->Agent) {
        CleanUp(*s);
        co_return;
    }
    if (FoxAgentController* c = s->AgentController.get()) {
        if (engine::GameObject* figure = s->WorldInstance.get()) {
            c->SetTarget(&figure->transform());
        } else {
            c->ClearTarget();
            c->SetFacingRight(c->defaultFacingRight);
            c->LookTowards(s->SpawnPosition);
        }
    }
    while (s->Active && s->Agent) {
        engine::GameObject* figure = s->WorldInstance.get();
        // Read again each frame, because the hidden figure may be moved or disappear during the
        // run; without it the fox heads for its starting point.
        const engine::Vector3 home = figure ? figure->transform().position() : s->SpawnPosition;
        engine::Transform& t = s->Agent->transform();
        const engine::Vector3 here = t.position();
        const float sq = SqrDistance(home, here);
        if (sq <= reachSq) {
            t.SetPosition(home);
            break;
        }
        const float d = std::sqrt(sq);
        const engine::Vector3 dir = (home - here) * (1.0f / d);
        FoxAgentController* c = s->AgentController.get();
        if (c) c->SetMovementDirection(dir.x, dir.y);
        // Capped at the remaining distance so the fox cannot overshoot home and swing back: with
        // 0.3 left, a step of 0.6 becomes 0.3.
        t.SetPosition(here + dir * std::min(foxMoveSpeed * engine::Time::deltaTime(), d));
        // Without a figure the controller has no target and its Update does nothing, so the facing
        // has to be pushed from here.
        if (c && !figure) c->LookTowards(home);
        co_await engine::NextFrame{};
    }
    CleanUp(*s);
}

// Can run twice for one activation: the flag and the references are cleared, so a second call
// finds nothing left to undo. During the manager's teardown the figure stays hidden, while the
// agent is destroyed in either case.
void FoxCollectorPassiveSO::CleanUp(State& s) {
    if (FoxAgentController* c = s.AgentController.get()) c->ClearTarget();
    if (engine::GameObject* figure = s.WorldInstance.get(); figure && s.WorldInstanceTemporarilyDisabled) {
        PetManager* m = s.Manager.get();
        if (!(m && m->IsTearingDown())) figure->SetActive(true);
    }
    s.WorldInstanceTemporarilyDisabled = false;
    if (engine::GameObject* agent = s.Agent.get()) engine::Destroy(agent);
    s.Agent = nullptr;
    s.AgentController = nullptr;
}
