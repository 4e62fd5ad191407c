#include "combat/archer/SpellCL.h"

#include <limits>

#include "app/perf/PerformanceRuntime.h"
#include "app/pools/PoolUtils.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/enemy/EnemyRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"

void SpellCL::Awake() {
    if (!line) line = GetComponent<engine::LineRenderer>();
}

void SpellCL::OnDisable() {
    routine_.reset();
    struck_.clear();
}

void SpellCL::OnCloned(const engine::CloneMap& map) {
    line = map.Map(line);
    routine_.reset();
    struck_.clear();
}

void SpellCL::Arm(engine::GameObject* start, std::optional<int> overrideJumps, const engine::BigDouble& damage,
                  std::string sourceId, std::optional<SpellRarity> rarity) {
    if (routine_.Running()) StopRoutine(routine_);
    struck_.clear();
    strikes_ = 0;
    if (!isActiveAndEnabled()) return;
    int count = overrideJumps ? *overrideJumps : jumps + extraChains;
    if (start) {
        struck_.insert(start->GetInstanceID());
        transform().SetPosition(start->transform().position());
    }
    if (line) line->SetPositionCount(0);
    routine_ = StartRoutine(Jump(start, count, damage, std::move(sourceId), rarity));
}

EnemyMovement* SpellCL::NextTarget(engine::Vector3 from) const {
    static std::vector<EnemyMovement*> buffer;
    EnemyRegistry::GetActiveEnemies(&buffer, true);
    EnemyMovement* best = nullptr;
    float bestDistance = jumpRadius * jumpRadius;
    for (EnemyMovement* e : buffer) {
        if (!e || !e->IsTargetable() || struck_.count(e->gameObject()->GetInstanceID())) continue;
        float d = (e->transform().position() - from).SqrMagnitude();
        if (d <= bestDistance) {
            bestDistance = d;
            best = e;
        }
    }
    return best;
}

engine::Routine SpellCL::Jump(engine::Ref<engine::GameObject> start, int count, engine::BigDouble damage,
                              std::string sourceId, std::optional<SpellRarity> rarity) {
    engine::Vector3 from = start ? start->transform().position() : transform().position();
    for (int i = 0; i < count; ++i) {
        co_await engine::WaitForSeconds(jumpInterval);
        EnemyMovement* next = NextTarget(from);
        if (!next) break;
        engine::Vector3 to = next->transform().position();
        struck_.insert(next->gameObject()->GetInstanceID());
        if (engine::LineRenderer* arc = line.get()) arc->SetPositions({from, to});
        transform().SetPosition(to);
        ++strikes_;
        next->TakeDamage(damage, sourceId, rarity, false, to);
        from = to;
    }
    co_await engine::WaitForSeconds(lingerSeconds);
    Release();
}

void SpellCL::Release() {
    if (line) line->SetPositionCount(0);
    routine_.reset();
    PoolUtils::DespawnOrDestroy(gameObject());
}
