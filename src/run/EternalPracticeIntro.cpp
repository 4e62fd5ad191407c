// The preparation phase's practice dummies: the refill loop, their places and their pool.
#include "run/EternalPracticeIntro.h"

#include <algorithm>
#include <cmath>

#include "app/pools/PoolManager.h"
#include "app/save/PPAdapter.h"
#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"
#include "engine/data/BigDouble.h"
#include "state/RunSaves.h"

using engine::GameObject;

bool EternalPracticeIntro::Pending() { return RunSaves::EternalWaveDummyIntroPending.Get() == 1; }

// Writes the slot value as 1 or 0 and saves in the same call. Pending compares with 1, so any
// other stored value reads as not pending.
void EternalPracticeIntro::SetPending(bool pending) {
    RunSaves::EternalWaveDummyIntroPending.Set(pending ? 1 : 0);
    MyGame::PPAdapter::Save();
}

void EternalPracticeIntro::SetDummyTemplate(GameObject* dummy) { dummyTemplate_ = dummy; }

void EternalPracticeIntro::StartDummies(Host& host) {
    // NaN marks "no last place": PickPlace tests for it and then takes its first draw, so a new
    // phase is not steered by the previous one.
    lastPlace_ = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    routine_ = host.StartHostRoutine(RefillLoop(host));
}

void EternalPracticeIntro::Stop(Host& host) {
    // With the phase off, no loop running and no dummies left there is nothing to undo, so a
    // repeated Stop ends here.
    if (!active_ && !routine_.Running() && dummies_.empty()) return;
    active_ = false;
    host.StopHostRoutine(routine_);
    routine_ = {};
    DespawnAll();
}

// The first pass already tests active_, so Enter has to come before StartDummies; otherwise the
// loop ends without spawning a dummy.
engine::Routine EternalPracticeIntro::RefillLoop(Host& host) {
    const float poll = std::max(0.0f, pollInterval_);
    for (;;) {
        if (!active_) {
            routine_ = {};
            co_return;
        }
        const int alive = CountAliveDummies();
        // The target is at least one, even for a count of 0 or below. With a target of 2 and one
        // dummy alive, this pass spawns one.
        const int target = std::max(1, concurrentDummyCount_);
        for (int i = alive; i < target; ++i) SpawnDummy(host);
        // Each pass has to suspend: with an interval of 0 the loop waits for the next frame, as it
        // would otherwise spin without giving control back.
        if (poll > 0) co_await engine::WaitForSeconds(poll);
        else co_await engine::NextFrame{};
    }
}

// Drops the dummies that died or left the field, and counts the rest.
int EternalPracticeIntro::CountAliveDummies() {
    // Walks backwards so that an erase shifts only entries already looked at.
    for (size_t i = dummies_.size(); i-- > 0;) {
        GameObject* dummy = dummies_[i].get();
        if (IsDummyAlive(dummy)) continue;
        Despawn(dummy);
        dummies_.erase(dummies_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return static_cast<int>(dummies_.size());
}

// An inactive object counts as gone, and so does one without an EnemyMovement; the next count then
// returns it and the loop replaces it.
bool EternalPracticeIntro::IsDummyAlive(const GameObject* object) {
    if (!object || !object->activeInHierarchy()) return false;
    const auto* enemy = object->GetComponent<EnemyMovement>();
    return enemy && !enemy->isDead;
}

void EternalPracticeIntro::Despawn(GameObject* object) {
    if (!object) return;
    if (PoolManager* pools = PoolManager::Instance) pools->ReturnToPool(object);
    else engine::Destroy(object);
}

void EternalPracticeIntro::DespawnAll() {
    for (size_t i = dummies_.size(); i-- > 0;) Despawn(dummies_[i].get());
    dummies_.clear();
}

void EternalPracticeIntro::SpawnDummy(Host& host) {
    if (!active_ || !dummyTemplate_) return;
    const engine::Vector2 point = PickPlace(host);
    GameObject* object = SpawnFromPool(host, point);
    if (!object) return;
    GameObject* world = host.WorldRoot();
    if (world && object->transform().parent() != &world->transform()) object->transform().SetParent(&world->transform(), true);
    if (auto* enemy = object->GetComponent<EnemyMovement>()) enemy->ConfigureAsEternalIntroDummy(engine::BigDouble::One, true);
    dummies_.emplace_back(object);
    // Set only once a dummy stands, so a failed spawn leaves the old place to keep away from.
    lastPlace_ = point;
}

// A random place in the area, drawn again (up to six times) while it is within 0.1 of the last.
engine::Vector2 EternalPracticeIntro::PickPlace(Host& host) const {
    const engine::Collider2D* area = host.DummyArea();
    if (!area) return {0, 0};
    const bool portal = host.IsPortalArea(area);
    auto pick = [&] {
        const engine::Vector3 p = host.RandomPointIn(area);
        const engine::Vector2 point{p.x, p.y};
        return portal ? host.PortalPlaceIn(area, dummyTemplate_.get(), point) : point;
    };
    engine::Vector2 point = pick();
    const engine::Vector2 last = lastPlace_;
    if (std::isnan(last.x) || std::isnan(last.y)) return point;
    // Compares squared distances: offsets of 0.05 and 0.05 give 0.005, below 0.01, so the place is
    // drawn again. After six redraws the last draw stands even if it is close, which bounds the
    // loop in a tiny area.
    for (int tries = 0; tries < 6; ++tries) {
        const float dx = point.x - last.x, dy = point.y - last.y;
        if (dx * dx + dy * dy >= 0.1f * 0.1f) break;
        point = pick();
    }
    return point;
}

GameObject* EternalPracticeIntro::SpawnFromPool(Host& host, engine::Vector2 point) {
    GameObject* prefab = dummyTemplate_.get();
    if (!prefab) return nullptr;
    const engine::Vector3 at{point.x, point.y, 0};
    GameObject* object = nullptr;
    if (PoolManager* pools = PoolManager::Instance) {
        // The pool is made on first use with the count set at that moment; a later change of the
        // count does not resize it here.
        if (!pools->HasPool(DummyPoolTag)) pools->EnsurePool(DummyPoolTag, prefab, std::max(1, concurrentDummyCount_), true);
        object = pools->SpawnFromPool(DummyPoolTag, at, 0.0f);
    }
    // Reached without a pool manager and also when the pool hands out nothing.
    if (!object) {
        GameObject* world = host.WorldRoot();
        object = engine::Instantiate(prefab, at, 0.0f, world ? &world->transform() : nullptr);
    }
    return object;
}
