/*
 * Sends a deer charging outward from the enemy nearest the castle, ramming enemies on its way,
 * while the pet's own figure is hidden. OnEquip creates a State and starts MainRoutine on the
 * PetManager; that loop waits for the cooldown, recent castle damage and a target, then awaits
 * Run. Run moves the agent and starts a separate KnockbackPulses routine per rammed enemy. Between
 * charges the figure sways on the wall, and StopSway must put back its position and animator speed
 * before it is used otherwise. The routines share the State through StateRef, so it outlives its
 * map entry while they hold it.
 */
#include "combat/pets/DeerChargePassive.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/data/TextTrim.h"
#include "app/pools/PoolUtils.h"
#include "combat/archer/Archer.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveClasses.h"
#include "state/RunView.h"

namespace {

using PetPassiveClasses::ReadVector3;

engine::Ref<engine::GameObject> cachedCastle;

// The castle is searched for by tag again whenever the cached reference is empty.
engine::Transform* ResolveCastle() {
    if (!cachedCastle) cachedCastle = engine::GameObject::FindWithTag("castle");
    return cachedCastle ? &cachedCastle->transform() : nullptr;
}

// The run's field world, else the pet manager's object.
engine::Transform* EffectParent(PetManager* m) {
    if (RunView* run = RunView::Current(); run && run->WorldRoot()) return &run->WorldRoot()->transform();
    return m ? &m->transform() : nullptr;
}

// Shadows are told apart by name, in upper or lower case, so that mirroring and the choice of
// sorting renderer pass over them.
bool IsShadow(const engine::GameObject& g) {
    return MyGame::text::ContainsIgnoringCase(g.name(), "shadow");
}

// Flips the sprites themselves and leaves the transform's scale alone. Unflipped art is taken to
// face right. Inactive children are included, so parts shown later face the same way.
void Mirror(engine::GameObject* root, bool left) {
    if (!root) return;
    for (engine::SpriteRenderer* r : root->GetComponentsInChildren<engine::SpriteRenderer>(true))
        if (!IsShadow(*r->gameObject())) r->flipX = left;
}

// Builds a new passive for a data record, so two records do not share tuning values.
PetPassiveClasses::Registrar registrar(DeerChargePassiveSO::Class, [](const MyGame::DataFile& r) -> PetPassiveRef {
    auto p = std::make_shared<DeerChargePassiveSO>();
    using Table = MyGame::TuningTable<DeerChargePassiveSO>;
    // The table holds member pointers and limits but no values of a particular passive, so one
    // copy serves every call.
    static const Table table{
        Table::Field("fallbackSprite", &DeerChargePassiveSO::fallbackSprite),
        Table::Read("fallbackSpriteScale", &DeerChargePassiveSO::fallbackSpriteScale, ReadVector3),
        Table::Field("moveSpeed", &DeerChargePassiveSO::moveSpeed, 0.0f, 100.0f),
        Table::Field("runDurationSeconds", &DeerChargePassiveSO::runDurationSeconds, 0.05f, 60.0f),
        Table::Field("flipSpriteByDirection", &DeerChargePassiveSO::flipSpriteByDirection),
        Table::Field("hitRadius", &DeerChargePassiveSO::hitRadius, 0.01f, 20.0f),
        Table::Field("perEnemyHitCooldown", &DeerChargePassiveSO::perEnemyHitCooldown, 0.0f, 60.0f),
        Table::Field("knockbackTotalSeconds", &DeerChargePassiveSO::knockbackTotalSeconds, 0.05f, 60.0f),
        Table::Field("knockbackPulses", &DeerChargePassiveSO::knockbackPulses, 1, 100),
        Table::Field("knockbackSpeed", &DeerChargePassiveSO::knockbackSpeed, 0.0f, 100.0f),
        Table::Field("totalDamagePercent", &DeerChargePassiveSO::totalDamagePercent, 0.0f, 1.0e6f),
        Table::Field("cooldownSeconds", &DeerChargePassiveSO::cooldownSeconds, 0.0f, 3600.0f),
        Table::Field("spawnRetrySeconds", &DeerChargePassiveSO::spawnRetrySeconds, 0.1f, 60.0f),
        Table::Read("effectOffset", &DeerChargePassiveSO::effectOffset, ReadVector3),
        Table::Field("effectScale", &DeerChargePassiveSO::effectScale, 0.0f, 100.0f),
        Table::Field("parentEffectToWorld", &DeerChargePassiveSO::parentEffectToWorld),
        Table::Field("idleWalkRangeX", &DeerChargePassiveSO::idleWalkRangeX, 0.0f, 10.0f),
        Table::Field("idleWalkSpeed", &DeerChargePassiveSO::idleWalkSpeed, 0.0f, 100.0f),
        Table::Field("idleAnimationSpeed", &DeerChargePassiveSO::idleAnimationSpeed, 0.0f, 10.0f),
        Table::Field("damageTriggerWindowSeconds", &DeerChargePassiveSO::damageTriggerWindowSeconds, 0.0f, 600.0f),
        Table::Field("triggerRangeToCastle", &DeerChargePassiveSO::triggerRangeToCastle, 0.0f, 100.0f),
    };
    MyGame::ApplyTuning(r, table, *p);
    // Layers come as a list of names, which the loop reads apart from the table. An entry that is
    // not a string is reported and skipped, and the rest still count.
    for (const nlohmann::json& j : r.Array("enemyLayer")) {
        if (j.is_string())
            p->enemyLayer.push_back(j.get<std::string>());
        else
            r.Warn("enemyLayer", "expected a layer name, found " + j.dump());
    }
    return p;
});

}  // namespace

std::string DeerChargePassiveSO::GetDescription(const PetPassiveContext& context) const {
    const PetManager* m = context.Manager();
    // Without a manager the text falls back to the tuned percentage with no adjustment from the
    // pet.
    const float p = m ? m->GetEffectivePetPassiveDamagePercent(context, totalDamagePercent) : totalDamagePercent;
    return "Knockbacks enemies every " + FormatHighlightedPassiveCooldownSeconds(context, std::max(0.0f, cooldownSeconds), 0.05f) +
           " and deals <color=#66FF66>" + FormatOneDecimal(std::max(0.0f, p)) +
           "%</color> damage split across the knockback pulses.";
}

// Gives null when the passive has no running activation for this context.
const DeerChargePassiveSO::State* DeerChargePassiveSO::Find(const PetPassiveContext& context) const {
    auto it = activeStates.find(PetPassiveRuntimeKey::Of(context));
    return it == activeStates.end() ? nullptr : it->second.get();
}

// Combines the named layers into a bit mask: layers 3 and 5 give 8 + 32 = 40. Unknown names add
// nothing, and a mask of 0 makes Run skip its hit query, so the deer then runs without ramming.
int DeerChargePassiveSO::EnemyLayerMask() const {
    int mask = 0;
    for (const std::string& name : enemyLayer)
        if (const int layer = engine::LayerMask::NameToLayer(name); layer >= 0) mask |= 1 << layer;
    return mask;
}

// The activation helper fills in the key under which the state is stored; with no state nothing is
// started. The routine runs on the manager because the passive itself is not a component.
void DeerChargePassiveSO::OnEquip(const PetPassiveContext& context) {
    PetPassiveRuntimeKey key;
    auto s = NewPassiveActivation<State>(context, activeStates, "[DeerChargePassiveSO] Passive equipped without PetManager context.", key);
    if (!s) return;
    PetManager* manager = s->Manager.get();
    s->EnemyBuffer.reserve(24);
    activeStates[key] = s;
    s->Routine = manager->StartRoutine(MainRoutine(s));
}

// Undoes what a charge or the sway may have left behind, whatever point they had reached. The sway
// stops first, so the figure is back at its rest position when it is shown again.
void DeerChargePassiveSO::OnUnequip(const PetPassiveContext& context) {
    StateRef s = EndPassiveActivation(activeStates, PetPassiveRuntimeKey::Of(context));
    if (!s) return;
    PetManager* m = s->Manager.get();
    s->LifeWatch.Reset();
    StopSway(*s);
    // Run sets the flag when it hides the figure, so a figure hidden by other code stays hidden.
    // During the manager's teardown the figure is not reactivated.
    if (engine::GameObject* figure = s->WorldInstance.get();
        figure && s->WorldInstanceTemporarilyDisabled && !(m && m->IsTearingDown()))
        figure->SetActive(true);
    s->WorldInstanceTemporarilyDisabled = false;
    RemoveAgent(*s);
}

// --- the castle's losses ------------------------------------------------------------------------

void DeerChargePassiveSO::WatchCastle(const StateRef& s) const {
    LifeManager* life = LifeManager::Instance && LifeManager::Instance->IsAlive() ? LifeManager::Instance : nullptr;
    if (!life || (s->LifeWatch.Active() && s->WatchedLife.get() == life->gameObject())) return;
    s->WatchedLife = life->gameObject();
    // The current health is the baseline, so the first change is compared with a real value.
    s->LastRecordedHealth = life->currentHealth;
    s->HasRecordedHealth = true;
    State* raw = s.get();
    // Only a loss counts: regeneration and healing raise the health and never set it off.
    s->LifeWatch = life->LifeChanged.Subscribe([raw](engine::BigDouble health) {
        if (raw->HasRecordedHealth && health < raw->LastRecordedHealth) raw->LastDamageTime = engine::Time::time();
        // The record follows gains as well as losses. After 100, 80 and 95, a fall to 90 counts as
        // damage although 90 is above the earlier low.
        raw->LastRecordedHealth = health;
        raw->HasRecordedHealth = true;
    });
}

// Picks the targetable enemy closest to the castle, leaving out portals and bosses. Distances stay
// squared to save the root, so a range of 5 is compared as 25. A range of 0 sets no limit.
EnemyMovement* DeerChargePassiveSO::FindChargeTarget(State& s) const {
    const engine::Transform* castle = ResolveCastle();
    if (!castle) return nullptr;
    EnemyRegistry::GetActiveEnemies(&s.EnemyBuffer, false);
    const engine::Vector3 c = castle->position();
    EnemyMovement* best = nullptr;
    float bestSq = 0;
    for (EnemyMovement* e : s.EnemyBuffer) {
        if (!e->IsTargetable() || e->isPortal || e->isBoss) continue;
        const engine::Vector3 d = e->transform().position() - c;
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!best || sq < bestSq) {
            best = e;
            bestSq = sq;
        }
    }
    // The buffer holds plain pointers, which must not be kept past this search.
    s.EnemyBuffer.clear();
    if (!best) return nullptr;
    if (triggerRangeToCastle > 0 && bestSq > triggerRangeToCastle * triggerRangeToCastle) return nullptr;
    return best;
}

// Repeats wait, check and charge until the state is no longer active. The retry pause of at least
// 0.1 seconds keeps failed checks from spinning within one frame.
engine::Routine DeerChargePassiveSO::MainRoutine(StateRef s) {
    const float retry = std::max(0.1f, spawnRetrySeconds);
    SyncSway(s);
    // The first charge also waits out a cooldown. The castle is not watched until after it, so
    // losses during this wait do not count.
    if (const float c = GetAdjustedPassiveCooldownSeconds(s->Context, std::max(0.0f, cooldownSeconds), 0.05f); c > 0)
        co_await engine::WaitForSeconds(c);
    while (s->Active) {
        PetManager* m = s->Manager.get();
        if (!m || !m->isActiveAndEnabled()) {
            co_await engine::WaitForSeconds(retry);
            continue;
        }
        WatchCastle(s);
        SyncSway(s);
        const float now = engine::Time::time();
        // A window of 0 turns the damage condition off. A LastDamageTime of 0 means no loss has
        // been seen. With a window of 5, a loss at second 20 allows a charge up to second 25.
        if (damageTriggerWindowSeconds > 0 &&
            (s->LastDamageTime == 0 || now - s->LastDamageTime > damageTriggerWindowSeconds)) {
            co_await engine::WaitForSeconds(retry);
            continue;
        }
        EnemyMovement* target = FindChargeTarget(*s);
        if (!target) {
            co_await engine::WaitForSeconds(retry);
            continue;
        }
        // The target's position is passed by value, so the charge does not depend on the enemy
        // staying alive.
        co_await Run(s, target->transform().position());
        // The passive may have ended during the charge, so no further cooldown is started.
        if (!s->Active) co_return;
        if (const float c = GetAdjustedPassiveCooldownSeconds(s->Context, std::max(0.0f, cooldownSeconds), 0.05f); c > 0)
            co_await engine::WaitForSeconds(c);
    }
}

// --- the charge -----------------------------------------------------------------------------------

engine::Routine DeerChargePassiveSO::Run(StateRef s, engine::Vector3 at) {
    PetManager* m = s->Manager.get();
    s->LastHitTimes.clear();
    s->WorldInstance = m ? m->GetWorldInstanceForSlot(s->Context.slotIndex) : nullptr;
    s->SpawnPosition = at;
    s->SortingRenderer = nullptr;
    s->WorldInstanceTemporarilyDisabled = false;
    engine::GameObject* figure = s->WorldInstance.get();
    // Taken before the sway stops, because StopSway moves the figure to its rest position and the
    // effect belongs where it was last seen.
    const engine::Vector3 wallAt = figure ? figure->transform().position() : at;
    StopSway(*s);
    PlayEffect(departEffectPrefab.get(), wallAt, m);
    engine::Transform* parent = EffectParent(m);
    engine::GameObject* agent = nullptr;
    if (engine::GameObject* templ = deerAgentPrefab.get()) {
        agent = PoolUtils::Spawn(templ, at, templ->transform().localRotationZ(), parent);
    } else {
        // With no prefab a plain sprite object stands in. RemoveAgent makes the same distinction
        // when it takes the agent away.
        agent = engine::GameObject::Create("DeerChargeAgent");
        if (parent) agent->transform().SetParent(parent, true);
        agent->transform().SetPosition(at);
        agent->transform().SetLocalScale(fallbackSpriteScale);
        auto* look = agent->AddComponent<engine::SpriteRenderer>();
        look->SetSprite(fallbackSprite);
        look->sortingLayerName = "layer1";
        look->sortingOrder = 5;
    }
    if (!agent) co_return;
    s->Agent = agent;
    ++s->charges;
    PlayEffect(departEffectPrefab.get(), agent->transform().position(), m);
    if (figure && figure->activeSelf()) {
        figure->SetActive(false);
        // Remembers that the charge hid the figure, so that the end of the run or OnUnequip shows
        // it again.
        s->WorldInstanceTemporarilyDisabled = true;
    }
    engine::Vector2 dir{1, 0};
    if (const engine::Transform* castle = ResolveCastle()) {
        // The direction points from the castle through the starting point and has length 1 on the
        // plane. A start at (3, 4) from the castle gives (0.6, 0.8). When the two nearly coincide,
        // the default to the right stays and a division by zero is avoided.
        const engine::Vector3 d = at - castle->position();
        const float sq3 = d.x * d.x + d.y * d.y + d.z * d.z;
        const float sq2 = d.x * d.x + d.y * d.y;
        if (sq3 > 0.001f && sq2 > 0.0001f) dir = {d.x / std::sqrt(sq2), d.y / std::sqrt(sq2)};
    }
    if (flipSpriteByDirection) Mirror(agent, dir.x < 0);
    float remaining = std::max(0.05f, runDurationSeconds);
    // The cooldown is stretched to at least the run time, so an enemy is rammed once per charge. A
    // tuned 0.5 seconds with a run of 2 seconds becomes 2.
    const float hitCooldown = std::max(perEnemyHitCooldown, remaining);
    const int mask = EnemyLayerMask();
    // Its own renderer draws by height; else the first child that is not a shadow.
    engine::SpriteRenderer* sorting = agent->GetComponent<engine::SpriteRenderer>();
    if (!sorting)
        for (engine::SpriteRenderer* r : agent->GetComponentsInChildren<engine::SpriteRenderer>(true))
            if (!IsShadow(*r->gameObject())) {
                sorting = r;
                break;
            }
    s->SortingRenderer = sorting;
    // The agent is checked again each frame because it can disappear while the routine waits.
    while (s->Active && remaining > 0 && s->Agent) {
        engine::Transform& t = s->Agent->transform();
        const float dt = engine::Time::deltaTime();
        const engine::Vector3 p = t.position();
        // Height is capped at the starting height, so an upward direction moves the deer only
        // sideways. With direction (0.6, 0.8) x keeps growing while y stays where it began.
        t.SetPosition({p.x + dir.x * moveSpeed * dt, std::min(s->SpawnPosition.y, p.y + dir.y * moveSpeed * dt), p.z});
        if (engine::SpriteRenderer* r = s->SortingRenderer.get())
            r->sortingOrder = -static_cast<int>(r->bounds().y * SortingPrecision);
        const engine::Vector3 q = t.position();
        // The query fills a buffer kept in the state and gives the number of entries that are
        // valid this frame.
        const int n = mask ? engine::Physics2D::OverlapCircle({q.x, q.y}, std::max(0.01f, hitRadius), s->HitBuffer, mask) : 0;
        const float now = engine::Time::time();
        for (int i = 0; i < n; ++i) {
            engine::Collider2D* c = s->HitBuffer[static_cast<size_t>(i)];
            // A collider may sit on a child of the enemy. Two colliders of one enemy lead to the
            // same EnemyMovement, and the hit time stored for the first stops the second.
            EnemyMovement* e = c ? c->gameObject()->GetComponentInParent<EnemyMovement>() : nullptr;
            if (!e || e->isBoss || e->isPortal) continue;
            auto hit = s->LastHitTimes.find(e);
            if (hit != s->LastHitTimes.end() && now - hit->second < hitCooldown) continue;
            s->LastHitTimes[e] = now;
            ++s->rams;
            // Started on its own and not awaited, so the deer keeps running while several enemies
            // are pushed at once.
            if (m) m->StartRoutine(KnockbackPulses(s, e, dir));
        }
        remaining -= dt;
        co_await engine::NextFrame{};
    }
    const engine::Vector3 endAt = s->Agent ? s->Agent->transform().position() : at;
    PlayEffect(returnEffectPrefab.get(), endAt, s->Manager.get());
    // The figure must be active again before BeginSway, which does nothing for an inactive one.
    if (engine::GameObject* f = s->WorldInstance.get(); f && s->WorldInstanceTemporarilyDisabled) f->SetActive(true);
    s->WorldInstanceTemporarilyDisabled = false;
    PlayEffect(returnEffectPrefab.get(), s->WorldInstance ? s->WorldInstance->transform().position() : endAt, s->Manager.get());
    if (s->Active) BeginSway(s);
    RemoveAgent(*s);
}

// Splits push time and damage evenly over the pulses. With 4 pulses, 2 seconds and 100 percent, an
// enemy gets a push of 0.5 seconds and 25 percent each time. At least one pulse is used, which
// also keeps the divisions valid.
engine::Routine DeerChargePassiveSO::KnockbackPulses(StateRef s, engine::Ref<EnemyMovement> enemy, engine::Vector2 direction) {
    const int n = std::max(1, knockbackPulses);
    const float pulse = std::max(0.05f, knockbackTotalSeconds) / static_cast<float>(n);
    const float percent = std::max(0.0f, totalDamagePercent) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        // The enemy can die or vanish between pulses, even from the damage of the last one, so it
        // is fetched and checked before each push.
        EnemyMovement* e = enemy.get();
        if (!e || e->isDead) co_return;
        e->ApplyKnockback(direction, knockbackSpeed, pulse);
        const PetManager* m = s->Manager.get();
        const Archer* archer = Archer::Instance && Archer::Instance->IsAlive() ? Archer::Instance : nullptr;
        if (m && archer && percent > 0) {
            // Damage is worked out afresh per pulse, so a change in the archer's damage takes
            // effect midway. Without a living archer the push still happens but deals no damage.
            const engine::BigDouble d = m->CalculatePetPassiveDamage(s->Context, percent, archer->CalculateFinalDamage());
            if (d > engine::BigDouble::Zero) e->TakeDamageNoText(d, "Deer Charge");
        }
        co_await engine::WaitForSeconds(pulse);
    }
}

void DeerChargePassiveSO::RemoveAgent(State& s) const {
    if (engine::GameObject* agent = s.Agent.get()) {
        if (deerAgentPrefab)
            PoolUtils::DespawnOrDestroy(agent);
        else
            engine::Destroy(agent);
    }
    s.Agent = nullptr;
    s.SortingRenderer = nullptr;
}

// Spawns an optional effect and schedules its removal; a missing template is simply skipped.
void DeerChargePassiveSO::PlayEffect(const engine::GameObject* templ, engine::Vector3 at, PetManager* m) const {
    if (!templ) return;
    engine::GameObject* fx = PoolUtils::Spawn(const_cast<engine::GameObject*>(templ), at + effectOffset,
                                              templ->transform().localRotationZ(), parentEffectToWorld ? EffectParent(m) : nullptr);
    if (!fx) return;
    if (effectScale > 0 && std::fabs(effectScale - 1) > 0.001f) fx->transform().SetLocalScale(fx->transform().localScale() * effectScale);
    // The effect stays for its longest particle system that does not loop: a duration of 1 plus a
    // longest particle life of 0.5 gives 1.5 seconds. Looping systems have no end to wait for, so
    // an effect with nothing else gets 2 seconds.
    float life = 0;
    for (engine::ParticleSystem* ps : fx->GetComponentsInChildren<engine::ParticleSystem>(true))
        if (!ps->main.loop) life = std::max(life, ps->main.duration + ps->main.startLifetime.max);
    PoolUtils::DespawnOrDestroy(fx, life > 0 ? life : 2.0f);
}

// --- the sway on the wall --------------------------------------------------------------------------

void DeerChargePassiveSO::SyncSway(const StateRef& s) {
    PetManager* m = s->Manager.get();
    engine::GameObject* figure = m ? m->GetWorldInstanceForSlot(s->Context.slotIndex) : nullptr;
    if (!figure) {
        // Stopped before the reference is cleared, because StopSway needs it to put the old figure
        // back.
        StopSway(*s);
        s->WorldInstance = nullptr;
        return;
    }
    if (figure != s->WorldInstance.get()) {
        s->WorldInstance = figure;
        BeginSway(s);
    } else if (!s->IdleRoutine.Running() && figure->activeInHierarchy()) {
        // Sway ends by itself when the figure is inactive, so it is started again once the figure
        // shows.
        BeginSway(s);
    }
}

void DeerChargePassiveSO::BeginSway(const StateRef& s) {
    PetManager* m = s->Manager.get();
    engine::GameObject* figure = s->WorldInstance.get();
    if (!m || !figure || !figure->activeInHierarchy()) return;
    // An earlier sway must be undone before the values below are stored. Otherwise a swayed
    // position would be taken as the rest position, and the idle animator speed as the original.
    StopSway(*s);
    s->IdleBaseLocalPosition = figure->transform().localPosition();
    s->IdleBasePositionCached = true;
    // A random phase within a full turn of the sine, so that two deer need not move in step.
    s->IdlePhase = engine::Random::value() * 6.28318530718f;
    s->LastIdleLocalX = s->IdleBaseLocalPosition.x;
    if (idleAnimationSpeed > 0)
        if (auto* animator = figure->GetComponentInChildren<engine::Animator>(true)) {
            s->IdleAnimator = animator;
            s->IdleAnimatorSpeedOriginal = animator->speed;
            s->IdleAnimatorSpeedCached = true;
            animator->speed = idleAnimationSpeed;
        }
    s->IdleRoutine = m->StartRoutine(Sway(s));
}

// Ends the sway and restores what BeginSway stored. The flags are cleared afterwards, so a
// repeated call does not write an old position or speed over newer ones.
void DeerChargePassiveSO::StopSway(State& s) {
    if (PetManager* m = s.Manager.get()) m->StopRoutine(s.IdleRoutine);
    s.IdleRoutine = {};
    if (engine::GameObject* figure = s.WorldInstance.get(); figure && s.IdleBasePositionCached)
        figure->transform().SetLocalPosition(s.IdleBaseLocalPosition);
    if (engine::Animator* a = s.IdleAnimator.get(); a && s.IdleAnimatorSpeedCached) a->speed = s.IdleAnimatorSpeedOriginal;
    s.IdleAnimator = nullptr;
    s.IdleAnimatorSpeedCached = false;
    s.IdleBasePositionCached = false;
}

// Moves the figure along a sine around its rest position until the state or the figure is no
// longer active. With rest x 2 and range 0.1 it stays between 1.9 and 2.1.
engine::Routine DeerChargePassiveSO::Sway(StateRef s) {
    while (true) {
        engine::GameObject* figure = s->WorldInstance.get();
        if (!s->Active || !figure || !figure->activeInHierarchy()) {
            // The emptied handle lets SyncSway see that no sway is running. The stored rest values
            // stay for the next StopSway to restore.
            s->IdleRoutine = {};
            co_return;
        }
        // A range or speed of 0 leaves the figure in place, but the routine lives on, so SyncSway
        // does not keep restarting it.
        if (idleWalkRangeX > 0 && idleWalkSpeed > 0) {
            const engine::Vector3 rest = s->IdleBaseLocalPosition;
            const float x = rest.x + idleWalkRangeX * std::sin(engine::Time::time() * idleWalkSpeed + s->IdlePhase);
            figure->transform().SetLocalPosition({x, rest.y, rest.z});
            // Compares with the last x that passed the threshold, so slow steps add up until they
            // count. Tiny moves near the turning points do not make the figure flicker between
            // left and right.
            if (std::fabs(x - s->LastIdleLocalX) > 0.0005f) {
                Mirror(figure, x < s->LastIdleLocalX);
                s->LastIdleLocalX = x;
            }
        }
        co_await engine::NextFrame{};
    }
}
