// The rush after an eternal wave's last boss and the kill of an eternal boss's leftover adds.
#include "run/EternalBossCleanup.h"

#include "combat/enemy/EnemyMovement.h"
#include "engine/core/GameObject.h"

void EternalBossCleanup::BeginWave(Host& host) {
    bossDefeatedThisWave_ = false;
    rushedThisWave_ = false;
    Stop(host);
}

void EternalBossCleanup::Clear(Host& host) {
    Stop(host);
    rushedThisWave_ = false;
}

void EternalBossCleanup::ConsiderBossDeath(Host& host, bool wasEternalBoss) {
    // The rush: the last boss of an eternal boss wave.
    if (host.EternalSlotActive() && host.BossWaveRunning() && !bossDefeatedThisWave_ && !host.HasRemainingAliveBosses()) {
        bossDefeatedThisWave_ = true;
        if (host.CountTrackedNonBossEnemies() > 0) {
            rushedThisWave_ = true;
            QueueNextFrame(host, true);
        }
    }
    // An eternal boss beaten outside the eternal slot leaves no adds behind.
    if (!wasEternalBoss || host.EternalSlotActive() || host.HasRemainingAliveBosses()) return;
    if (host.CountTrackedNonBossEnemies() > 0) QueueNextFrame(host, false);
}

void EternalBossCleanup::QueueNextFrame(Host& host, bool requireEternalWave) {
    if (routine_.Running()) {
        requiresEternalWave_ = requiresEternalWave_ && requireEternalWave;
        return;
    }
    requiresEternalWave_ = requireEternalWave;
    routine_ = host.StartHostRoutine(NextFrameRoutine(host));
}

engine::Routine EternalBossCleanup::NextFrameRoutine(Host& host) {
    co_await engine::NextFrame{};
    const bool require = requiresEternalWave_;
    requiresEternalWave_ = true;
    if (!require || host.EternalSlotActive()) {
        buffer_.clear();
        host.CollectTrackedNonBossEnemies(buffer_);
        for (auto& ref : buffer_) {
            EnemyMovement* e = ref.get();
            if (e && e->gameObject()->activeInHierarchy() && e->isActiveAndEnabled() && !e->isDead) e->DieFromBossCleanup();
        }
        buffer_.clear();
    }
    routine_ = {};
}

void EternalBossCleanup::Stop(Host& host) {
    host.StopHostRoutine(routine_);
    routine_ = {};
    buffer_.clear();
    requiresEternalWave_ = true;
}
