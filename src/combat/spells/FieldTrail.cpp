/*
 * Lends a field object one trail and later lets it go on its own. Attach borrows from a pool, or
 * copies the template if that is allowed, and parents the trail to the owner; Release forgets it
 * first and then hands it to its helper or to a delayed destroy. A FieldTrail holds at most one
 * live trail, so Attach does nothing until the previous one is released or gone.
 */
#include "combat/spells/FieldTrail.h"

#include <algorithm>

#include "app/boot/SafeRoutineRunner.h"
#include "app/perf/PerformanceRuntime.h"
#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "app/pools/TrailGroupPoolHelper.h"
#include "app/pools/TrailPoolHelper.h"
#include "spells/SpellManager.h"

namespace spellfx {

namespace {
// Takes a reference rather than a raw pointer, since the trail may vanish during the delay.
void DestroyTrail(const engine::Ref<engine::GameObject>& trail) {
    if (engine::GameObject* g = trail.get()) engine::Destroy(g);
}
}  // namespace

engine::Transform* FieldWorldParent() {
    if (SpellManager* m = SpellManager::Instance)
        if (engine::Transform* t = m->ResolveWorldParent()) return t;
    return TrailGroupPoolHelper::DetachParent();
}

void FieldTrail::Attach(engine::Transform& owner, engine::GameObject* templ, const std::string& fallbackTag,
                        int minWithId, int sizeWithoutId, engine::Vector3 localOffset) {
    PoolManager* pools = PoolManager::Instance;
    if (!templ || !pools || instance_.get()) return;
    const PooledId* id = templ->GetComponent<PooledId>();
    tag_ = id && !PoolManager::IsBlankTag(id->tag) ? id->tag : fallbackTag;
    // With minWithId 6, a template prewarm of 4 gives 6 and one of 12 stays 12.
    const int size = id ? std::max(minWithId, id->prewarm) : sizeWithoutId;
    pools->EnsurePool(tag_, templ, size, id ? id->expandable : true);
    engine::GameObject* trail = pools->BorrowFromPool(tag_);
    // When the cosmetic fallback is suppressed, the owner simply flies without a trail.
    if (!trail && !PerformanceRuntime::ShouldSuppressCosmeticInstantiateFallback()) trail = engine::Instantiate(templ);
    if (!trail) return;
    trail->transform().SetParent(&owner, false);
    trail->transform().SetLocalPosition(localOffset);
    trail->transform().SetLocalRotationZ(0);
    trail->SetActive(true);
    instance_ = trail;
    helper_ = trail->GetComponent<TrailPoolHelper>();
}

bool FieldTrail::IsAttachedTo(const engine::Transform& owner) const {
    engine::GameObject* g = instance_.get();
    return g && g->transform().parent() == &owner;
}

void FieldTrail::Release(float delay, bool detachNow) {
    engine::GameObject* trail = instance_.get();
    TrailPoolHelper* helper = helper_.get();
    // Cleared before the hand-over, so a second Release finds nothing and Attach can start afresh.
    instance_ = nullptr;
    helper_ = nullptr;
    if (!trail) return;
    if (detachNow) trail->transform().SetParent(nullptr, true);
    if (helper) return helper->DetachAndRelease(delay);
    SafeRoutineRunner::Delay(std::max(0.0f, delay), &DestroyTrail, engine::Ref<engine::GameObject>(trail), false);
}

}  // namespace spellfx
