#pragma once
// The tornado's, the meteor's and the piercing arrow's field objects as templates with
// generated looks, made once and kept for the whole run.
namespace engine {
class GameObject;
}
namespace MyGame {
class DataFile;
}

namespace spellfx {

engine::GameObject* TornadoTemplate();
engine::GameObject* MeteorTemplate();
engine::GameObject* MeteorTrailTemplate();
engine::GameObject* PiercingArrowTemplate();
engine::GameObject* PiercingTrailTemplate(bool front);

// Their designer numbers (data/spellFieldObjects.json); absent ones keep the code's.
void ApplyFieldEffectDesignerData(const MyGame::DataFile& data);

}  // namespace spellfx
