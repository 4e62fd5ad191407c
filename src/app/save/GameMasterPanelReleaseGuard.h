#pragma once
// Keeps a developer panel out of the running game: every object named exactly
// "GameMasterPanel" is destroyed, with its children, in every scene that is or will be
// loaded.
#include <string_view>

namespace engine {
class Scene;
}

class GameMasterPanelReleaseGuard {
public:
    static constexpr std::string_view PanelName = "GameMasterPanel";

    // Start-up hook before the first scene: guards every scene that finishes loading.
    static void Install();
    // Start-up hook after the first scene: guards the scenes loaded now.
    static void GuardLoadedScenes();
    static void GuardScene(engine::Scene* scene);
};
