// The overflow portal: while the field stays full it opens (by chance, with a
// cooldown), takes in the normal and big spawns the cap refuses, and every pulse
// releases its own enemy as soon as there is room.
#include <algorithm>
#include <cmath>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "eternal/EternalRunModifierService.h"
#include "run/EnemySpawnerBody.h"
#include "run/PortalEnemy.h"

using engine::BigDouble;
using engine::GameObject;

namespace {

// A created timer: canvas units per world unit follow the tuned scale, and the
// tuned font size is in tenths of a world unit.
constexpr float kTimerCanvasUnitsPerScale = 0.1f;
constexpr float kTimerFontUnitsPerPoint = 12.0f;
constexpr engine::Vector2 kTimerCanvasSize{320, 90};

// Draws points in the square from -1 to 1 and keeps the first one inside the circle, which spreads
// them evenly over the disc's area. A draw passes about 78 times in 100, so 32 misses in a row
// practically don't happen. If they do, the centre is returned and the loop still ends.
engine::Vector2 RandomInUnitDisc() {
    for (int i = 0; i < 32; ++i) {
        engine::Vector2 p{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
    return {};
}

}  // namespace

// --- availability and resolution ---------------------------------------------------------

bool EnemySpawnerBody::CanUseOverflowPortalSystem() {
    // These states keep the portal from opening and from taking spawns. An event does not remove a
    // portal that is already open: the pulse routine doesn't ask about it.
    if (!enableOverflowPortals || gameOver || bossTimerActive || isPrestigeBoost || isEventActive) return false;
    if (maxConcurrentNonBossEnemies < 1) return false;
    // Both templates are checked before any roll or cooldown, so a missing one never uses up a
    // chance to open.
    return ResolveOverflowPortalPrefab() && ResolveOverflowPortalSpawnEnemyPrefab();
}

// May be asked on every refused spawn, so the flag keeps the warning to one log line.
GameObject* EnemySpawnerBody::ResolveOverflowPortalPrefab() {
    if (overflowPortalPrefab) return overflowPortalPrefab.get();
    if (!warnedMissingOverflowPortalPrefab) {
        warnedMissingOverflowPortalPrefab = true;
        engine::Log::Warning("[EnemySpawner] No overflow portal template; the overflow portal stays closed");
    }
    return nullptr;
}

// The portal's own enemy comes first and the event troll stands in for it. Either one gets its
// health from GetOverflowPortalSpawnEnemyHealth on release.
GameObject* EnemySpawnerBody::ResolveOverflowPortalSpawnEnemyPrefab() {
    if (overflowPortalSpawnEnemyPrefab) return overflowPortalSpawnEnemyPrefab.get();
    if (eventChaosTrollPrefab) return eventChaosTrollPrefab.get();
    if (!warnedMissingOverflowPortalSpawnEnemyPrefab) {
        warnedMissingOverflowPortalSpawnEnemyPrefab = true;
        engine::Log::Warning("[EnemySpawner] No enemy for the overflow portal to release; the overflow portal stays closed");
    }
    return nullptr;
}

// Tries the two spellings in order. An object that has the name but no collider does not end the
// search.
engine::Collider2D* EnemySpawnerBody::FindOverflowPortalSpawnPanelByName() const {
    for (const char* name : {"OverFlowPortalSpawnPanel", "OverflowPortalSpawnPanel"})
        if (GameObject* g = GameObject::Find(name))
            if (auto* c = g->GetComponent<engine::Collider2D>()) return c;
    return nullptr;
}

// An assigned panel wins. The search by name runs once, with its flag set beforehand, so a miss is
// not repeated for later portals. After that the portal panel and then the general spawn panel
// serve, and the result may still be null.
engine::Collider2D* EnemySpawnerBody::ResolveOverflowPortalSpawnPanel() {
    if (overflowPortalSpawnPanel) return overflowPortalSpawnPanel.get();
    if (!triedResolveOverflowPortalSpawnPanel) {
        triedResolveOverflowPortalSpawnPanel = true;
        overflowPortalSpawnPanel = FindOverflowPortalSpawnPanelByName();
        if (overflowPortalSpawnPanel) return overflowPortalSpawnPanel.get();
    }
    return portalSpawnPanel ? portalSpawnPanel.get() : spawnPanel.get();
}

// --- opening and absorbing ------------------------------------------------------------------

bool EnemySpawnerBody::RollOverflowPortalOpenChance() {
    // A chance of 1 skips the draw and always opens; a chance of 0 never does, since no draw is
    // below 0. With 0.25, a draw of 0.1 opens and a draw of 0.25 does not.
    const float c = std::clamp(overflowPortalOpenChance, 0.0f, 1.0f);
    return c >= 1.0f || engine::Random::value() < c;
}

// True means that a portal is open after the call, whether it stood there before or was placed
// just now. The first check also clears away a dead portal, which frees the slot for a new one.
bool EnemySpawnerBody::TryEnsureOverflowPortalActive() {
    if (HasActiveOverflowPortal()) return true;
    if (!CanUseOverflowPortalSystem()) return false;
    const float now = engine::Time::time();
    if (now < nextOverflowPortalAllowedTime) return false;
    // A failed roll costs the same cooldown as an opening; otherwise a full field would roll again
    // on every refused spawn. With a 20 s cooldown, a miss at 100 s blocks further rolls until 120
    // s. Failures after the roll, such as no object from the pool, set no cooldown, so the next
    // call may try again.
    if (!RollOverflowPortalOpenChance()) {
        nextOverflowPortalAllowedTime = now + std::max(0.0f, overflowPortalCooldownSeconds);
        return false;
    }
    GameObject* prefab = ResolveOverflowPortalPrefab();
    if (!prefab) return false;
    // Without a panel the portal opens at the world origin.
    engine::Vector2 position{};
    if (engine::Collider2D* area = ResolveOverflowPortalSpawnPanel()) {
        const engine::Vector3 fallback = GetRandomPointInCollider(area);
        position = GetElitePortalSpawnPosition(area, prefab, {fallback.x, fallback.y});
    }
    GameObject* portal = SpawnViaPool(prefab, {position.x, position.y, 0}, world.get());
    if (!portal) return false;
    // Health and death run through this component, so an object without it goes back before any
    // state or list refers to it.
    auto* movement = portal->GetComponent<EnemyMovement>();
    if (!movement) {
        DespawnOrDestroyOverflowPortalObject(portal);
        return false;
    }
    const BigDouble health = GetOverflowPortalHealth();
    auto state = std::make_shared<OverflowPortalState>();
    state->Portal = portal;
    state->Movement = movement;
    state->PortalEnemyComponent = portal->GetComponent<PortalEnemy>();
    // The flags are copied before ConfigureAsOverflowPortal gets the component.
    // RestoreOverflowPortalOriginals writes them back at the end, so a pooled object returns with
    // the values it came with.
    state->OriginalIsElite = movement->isElite;
    state->OriginalIsPortal = movement->isPortal;
    state->OriginalCanSplit = movement->canSplit;
    state->OriginalIsBigEnemy = movement->isBigEnemy;
    state->OriginalUseDeathAnimationSequence = movement->useDeathAnimationSequence;
    ConfigurePortalEnemyAsDormant(state->PortalEnemyComponent.get());

    // Must come before the routine starts: the routine quits at its first check if its state is
    // not the active one. From here on IsActiveOverflowPortal also recognises the object, in time
    // for AddEnemy.
    activeOverflowPortal = state;
    movement->ConfigureAsOverflowPortal(health);
    AddEnemy(portal, false);
    AttachOverflowPortalTimer(state.get());
    if (isActiveAndEnabled()) state->PulseCoroutine = StartRoutine(OverflowPortalPulseRoutine(state));
    nextOverflowPortalAllowedTime = now + std::max(0.0f, overflowPortalCooldownSeconds);
    engine::Log::Info("[EnemySpawner] Overflow portal opened at " + engine::text::FormatFixed(now, 1) + " s, health " +
                      health.ToString());
    return true;
}

// Opens a portal for pressure alone, without a refused spawn. Cooldown and pressure are checked
// before the roll, so too little pressure costs nothing. With a threshold of 3, two stacks return
// false and leave the cooldown untouched, while three go on to the roll. A threshold of 0 or less
// still needs one stack.
bool EnemySpawnerBody::TryOpenOverflowPortalForPressure() {
    if (!CanUseOverflowPortalSystem()) return false;
    if (HasActiveOverflowPortal()) return true;
    if (engine::Time::time() < nextOverflowPortalAllowedTime) return false;
    if (pressure.Stacks() < std::max(1, overflowPortalPressureStacksToOpen)) return false;
    return TryEnsureOverflowPortalActive();
}

// Only answers whether the portal takes the refused spawn. Neither prefab nor group is stored: the
// portal releases its own enemy in its pulses instead.
bool EnemySpawnerBody::TryQueueOverflowPortalSpawn(GameObject* prefab, EnemyPrefabGroup group) {
    if (!CanQueueOverflowPortalGroup(group) || !prefab || !CanUseOverflowPortalSystem()) return false;
    // Pressure matters only for opening. A portal that is already open takes spawns at any number
    // of stacks.
    if (!HasActiveOverflowPortal() && pressure.Stacks() < std::max(1, overflowPortalPressureStacksToOpen)) return false;
    return TryEnsureOverflowPortalActive() && HasActiveOverflowPortal();
}

// Holds back the portal component's own spawning, as the pulse routine does the releasing here. A
// template without that component is accepted.
void EnemySpawnerBody::ConfigurePortalEnemyAsDormant(PortalEnemy* portalEnemy) {
    if (portalEnemy) portalEnemy->SetExternalSpawnSuppressed(true);
}

// --- health ---------------------------------------------------------------------------------

BigDouble EnemySpawnerBody::EstimateScaledEnemyHealth(const BigDouble& baseHealth, bool isBoss) const {
    // A base of zero or less counts as 1, so the growth below always has something to multiply.
    BigDouble b = baseHealth > BigDouble::Zero ? baseHealth : BigDouble::One;
    const int w = std::max(1, worldNumber);
    struct Step {
        int upTo;
        double factor;
    };
    // Growth per world in bands, where upTo is the last world of its band. The final band has no
    // practical end, so every world number is covered.
    static constexpr Step kSteps[] = {{8, 1.6},   {20, 1.25},  {35, 1.15},
                                      {50, 1.1},  {80, 1.07},  {std::numeric_limits<int>::max(), 1.042}};
    // prev is the last world already counted, and each band adds only the worlds beyond it. World
    // 10 takes 8 steps of 1.6 and 2 steps of 1.25, a factor of about 67.1, so a base of 100
    // becomes about 6711. World 1 already takes one step: 100 becomes 160.
    int prev = 0;
    for (const Step& s : kSteps) {
        const int steps = std::min(w, s.upTo) - prev;
        if (steps > 0) {
            b *= BigDouble::Pow(BigDouble(s.factor), steps);
            prev = s.upTo;
        }
        if (s.upTo >= w) break;
    }
    // The floor of 0.01 keeps a modifier of zero or less from wiping out the health.
    return b * BigDouble(std::max(0.01f, EternalRunModifierService::GetEnemyHealthMultiplier(isBoss)));
}

// The first matching flag picks the health field, so a template marked both boss and elite counts
// as a boss. Without a movement component the estimate is 1.
BigDouble EnemySpawnerBody::EstimateOverflowPortalEnemyHealth(const GameObject* prefab) const {
    auto* e = prefab ? prefab->GetComponent<EnemyMovement>() : nullptr;
    if (!e) return BigDouble::One;
    auto scaled = [this](const BigDouble& h, bool boss) { return BigDouble::Max(BigDouble::One, EstimateScaledEnemyHealth(h, boss)); };
    if (e->isBoss) return scaled(e->bossHealth, true);
    if (e->isElite) return scaled(e->eliteHealth, false);
    if (e->isSpecialEnemy) return scaled(e->specialEnemyHealth, false);
    if (e->isEventEnemy) return scaled(e->eventHealth, false);
    if (e->canSplit) return scaled(e->splitEnemyHealth, false);
    // A plain enemy grows by 1% for each world after the first, without the bands and without the
    // eternal multiplier. In world 11 that is 1.01 to the 10th, about 1.105 times its base.
    const BigDouble m = e->maxHealth > BigDouble::Zero ? e->maxHealth : BigDouble::One;
    return BigDouble::Max(BigDouble::One, m * BigDouble::Pow(BigDouble(1.01), std::max(0, worldNumber - 1)));
}

// Zero means that no template was usable. It can't be mistaken for a real result, because every
// single estimate is at least 1.
BigDouble EnemySpawnerBody::EstimateStrongestEliteHealth(const TemplateList* templates) const {
    BigDouble best = BigDouble::Zero;
    if (!templates) return best;
    for (const auto& t : *templates)
        if (t && t->GetComponent<EnemyMovement>()) best = BigDouble::Max(best, EstimateOverflowPortalEnemyHealth(t.get()));
    return best;
}

// Without a usable elite template the released enemy's own estimate takes the elite's place, so
// the health chain below never starts from zero.
BigDouble EnemySpawnerBody::EstimateOverflowPortalEliteHealth() {
    BigDouble e = EstimateStrongestEliteHealth(&elitePrefabs);
    if (e > BigDouble::Zero) return e;
    return BigDouble::Max(BigDouble::One, EstimateOverflowPortalEnemyHealth(ResolveOverflowPortalSpawnEnemyPrefab()));
}

// First link of the chain from elite to released enemy to portal. With an elite of 1000 and a
// fraction of 0.5 the enemy gets 500.
BigDouble EnemySpawnerBody::GetOverflowPortalSpawnEnemyHealth() {
    const float f = std::clamp(overflowPortalEnemyEliteHealthFraction, 0.05f, 1.0f);
    return BigDouble::Max(BigDouble::One, EstimateOverflowPortalEliteHealth() * BigDouble(f));
}

// Second link: a fraction of the released enemy's health, so changing the enemy's fraction moves
// the portal too. An enemy of 500 and a fraction of 0.4 give a portal of 200. The clamp at 1 keeps
// the portal from being tougher than what it releases.
BigDouble EnemySpawnerBody::GetOverflowPortalHealth() {
    const float f = std::clamp(overflowPortalHealthSpawnEnemyFraction, 0.05f, 1.0f);
    return BigDouble::Max(BigDouble::One, GetOverflowPortalSpawnEnemyHealth() * BigDouble(f));
}

// --- the pulse cycle ----------------------------------------------------------------------------

engine::Routine EnemySpawnerBody::OverflowPortalPulseRoutine(OverflowPortalStatePtr state) {
    // The routine holds its own share of the state, so the record stays valid after the member is
    // cleared. Comparing the two pointers tells it whether its portal is still the current one.
    for (;;) {
        if (activeOverflowPortal != state) co_return;
        // The floor of 0.25 s also makes the countdown wait at least one frame while the portal
        // lives, so this endless loop can't spin within a single frame.
        co_await OverflowPortalPulseCountdown(state, std::max(0.25f, overflowPortalPulseIntervalSeconds));
        // Asked again because the countdown also returns early when the portal is gone, without
        // saying why.
        if (activeOverflowPortal != state || !IsOverflowPortalStateAlive(state.get())) co_return;
        if (bossTimerActive || gameOver || isPrestigeBoost) {
            // The false matters: this routine is the one running, so it must not be stopped from
            // inside its own call. It ends by the co_return that follows.
            RemoveActiveOverflowPortalWithoutKill("boss_or_run_state", false);
            co_return;
        }
        co_await ReleaseOverflowPortalPulse(state);
    }
}

// Counts down frame by frame in game time and refreshes the display on each one. It stops early,
// without writing the zero, once the portal dies or is replaced.
engine::Routine EnemySpawnerBody::OverflowPortalPulseCountdown(OverflowPortalStatePtr state, float duration) {
    float remaining = std::max(0.0f, duration);
    while (remaining > 0) {
        if (activeOverflowPortal != state || !IsOverflowPortalStateAlive(state.get())) co_return;
        SetOverflowPortalTimer(state.get(), remaining);
        co_await engine::NextFrame{};
        remaining -= engine::Time::deltaTime();
    }
    SetOverflowPortalTimer(state.get(), 0);
}

engine::Routine EnemySpawnerBody::ReleaseOverflowPortalPulse(OverflowPortalStatePtr state) {
    if (!state) co_return;
    const int n = GetOverflowPortalChaosTrollsPerPulse();
    // Spreads the releases so that the first comes at once and the last at the end of the burst.
    // Five enemies over 1 s leave gaps of 0.25 s. A single enemy gets no gap, which also avoids
    // dividing by zero.
    const float gap = n >= 2 ? std::max(0.1f, overflowPortalBurstDurationSeconds) / static_cast<float>(n - 1) : 0.0f;
    for (int i = 0; i < n; ++i) {
        if (activeOverflowPortal != state || !IsOverflowPortalStateAlive(state.get()) || gameOver || bossTimerActive) co_return;
        // This wait can last long and also returns when the run or the portal ends, so every
        // condition is asked again afterwards. Leaving early drops the rest of this pulse; it is
        // not carried over to the next.
        co_await WaitForOverflowPortalReleaseSlot(state);
        if (gameOver || bossTimerActive) co_return;
        if (activeOverflowPortal != state || !IsOverflowPortalStateAlive(state.get())) co_return;
        if (IsNonBossCapFull()) co_return;
        if (!SpawnOverflowPortalChaosTroll(GetOverflowPortalReleasePosition(state.get()))) co_return;
        SetOverflowPortalTimer(state.get(), 0);
        if (gap > 0 && i < n - 1) co_await engine::WaitForSeconds(gap);
    }
}

// Holds a release while the cap is full. The first stack is added at once and another after each
// interval: with 2 s and a field full for 5 s, stacks come at 0, 2 and 4 s, and the free place is
// noticed at 6 s.
engine::Routine EnemySpawnerBody::WaitForOverflowPortalReleaseSlot(OverflowPortalStatePtr state) {
    for (;;) {
        if (gameOver || !IsNonBossCapFull() || bossTimerActive) co_return;
        if (activeOverflowPortal != state || !IsOverflowPortalStateAlive(state.get())) co_return;
        SetOverflowPortalTimer(state.get(), 0);
        AddOverflowStacks(1);
        co_await engine::WaitForSeconds(std::max(0.05f, overflowStackIntervalSeconds));
    }
}

// --- releases ---------------------------------------------------------------------------------------

bool EnemySpawnerBody::SpawnOverflowPortalChaosTroll(engine::Vector2 position) {
    // Every refusal comes before an enemy is registered, so a false result leaves no entry, effect
    // or stack change behind.
    if (gameOver || bossTimerActive || isPrestigeBoost) return false;
    if (IsNonBossCapFull()) return false;
    GameObject* prefab = ResolveOverflowPortalSpawnEnemyPrefab();
    if (!prefab) return false;
    GameObject* troll = SpawnViaPool(prefab, {position.x, position.y, 0}, world.get());
    if (!troll) return false;
    if (auto* e = troll->GetComponent<EnemyMovement>()) {
        // The health is set before AddEnemy, so the enemy is registered with its final value.
        e->ConfigureAsOverflowPortalSpawn(GetOverflowPortalSpawnEnemyHealth());
        e->RefreshStatusIndicatorVisibility();
    }
    AddEnemy(troll, true);
    PlayOverflowPortalSpawnEffect(position);
    if (overflowPortalSpawnFadeSeconds > 0 && isActiveAndEnabled())
        StartRoutine(FadeInOverflowPortalSpawn(engine::Ref<GameObject>(troll), overflowPortalSpawnFadeSeconds));
    // Only a release that really took place eases the pressure.
    RecoverOverflowStacksOnSuccessfulSpawn();
    return true;
}

// Uses the portal's current position as the centre, or the world origin when the portal is gone.
engine::Vector2 EnemySpawnerBody::GetOverflowPortalReleasePosition(const OverflowPortalState* state) const {
    engine::Vector2 center{};
    if (state && state->Portal) {
        const engine::Vector3 p = state->Portal->transform().position();
        center = {p.x, p.y};
    }
    return GetOverflowPortalReleasePosition(center);
}

engine::Vector2 EnemySpawnerBody::GetOverflowPortalReleasePosition(engine::Vector2 center) const {
    const engine::Vector2 d = RandomInUnitDisc();
    const float r = std::max(0.0f, overflowPortalSpawnRadius);
    engine::Vector2 p{center.x + d.x * r, center.y + d.y * r};
    // A distance of zero or less, or no castle, turns the push off. With the castle at the origin
    // and a distance of 2, the point (0.6, 0.8) lies 1 away and moves to (1.2, 1.6). A point on
    // the castle's centre has no direction and goes to its right. The pushed point may lie outside
    // the spawn radius.
    const float minDistance = overflowPortalSpawnMinCastleDistance;
    if (lifeManager && minDistance > 0) {
        const engine::Vector3 c = lifeManager->transform().position();
        const float dx = p.x - c.x, dy = p.y - c.y;
        const float dist = std::sqrt(dx * dx + dy * dy);
        if (dist < minDistance) {
            // Pushed out along the same line, so a release never lands on the castle.
            p = dist > 0.001f ? engine::Vector2{c.x + dx / dist * minDistance, c.y + dy / dist * minDistance}
                              : engine::Vector2{c.x + minDistance, c.y};
        }
    }
    return p;
}

void EnemySpawnerBody::PlayOverflowPortalSpawnEffect(engine::Vector2 position) {
    if (!overflowPortalUseSpawnParticles) return;
    auto* go = GameObject::Create("OverflowPortalSpawnEffect", world ? &world->transform() : nullptr);
    go->transform().SetPosition({position.x, position.y, 0});
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    // Stopped and emptied before its settings change; Play starts it once they are all in place.
    ps->Stop(true, engine::StopBehavior::StopEmittingAndClear);
    ps->main.duration = 0.25f;
    ps->main.loop = false;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.16f, 0.32f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.12f, 0.55f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.035f, 0.095f);
    ps->main.startColor = engine::MinMaxColor::TwoColors({0.42f, 0.9f, 1.0f, 0.72f}, {0.9f, 0.45f, 1.0f, 0.5f});
    ps->main.simulationSpace = engine::SimulationSpace::World;
    ps->main.maxParticles = 24;
    // No steady stream: the 16 particles of the burst are all there is, which fits under the limit
    // of 24.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 16}};
    ps->shape.type = engine::ParticleShape::Circle;
    ps->shape.radius = 0.14f;
    ps->sortingLayerName = overflowPortalTimerSortingLayer;
    ps->sortingOrder = overflowPortalTimerSortingOrder + 1;
    ps->Play();
    // The longest particle lives 0.32 s, so the object outlasts its effect and then removes
    // itself.
    engine::Destroy(go, 0.8f);
}

// Takes a Ref because the enemy may be destroyed during the fade.
engine::Routine EnemySpawnerBody::FadeInOverflowPortalSpawn(engine::Ref<GameObject> enemy, float duration) {
    if (!enemy || duration <= 0) co_return;
    struct Faded {
        engine::Ref<engine::SpriteRenderer> renderer;
        engine::Color color;
    };
    // Each renderer's own colour is kept, so parts that are translucent by design return to their
    // own alpha. At half of the duration a part with alpha 0.8 stands at 0.4.
    std::vector<Faded> faded;
    for (auto* r : enemy->GetComponentsInChildren<engine::SpriteRenderer>(true)) faded.push_back({r, r->color});
    if (faded.empty()) co_return;
    for (auto& f : faded) f.renderer->color = f.color.WithAlpha(0);
    float elapsed = 0;
    while (elapsed < duration) {
        if (!enemy) co_return;
        const float k = std::clamp(elapsed / duration, 0.0f, 1.0f);
        for (auto& f : faded)
            if (f.renderer) f.renderer->color = f.color.WithAlpha(f.color.a * k);
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    // The loop ends before it writes the full value, so the exact colours are set here.
    for (auto& f : faded)
        if (f.renderer) f.renderer->color = f.color;
}

// --- life and end ---------------------------------------------------------------------------------------

bool EnemySpawnerBody::IsOverflowPortalStateAlive(const OverflowPortalState* state) {
    // An inactive portal counts as dead, since that is how an object given back to the pool looks.
    if (!state || !state->Portal || !state->Portal->activeInHierarchy()) return false;
    const EnemyMovement* e = state->Movement ? state->Movement.get() : state->Portal->GetComponent<EnemyMovement>();
    // Without a movement component there is nothing that could die, so an active object is enough.
    if (!e) return true;
    if (e->isDead) return false;
    return e->isActiveAndEnabled();
}

// More than a question: a portal found dead is released here, with its pulse, timer and changed
// flags. That is why the method is not const and why callers can open a new one right after a
// false.
bool EnemySpawnerBody::HasActiveOverflowPortal() {
    if (!activeOverflowPortal) return false;
    if (IsOverflowPortalStateAlive(activeOverflowPortal.get())) return true;
    OverflowPortalStatePtr dead = activeOverflowPortal;
    ReleaseOverflowPortalState(dead, true, true);
    return false;
}

// Compares identity only. It is also true for a portal that has just died, until its state is
// released.
bool EnemySpawnerBody::IsActiveOverflowPortal(const GameObject* enemy) const {
    return enemy && activeOverflowPortal && activeOverflowPortal->Portal.get() == enemy;
}

void EnemySpawnerBody::RestoreOverflowPortalOriginals(OverflowPortalState* state) {
    if (!state || !state->Movement) return;
    EnemyMovement* e = state->Movement.get();
    e->isElite = state->OriginalIsElite;
    e->isPortal = state->OriginalIsPortal;
    e->canSplit = state->OriginalCanSplit;
    e->isBigEnemy = state->OriginalIsBigEnemy;
    e->useDeathAnimationSequence = state->OriginalUseDeathAnimationSequence;
}

void EnemySpawnerBody::ReleaseOverflowPortalState(const OverflowPortalStatePtr& state, bool restoreOriginals, bool stopPulse) {
    if (!state) return;
    OverflowPortalStatePtr keep = state;  // the caller's pointer may be the member cleared below
    // The pulse stops before the timer goes. When the routine itself is the caller, only its
    // handle is dropped and it runs on to its own end.
    if (stopPulse) StopRoutine(keep->PulseCoroutine);
    keep->PulseCoroutine = {};
    DestroyOverflowPortalTimer(keep.get());
    if (restoreOriginals) RestoreOverflowPortalOriginals(keep.get());
    // Clears the member only if it still points to this state, so a late release of an old portal
    // can't drop a newer one.
    if (activeOverflowPortal == keep) activeOverflowPortal.reset();
}

void EnemySpawnerBody::ReleaseOverflowPortalState() {
    if (activeOverflowPortal) ReleaseOverflowPortalState(activeOverflowPortal, true, true);
}

// Takes the portal off the field without a kill: its death hook and list entries go before the
// object does.
void EnemySpawnerBody::RemoveActiveOverflowPortalWithoutKill(std::string_view reason, bool stopPulse) {
    if (!activeOverflowPortal) return;
    OverflowPortalStatePtr state = activeOverflowPortal;
    engine::Ref<GameObject> portal = state->Portal;
    // Released first, so the flags are restored before the object can reach the pool. The Ref
    // taken above keeps the way to the object.
    ReleaseOverflowPortalState(state, true, stopPulse);
    engine::Log::Info("[EnemySpawner] Overflow portal removed (" + std::string(reason) + ")");
    if (!portal) return;
    GameObject* object = portal.get();
    // The entries are removed while the object and its ID can still be read. The despawn follows
    // them, and the scaling is refreshed last so that it no longer counts the portal.
    deathHooks_.Erase(object->GetInstanceID());
    currentEnemies.Remove(object);
    NoteUnregistered(object->GetInstanceID());
    std::erase_if(progressBlockingEnemies, [object](const engine::Ref<GameObject>& r) { return r.get() == object; });
    elites.Untrack(object);
    DespawnOrDestroyOverflowPortalObject(object);
    RefreshOverflowScaling(false);
}

// A pooled object goes back, an enemy through its own Despawn and anything else directly. Without
// a usable tag or a pool the object is destroyed, so the caller must not use the pointer
// afterwards.
void EnemySpawnerBody::DespawnOrDestroyOverflowPortalObject(GameObject* object) {
    if (!object) return;
    auto* id = object->GetComponent<PooledId>();
    if (id && !PoolManager::IsBlankTag(id->tag) && PoolManager::Instance) {
        if (auto* e = object->GetComponent<EnemyMovement>()) e->Despawn();
        else PoolManager::Instance->ReturnToPool(object);
        return;
    }
    engine::Destroy(object);
}

// --- the timer over the portal ------------------------------------------------------------------------------

engine::Transform* EnemySpawnerBody::FindChildRecursive(engine::Transform* root, std::string_view childName) {
    // Depth first, with the root itself included. The name must match exactly, upper and lower
    // case too.
    if (!root) return nullptr;
    if (root->gameObject()->name() == childName) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (engine::Transform* found = FindChildRecursive(root->GetChild(i), childName)) return found;
    return nullptr;
}

// Searches by name first and only then inside the named object, so another slider on the portal is
// never taken for the timer. The comparison is case-sensitive, hence the two spellings.
engine::Slider* EnemySpawnerBody::FindOverflowPortalPrefabTimerSlider(engine::Transform* root) {
    engine::Transform* t = FindChildRecursive(root, "overflowslider");
    if (!t) t = FindChildRecursive(root, "OverflowSlider");
    if (!t) return nullptr;
    if (auto* s = t->gameObject()->GetComponent<engine::Slider>()) return s;
    return t->gameObject()->GetComponentInChildren<engine::Slider>(true);
}

engine::Label* EnemySpawnerBody::FindOverflowPortalPrefabTimerText(engine::Transform* root) {
    engine::Transform* t = FindChildRecursive(root, "TimerText");
    if (!t) return nullptr;
    if (auto* l = t->gameObject()->GetComponent<engine::Label>()) return l;
    return t->gameObject()->GetComponentInChildren<engine::Label>(true);
}

void EnemySpawnerBody::ConfigureOverflowPortalTimerSlider(engine::Slider* slider) {
    if (!slider) return;
    // Switched on again because DestroyOverflowPortalTimer hides it, and a pooled portal may come
    // back with the bar still hidden.
    slider->gameObject()->SetActive(true);
    slider->SetEnabled(true);
    slider->interactable = false;
    // The range matches the share of the interval that SetOverflowPortalTimer writes. The bar
    // starts full and runs empty.
    slider->minValue = 0;
    slider->maxValue = 1;
    slider->wholeNumbers = false;
    slider->direction = engine::Slider::Direction::LeftToRight;
    slider->SetValueWithoutNotify(1);
    if (engine::Graphic* g = slider->targetGraphic()) g->raycastTarget = false;
    if (engine::RectTransform* fill = slider->fillRect())
        if (auto* g = fill->gameObject()->GetComponent<engine::Graphic>()) g->raycastTarget = false;
}

void EnemySpawnerBody::ConfigureOverflowPortalTimerText(engine::Label* label, bool preservePrefabLayout) const {
    if (!label) return;
    // Switched on again because an earlier use of the portal may have hidden the label in favour
    // of a slider.
    label->gameObject()->SetActive(true);
    label->SetEnabled(true);
    label->raycastTarget = false;
    // A label from the template keeps its own look; the style below is for a created one.
    if (preservePrefabLayout) return;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = false;
    label->fontSize = std::max(0.1f, overflowPortalTimerFontSize) * kTimerFontUnitsPerPoint;
    label->bold = true;
    label->color = overflowPortalTimerColor;
}

void EnemySpawnerBody::AttachOverflowPortalTimer(OverflowPortalState* state) {
    if (!state || !state->Portal) return;
    // Clears the old display first, so attaching twice can't leave a second created timer behind.
    DestroyOverflowPortalTimer(state);
    engine::Transform* root = &state->Portal->transform();
    engine::Slider* slider = FindOverflowPortalPrefabTimerSlider(root);
    engine::Label* label = FindOverflowPortalPrefabTimerText(root);
    // A slider on the portal wins, then a label on it, and only without both is a text built.
    // Beside a slider the label is hidden, so just one display runs.
    if (slider) {
        state->TimerSliderObject = slider->gameObject();
        state->TimerSlider = slider;
        ConfigureOverflowPortalTimerSlider(slider);
        if (label) label->gameObject()->SetActive(false);
    } else if (label) {
        state->TimerObject = label->gameObject();
        state->TimerText = label;
        // Marks the label as the portal's own: it is emptied at the end, not destroyed, and it
        // moves along as part of the portal.
        state->TimerObjectCreated = false;
        ConfigureOverflowPortalTimerText(label, true);
    } else {
        // The created timer does not hang under the portal. It has to be positioned by
        // PositionOverflowPortalTimer and destroyed separately.
        engine::Transform* parent = world ? &world->transform() : state->Portal->transform().parent();
        auto* canvasObject = GameObject::Create("OverflowPortalPulseTimer", parent);
        auto* rect = canvasObject->AddComponent<engine::RectTransform>();
        rect->sizeDelta = kTimerCanvasSize;
        canvasObject->transform().SetLocalRotationZ(0);
        // A tuned scale of 0.1 gives 0.01 per canvas unit, so the 320 by 90 canvas covers 3.2 by
        // 0.9 units under an unscaled parent.
        const float s = std::max(0.001f, overflowPortalTimerScale) * kTimerCanvasUnitsPerScale;
        canvasObject->transform().SetLocalScale({s, s, 1});
        canvasObject->SetLayer(state->Portal->layer());
        auto* canvas = canvasObject->AddComponent<engine::Canvas>();
        canvas->renderMode = engine::RenderMode::WorldSpace;
        canvas->sortingLayerName = overflowPortalTimerSortingLayer;
        canvas->sortingOrder = overflowPortalTimerSortingOrder;
        auto* textObject = GameObject::Create("TimerText", &canvasObject->transform());
        textObject->AddComponent<engine::RectTransform>()->StretchToParent();
        auto* text = textObject->AddComponent<engine::Label>();
        ConfigureOverflowPortalTimerText(text, false);
        state->TimerObject = canvasObject;
        state->TimerText = text;
        state->TimerObjectCreated = true;
    }
    SetOverflowPortalTimer(state, std::max(0.25f, overflowPortalPulseIntervalSeconds));
}

// 2.34 reads as "2.3s", and a negative rest reads as "0.0s".
std::string EnemySpawnerBody::FormatOverflowPortalTimer(float seconds, int) {
    // Tenths with a point whatever the machine's locale: the game's numbers read the same everywhere.
    return engine::text::FormatPattern(static_cast<double>(std::max(0.0f, seconds)), "0.0") + "s";
}

// Only a created timer needs placing. It runs with every timer update, so the text follows a
// portal that moves.
void EnemySpawnerBody::PositionOverflowPortalTimer(OverflowPortalState* state) const {
    if (!state || !state->TimerObjectCreated || !state->TimerObject || !state->Portal) return;
    state->TimerObject->transform().SetPosition(state->Portal->transform().position() + overflowPortalTimerLocalOffset);
}

// The bar shows the share of the interval that is left: 1.5 s of 6 s gives 0.25. The same floor of
// 0.25 s as in the pulse routine keeps the two in step and the divisor above zero.
void EnemySpawnerBody::SetOverflowPortalTimer(OverflowPortalState* state, float seconds) {
    if (!state) return;
    if (state->TimerSlider)
        state->TimerSlider->SetValueWithoutNotify(
            std::clamp(std::max(0.0f, seconds) / std::max(0.25f, overflowPortalPulseIntervalSeconds), 0.0f, 1.0f));
    if (state->TimerText) {
        PositionOverflowPortalTimer(state);
        std::string text = FormatOverflowPortalTimer(seconds);
        // The countdown calls this every frame, but the text changes only with each tenth, so the
        // label is left alone in between.
        if (text != state->LastTimerText) {
            state->TimerText->SetText(text);
            state->LastTimerText = std::move(text);
        }
    }
}

void EnemySpawnerBody::DestroyOverflowPortalTimer(OverflowPortalState* state) {
    if (!state) return;
    // Only a created object is destroyed. The template's own label and slider belong to the
    // portal, which may go back to the pool, so they are just emptied or hidden.
    if (state->TimerObjectCreated && state->TimerObject) engine::Destroy(state->TimerObject.get());
    else if (state->TimerText) state->TimerText->SetText("");
    if (state->TimerSliderObject) {
        state->TimerSliderObject->SetActive(false);
        if (state->TimerSlider) state->TimerSlider->SetValueWithoutNotify(0);
    }
    // Cleared after use, so a second call finds nothing to do and a late timer update writes
    // nowhere.
    state->TimerObject = nullptr;
    state->TimerText = nullptr;
    state->TimerObjectCreated = false;
    state->TimerSliderObject = nullptr;
    state->TimerSlider = nullptr;
    // Forgotten as well, so the first text of a newly attached timer is never skipped as
    // unchanged.
    state->LastTimerText.clear();
}
