#include "combat/feedback/DamageMeterManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "DamageMeterManager.Reset",
                              [] { DamageMeterManager::Instance = nullptr; });
}

void DamageMeterManager::ReportDamage(const DamageEvent& event) {
    totals_[event.SourceId] += event.Amount;
    ++eventCount_;
}

void DamageMeterManager::ResetMeter() {
    totals_.clear();
    eventCount_ = 0;
}

engine::BigDouble DamageMeterManager::TotalFor(const std::string& sourceId) const {
    auto it = totals_.find(sourceId);
    return it == totals_.end() ? engine::BigDouble::Zero : it->second;
}

void DamageMeterManager::Awake() {
    if (Instance && Instance != this && Instance->IsAlive()) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void DamageMeterManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
