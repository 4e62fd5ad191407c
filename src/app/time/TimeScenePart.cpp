// The network clock lives from the boot scene on, so the trusted-time fetch starts at boot.
#include "app/boot/SceneParts.h"
#include "app/time/NetworkTimeHelper.h"
#include "engine/core/GameObject.h"

namespace {

MyGame::ScenePart networkClock("Boot", 20, "NetworkTimeHelper", [](engine::Scene&) {
    if (NetworkTimeHelper::Instance) return;
    engine::GameObject::Create("NetworkTimeHelper")->AddComponent<NetworkTimeHelper>();
});

}  // namespace
