#include "progression/SkillTreeManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SkillTreeManager.Reset",
                              [] { SkillTreeManager::Instance = nullptr; });
}

void SkillTreeManager::Awake() {
    if (Instance && Instance != this && Instance->IsAlive()) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void SkillTreeManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
