// The overflow portal: while the field stays full it opens (by chance, with a
// cooldown), takes in the normal and big spawns the cap refuses, and every pulse
// releases its own enemy as soon as there is room.
#include "run/OverflowPortal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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
#include "run/PortalEnemy.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"

using engine::BigDouble;
using engine::GameObject;

namespace {

// A created timer: canvas units per world unit follow the tuned scale, and the
// tuned font size is in tenths of a world unit.
constexpr float kTimerCanvasUnitsPerScale = 0.1f;
constexpr float kTimerFontUnitsPerPoint = 12.0f;
// In canvas units: at a tuned scale of 0.1 one unit is 0.01 in the parent's space, so the canvas
// covers 3.2 by 0.9 there.
constexpr engine::Vector2 kTimerCanvasSize{320, 90};

// Draws points in the square until one falls inside the circle, which spreads them evenly over the
// disc's area. A draw succeeds about 79% of the time; after 32 misses the centre is returned, so
// the loop is bounded.
engine::Vector2 RandomInUnitDisc() {
    for (int i = 0; i < 32; ++i) {
        engine::Vector2 p{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
    return {};
}

// The two names differ only in the case of one letter. An object found without a collider doesn't
// end the search; the next name is tried.
engine::Collider2D* FindSpawnPanelByName() {
    for (const char* name : {"OverFlowPortalSpawnPanel", "OverflowPortalSpawnPanel"})
        if (GameObject* g = GameObject::Find(name))
            if (auto* c = g->GetComponent<engine::Collider2D>()) return c;
    return nullptr;
}

// Turns off the portal's own spawning, because PulseRoutine decides when something comes out. A
// prefab without a PortalEnemy passes null here and needs nothing.
void ConfigurePortalEnemyAsDormant(PortalEnemy* portalEnemy) {
    if (portalEnemy) portalEnemy->SetExternalSpawnSuppressed(true);
}

// A pooled object with a usable tag goes back to its pool, an enemy by way of its own Despawn.
// Without a tag or a living PoolManager there is nowhere to return it, so it is destroyed.
void DespawnOrDestroy(GameObject* object) {
    if (!object) return;
    auto* id = object->GetComponent<PooledId>();
    if (id && !PoolManager::IsBlankTag(id->tag) && PoolManager::Instance) {
        if (auto* e = object->GetComponent<EnemyMovement>()) e->Despawn();
        else PoolManager::Instance->ReturnToPool(object);
        return;
    }
    engine::Destroy(object);
}

// Writes back the five flags TryEnsureActive copied. The object may return to a pool, and its next
// use must not start with the flags of an overflow portal.
void RestoreOriginals(OverflowPortal::State* state) {
    if (!state || !state->Movement) return;
    EnemyMovement* e = state->Movement.get();
    e->isElite = state->OriginalIsElite;
    e->isPortal = state->OriginalIsPortal;
    e->canSplit = state->OriginalCanSplit;
    e->isBigEnemy = state->OriginalIsBigEnemy;
    e->useDeathAnimationSequence = state->OriginalUseDeathAnimationSequence;
}

// Depth first, starting with the root itself; the first exact, case-sensitive match wins. Null
// means neither the root nor anything below it has the name.
engine::Transform* FindChildRecursive(engine::Transform* root, std::string_view childName) {
    if (!root) return nullptr;
    if (root->gameObject()->name() == childName) return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (engine::Transform* found = FindChildRecursive(root->GetChild(i), childName)) return found;
    return nullptr;
}

// The named object may carry the slider itself or only hold it further down, so both are tried,
// the object itself first.
engine::Slider* FindPrefabTimerSlider(engine::Transform* root) {
    engine::Transform* t = FindChildRecursive(root, "overflowslider");
    if (!t) t = FindChildRecursive(root, "OverflowSlider");
    if (!t) return nullptr;
    if (auto* s = t->gameObject()->GetComponent<engine::Slider>()) return s;
    return t->gameObject()->GetComponentInChildren<engine::Slider>(true);
}

engine::Label* FindPrefabTimerText(engine::Transform* root) {
    engine::Transform* t = FindChildRecursive(root, "TimerText");
    if (!t) return nullptr;
    if (auto* l = t->gameObject()->GetComponent<engine::Label>()) return l;
    return t->gameObject()->GetComponentInChildren<engine::Label>(true);
}

void ConfigureTimerSlider(engine::Slider* slider) {
    if (!slider) return;
    // DestroyTimer leaves the slider's object inactive, so a portal that comes back from the pool
    // needs it switched on again.
    slider->gameObject()->SetActive(true);
    slider->SetEnabled(true);
    slider->interactable = false;
    // SetTimer writes the remaining share of the pulse interval, hence a range of 0 to 1 without
    // whole-number steps. The bar starts full, and the value is set without notifying listeners.
    slider->minValue = 0;
    slider->maxValue = 1;
    slider->wholeNumbers = false;
    slider->direction = engine::Slider::Direction::LeftToRight;
    slider->SetValueWithoutNotify(1);
    // The bar is display only: neither its target graphic nor its fill may catch pointer input.
    if (engine::Graphic* g = slider->targetGraphic()) g->raycastTarget = false;
    if (engine::RectTransform* fill = slider->fillRect())
        if (auto* g = fill->gameObject()->GetComponent<engine::Graphic>()) g->raycastTarget = false;
}

}  // namespace

// --- availability and resolution ---------------------------------------------------------

bool OverflowPortal::CanUse(Host& host) {
    // The common gate for opening the portal and for taking in spawns. A finished run, a boss
    // timer, the eternal boost or an event closes it, even when a portal already stands.
    const SpawnerTuning& t = host.DesignerRecord();
    if (!t.enableOverflowPortals || host.IsRunOver() || host.IsBossTimerRunning() || host.IsEternalBoost() ||
        host.IsEventRunning())
        return false;
    if (t.maxConcurrentNonBossEnemies < 1) return false;
    // The release prefab is looked up only once the portal prefab is found, so with both missing
    // just the first warning is logged here.
    return ResolvePrefab(host) && ResolveReleasePrefab(host);
}

GameObject* OverflowPortal::ResolvePrefab(const Host& host) {
    if (GameObject* prefab = host.DesignerRecord().overflowPortalPrefab.get()) return prefab;
    // This is asked again on each attempt to open, so the flag keeps the warning to one per
    // OverflowPortal object.
    if (!warnedMissingPrefab_) {
        warnedMissingPrefab_ = true;
        engine::Log::Warning("[EnemySpawner] No overflow portal template; the overflow portal stays closed");
    }
    return nullptr;
}

GameObject* OverflowPortal::ResolveReleasePrefab(const Host& host) {
    const SpawnerTuning& t = host.DesignerRecord();
    // The dedicated enemy comes first, then the chaos event's troll. EstimateEliteHealth uses the
    // same choice when no elite prefab can be measured.
    if (t.overflowPortalSpawnEnemyPrefab) return t.overflowPortalSpawnEnemyPrefab.get();
    if (t.eventChaosTrollPrefab) return t.eventChaosTrollPrefab.get();
    if (!warnedMissingReleasePrefab_) {
        warnedMissingReleasePrefab_ = true;
        engine::Log::Warning("[EnemySpawner] No enemy for the overflow portal to release; the overflow portal stays closed");
    }
    return nullptr;
}

engine::Collider2D* OverflowPortal::ResolveSpawnPanel(Host& host) {
    const SpawnerSceneRefs& refs = host.SceneObjects();
    if (refs.overflowPortalSpawnPanel) return refs.overflowPortalSpawnPanel.get();
    // The search by name runs once, and its result, null included, is handed to the host. After
    // that only the scene references count: the overflow panel, then the general portal panel,
    // then the enemies' spawn panel. The result can still be null.
    if (!triedResolveSpawnPanel_) {
        triedResolveSpawnPanel_ = true;
        engine::Collider2D* found = FindSpawnPanelByName();
        host.RememberOverflowPortalSpawnPanel(found);
        if (found) return found;
    }
    return refs.portalSpawnPanel ? refs.portalSpawnPanel.get() : refs.spawnPanel.get();
}

// --- opening and absorbing ------------------------------------------------------------------

bool OverflowPortal::RollOpenChance(const SpawnerTuning& tuning) {
    // A chance of 1 or more opens without drawing a random number. At 0 a draw would have to be
    // below 0, so the portal doesn't open.
    const float c = std::clamp(tuning.overflowPortalOpenChance, 0.0f, 1.0f);
    return c >= 1.0f || engine::Random::value() < c;
}

// Returns true when a portal stands afterwards, whether it was there before or has just opened. A
// missing prefab or a failed placement returns false without starting the cooldown, so the next
// call may try again.
bool OverflowPortal::TryEnsureActive(Host& host) {
    if (HasActive(host)) return true;
    if (!CanUse(host)) return false;
    const SpawnerTuning& t = host.DesignerRecord();
    const float now = engine::Time::time();
    if (now < nextAllowedTime_) return false;
    if (!RollOpenChance(t)) {
        // A lost roll also costs the full cooldown: lost at 100 s with a cooldown of 20 s, the
        // next roll comes at 120 s at the earliest. Otherwise a string of refused spawns would
        // roll again and again until one won.
        nextAllowedTime_ = now + std::max(0.0f, t.overflowPortalCooldownSeconds);
        return false;
    }
    GameObject* prefab = ResolvePrefab(host);
    if (!prefab) return false;
    engine::Vector2 position{};
    // The random point is only the fallback for PortalPlaceIn. Without any panel the portal opens
    // at the world origin.
    if (engine::Collider2D* area = ResolveSpawnPanel(host)) {
        const engine::Vector3 fallback = host.RandomPointIn(area);
        position = host.PortalPlaceIn(area, prefab, {fallback.x, fallback.y});
    }
    GameObject* portal = host.PlaceFromPool(prefab, {position.x, position.y, 0});
    if (!portal) return false;
    auto* movement = portal->GetComponent<EnemyMovement>();
    // A portal needs an EnemyMovement to have health and be killed, so an object without one is
    // given back at once.
    if (!movement) {
        DespawnOrDestroy(portal);
        return false;
    }
    const BigDouble health = PortalHealth(host);
    auto state = std::make_shared<State>();
    state->Portal = portal;
    state->Movement = movement;
    state->PortalEnemyComponent = portal->GetComponent<PortalEnemy>();
    // These copies must be taken before ConfigureAsOverflowPortal below, or RestoreOriginals would
    // write the portal's own settings back as the originals.
    state->OriginalIsElite = movement->isElite;
    state->OriginalIsPortal = movement->isPortal;
    state->OriginalCanSplit = movement->canSplit;
    state->OriginalIsBigEnemy = movement->isBigEnemy;
    state->OriginalUseDeathAnimationSequence = movement->useDeathAnimationSequence;
    ConfigurePortalEnemyAsDormant(state->PortalEnemyComponent.get());

    // Must come before the pulse routine starts: PulseRoutine ends at once when active_ isn't its
    // own state.
    active_ = state;
    movement->ConfigureAsOverflowPortal(health);
    host.Register(portal, false);
    AttachTimer(host, state.get());
    if (host.CanRunHostRoutines()) state->PulseCoroutine = host.StartHostRoutine(PulseRoutine(host, state));
    // The cooldown counts from the opening, not from the portal's end. A portal that outlives it
    // can be followed by another without a further wait.
    nextAllowedTime_ = now + std::max(0.0f, t.overflowPortalCooldownSeconds);
    engine::Log::Info("[EnemySpawner] Overflow portal opened at " + engine::text::FormatFixed(now, 1) + " s, health " +
                      health.ToString());
    return true;
}

// Opens the portal because of pressure alone, with no refused spawn at hand. Cooldown and stacks
// are checked before TryEnsureActive, so the chance is rolled, and a lost roll paid for, only
// under enough pressure. A tuned threshold of 0 still needs one stack.
bool OverflowPortal::TryOpenForPressure(Host& host) {
    if (!CanUse(host)) return false;
    if (HasActive(host)) return true;
    if (engine::Time::time() < nextAllowedTime_) return false;
    if (host.PressureStacks() < std::max(1, host.DesignerRecord().overflowPortalPressureStacksToOpen)) return false;
    return TryEnsureActive(host);
}

// True means the portal takes in the refused spawn. The prefab is only checked for null and isn't
// stored: what comes out later is the release enemy, at the pulse's own pace. Pressure matters
// only for opening; a standing portal takes spawns in without it.
bool OverflowPortal::TryQueueSpawn(Host& host, GameObject* prefab) {
    if (!prefab || !CanUse(host)) return false;
    if (!HasActive(host) && host.PressureStacks() < std::max(1, host.DesignerRecord().overflowPortalPressureStacksToOpen))
        return false;
    return TryEnsureActive(host) && HasActive(host);
}

// --- health ---------------------------------------------------------------------------------

BigDouble OverflowPortal::EstimateScaledHealth(const Host& host, const BigDouble& baseHealth, bool isBoss) {
    // A base of zero or less counts as 1, so the growth below has something to multiply.
    BigDouble b = baseHealth > BigDouble::Zero ? baseHealth : BigDouble::One;
    const int w = std::max(1, host.CurrentWorld());
    struct Step {
        int upTo;
        double factor;
    };
    // Each row gives the last world of a band and the growth per world inside it. The rows must
    // stay in rising order, and the open-ended last row makes sure that any world number is
    // covered.
    static constexpr Step kSteps[] = {{8, 1.6},   {20, 1.25},  {35, 1.15},
                                      {50, 1.1},  {80, 1.07},  {std::numeric_limits<int>::max(), 1.042}};
    int prev = 0;
    for (const Step& s : kSteps) {
        // Worlds that fall in this band. World 10 takes 8 steps at 1.6 and 2 at 1.25, about 67
        // times the base, and stops there. World 1 already takes one step, so its factor is 1.6.
        const int steps = std::min(w, s.upTo) - prev;
        if (steps > 0) {
            b *= BigDouble::Pow(BigDouble(s.factor), steps);
            prev = s.upTo;
        }
        if (s.upTo >= w) break;
    }
    // The floor of 0.01 keeps a zero or negative multiplier from wiping out the health.
    return b * BigDouble(std::max(0.01f, EternalRunModifierService::GetEnemyHealthMultiplier(isBoss)));
}

// Estimates from the prefab, without spawning it. The first matching flag picks the health field,
// so the order matters: a boss that is also marked elite uses its boss health. The result is at
// least 1, also for a prefab without an EnemyMovement.
BigDouble OverflowPortal::EstimateEnemyHealth(const Host& host, const GameObject* prefab) {
    auto* e = prefab ? prefab->GetComponent<EnemyMovement>() : nullptr;
    if (!e) return BigDouble::One;
    auto scaled = [&host](const BigDouble& h, bool boss) {
        return BigDouble::Max(BigDouble::One, EstimateScaledHealth(host, h, boss));
    };
    if (e->isBoss) return scaled(e->bossHealth, true);
    if (e->isElite) return scaled(e->eliteHealth, false);
    if (e->isSpecialEnemy) return scaled(e->specialEnemyHealth, false);
    if (e->isEventEnemy) return scaled(e->eventHealth, false);
    if (e->canSplit) return scaled(e->splitEnemyHealth, false);
    // Plain enemies grow by 1% per world after the first and skip the bands and the eternal
    // multiplier: world 1 keeps the base, world 11 has about 1.105 times as much.
    const BigDouble m = e->maxHealth > BigDouble::Zero ? e->maxHealth : BigDouble::One;
    return BigDouble::Max(BigDouble::One, m * BigDouble::Pow(BigDouble(1.01), std::max(0, host.CurrentWorld() - 1)));
}

BigDouble OverflowPortal::EstimateEliteHealth(const Host& host) {
    // The strongest elite, else the release template.
    BigDouble best = BigDouble::Zero;
    for (const auto& t : host.DesignerRecord().elitePrefabs)
        if (t && t->GetComponent<EnemyMovement>()) best = BigDouble::Max(best, EstimateEnemyHealth(host, t.get()));
    // An estimate is at least 1, so zero here means that no elite prefab could be measured.
    if (best > BigDouble::Zero) return best;
    return BigDouble::Max(BigDouble::One, EstimateEnemyHealth(host, ResolveReleasePrefab(host)));
}

BigDouble OverflowPortal::ReleaseHealth(const Host& host) {
    // The fraction is held between 0.05 and 1. With an elite of 1000 health and a fraction of 0.4,
    // a release gets 400.
    const float f = std::clamp(host.DesignerRecord().overflowPortalEnemyEliteHealthFraction, 0.05f, 1.0f);
    return BigDouble::Max(BigDouble::One, EstimateEliteHealth(host) * BigDouble(f));
}

BigDouble OverflowPortal::PortalHealth(const Host& host) {
    // Taken from the release's health, not the elite's: a release of 400 and a fraction of 0.5
    // give a portal of 200. As the fraction stops at 1, the portal has no more health than one of
    // its releases.
    const float f = std::clamp(host.DesignerRecord().overflowPortalHealthSpawnEnemyFraction, 0.05f, 1.0f);
    return BigDouble::Max(BigDouble::One, ReleaseHealth(host) * BigDouble(f));
}

int OverflowPortal::EnemiesPerPulse(const SpawnerTuning& tuning) {
    return std::max(1, tuning.overflowPortalBaseEnemiesPerPulse);
}

// --- the pulse cycle ----------------------------------------------------------------------------

engine::Routine OverflowPortal::PulseRoutine(Host& host, StatePtr state) {
    // The routine holds its own StatePtr, so the state outlives a release made while it is
    // suspended. Comparing that with active_ tells it that its portal was let go or replaced.
    for (;;) {
        if (active_ != state) co_return;
        // The floor of 0.25 s makes sure the countdown waits at least a frame, so a tuned interval
        // of 0 can't turn this loop into a spin.
        co_await PulseCountdown(host, state, std::max(0.25f, host.DesignerRecord().overflowPortalPulseIntervalSeconds));
        if (active_ != state || !IsStateAlive(state.get())) co_return;
        if (host.IsBossTimerRunning() || host.IsRunOver() || host.IsEternalBoost()) {
            // Passes false for stopPulse because this is the pulse routine itself; it ends through
            // its own co_return instead of being stopped from within.
            RemoveWithoutKill(host, "boss_or_run_state", false);
            co_return;
        }
        co_await ReleasePulse(host, state);
    }
}

// Counts down in frame time and refreshes the timer once a frame. It also returns early when the
// portal is gone, so the caller must check the state again before releasing.
engine::Routine OverflowPortal::PulseCountdown(Host& host, StatePtr state, float duration) {
    float remaining = std::max(0.0f, duration);
    while (remaining > 0) {
        if (active_ != state || !IsStateAlive(state.get())) co_return;
        SetTimer(host, state.get(), remaining);
        co_await engine::NextFrame{};
        remaining -= engine::Time::deltaTime();
    }
    SetTimer(host, state.get(), 0);
}

engine::Routine OverflowPortal::ReleasePulse(Host& host, StatePtr state) {
    if (!state) co_return;
    const int n = EnemiesPerPulse(host.DesignerRecord());
    // Spreads the burst so that the first release comes at its start and the last at its end: 4
    // enemies over 1.5 s leave gaps of 0.5 s. A single enemy has no gap, which also avoids
    // dividing by zero. Waiting for room stretches the burst.
    const float gap =
        n >= 2 ? std::max(0.1f, host.DesignerRecord().overflowPortalBurstDurationSeconds) / static_cast<float>(n - 1) : 0.0f;
    for (int i = 0; i < n; ++i) {
        if (active_ != state || !IsStateAlive(state.get()) || host.IsRunOver() || host.IsBossTimerRunning()) co_return;
        co_await WaitForReleaseSlot(host, state);
        // The wait above can end for other reasons than free room, and the run or the portal may
        // have changed meanwhile, so the conditions are checked again.
        if (host.IsRunOver() || host.IsBossTimerRunning()) co_return;
        if (active_ != state || !IsStateAlive(state.get())) co_return;
        if (host.IsCrowdFull()) co_return;
        engine::Vector2 center{};
        if (state->Portal) {
            // Read anew for each release, so the enemies appear around the place where the portal
            // is now.
            const engine::Vector3 p = state->Portal->transform().position();
            center = {p.x, p.y};
        }
        // One failed release gives up the rest of this pulse; PulseRoutine then starts the next
        // countdown.
        if (!SpawnRelease(host, ReleasePosition(host, center))) co_return;
        SetTimer(host, state.get(), 0);
        if (gap > 0 && i < n - 1) co_await engine::WaitForSeconds(gap);
    }
}

// Holds a release back while the field is full, with no time limit. Each round adds a pressure
// stack: with an interval of 2 s and a field that clears after 5 s, stacks come at 0, 2 and 4 s,
// and the wait ends at 6 s.
engine::Routine OverflowPortal::WaitForReleaseSlot(Host& host, StatePtr state) {
    for (;;) {
        if (host.IsRunOver() || !host.IsCrowdFull() || host.IsBossTimerRunning()) co_return;
        if (active_ != state || !IsStateAlive(state.get())) co_return;
        SetTimer(host, state.get(), 0);
        host.AddPressureStack();
        co_await engine::WaitForSeconds(std::max(0.05f, host.DesignerRecord().overflowStackIntervalSeconds));
    }
}

// --- releases ---------------------------------------------------------------------------------------

bool OverflowPortal::SpawnRelease(Host& host, engine::Vector2 position) {
    // Checked here as well as in the pulse, so a call can't place an enemy once the run has left
    // normal farming. False tells ReleasePulse to stop.
    if (host.IsRunOver() || host.IsBossTimerRunning() || host.IsEternalBoost()) return false;
    if (host.IsCrowdFull()) return false;
    GameObject* prefab = ResolveReleasePrefab(host);
    if (!prefab) return false;
    GameObject* troll = host.PlaceFromPool(prefab, {position.x, position.y, 0});
    if (!troll) return false;
    if (auto* e = troll->GetComponent<EnemyMovement>()) {
        // Set up before Register, so the host takes in the enemy with its release health and
        // settings already in place.
        e->ConfigureAsOverflowPortalSpawn(ReleaseHealth(host));
        e->RefreshStatusIndicatorVisibility();
    }
    host.Register(troll, true);
    PlaySpawnEffect(host, position);
    const float fade = host.DesignerRecord().overflowPortalSpawnFadeSeconds;
    // The fade gets a Ref, not a raw pointer, because the enemy can be gone before the fade is
    // over.
    if (fade > 0 && host.CanRunHostRoutines()) host.StartHostRoutine(FadeInSpawn(engine::Ref<GameObject>(troll), fade));
    host.RecoverPressureOnSpawn();
    return true;
}

// Picks a point in the disc around the portal, then applies the castle's minimum distance. The
// push can carry the point outside the spawn radius; the distance to the castle wins. A minimum of
// 0 or less turns it off.
engine::Vector2 OverflowPortal::ReleasePosition(const Host& host, engine::Vector2 center) {
    const SpawnerTuning& t = host.DesignerRecord();
    const engine::Vector2 d = RandomInUnitDisc();
    const float r = std::max(0.0f, t.overflowPortalSpawnRadius);
    engine::Vector2 p{center.x + d.x * r, center.y + d.y * r};
    const float minDistance = t.overflowPortalSpawnMinCastleDistance;
    if (const LifeManager* castle = host.SceneObjects().lifeManager.get(); castle && minDistance > 0) {
        const engine::Vector3 c = castle->transform().position();
        const float dx = p.x - c.x, dy = p.y - c.y;
        const float dist = std::sqrt(dx * dx + dy * dy);
        // With the castle at (0, 0) and a minimum of 2, a point at (0.6, 0.8) is 1 away and moves
        // to (1.2, 1.6). Below 0.001 there is no usable direction, so the point goes straight to
        // the castle's right.
        if (dist < minDistance) {
            // Pushed out along the same line, so a release never lands on the castle.
            p = dist > 0.001f ? engine::Vector2{c.x + dx / dist * minDistance, c.y + dy / dist * minDistance}
                              : engine::Vector2{c.x + minDistance, c.y};
        }
    }
    return p;
}

void OverflowPortal::PlaySpawnEffect(const Host& host, engine::Vector2 position) {
    const SpawnerTuning& t = host.DesignerRecord();
    if (!t.overflowPortalUseSpawnParticles) return;
    GameObject* root = host.FieldRoot();
    auto* go = GameObject::Create("OverflowPortalSpawnEffect", root ? &root->transform() : nullptr);
    go->transform().SetPosition({position.x, position.y, 0});
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    // Stopped and cleared before the settings are written, so no particle with default values is
    // left over.
    ps->Stop(true, engine::StopBehavior::StopEmittingAndClear);
    ps->main.duration = 0.25f;
    ps->main.loop = false;
    ps->main.startLifetime = engine::MinMaxFloat::Range(0.16f, 0.32f);
    ps->main.startSpeed = engine::MinMaxFloat::Range(0.12f, 0.55f);
    ps->main.startSize = engine::MinMaxFloat::Range(0.035f, 0.095f);
    ps->main.startColor = engine::MinMaxColor::TwoColors({0.42f, 0.9f, 1.0f, 0.72f}, {0.9f, 0.45f, 1.0f, 0.5f});
    ps->main.simulationSpace = engine::SimulationSpace::World;
    ps->main.maxParticles = 24;
    // No steady stream: the whole effect is one burst of 16 particles at the start, within the
    // limit of 24.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 16}};
    ps->shape.type = engine::ParticleShape::Circle;
    ps->shape.radius = 0.14f;
    ps->sortingLayerName = t.overflowPortalTimerSortingLayer;
    // One step above the timer's sorting order, so the burst is drawn over it on the same layer.
    ps->sortingOrder = t.overflowPortalTimerSortingOrder + 1;
    ps->Play();
    // The particles live 0.32 s at most, so they are gone well before the object is removed.
    engine::Destroy(go, 0.8f);
}

engine::Routine OverflowPortal::FadeInSpawn(engine::Ref<GameObject> enemy, float duration) {
    if (!enemy || duration <= 0) co_return;
    struct Faded {
        engine::Ref<engine::SpriteRenderer> renderer;
        engine::Color color;
    };
    std::vector<Faded> faded;
    // Keeps each renderer's own colour, as the parts may differ in alpha. Halfway through, a part
    // with alpha 0.8 stands at 0.4, so the proportions hold.
    for (auto* r : enemy->GetComponentsInChildren<engine::SpriteRenderer>(true)) faded.push_back({r, r->color});
    if (faded.empty()) co_return;
    // Hidden before the first wait, so the enemy doesn't flash up at full strength for a frame.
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
    // The loop ends before the share reaches 1, so the exact colours are put back here.
    for (auto& f : faded)
        if (f.renderer) f.renderer->color = f.color;
}

// --- life and end ---------------------------------------------------------------------------------------

bool OverflowPortal::IsStateAlive(const State* state) {
    // An inactive object counts as gone, which also covers a portal that was switched off without
    // being marked dead. Without an EnemyMovement, being active is enough.
    if (!state || !state->Portal || !state->Portal->activeInHierarchy()) return false;
    const EnemyMovement* e = state->Movement ? state->Movement.get() : state->Portal->GetComponent<EnemyMovement>();
    if (!e) return true;
    if (e->isDead) return false;
    return e->isActiveAndEnabled();
}

// More than a query: when it finds that the portal has died, it also cleans up, stopping the
// pulse, removing the timer and restoring the flags. The object itself is left alone.
bool OverflowPortal::HasActive(Host& host) {
    if (!active_) return false;
    if (IsStateAlive(active_.get())) return true;
    StatePtr dead = active_;
    ReleaseState(host, dead, true, true);
    return false;
}

void OverflowPortal::ReleaseState(Host& host, const StatePtr& state, bool restoreOriginals, bool stopPulse) {
    if (!state) return;
    StatePtr keep = state;  // the caller's pointer may be the member cleared below
    // The routine is stopped while its handle is still valid; the handle is cleared afterwards.
    // With stopPulse false the handle is only forgotten, and the routine must end on its own.
    if (stopPulse) host.StopHostRoutine(keep->PulseCoroutine);
    keep->PulseCoroutine = {};
    DestroyTimer(keep.get());
    if (restoreOriginals) RestoreOriginals(keep.get());
    // Only this state's own claim is cleared, so releasing an older state can't drop a newer
    // portal.
    if (active_ == keep) active_.reset();
}

// Lets go of the portal but leaves its object on the field; RemoveWithoutKill takes the object
// away too.
void OverflowPortal::Release(Host& host) {
    if (active_) ReleaseState(host, active_, true, true);
}

// Ends the portal without treating it as a kill. The reason goes only into the log.
void OverflowPortal::RemoveWithoutKill(Host& host, std::string_view reason, bool stopPulse) {
    if (!active_) return;
    StatePtr state = active_;
    engine::Ref<GameObject> portal = state->Portal;
    // Comes before the object is handed back, so it reaches the pool with its flags restored and
    // its timer cleared.
    ReleaseState(host, state, true, stopPulse);
    engine::Log::Info("[EnemySpawner] Overflow portal removed (" + std::string(reason) + ")");
    if (!portal) return;
    GameObject* object = portal.get();
    // The host forgets the object before it is despawned or destroyed, so its register doesn't
    // keep an entry for it. Crowd scaling is refreshed last, once the portal no longer counts.
    host.ForgetWithoutKill(object);
    DespawnOrDestroy(object);
    host.RefreshCrowdScaling();
}

// --- the timer over the portal ------------------------------------------------------------------------------

void OverflowPortal::ConfigureTimerText(const Host& host, engine::Label* label, bool preservePrefabLayout) {
    if (!label) return;
    label->gameObject()->SetActive(true);
    label->SetEnabled(true);
    label->raycastTarget = false;
    // A label from the prefab keeps its own look; only one created in code takes font, colour and
    // alignment from the tuning.
    if (preservePrefabLayout) return;
    const SpawnerTuning& t = host.DesignerRecord();
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->wordWrap = false;
    label->fontSize = std::max(0.1f, t.overflowPortalTimerFontSize) * kTimerFontUnitsPerPoint;
    label->bold = true;
    label->color = t.overflowPortalTimerColor;
}

void OverflowPortal::AttachTimer(const Host& host, State* state) {
    if (!state || !state->Portal) return;
    // Clears any earlier timer first, so attaching twice doesn't leave a second canvas behind.
    DestroyTimer(state);
    const SpawnerTuning& t = host.DesignerRecord();
    engine::Transform* root = &state->Portal->transform();
    engine::Slider* slider = FindPrefabTimerSlider(root);
    engine::Label* label = FindPrefabTimerText(root);
    if (slider) {
        state->TimerSliderObject = slider->gameObject();
        state->TimerSlider = slider;
        ConfigureTimerSlider(slider);
        // The slider wins over a label. TimerText stays null in this case, so SetTimer moves only
        // the bar.
        if (label) label->gameObject()->SetActive(false);
    } else if (label) {
        state->TimerObject = label->gameObject();
        state->TimerText = label;
        state->TimerObjectCreated = false;
        ConfigureTimerText(host, label, true);
    } else {
        // The created canvas hangs under the field root rather than the portal, so the portal's
        // scale and rotation don't distort it. In return PositionTimer must move it along and
        // DestroyTimer must destroy it.
        GameObject* world = host.FieldRoot();
        engine::Transform* parent = world ? &world->transform() : state->Portal->transform().parent();
        auto* canvasObject = GameObject::Create("OverflowPortalPulseTimer", parent);
        auto* rect = canvasObject->AddComponent<engine::RectTransform>();
        rect->sizeDelta = kTimerCanvasSize;
        canvasObject->transform().SetLocalRotationZ(0);
        const float s = std::max(0.001f, t.overflowPortalTimerScale) * kTimerCanvasUnitsPerScale;
        canvasObject->transform().SetLocalScale({s, s, 1});
        canvasObject->SetLayer(state->Portal->layer());
        auto* canvas = canvasObject->AddComponent<engine::Canvas>();
        canvas->renderMode = engine::RenderMode::WorldSpace;
        canvas->sortingLayerName = t.overflowPortalTimerSortingLayer;
        canvas->sortingOrder = t.overflowPortalTimerSortingOrder;
        auto* textObject = GameObject::Create("TimerText", &canvasObject->transform());
        textObject->AddComponent<engine::RectTransform>()->StretchToParent();
        auto* text = textObject->AddComponent<engine::Label>();
        ConfigureTimerText(host, text, false);
        state->TimerObject = canvasObject;
        state->TimerText = text;
        state->TimerObjectCreated = true;
    }
    // Shows the full interval at once and, for a created canvas, also puts it over the portal for
    // the first time.
    SetTimer(host, state, std::max(0.25f, t.overflowPortalPulseIntervalSeconds));
}

// Negative time shows as 0.0s. With a single decimal the text stays the same over several frames,
// which the comparison in SetTimer makes use of.
std::string OverflowPortal::FormatTimer(float seconds) {
    // Tenths with a point whatever the machine's locale: the game's numbers read the same everywhere.
    return engine::text::FormatPattern(static_cast<double>(std::max(0.0f, seconds)), "0.0") + "s";
}

void OverflowPortal::PositionTimer(const Host& host, State* state) {
    // Only a created timer is moved; one from the prefab sits below the portal and follows it
    // anyway.
    if (!state || !state->TimerObjectCreated || !state->TimerObject || !state->Portal) return;
    state->TimerObject->transform().SetPosition(state->Portal->transform().position() +
                                                host.DesignerRecord().overflowPortalTimerLocalOffset);
}

void OverflowPortal::SetTimer(const Host& host, State* state, float seconds) {
    if (!state) return;
    // The bar shows the share left: 1 s of a 4 s interval gives 0.25. The interval has the same
    // floor of 0.25 s as in PulseRoutine, so a countdown starts with a full bar.
    if (state->TimerSlider)
        state->TimerSlider->SetValueWithoutNotify(std::clamp(
            std::max(0.0f, seconds) / std::max(0.25f, host.DesignerRecord().overflowPortalPulseIntervalSeconds), 0.0f,
            1.0f));
    if (state->TimerText) {
        // Done even when the text hasn't changed, so the timer keeps up with a moving portal.
        PositionTimer(host, state);
        std::string text = FormatTimer(seconds);
        if (text != state->LastTimerText) {
            state->TimerText->SetText(text);
            state->LastTimerText = std::move(text);
        }
    }
}

void OverflowPortal::DestroyTimer(State* state) {
    if (!state) return;
    // Only a canvas made by AttachTimer is destroyed. A label from the prefab belongs to the
    // portal, which may be used again, so it is just emptied.
    if (state->TimerObjectCreated && state->TimerObject) engine::Destroy(state->TimerObject.get());
    else if (state->TimerText) state->TimerText->SetText("");
    if (state->TimerSliderObject) {
        state->TimerSliderObject->SetActive(false);
        if (state->TimerSlider) state->TimerSlider->SetValueWithoutNotify(0);
    }
    // With the references gone, a second call finds nothing to do; both AttachTimer and
    // ReleaseState call this without checking first.
    state->TimerObject = nullptr;
    state->TimerText = nullptr;
    state->TimerObjectCreated = false;
    state->TimerSliderObject = nullptr;
    state->TimerSlider = nullptr;
    state->LastTimerText.clear();
}
