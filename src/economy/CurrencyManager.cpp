#include "economy/CurrencyManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "CurrencyManager.Reset", [] {
    CurrencyManager::Instance = nullptr;
    CurrencyManager::OnSoulShardsChanged().Clear();
});
}

engine::Event<int>& CurrencyManager::OnSoulShardsChanged() {
    static engine::Event<int> e;
    return e;
}

void CurrencyManager::AddSoulShards(int amount) {
    soulShards += amount;
    OnSoulShardsChanged().Raise(soulShards);
}

void CurrencyManager::EnemyDefeated() {
    if (!isTrackingQuestProgress) return;
    if (repeatableKillQuestProgress < repeatableKillQuestTarget) ++repeatableKillQuestProgress;
    if (dailyKillQuestProgress < dailyKillQuestTarget) ++dailyKillQuestProgress;
    ++enemiesReportedToMilestones;
    OnQuestProgressChanged.Raise();
}

void CurrencyManager::Awake() {
    if (Instance && Instance != this && Instance->IsAlive()) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void CurrencyManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
