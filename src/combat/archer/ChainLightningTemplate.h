#pragma once
// The chain-lightning link and the struck marker as templates with generated looks,
// made once and shared by the arrow's chain proc and the spells' lightning fork.
namespace engine {
class GameObject;
}
namespace MyGame {
class DataFile;
}

namespace chainlightning {

// Pool "ChainLightning": trigger circle, a short flash animation, spark particles, the arc.
engine::GameObject* ChainLightningTemplate();
// Pool "EnemyStruck": the marker that keeps an enemy from being struck again for a moment.
engine::GameObject* EnemyStruckTemplate();
// The designer's numbers (data/lightning.json, "chainLightning") onto the templates.
void ApplyDesignerData(const MyGame::DataFile& data);

}  // namespace chainlightning
