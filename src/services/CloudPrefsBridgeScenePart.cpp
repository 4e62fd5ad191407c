// The cloud bridge's calls for the floors below it, wired as the boot scene is built:
// before the sound settings or the start-up object save or ask the gate anything.
#include "app/boot/SceneParts.h"
#include "services/CloudPrefsBridge.h"

namespace {

MyGame::ScenePart cloudHooks("Boot", 1, "CloudPrefsBridgeHooks", [](engine::Scene&) { CloudPrefsBridge::FillShellHooks(); });

}  // namespace
