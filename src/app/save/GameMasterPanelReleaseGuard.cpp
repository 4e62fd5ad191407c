/*
 * Walks object trees and destroys each object that carries the panel's name. Start-up hooks drive
 * it: the old subscription is dropped first, a new one is taken before the first scene loads, and
 * the scenes present after that load are walked once more directly.
 */
#include "app/save/GameMasterPanelReleaseGuard.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"

namespace {

// One handle shared by the installer and both reset hooks, built at first use.
engine::Subscription& Registration() {
    static engine::Subscription sub;
    return sub;
}

// Depth first. A match ends the walk of its branch, since the children go with it; null and
// already destroyed objects are skipped. Names are compared whole, so a longer name containing the
// panel's is kept.
void GuardTree(engine::GameObject* object) {
    if (!object || !object->IsAlive()) return;
    if (object->name() == GameMasterPanelReleaseGuard::PanelName) {
        engine::Destroy(object);
        return;
    }
    engine::Transform& t = object->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (engine::Transform* child = t.GetChild(i)) GuardTree(child->gameObject());
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "GameMasterPanelReleaseGuard.Reset",
                              [] { Registration().Reset(); });
engine::ResetHook engineReset("GameMasterPanelReleaseGuard", [] { Registration().Reset(); });
engine::StartupHook installHook(engine::StartupPhase::BeforeSceneLoad, "GameMasterPanelReleaseGuard.Install",
                                [] { GameMasterPanelReleaseGuard::Install(); });
engine::StartupHook guardHook(engine::StartupPhase::AfterSceneLoad, "GameMasterPanelReleaseGuard.GuardLoadedScenes",
                              [] { GameMasterPanelReleaseGuard::GuardLoadedScenes(); });

}  // namespace

void GameMasterPanelReleaseGuard::Install() {
    Registration() = engine::SceneManager::sceneLoaded().Subscribe(
        [](engine::Scene* scene, engine::LoadSceneMode) { GuardScene(scene); });
}

void GameMasterPanelReleaseGuard::GuardLoadedScenes() {
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) GuardScene(engine::SceneManager::GetSceneAt(i));
}

void GameMasterPanelReleaseGuard::GuardScene(engine::Scene* scene) {
    if (!scene || !scene->isLoaded()) return;
    const auto roots = scene->GetRootGameObjects();  // a copy: destroying never edits it mid-walk
    for (engine::GameObject* root : roots) GuardTree(root);
}
