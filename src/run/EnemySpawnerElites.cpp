// Elites: the mid-wave rolls at a wave's checkpoints, the tracking by kind, the
// portal elites' chains and the flights that announce them, the bad-luck
// protection with the yellow elite's daily decay, and where portals may stand.
#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/SpriteRenderer.h"
#include "run/ElitePortalBurstFx.h"
#include "run/EnemySpawnerBody.h"
#include "run/PortalEnemy.h"
#include "state/StatLedger.h"

using engine::GameObject;

namespace {

// Chains are filed under this id, an int the chain coroutine can keep and still use to drop its
// entry once the anchor object is gone. A null object gives 0.
int IdOf(const GameObject* g) { return g ? g->GetInstanceID() : 0; }

}  // namespace

// --- kinds ----------------------------------------------------------------------------------

EnemySpawnerBody::EliteRewardKind EnemySpawnerBody::GetEliteRewardKind(const GameObject* prefab) {
    auto* e = prefab ? prefab->GetComponent<EnemyMovement>() : nullptr;
    // A null prefab and one without EnemyMovement both end as Other, a kind that
    // PrepareEliteBadLuckForWave never asks about.
    if (!e) return EliteRewardKind::Other;
    switch (e->eliteDropType) {
        case EnemyMovement::EliteDropType::LootBox: return EliteRewardKind::BlueLootBox;
        case EnemyMovement::EliteDropType::Sandglass: return EliteRewardKind::YellowGold;
        default: return EliteRewardKind::Other;
    }
}

bool EnemySpawnerBody::IsEliteTemplateEligible(const GameObject* prefab) const {
    return prefab && prefab->GetComponent<EnemyMovement>();
}

bool EnemySpawnerBody::IsPortalTemplate(const GameObject* prefab) { return prefab && prefab->GetComponent<PortalEnemy>(); }

// Counts filled, unlocked slots, so the same prefab in two slots counts twice. The unlock test
// goes by slot index, which makes the order of elitePrefabs significant.
int EnemySpawnerBody::CountConfiguredEliteTypes() const {
    int n = 0;
    for (size_t i = 0; i < elitePrefabs.size(); ++i)
        if (elitePrefabs[i] && IsElitePrefabUnlockedForSpawn(static_cast<int>(i))) ++n;
    return n;
}

// The order matters: the default is clamped, the bad-luck value may replace it, the affix bonus
// scales the result, and the last clamp bounds it. With a bonus of 0.5, a chance of 0.2 becomes
// 0.3, while 0.8 would reach 1.2 and is cut to 1. The bonus multiplies, so a chance of 0 stays 0.
float EnemySpawnerBody::GetEliteSpawnChanceForPrefab(const GameObject* prefab, float defaultChance) const {
    float chance = std::clamp(defaultChance, 0.0f, 1.0f);
    if (enableEliteBadLuckProtection && badLuck.ChecksThisWave() > 0)
        chance = badLuck.CheckChanceOr(GetEliteRewardKind(prefab), chance);
    // The worn elite-chance prefixes' rows (never below 0).
    const float bonus = std::max(0.0f, StatLedger::Game().Sum(Stat::EliteSpawnChance, SourceKind::LegendaryAffixes));
    if (bonus > 0) chance *= 1.0f + bonus;
    return std::clamp(chance, 0.0f, 1.0f);
}

// --- mid-wave elites ----------------------------------------------------------------------------

bool EnemySpawnerBody::TrySpawnMidWaveElite(int& elitesSpawned, int maxElites) {
    // One call is one checkpoint. It rolls the kinds in list order and may place several elites;
    // elitesSpawned is read and raised through the reference, so the cap holds across the calls
    // that share it.
    if (elitePrefabs.empty() || elitesSpawned >= maxElites) return false;
    // A running boss timer shuts these elites out, except while isPrestigeBoost is set.
    if (bossTimerActive && !isPrestigeBoost) return false;
    const int active = elites.ActiveKinds();
    // At most three kinds may be active together, fewer if fewer are configured. With five
    // configured and one active, two places are open; if elitesSpawned is 3 and maxElites is 4,
    // the next line cuts that to one. Returning for lack of room neither records nor clears a
    // miss.
    int room = std::max(0, std::min(CountConfiguredEliteTypes(), 3) - active);
    room = std::min(room, maxElites - elitesSpawned);
    if (room <= 0) return false;
    // The fixed guarantee stands in only while bad-luck protection is off. Once 40 misses are on
    // record, the first kind that is unlocked and not active skips its roll.
    bool guaranteed = !enableEliteBadLuckProtection && elites.Misses() >= 40;
    int placed = 0;
    for (size_t i = 0; i < elitePrefabs.size(); ++i) {
        GameObject* prefab = elitePrefabs[i].get();
        if (!prefab || !IsElitePrefabUnlockedForSpawn(static_cast<int>(i)) || elites.IsActive(prefab)) continue;
        const bool portal = IsPortalTemplate(prefab);
        const float chance = GetEliteSpawnChanceForPrefab(prefab, DefaultEliteCheckChance);
        // Testing guaranteed first means a guaranteed kind uses up no random draw.
        if (!guaranteed && engine::Random::value() > chance) continue;
        engine::Vector2 position{};
        if (portal) {
            // Portals prefer their own panel and fall back to the common one. Other elites use
            // only spawnPanel, and with no panel the position stays at the origin.
            const engine::Collider2D* area = portalSpawnPanel ? portalSpawnPanel.get() : spawnPanel.get();
            engine::Vector2 fallback{};
            if (area) {
                const engine::Vector3 p = GetRandomPointInCollider(area);
                fallback = {p.x, p.y};
            }
            position = GetElitePortalSpawnPosition(area, prefab, fallback);
        } else if (spawnPanel) {
            const engine::Vector3 p = GetRandomPointInCollider(spawnPanel.get());
            position = {p.x, p.y};
        }
        GameObject* object = SpawnWithPortal(prefab, position, nullptr);
        if (!object) continue;  // a guarantee carries on to the next kind
        // Registration waits until the object exists, so a failed spawn leaves the tracking and
        // the bad-luck record untouched.
        AddEnemy(object, true);
        elites.Track(prefab, object);
        badLuck.MarkSpawn(GetEliteRewardKind(prefab));
        // Only the portal placed by the roll starts a chain. The portals that the chain adds do
        // not start chains of their own.
        if (portal) StartElitePortalChain(object, prefab);
        ++elitesSpawned;
        ++placed;
        // The guarantee pays for one elite; the kinds after it must pass their own rolls.
        guaranteed = false;
        if (placed >= room || elitesSpawned >= maxElites) {
            elites.ResetMisses();
            return true;
        }
    }
    // Reached when the list ends with room to spare. A single placed elite is enough to clear the
    // misses.
    if (placed > 0) {
        elites.ResetMisses();
        return true;
    }
    // A full pass that placed nothing counts as one miss, whether the rolls failed, the kinds were
    // skipped or the spawns returned null.
    elites.NoteMiss();
    return false;
}

// Returns null if the pool yields nothing. A null parent is replaced by world when there is one.
GameObject* EnemySpawnerBody::SpawnWithPortal(GameObject* prefab, engine::Vector2 position, GameObject* parent) {
    if (!parent && world) parent = world.get();
    GameObject* object = SpawnViaPool(prefab, {position.x, position.y, 0}, parent);
    if (!object) return nullptr;
    // The portal effect comes second and reads the object's actual position, so a failed spawn
    // leaves no lone portal behind.
    if (portalPrefab) SpawnViaPool(portalPrefab.get(), object->transform().position(), parent);
    if (prefab == goblinPrefab.get() || prefab == eventBigGoblinEnemyPrefab.get()) {
        goblin.StartOver();
    }
    return object;
}

// --- portal chains ------------------------------------------------------------------------------------

bool EnemySpawnerBody::IsElitePortalChainAnchorAlive(const GameObject* portal) {
    // Existence is not enough: an anchor that is inactive, disabled or marked dead must also end
    // its chain.
    if (!portal || !portal->activeInHierarchy()) return false;
    auto* e = portal->GetComponent<EnemyMovement>();
    return e && e->isActiveAndEnabled() && !e->isDead;
}

void EnemySpawnerBody::StartElitePortalChain(GameObject* anchor, GameObject* prefab) {
    if (!anchor || !prefab || !isActiveAndEnabled()) return;
    // An anchor has one chain at a time. Without this stop, an earlier routine for the same anchor
    // would go on spawning beside the new one.
    StopElitePortalChain(anchor);
    portalChains.SetChain(IdOf(anchor),
                          StartRoutine(ElitePortalChainCoroutine(engine::Ref<GameObject>(anchor), engine::Ref<GameObject>(prefab))));
}

void EnemySpawnerBody::StopElitePortalChain(GameObject* anchor) {
    if (!anchor) return;
    // The optional is empty when the anchor has no chain on file, and then nothing happens.
    if (std::optional<engine::RoutineHandle> handle = portalChains.TakeChain(IdOf(anchor))) StopRoutine(*handle);
}

// Ends the flights as well as the routines, since a flight is an object of its own and does not
// stop with the chain that launched it.
void EnemySpawnerBody::StopAllElitePortalChains() {
    for (auto& [id, handle] : portalChains.TakeAllChains()) StopRoutine(handle);
    portalChains.StopAllFlights();
}

// Adds one portal per interval for as long as the first one lives. The references are parameters
// by value, so they survive each wait in the coroutine's frame and are tested again afterwards.
// Losing a later link does not end the chain; losing the anchor does.
engine::Routine EnemySpawnerBody::ElitePortalChainCoroutine(engine::Ref<GameObject> anchor, engine::Ref<GameObject> prefab) {
    // Taken before the first wait, because the anchor may no longer exist when the entry has to be
    // forgotten.
    const int anchorId = IdOf(anchor.get());
    engine::Ref<GameObject> previous = anchor;
    // The anchor counts as the first link, so a limit of 5 would add four portals.
    int count = 1;
    // The floor of 0.1 seconds keeps a zero or negative setting from flooding the field. The value
    // is read once, so a later change does not affect a running chain.
    const float interval = std::max(0.1f, elitePortalSpawnIntervalSeconds);
    for (;;) {
        co_await engine::WaitForSeconds(interval);
        if (!IsElitePortalChainAnchorAlive(anchor.get()) || !prefab) {
            // The routine is ending by itself, so it only drops its entry; StopElitePortalChain
            // would try to stop the routine that is running.
            portalChains.ForgetChain(anchorId);
            co_return;
        }
        const engine::Collider2D* area = portalSpawnPanel ? portalSpawnPanel.get() : spawnPanel.get();
        const engine::Vector3 a = anchor->transform().position();
        // The anchor's position is used only when there is no panel to search.
        const engine::Vector2 position = GetElitePortalSpawnPosition(area, prefab.get(), {a.x, a.y});
        GameObject* object = SpawnWithPortal(prefab.get(), position, nullptr);
        if (!object) {
            portalChains.ForgetChain(anchorId);
            co_return;
        }
        AddEnemy(object, true);
        // Links are tracked under the anchor's prefab, the same key the mid-wave roll checks. They
        // do not add to elitesSpawned and are not marked as bad-luck spawns.
        elites.Track(prefab.get(), object);
        // The flight leaves from the previous link if that still lives, otherwise from the anchor,
        // which was checked after this pass's wait.
        if (enableElitePortalBurstFx)
            PlayElitePortalBurstFx(IsElitePortalChainAnchorAlive(previous.get()) ? previous.get() : anchor.get(), object);
        previous = object;
        if (++count >= ElitePortalMaxPerChain) {
            portalChains.ForgetChain(anchorId);
            co_return;
        }
    }
}

// --- the flights between chain portals ----------------------------------------------------------------

void EnemySpawnerBody::ResolveElitePortalBurstSorting(const GameObject* from, const GameObject* to, std::string& layer,
                                                  int& order) const {
    // These values stand if neither portal has an enabled sprite. Otherwise the first one found
    // decides, with the start portal searched before the target: a sprite at order 10 with an
    // offset of 5 gives 15.
    layer = "Default";
    order = elitePortalBurstSortingOrderOffset;
    for (const GameObject* g : {from, to}) {
        if (!g) continue;
        for (auto* r : g->GetComponentsInChildren<engine::SpriteRenderer>(false))
            if (r->isActiveAndEnabled()) {
                layer = r->sortingLayerName;
                order = r->sortingOrder + elitePortalBurstSortingOrderOffset;
                return;
            }
    }
}

void EnemySpawnerBody::PlayElitePortalBurstFx(GameObject* fromPortal, GameObject* toPortal) {
    if (!enableElitePortalBurstFx || !fromPortal || !toPortal || fromPortal == toPortal) return;
    portalChains.PruneFlights();
    // The flight hangs under world, or under the spawner itself when there is no world.
    engine::Transform* parent = world ? &world->transform() : &transform();
    auto* go = GameObject::Create("ElitePortalBurstFx", parent);
    std::string layer;
    int order = 0;
    ResolveElitePortalBurstSorting(fromPortal, toPortal, layer, order);
    auto* fx = go->AddComponent<ElitePortalBurstFx>();
    fx->Configure(fromPortal, toPortal, parent, elitePortalBurstProjectilePrefab.get(), elitePortalBurstStartPrefab.get(),
                  elitePortalBurstImpactPrefab.get(), layer, elitePortalBurstTravelDuration, elitePortalBurstArcHeight,
                  elitePortalBurstJitter, elitePortalBurstScale, elitePortalBurstStartColor, elitePortalBurstEndColor,
                  order);
    // Recording the flight is what lets StopAllElitePortalChains end it early.
    portalChains.AddFlight(fx);
}

// --- bad luck: which protected kinds a wave may roll ------------------------------------------------

bool EnemySpawnerBody::HasRollableEliteKind(EliteRewardKind kind) const {
    for (size_t i = 0; i < elitePrefabs.size(); ++i) {
        const GameObject* t = elitePrefabs[i].get();
        // Uses the same unlock and active tests as the roll, so a kind that could not be placed
        // now is not reported as rollable.
        if (t && GetEliteRewardKind(t) == kind && IsElitePrefabUnlockedForSpawn(static_cast<int>(i)) &&
            !elites.IsActive(t))
            return true;
    }
    return false;
}

// PrepareWave is called even with no checks or with protection off; both kinds are then passed as
// not rollable. The answer is taken once, at preparation.
void EnemySpawnerBody::PrepareEliteBadLuckForWave(int checkCount) {
    const bool tracked = checkCount > 0 && enableEliteBadLuckProtection;
    badLuck.PrepareWave(Tuning(), checkCount, tracked && HasRollableEliteKind(EliteRewardKind::BlueLootBox),
                        tracked && HasRollableEliteKind(EliteRewardKind::YellowGold));
}

// --- where portals may stand --------------------------------------------------------------------------

float EnemySpawnerBody::EstimatePortalRadius(const GameObject* object, float fallbackRadius) {
    // The floor keeps the radius above zero even if the setting is zero or negative.
    const float fallback = std::max(0.01f, fallbackRadius);
    if (!object) return fallback;
    float best = 0;
    // Colliders take precedence: if one has a size, renderers are not consulted, even when the
    // sprite is larger. Inactive children are included, disabled colliders are not.
    for (auto* c : object->GetComponentsInChildren<engine::Collider2D>(true)) {
        if (!c->enabled()) continue;
        const engine::Bounds b = c->bounds();
        if (b.extents.x <= 0 && b.extents.y <= 0) continue;
        best = std::max(best, std::max(b.extents.x, b.extents.y));
    }
    if (best > 0) return best;
    for (auto* r : object->GetComponentsInChildren<engine::Renderer2D>(true)) {
        if (!r->enabled()) continue;
        const engine::Rect b = r->bounds();
        if (b.width <= 0 && b.height <= 0) continue;
        // Collider extents are already half sizes, while this rectangle holds full ones, hence the
        // half. A 2 by 3 sprite gives 1.5, just as extents of 1 by 1.5 would.
        best = std::max(best, std::max(b.width, b.height) * 0.5f);
    }
    return best > 0 ? best : fallback;
}

// Returns 0 when no live portal stands, which the position search reads as having none to measure.
float EnemySpawnerBody::GetLargestActivePortalRadius() const {
    float best = 0;
    for (const auto& ref : currentEnemies) {
        const GameObject* g = ref.get();
        if (!g || !g->activeInHierarchy()) continue;
        auto* e = g->GetComponent<EnemyMovement>();
        // Live enemies are recognised by the isPortal flag, whereas IsPortalTemplate looks for a
        // PortalEnemy component on the prefab.
        if (!e || !e->isPortal || e->isDead) continue;
        best = std::max(best, EstimatePortalRadius(g, elitePortalFallbackRadius));
    }
    return best;
}

// Measures the gap between edges, not centres. Centres 5 apart with radii 1 and 1.5 leave 2.5;
// centres 2 apart give -0.5, an overlap. With no live portal the result is infinity.
float EnemySpawnerBody::GetMinPortalEdgeClearance(engine::Vector2 candidate, float candidateRadius) const {
    float best = std::numeric_limits<float>::infinity();
    for (const auto& ref : currentEnemies) {
        const GameObject* g = ref.get();
        if (!g || !g->activeInHierarchy()) continue;
        auto* e = g->GetComponent<EnemyMovement>();
        if (!e || !e->isPortal || e->isDead) continue;
        const engine::Vector3 p = g->transform().position();
        const float d = std::hypot(candidate.x - p.x, candidate.y - p.y);
        best = std::min(best, d - (EstimatePortalRadius(g, elitePortalFallbackRadius) + candidateRadius));
    }
    return best;
}

// Takes the first random point that keeps the wanted gap, or the roomiest one tried. The fallback
// position serves only when there is no area.
engine::Vector2 EnemySpawnerBody::GetElitePortalSpawnPosition(const engine::Collider2D* area, const GameObject* prefab,
                                                          engine::Vector2 fallbackPosition) const {
    if (!area) return fallbackPosition;
    const int tries = std::max(1, elitePortalSpawnSearchAttempts);
    const float own = EstimatePortalRadius(prefab, elitePortalFallbackRadius);
    const float largest = GetLargestActivePortalRadius();
    // The largest live portal stands in for the candidate's size; the prefab's own radius is used
    // when none is live.
    const float r = largest > 0 ? largest : own;
    const float gap = std::max(0.0f, elitePortalMinEdgeGap);
    engine::Vector2 best = fallbackPosition;
    float bestClearance = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < tries; ++i) {
        const engine::Vector3 p = GetRandomPointInCollider(area);
        const engine::Vector2 candidate{p.x, p.y};
        if (i == 0) best = candidate;
        const float clearance = GetMinPortalEdgeClearance(candidate, r);
        // With no live portal the clearance is infinite, so the first point is returned at once.
        if (clearance >= gap) return candidate;
        if (clearance > bestClearance) {
            bestClearance = clearance;
            best = candidate;
        }
    }
    // The gap is a wish, not a promise. With a gap of 1 and clearances of -0.5, 0.4 and 0.2 in
    // three tries, the point with 0.4 is returned.
    return best;
}

// A plain random point with no clearance search, so it may fall close to another portal. Without a
// panel it is the origin.
engine::Vector2 EnemySpawnerBody::GetPortalSpawnPosition() const {
    const engine::Collider2D* area = portalSpawnPanel ? portalSpawnPanel.get() : spawnPanel.get();
    if (!area) return {};
    const engine::Vector3 p = GetRandomPointInCollider(area);
    return {p.x, p.y};
}
