// The sound hub lives from the boot scene on and survives every scene load;
// the game scene makes one only when it was loaded without the boot scene.
#include "app/audio/AudioManager.h"
#include "app/audio/DualVolumeControl.h"
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"

namespace {

void EnsureSound() {
    if (!DualVolumeControl::Instance) DualVolumeControl::Create();
    if (!AudioManager::Instance) engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
}

MyGame::ScenePart bootSound("Boot", 10, "DualVolumeControl", [](engine::Scene&) { EnsureSound(); });
MyGame::ScenePart gameSound("TD", 4, "DualVolumeControl", [](engine::Scene&) { EnsureSound(); });

}  // namespace
