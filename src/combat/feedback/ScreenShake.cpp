#include "combat/feedback/ScreenShake.h"

#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "ScreenShake.Reset",
                              [] { ScreenShake::Instance = nullptr; });
}  // namespace

void ScreenShake::Awake() {
    if (Instance && Instance != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
}

void ScreenShake::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
