#include "combat/enemy/EnemyStruck.h"

#include <algorithm>

#include "app/pools/PoolManager.h"
#include "engine/core/GameObject.h"

void EnemyStruck::OnEnable() { RestartReturn(); }

void EnemyStruck::OnDisable() { StopRoutine(returnRoutine_); }

void EnemyStruck::Arm(engine::Transform* parent, std::optional<float> delay) {
    if (delay) destroyDelay = std::max(0.0f, *delay);
    transform().SetParent(parent, false);
    transform().SetLocalPosition({0, 0, 0});
    transform().SetLocalEulerAngles({0, 0, 0});
    transform().SetLocalScale({1, 1, 1});
    if (!gameObject()->activeInHierarchy()) return;
    if (destroyDelay > 0.0f) RestartReturn();
    else ReturnNow();  // no wait: straight back, not from inside a routine
}

void EnemyStruck::RestartReturn() {
    StopRoutine(returnRoutine_);
    returnRoutine_ = StartRoutine(ReturnAfter(destroyDelay));
}

void EnemyStruck::ReturnNow() {
    StopRoutine(returnRoutine_);
    Release();
}

void EnemyStruck::Release() {
    // A marker left on its enemy would keep that enemy struck for good.
    if (PoolManager* pools = PoolManager::Instance; pools && !PoolManager::IsShuttingDown)
        pools->ReturnToPool(gameObject());
    else
        engine::Destroy(gameObject());
}

engine::Routine EnemyStruck::ReturnAfter(float seconds) {
    // A marker enabled with no delay still waits a frame, so it is never handed back
    // in the middle of the spawn that enabled it.
    if (seconds > 0.0f) co_await engine::WaitForSeconds(seconds);
    else co_await engine::NextFrame{};
    Release();
}
