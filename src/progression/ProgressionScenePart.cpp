// The skill tree and the upgrade panel's stat rows in the game scene.
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "progression/SkillTreeManager.h"
#include "progression/UpgradePanelRuntimeInstaller.h"

namespace {
MyGame::ScenePart skillTree("TD", 22, "SkillTree", [](engine::Scene&) {
    engine::GameObject::Create("SkillTreeManager")->AddComponent<SkillTreeManager>();
});

// After the archer and the castle exist, so the rows are wired at once.
MyGame::ScenePart upgradePanel("TD", 70, "UpgradePanel", [](engine::Scene&) {
    if (engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas"))
        UpgradePanelRuntimeInstaller::Install(&canvas->transform());
});
}  // namespace
