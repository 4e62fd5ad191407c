/*
 * Runs an enemy that releases growing packs of other enemies while it lives and draws it with a
 * rhythmic swelling of its sprites. Enabling it hooks the death event and starts the pack routine,
 * unless spawning is suppressed from outside; death, disabling or destruction stops that routine.
 * A released enemy comes from a pool or a plain instantiate, is registered with the spawner, gets
 * its speed push and then drops into place. The swelling is drawn on copies under a child object
 * while the real sprites are hidden, so the portal's own scale stays untouched.
 */
#include "run/PortalEnemy.h"

#include <algorithm>
#include <cmath>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/SpriteRenderer.h"
#include "run/EnemySpawner.h"
#include "run/GoblinMovement.h"

namespace {

constexpr float kDropDownSeconds = 0.142f;
constexpr float kDropDownHeight = 0.069f;
constexpr float kFirstPackDelay = 1.0f;
constexpr float kGapAfterEachEnemy = 0.1f;

// A draw from the square lands in the disc about 78% of the time (pi/4), so 32 misses in a row
// practically never happen; the centre is the bounded way out.
engine::Vector2 RandomInUnitDisc() {
    // Rejection keeps the draw uniform over the disc.
    for (int i = 0; i < 32; ++i) {
        engine::Vector2 p{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
    return {};
}

}  // namespace

// Copies the tuning only. The death subscription, the running routine, the pulse root and its
// bindings belong to one instance, so a clone starts without them and gets its own in Awake and
// OnEnable.
PortalEnemy::PortalEnemy(const PortalEnemy& other)
    : Cloneable(other),
      enemiesToSpawnPrefabs(other.enemiesToSpawnPrefabs),
      basePackSize(other.basePackSize),
      numberOfPacks(other.numberOfPacks),
      maxTimeBetweenPacks(other.maxTimeBetweenPacks),
      minTimeBetweenPacks(other.minTimeBetweenPacks),
      spawnCurvePower(other.spawnCurvePower),
      spawnedEnemySpeedMultiplier(other.spawnedEnemySpeedMultiplier),
      spawnOffsetRadius(other.spawnOffsetRadius),
      goblinOnDeathPrefab(other.goblinOnDeathPrefab),
      enableVisualPulse(other.enableVisualPulse),
      visualPulseScale(other.visualPulseScale),
      visualPulseCyclesPerSecond(other.visualPulseCyclesPerSecond) {}

// --- life -------------------------------------------------------------------------------

void PortalEnemy::Awake() {
    enemyMovement = GetComponent<EnemyMovement>();
    EnsurePulseVisualRoot();
}

// Dropping the old subscription first keeps repeated enables from handling one death twice. The
// callback captures this, so OnDisable and OnDestroy must reset it.
void PortalEnemy::HookDeath() {
    deathSub_.Reset();
    if (!enemyMovement) return;
    deathSub_ = enemyMovement->OnEnemyDeath.Subscribe([this](engine::GameObject* portal) { HandlePortalDeath(portal); });
}

void PortalEnemy::OnEnable() {
    if (!enemyMovement) enemyMovement = GetComponent<EnemyMovement>();
    isDead = false;
    HookDeath();
    StopRoutine(spawnCoroutine);
    ActivateVisualPulse();
    // Suppression set before enabling keeps the packs from starting at all; set later,
    // SetExternalSpawnSuppressed stops them.
    if (!externalSpawnSuppressed) spawnCoroutine = StartRoutine(SpawnPacksCoroutine());
}

void PortalEnemy::OnDisable() {
    StopRoutine(spawnCoroutine);
    deathSub_.Reset();
    DeactivateVisualPulse();
    // A pooled portal comes back awake.
    externalSpawnSuppressed = false;
}

void PortalEnemy::OnDestroy() {
    StopRoutine(spawnCoroutine);
    deathSub_.Reset();
    DeactivateVisualPulse();
}

void PortalEnemy::Update() { UpdateVisualPulse(); }

// Lifting the suppression does not restart the packs, which begin only in OnEnable. Disabling
// clears the flag, so an owner has to set it again for the next use.
void PortalEnemy::SetExternalSpawnSuppressed(bool suppressed) {
    externalSpawnSuppressed = suppressed;
    if (suppressed) StopRoutine(spawnCoroutine);
}

void PortalEnemy::HandlePortalDeath(engine::GameObject*) {
    // The flag lets one life leave at most one goblin, even if the death event fires again;
    // OnEnable clears it.
    if (isDead) return;
    isDead = true;
    StopRoutine(spawnCoroutine);
    // A suppressed portal leaves no goblin either.
    if (externalSpawnSuppressed || !goblinOnDeathPrefab) return;
    engine::GameObject* goblin =
        SpawnWithPoolingSupport(goblinOnDeathPrefab.get(), transform().position(), ResolveWorldParent());
    if (!goblin) return;
    if (auto* g = goblin->GetComponent<GoblinMovement>()) {
        // The multiplier comes after the reset, so it scales the speed the reset leaves behind.
        g->ResetForSpawn(true);
        g->speed *= GoblinOnDeathSpeedMultiplier;
    }
}

// --- packs ------------------------------------------------------------------------------

float PortalEnemy::GetWaitBeforePack(int packIndex) const {
    // At least 1, so a single pack does not divide zero by zero.
    const float span = static_cast<float>(std::max(1, numberOfPacks - 1));
    // Waits run from the longest to the shortest. With 5 packs, power 2 and waits from 10 down to
    // 2 seconds, pack 2 gives (2/4)^2 = 0.25 and so waits 8 seconds.
    const float t = std::clamp(std::pow(static_cast<float>(packIndex) / span, spawnCurvePower), 0.0f, 1.0f);
    return engine::Mathf::Lerp(maxTimeBetweenPacks, minTimeBetweenPacks, t);
}

engine::Routine PortalEnemy::SpawnPacksCoroutine() {
    co_await engine::WaitForSeconds(kFirstPackDelay);
    // Checked once, after the first delay: with no spawner by then, this life releases no packs.
    if (!EnemySpawner::Instance) co_return;
    // The size doubles after each pack: a base of 3 gives 3, 6, 12.
    long long size = basePackSize;
    for (int i = 0; i < numberOfPacks; ++i) {
        co_await engine::WaitForSeconds(GetWaitBeforePack(i));
        for (long long k = 0; k < size; ++k) {
            SpawnSingleEnemy();
            // The gap follows the last enemy too, so a pack of 6 takes at least 0.6 seconds before
            // the next wait begins.
            co_await engine::WaitForSeconds(kGapAfterEachEnemy);
        }
        // Doubling past any real pack would only overflow.
        size = std::min<long long>(size * 2, 1LL << 30);
    }
}

void PortalEnemy::SpawnSingleEnemy() {
    if (enemiesToSpawnPrefabs.empty()) return;
    // An empty slot in the list gives a null prefab, which places nothing this turn.
    engine::GameObject* prefab =
        enemiesToSpawnPrefabs[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(enemiesToSpawnPrefabs.size())))].get();
    const engine::Vector3 origin = transform().position();
    const engine::Vector2 d = RandomInUnitDisc();
    const engine::Vector3 at{origin.x + d.x * spawnOffsetRadius, origin.y + d.y * spawnOffsetRadius, origin.z};
    engine::GameObject* object = SpawnWithPoolingSupport(prefab, at, ResolveWorldParent());
    if (!object) return;
    if (EnemySpawner* spawner = EnemySpawner::Instance) spawner->AddEnemy(object, true);
    // Registering sets the spawn pace of the newcomer; the portal's push goes on top of it.
    if (auto* e = object->GetComponent<EnemyMovement>()) e->MultiplySpawnMoveSpeedMultiplier(spawnedEnemySpeedMultiplier);
    StartRoutine(AnimateDropDown(engine::Ref<engine::GameObject>(object), at));
}

// Holds a Ref and tests it after every wait, because the enemy may be destroyed in mid-drop. The
// position is set outright each frame, so movement made in between is overwritten.
engine::Routine PortalEnemy::AnimateDropDown(engine::Ref<engine::GameObject> target, engine::Vector3 position) {
    if (!target) co_return;
    const engine::Vector3 start{position.x, position.y + kDropDownHeight, position.z};
    target->transform().SetPosition(start);
    float elapsed = 0;
    while (elapsed < kDropDownSeconds) {
        if (!target) co_return;
        const float t = std::clamp(elapsed / kDropDownSeconds, 0.0f, 1.0f);
        target->transform().SetPosition(start + (position - start) * t);
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    // The loop ends before t is drawn at 1, so the exact landing point is set here.
    if (target) target->transform().SetPosition(position);
}

// Spawned enemies hang under the spawner's world root and not under the portal; null when there is
// no spawner or no root.
engine::Transform* PortalEnemy::ResolveWorldParent() const {
    EnemySpawner* spawner = EnemySpawner::Instance;
    return spawner && spawner->WorldRoot() ? &spawner->WorldRoot()->transform() : nullptr;
}

engine::GameObject* PortalEnemy::SpawnWithPoolingSupport(engine::GameObject* prefab, engine::Vector3 position,
                                                         engine::Transform* parent) const {
    if (!prefab) return nullptr;
    PoolManager* pools = PoolManager::Instance;
    auto* id = prefab->GetComponent<PooledId>();
    if (pools && id && !PoolManager::IsBlankTag(id->tag)) {
        // The pool is made on first use; a negative prewarm counts as 0.
        if (!pools->HasPool(id->tag)) pools->EnsurePool(id->tag, prefab, std::max(0, id->prewarm), id->expandable);
        // A pool that hands out nothing falls through to a plain instantiate.
        if (engine::GameObject* object = pools->SpawnFromPool(id->tag, position, 0.0f)) {
            if (object->transform().parent() != parent) object->transform().SetParent(parent, true);
            return object;
        }
    }
    return engine::Instantiate(prefab, position, 0.0f, parent);
}

// --- the sprite pulse -------------------------------------------------------------------

engine::Transform* PortalEnemy::PulseVisualRoot() const { return pulseVisualRoot ? &pulseVisualRoot->transform() : nullptr; }

// Looks for an existing child by name first, since a clone can carry the child while its reference
// starts empty; a second root would otherwise be added.
void PortalEnemy::EnsurePulseVisualRoot() {
    if (pulseVisualRoot) return;
    engine::Transform& own = transform();
    for (int i = 0; i < own.childCount(); ++i) {
        engine::Transform* child = own.GetChild(i);
        if (child && child->gameObject()->name() == PulseVisualRootName) {
            pulseVisualRoot = child->gameObject();
            return;
        }
    }
    auto* root = engine::GameObject::Create(PulseVisualRootName, &own);
    root->transform().SetLocalPosition({});
    root->transform().SetLocalRotationZ(0);
    root->transform().SetLocalScale({1, 1, 1});
    pulseVisualRoot = root;
}

void PortalEnemy::ActivateVisualPulse() {
    if (!enableVisualPulse) {
        DeactivateVisualPulse();
        return;
    }
    EnsurePulseVisualRoot();
    if (!pulseVisualRoot) return;
    pulseVisualRoot->SetActive(false);
    // Bindings survive disabling and are reused, so renderers added later are not picked up unless
    // the list has become empty.
    if (visualPulseBindings.empty()) BuildVisualPulseBindings();
    if (!visualPulseBindings.empty()) pulseVisualRoot->SetActive(true);
    // Reused bindings need this, as DeactivateVisualPulse made their sources visible again.
    for (auto& b : visualPulseBindings)
        if (b.Source) b.Source->forceRenderingOff = true;
}

void PortalEnemy::DeactivateVisualPulse() {
    for (auto& b : visualPulseBindings)
        if (b.Source) b.Source->forceRenderingOff = false;
    if (pulseVisualRoot) pulseVisualRoot->SetActive(false);
}

bool PortalEnemy::ShouldCloneForPulse(const engine::SpriteRenderer* source) const {
    if (!source || !source->sprite) return false;
    engine::GameObject* object = source->gameObject();
    if (!object) return false;
    // Skips the pulse's own copies, which would otherwise be copied in turn.
    if (pulseVisualRoot && object->transform().IsChildOf(&pulseVisualRoot->transform())) return false;
    if (!object->activeInHierarchy() || !source->enabled()) return false;
    // A renderer its owner keeps hidden (a portal's body under its ring) stays hidden.
    if (source->forceRenderingOff) return false;
    if (object->name() == "HitFlashSprite") return false;
    return source->color.a > 0.001f;
}

void PortalEnemy::BuildVisualPulseBindings() {
    visualPulseBindings.clear();
    if (!pulseVisualRoot) return;
    // The old copies must go at once: the loop below ends only when the child count really drops.
    engine::Transform& root = pulseVisualRoot->transform();
    while (root.childCount() > 0) engine::DestroyImmediate(root.GetChild(0)->gameObject());
    for (engine::SpriteRenderer* source : gameObject()->GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        if (!ShouldCloneForPulse(source)) continue;
        engine::GameObject* from = source->gameObject();
        auto* copy = engine::GameObject::Create(from->name() + "_PulseVisual", &root);
        copy->SetLayer(from->layer());
        // The root already sits inside the portal, so the portal's own sprite gets a neutral
        // transform. Copying its scale of 1.5 would apply it twice and show 2.25.
        const bool onPortal = from == gameObject();
        copy->transform().SetLocalPosition(onPortal ? engine::Vector3{} : from->transform().localPosition());
        copy->transform().SetLocalRotationZ(onPortal ? 0.0f : from->transform().localRotationZ());
        copy->transform().SetLocalScale(onPortal ? engine::Vector3{1, 1, 1} : from->transform().localScale());
        auto* renderer = copy->AddComponent<engine::SpriteRenderer>();
        CopySpriteRenderer(*source, *renderer);
        source->forceRenderingOff = true;
        VisualPulseBinding b;
        b.Source = source;
        b.Target = renderer;
        // The resting pose, from which every frame scales afresh so the pulse never builds up.
        b.BaseLocalPosition = copy->transform().localPosition();
        b.BaseLocalRotation = copy->transform().localRotationZ();
        b.BaseLocalScale = copy->transform().localScale();
        visualPulseBindings.push_back(b);
    }
}

void PortalEnemy::CopySpriteRenderer(const engine::SpriteRenderer& source, engine::SpriteRenderer& target) {
    // The copy lives under another parent and does not follow its source's active state, so that
    // state is turned into the enabled flag.
    target.SetEnabled(source.enabled() && source.gameObject() && source.gameObject()->activeInHierarchy());
    target.sprite = source.sprite;
    target.color = source.color;
    target.flipX = source.flipX;
    target.flipY = source.flipY;
    target.sortingLayerName = source.sortingLayerName;
    target.sortingOrder = source.sortingOrder;
}

void PortalEnemy::UpdateVisualPulse() {
    if (!enableVisualPulse || !pulseVisualRoot || !pulseVisualRoot->activeInHierarchy()) return;
    // An offset of 0 to 0.96 seconds by instance id, so portals with different remainders do not
    // swell in step.
    const float phase = static_cast<float>(std::abs(gameObject()->GetInstanceID() % 97)) * 0.01f;
    const float s = std::sin(2.0f * engine::Mathf::PI * std::max(0.01f, visualPulseCyclesPerSecond) *
                             (engine::Time::time() + phase));
    // A pulse scale of 0.05 swings the size between 0.95 and 1.05; a negative one counts as 0 and
    // holds it still.
    const float k = 1.0f + std::max(0.0f, visualPulseScale) * s;
    // Runs backwards so that erasing an entry does not skip the next one.
    for (size_t i = visualPulseBindings.size(); i-- > 0;) {
        VisualPulseBinding& b = visualPulseBindings[i];
        if (!b.Source || !b.Target) {
            visualPulseBindings.erase(visualPulseBindings.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        b.Source->forceRenderingOff = true;
        // Copied every frame so that sprite changes, tints and flips on the hidden source still
        // show.
        CopySpriteRenderer(*b.Source, *b.Target);
        engine::Transform& t = b.Target->transform();
        t.SetLocalPosition(b.BaseLocalPosition);
        t.SetLocalRotationZ(b.BaseLocalRotation);
        t.SetLocalScale({b.BaseLocalScale.x * k, b.BaseLocalScale.y * k, b.BaseLocalScale.z});
    }
}
