// Elites: the mid-wave rolls at a wave's checkpoints, the portal elites' chains and
// the flights that announce them, which protected kinds a wave may roll, and where
// portals may stand.
#include "run/EliteSpawns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/SpriteRenderer.h"
#include "run/BonusGoblinOdds.h"
#include "run/ElitePortalBurstFx.h"
#include "run/ElitePortalChains.h"
#include "run/EliteRoster.h"
#include "run/EnemyList.h"
#include "run/PortalEnemy.h"
#include "run/SpawnerSceneRefs.h"
#include "run/SpawnerTuning.h"
#include "state/StatLedger.h"

using engine::GameObject;

namespace {

// Null gives 0, so a missing object can still be turned into a key without a crash.
int IdOf(const GameObject* g) { return g ? g->GetInstanceID() : 0; }

// The portal panel wins over the general one. With neither set this is null, and PortalPlace then
// returns its fallback position.
const engine::Collider2D* PortalArea(const SpawnerSceneRefs& refs) {
    return refs.portalSpawnPanel ? refs.portalSpawnPanel.get() : refs.spawnPanel.get();
}

}  // namespace

// --- kinds ----------------------------------------------------------------------------------

EliteSpawns::Kind EliteSpawns::KindOf(const GameObject* prefab) {
    // The kind is read from the template's drop type. A null template, or one without
    // EnemyMovement, is Other, which HasRollableKind is never asked about.
    auto* e = prefab ? prefab->GetComponent<EnemyMovement>() : nullptr;
    if (!e) return Kind::Other;
    switch (e->eliteDropType) {
        case EnemyMovement::EliteDropType::LootBox: return Kind::BlueLootBox;
        case EnemyMovement::EliteDropType::Sandglass: return Kind::YellowGold;
        default: return Kind::Other;
    }
}

bool EliteSpawns::IsEligibleTemplate(const GameObject* prefab) { return prefab && prefab->GetComponent<EnemyMovement>(); }

bool EliteSpawns::IsPortalTemplate(const GameObject* prefab) { return prefab && prefab->GetComponent<PortalEnemy>(); }

int EliteSpawns::CountConfiguredTypes(const Host& host) {
    const auto& elitePrefabs = host.DesignerRecord().elitePrefabs;
    int n = 0;
    // The index is the slot in elitePrefabs, which is also what the unlock check expects, so empty
    // slots are skipped but still count towards the numbering.
    for (size_t i = 0; i < elitePrefabs.size(); ++i)
        if (elitePrefabs[i] && host.IsEliteUnlockedForSpawn(static_cast<int>(i))) ++n;
    return n;
}

float EliteSpawns::SpawnChance(const Host& host, const GameObject* prefab, float defaultChance) {
    float chance = std::clamp(defaultChance, 0.0f, 1.0f);
    const EliteBadLuck& badLuck = host.BadLuck();
    // The bad-luck chance replaces the default only while the protection is on and this wave has
    // checks; the clamped default goes along as the value to fall back on.
    if (host.DesignerRecord().enableEliteBadLuckProtection && badLuck.ChecksThisWave() > 0)
        chance = badLuck.CheckChanceOr(KindOf(prefab), chance);
    // The worn elite-chance prefixes' rows (never below 0).
    const float bonus = std::max(0.0f, StatLedger::Game().Sum(Stat::EliteSpawnChance, SourceKind::LegendaryAffixes));
    // The bonus is relative, not added: a chance of 0.03 with a bonus of 0.5 becomes 0.03 * 1.5 =
    // 0.045. The clamp below keeps a large bonus from passing 1.
    if (bonus > 0) chance *= 1.0f + bonus;
    return std::clamp(chance, 0.0f, 1.0f);
}

// --- mid-wave elites ----------------------------------------------------------------------------

bool EliteSpawns::TrySpawnMidWave(Host& host, int& elitesSpawned, int maxElites) {
    const SpawnerTuning& t = host.DesignerRecord();
    const SpawnerSceneRefs& refs = host.SceneObjects();
    const auto& elitePrefabs = t.elitePrefabs;
    if (elitePrefabs.empty() || elitesSpawned >= maxElites) return false;
    // While the boss timer runs, checkpoints place nothing unless the eternal boost is on. Like
    // the other early returns here, this does not count as a miss.
    if (host.IsBossTimerRunning() && !host.IsEternalBoost()) return false;
    EliteRoster& elites = host.Elites();
    const int active = elites.ActiveKinds();
    // At most three kinds stand at once, fewer if fewer are unlocked, and the wave's own cap still
    // applies. With 4 unlocked, 1 active, a cap of 2 and none spawned: min(4, 3) - 1 = 2, then
    // min(2, 2) = 2 may be placed now.
    int room = std::max(0, std::min(CountConfiguredTypes(host), 3) - active);
    room = std::min(room, maxElites - elitesSpawned);
    if (room <= 0) return false;
    // Misses are counted in either mode, but they force a spawn only while the protection is off.
    bool guaranteed = !t.enableEliteBadLuckProtection && elites.Misses() >= 40;
    int placed = 0;
    for (size_t i = 0; i < elitePrefabs.size(); ++i) {
        GameObject* prefab = elitePrefabs[i].get();
        if (!prefab || !host.IsEliteUnlockedForSpawn(static_cast<int>(i)) || elites.IsActive(prefab)) continue;
        const bool portal = IsPortalTemplate(prefab);
        const float chance = SpawnChance(host, prefab, DefaultCheckChance);
        // A guarantee skips the roll but not the checks above, so a locked or already active kind
        // is still passed over.
        if (!guaranteed && engine::Random::value() > chance) continue;
        engine::Vector2 position{};
        if (portal) {
            const engine::Collider2D* area = PortalArea(refs);
            engine::Vector2 fallback{};
            if (area) {
                const engine::Vector3 p = host.RandomPointIn(area);
                fallback = {p.x, p.y};
            }
            // A portal searches for a spot clear of the other portals, while any other elite takes
            // a plain random point. The fallback is used only when there is no area.
            position = PortalPlace(host, area, prefab, fallback);
        } else if (refs.spawnPanel) {
            const engine::Vector3 p = host.RandomPointIn(refs.spawnPanel.get());
            position = {p.x, p.y};
        }
        GameObject* object = SpawnWithPortal(host, prefab, position, nullptr);
        if (!object) continue;  // a guarantee carries on to the next kind
        host.Register(object, true);
        // Tracking makes IsActive true for this template, so a second slot holding the same one is
        // skipped later in this loop.
        elites.Track(prefab, object);
        host.BadLuck().MarkSpawn(KindOf(prefab));
        if (portal) StartChain(host, object, prefab);
        ++elitesSpawned;
        ++placed;
        // One placed elite uses up the guarantee; the kinds after it have to pass their own roll
        // again.
        guaranteed = false;
        if (placed >= room || elitesSpawned >= maxElites) {
            elites.ResetMisses();
            return true;
        }
    }
    if (placed > 0) {
        elites.ResetMisses();
        return true;
    }
    // Reached only when the whole list was tried and nothing was placed. Any placement resets the
    // count instead.
    elites.NoteMiss();
    return false;
}

GameObject* EliteSpawns::SpawnWithPortal(Host& host, GameObject* prefab, engine::Vector2 position, GameObject* parent) {
    const SpawnerTuning& t = host.DesignerRecord();
    // Both the elite and its portal effect go under this parent, so the field root has to be
    // filled in before either is placed.
    if (!parent) parent = host.FieldRoot();
    GameObject* object = host.PlaceFromPoolUnder(prefab, {position.x, position.y, 0}, parent);
    if (!object) return nullptr;
    // The effect takes the position of the placed object rather than the requested one, so the two
    // match. Without a portal template the elite simply appears with no effect.
    if (t.portalPrefab) host.PlaceFromPoolUnder(t.portalPrefab.get(), object->transform().position(), parent);
    // Either goblin template restarts the goblin odds, whichever path led to the spawn, because
    // the check sits here and not in the callers.
    if (prefab == t.goblinPrefab.get() || prefab == t.eventBigGoblinEnemyPrefab.get()) {
        host.Goblin().StartOver();
    }
    return object;
}

// --- portal chains ------------------------------------------------------------------------------------

bool EliteSpawns::IsChainAnchorAlive(const GameObject* portal) {
    // A ref can still point to an object that has been switched off, so existing is not enough:
    // the object and its EnemyMovement must be active and the enemy not dead.
    if (!portal || !portal->activeInHierarchy()) return false;
    auto* e = portal->GetComponent<EnemyMovement>();
    return e && e->isActiveAndEnabled() && !e->isDead;
}

void EliteSpawns::StartChain(Host& host, GameObject* anchor, GameObject* prefab) {
    if (!anchor || !prefab || !host.CanRunHostRoutines()) return;
    // SetChain overwrites the entry for this id. An older routine has to be stopped first, or it
    // would keep running with no handle left to stop it.
    StopChain(host, anchor);
    host.PortalChains().SetChain(
        IdOf(anchor), host.StartHostRoutine(ChainRoutine(host, engine::Ref<GameObject>(anchor), engine::Ref<GameObject>(prefab))));
}

void EliteSpawns::StopChain(Host& host, GameObject* anchor) {
    if (!anchor) return;
    // Only the routine ends here. Flights already in the air are stopped separately, through
    // StopFlightsOf or StopAllFlights.
    if (std::optional<engine::RoutineHandle> handle = host.PortalChains().TakeChain(IdOf(anchor)))
        host.StopHostRoutine(*handle);
}

void EliteSpawns::StopAllChains(Host& host) {
    // The map is emptied before the first routine is stopped, so nothing that happens during a
    // stop can disturb this loop.
    for (auto& [id, handle] : host.PortalChains().TakeAllChains()) host.StopHostRoutine(handle);
    host.PortalChains().StopAllFlights();
}

engine::Routine EliteSpawns::ChainRoutine(Host& host, engine::Ref<GameObject> anchor, engine::Ref<GameObject> prefab) {
    // Taken before the first wait, because the anchor may be gone when the chain ends and its
    // entry must still be found.
    const int anchorId = IdOf(anchor.get());
    engine::Ref<GameObject> previous = anchor;
    // The anchor counts as the first portal, so with PortalMaxPerChain at 3 the routine adds two
    // more: one after the first interval and one after the second.
    int count = 1;
    // The floor of 0.1 seconds keeps a zero or negative setting from placing the portals back to
    // back.
    const float interval = std::max(0.1f, host.DesignerRecord().elitePortalSpawnIntervalSeconds);
    for (;;) {
        co_await engine::WaitForSeconds(interval);
        // Everything may have changed during the wait, so both refs are checked again. The chain
        // depends on the anchor alone: if it dies, no more portals come, even while a later one
        // still stands.
        if (!IsChainAnchorAlive(anchor.get()) || !prefab) {
            host.PortalChains().ForgetChain(anchorId);
            co_return;
        }
        const engine::Collider2D* area = PortalArea(host.SceneObjects());
        const engine::Vector3 a = anchor->transform().position();
        // The anchor's own position is the fallback, so without any area the new portal stands on
        // the anchor.
        const engine::Vector2 position = PortalPlace(host, area, prefab.get(), {a.x, a.y});
        GameObject* object = SpawnWithPortal(host, prefab.get(), position, nullptr);
        if (!object) {
            host.PortalChains().ForgetChain(anchorId);
            co_return;
        }
        host.Register(object, true);
        host.Elites().Track(prefab.get(), object);
        // The flight starts at the latest portal, or at the anchor if that one has died meanwhile.
        // The anchor was found alive just after the wait.
        if (host.DesignerRecord().enableElitePortalBurstFx)
            PlayBurstFx(host, IsChainAnchorAlive(previous.get()) ? previous.get() : anchor.get(), object);
        previous = object;
        // The entry is removed as soon as the chain is full, without another wait, so the list
        // holds no finished chain.
        if (++count >= PortalMaxPerChain) {
            host.PortalChains().ForgetChain(anchorId);
            co_return;
        }
    }
}

// --- the flights between chain portals ----------------------------------------------------------------

void EliteSpawns::ResolveBurstSorting(const Host& host, const GameObject* from, const GameObject* to, std::string& layer,
                                      int& order) {
    // These defaults stay when neither portal has an active sprite. Otherwise the first one found
    // decides, with the start portal asked before the end portal: order 5 with an offset of 2
    // gives 7.
    const int offset = host.DesignerRecord().elitePortalBurstSortingOrderOffset;
    layer = "Default";
    order = offset;
    for (const GameObject* g : {from, to}) {
        if (!g) continue;
        for (auto* r : g->GetComponentsInChildren<engine::SpriteRenderer>(false))
            if (r->isActiveAndEnabled()) {
                layer = r->sortingLayerName;
                order = r->sortingOrder + offset;
                return;
            }
    }
}

void EliteSpawns::PlayBurstFx(Host& host, GameObject* fromPortal, GameObject* toPortal) {
    const SpawnerTuning& t = host.DesignerRecord();
    if (!t.enableElitePortalBurstFx || !fromPortal || !toPortal || fromPortal == toPortal) return;
    // Finished flights are cleared whenever a new one starts, so the list does not grow over a
    // long run.
    host.PortalChains().PruneFlights();
    GameObject* world = host.FieldRoot();
    engine::Transform* parent = world ? &world->transform() : &host.OwnTransform();
    auto* go = GameObject::Create("ElitePortalBurstFx", parent);
    std::string layer;
    int order = 0;
    ResolveBurstSorting(host, fromPortal, toPortal, layer, order);
    auto* fx = go->AddComponent<ElitePortalBurstFx>();
    // Configure is what gives the new component its endpoints and look, so it runs before the
    // flight is listed and can be reached by others.
    fx->Configure(fromPortal, toPortal, parent, t.elitePortalBurstProjectilePrefab.get(), t.elitePortalBurstStartPrefab.get(),
                  t.elitePortalBurstImpactPrefab.get(), layer, t.elitePortalBurstTravelDuration,
                  t.elitePortalBurstArcHeight, t.elitePortalBurstJitter, t.elitePortalBurstScale,
                  t.elitePortalBurstStartColor, t.elitePortalBurstEndColor, order);
    host.PortalChains().AddFlight(fx);
}

// --- bad luck: which protected kinds a wave may roll ------------------------------------------------

bool EliteSpawns::HasRollableKind(const Host& host, Kind kind) {
    const auto& elitePrefabs = host.DesignerRecord().elitePrefabs;
    for (size_t i = 0; i < elitePrefabs.size(); ++i) {
        const GameObject* t = elitePrefabs[i].get();
        // A kind already on the field does not count as rollable, since TrySpawnMidWave would skip
        // it anyway.
        if (t && KindOf(t) == kind && host.IsEliteUnlockedForSpawn(static_cast<int>(i)) && !host.Elites().IsActive(t))
            return true;
    }
    return false;
}

void EliteSpawns::PrepareBadLuckForWave(Host& host, int checkCount) {
    // PrepareWave is called even for a wave without checks or with the protection off; both kinds
    // are then passed as not rollable.
    const bool tracked = checkCount > 0 && host.DesignerRecord().enableEliteBadLuckProtection;
    host.BadLuck().PrepareWave(host.DesignerRecord(), checkCount, tracked && HasRollableKind(host, Kind::BlueLootBox),
                               tracked && HasRollableKind(host, Kind::YellowGold));
}

// --- where portals may stand --------------------------------------------------------------------------

float EliteSpawns::EstimatePortalRadius(const GameObject* object, float fallbackRadius) {
    // The floor of 0.01 keeps the result above zero even with a zero or negative setting.
    const float fallback = std::max(0.01f, fallbackRadius);
    if (!object) return fallback;
    float best = 0;
    // Inactive children are included, though disabled colliders are not. The largest single
    // half-size counts, not the span of all parts together: extents of 0.6 by 0.4 give 0.6.
    for (auto* c : object->GetComponentsInChildren<engine::Collider2D>(true)) {
        if (!c->enabled()) continue;
        const engine::Bounds b = c->bounds();
        if (b.extents.x <= 0 && b.extents.y <= 0) continue;
        best = std::max(best, std::max(b.extents.x, b.extents.y));
    }
    if (best > 0) return best;
    // Sprites are measured only when no collider had a size. Their bounds are full widths and
    // heights, hence the half: 1.6 by 1.0 gives 0.8.
    for (auto* r : object->GetComponentsInChildren<engine::Renderer2D>(true)) {
        if (!r->enabled()) continue;
        const engine::Rect b = r->bounds();
        if (b.width <= 0 && b.height <= 0) continue;
        best = std::max(best, std::max(b.width, b.height) * 0.5f);
    }
    return best > 0 ? best : fallback;
}

float EliteSpawns::LargestActivePortalRadius(const Host& host) {
    const float fallback = host.DesignerRecord().elitePortalFallbackRadius;
    // Stays 0 when no living portal is on the field, which PortalPlace takes as the sign to use
    // the template's own radius.
    float best = 0;
    for (const auto& ref : host.FieldEnemies()) {
        const GameObject* g = ref.get();
        if (!g || !g->activeInHierarchy()) continue;
        auto* e = g->GetComponent<EnemyMovement>();
        if (!e || !e->isPortal || e->isDead) continue;
        best = std::max(best, EstimatePortalRadius(g, fallback));
    }
    return best;
}

float EliteSpawns::MinPortalEdgeClearance(const Host& host, engine::Vector2 candidate, float candidateRadius) {
    const float fallback = host.DesignerRecord().elitePortalFallbackRadius;
    // With no other portal the clearance stays infinite, so any gap is met at the first try.
    float best = std::numeric_limits<float>::infinity();
    for (const auto& ref : host.FieldEnemies()) {
        const GameObject* g = ref.get();
        if (!g || !g->activeInHierarchy()) continue;
        auto* e = g->GetComponent<EnemyMovement>();
        if (!e || !e->isPortal || e->isDead) continue;
        const engine::Vector3 p = g->transform().position();
        const float d = std::hypot(candidate.x - p.x, candidate.y - p.y);
        // The distance between edges, negative when the circles overlap: centres 2 apart with
        // radii 0.8 and 0.6 leave 0.6, while centres 1 apart give -0.4.
        best = std::min(best, d - (EstimatePortalRadius(g, fallback) + candidateRadius));
    }
    return best;
}

engine::Vector2 EliteSpawns::PortalPlace(const Host& host, const engine::Collider2D* area, const GameObject* prefab,
                                         engine::Vector2 fallbackPosition) {
    if (!area) return fallbackPosition;
    const SpawnerTuning& t = host.DesignerRecord();
    // At least one try is made, so with an area the result is always a point drawn from it and
    // never the fallback.
    const int tries = std::max(1, t.elitePortalSpawnSearchAttempts);
    const float own = EstimatePortalRadius(prefab, t.elitePortalFallbackRadius);
    const float largest = LargestActivePortalRadius(host);
    const float r = largest > 0 ? largest : own;
    const float gap = std::max(0.0f, t.elitePortalMinEdgeGap);
    engine::Vector2 best = fallbackPosition;
    float bestClearance = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < tries; ++i) {
        const engine::Vector3 p = host.RandomPointIn(area);
        const engine::Vector2 candidate{p.x, p.y};
        if (i == 0) best = candidate;
        const float clearance = MinPortalEdgeClearance(host, candidate, r);
        // The first point with enough room wins at once. If none has it, the roomiest is used:
        // with a gap of 0.5 and clearances of -0.2, 0.3 and 0.1, the second is returned. The gap
        // is therefore a wish, not a promise.
        if (clearance >= gap) return candidate;
        if (clearance > bestClearance) {
            bestClearance = clearance;
            best = candidate;
        }
    }
    return best;
}
