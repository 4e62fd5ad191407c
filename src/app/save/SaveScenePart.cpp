// The reset actions live on one object of the game scene; the options panel binds its
// buttons to them (engine::FindObjectOfType<GameResetter>()).
#include "app/boot/SceneParts.h"
#include "app/save/GameResetter.h"
#include "app/save/SaveRecoveryNotice.h"
#include "engine/core/GameObject.h"

namespace {

MyGame::ScenePart gameResetter("TD", 900, "GameResetter", [](engine::Scene&) {
    engine::GameObject::Create("GameResetter")->AddComponent<GameResetter>();
});

// A save that could not be read is told to the player once, over the game.
MyGame::ScenePart saveRecoveryNotice("TD", 950, "SaveRecoveryNotice",
                                     [](engine::Scene&) { SaveRecoveryNotice::ShowIfNeeded(); });

}  // namespace
