// Connects the run to the shell: the bar refreshes its locks after each won
// boss fight, the auto-continue toggle spins its icon and explains itself, and
// the first-boss guide gets the shell's pointer template.
#include "app/boot/SceneParts.h"
#include "app/ui/AutoProgressToggleVisual.h"
#include "app/ui/ButtonHighlightManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "run/EnemySpawner.h"

namespace {

MyGame::ScenePart runShell("TD", 205, "RunShell", [](engine::Scene&) {
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    if (bar) {
        bar->SetWorldNumberChangedSource([](std::function<void()> fn) {
            return EnemySpawner::OnWorldNumberChanged().Subscribe([fn = std::move(fn)](int) { fn(); });
        });
    }
    auto* spawner = engine::FindObjectOfType<EnemySpawner>(true);
    if (!spawner) return;
    if (bar && !spawner->SceneRefs().firstBossPointerPrefab) {
        SpawnerSceneRefs refs = spawner->SceneRefs();
        refs.firstBossPointerPrefab = bar->upgradePointerPrefab.get();
        spawner->SetSceneRefs(refs);
    }
    if (engine::Toggle* toggle = spawner->SceneRefs().autoProgressToggle.get()) {
        auto* visual = toggle->GetComponent<AutoProgressToggleVisual>();
        if (!visual) visual = toggle->gameObject()->AddComponent<AutoProgressToggleVisual>();
        // The check mark is the icon that spins (it wakes later if the toggle is hidden now).
        if (auto* mark = toggle->graphic()) visual->iconImage = dynamic_cast<engine::Image*>(mark);
        visual->OnToggleChanged(toggle->isOn());
    }
});

}  // namespace
