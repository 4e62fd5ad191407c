#include "app/ui/OptionsManager.h"

#include "app/save/PPAdapter.h"
#include "app/save/SaveTable.h"
#include "engine/core/Startup.h"

namespace {

constexpr MyGame::SaveKey<bool> BossHudEnabled{"BossHudEnabled", false, MyGame::SaveScope::Global};
const MyGame::SaveTable<> saves("Options", {BossHudEnabled});

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "OptionsManager.Reset",
                              [] { OptionsManager::isBossHudEnabled = false; });

}  // namespace

void OptionsManager::SetBossHudEnabled(bool enabled) {
    isBossHudEnabled = enabled;
    BossHudEnabled.Set(enabled);
    MyGame::PPAdapter::Save();
}

void OptionsManager::Awake() {
    isBossHudEnabled = BossHudEnabled.Get();
    if (engine::Toggle* toggle = bossHudToggle.get()) {
        toggle->SetIsOnWithoutNotify(isBossHudEnabled);
        toggleChanged = toggle->onValueChanged.Subscribe([](bool on) { SetBossHudEnabled(on); });
    }
}

void OptionsManager::OnDestroy() { toggleChanged.Reset(); }
