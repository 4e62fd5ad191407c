/*
 * Works out tag, size and growth for a template's pool, has the manager ensure it, and returns the
 * tag.
 */
#include "app/pools/TemplatePool.h"

#include <algorithm>

#include "app/pools/PoolManager.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"

std::optional<std::string> EnsureTemplatePool(engine::GameObject* templ, const TemplatePoolFallback& fallback) {
    PoolManager* pools = PoolManager::Instance;
    if (!pools || !templ) return std::nullopt;
    auto* id = templ->GetComponent<PooledId>();
    std::string tag = id && !PoolManager::IsBlankTag(id->tag) ? id->tag : fallback.tag;
    // The larger value wins: a PooledId prewarm of 4 with a fallback of 10 gives 10.
    const int size = id ? std::max(id->prewarm, fallback.prewarm) : fallback.prewarm;
    pools->EnsurePool(tag, templ, size, id ? id->expandable : fallback.expandable);
    return tag;
}
