#pragma once
// The lightning strike as a template with a generated look: the jagged line and the
// impact light; made once, pool "LightningStrike".
namespace engine {
class GameObject;
}
namespace MyGame {
class DataFile;
}

namespace spellfx {

engine::GameObject* LightningStrikeTemplate();
// The designer's numbers (data/lightning.json, "lightningStrike") onto the template.
void ApplyLightningDesignerData(const MyGame::DataFile& data);

}  // namespace spellfx
