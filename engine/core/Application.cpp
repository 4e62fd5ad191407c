#include "engine/core/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/core/World.h"
#include "engine/data/PrefStore.h"

namespace engine {

void Application::Boot(const std::string& firstScene) {
    quitRequested_ = false;
    Startup::Run(StartupPhase::SubsystemRegistration);
    Startup::Run(StartupPhase::BeforeSceneLoad);
    if (!firstScene.empty())
        SceneManager::LoadSceneImmediate(firstScene);
    else if (SceneManager::sceneCountInBuildSettings() > 0)
        SceneManager::LoadSceneImmediate(0);
    Startup::Run(StartupPhase::AfterSceneLoad);
}

void Application::Shutdown() {
    World::Get().BroadcastApplicationQuit();
    PrefStore::Default().FlushIfWanted();
    Engine::ResetAll();
}

void Application::ResetForTests() {
    Engine::ResetAll();
    quitRequested_ = false;
    focused_ = true;
}

// Going to the background may be the last chance to commit: do it now.
void Application::SetPaused(bool paused) {
    World::Get().BroadcastApplicationPause(paused);
    if (paused) PrefStore::Default().FlushIfWanted();
}

void Application::SetFocused(bool focused) {
    focused_ = focused;
    World::Get().BroadcastApplicationFocus(focused);
    if (!focused) PrefStore::Default().FlushIfWanted();
}

std::string Application::version() { return VELLISK_VERSION; }

}  // namespace engine
