#pragma once
// The spells' field objects as templates, with generated looks: made once, kept for
// the whole run (the scene part hands them to the spells and the pools).
namespace engine {
class GameObject;
}
namespace MyGame {
class DataFile;
}

namespace spellfx {

engine::GameObject* GrenadeTemplate();
engine::GameObject* GrenadeExplosionTemplate();
engine::GameObject* CardTemplate();
// The meteor's crater, pool "Crater".
engine::GameObject* CraterTemplate();
engine::GameObject* BlackHoleTemplate();
engine::GameObject* BolaTemplate();
engine::GameObject* BolaNetTemplate();
engine::GameObject* BoomerangTemplate();
engine::GameObject* FireTrapProjectileTemplate();
engine::GameObject* FireTrapTemplate();
engine::GameObject* FroststrikeTemplate();
engine::GameObject* FroststrikeCraterTemplate();
engine::GameObject* FreezeOverlayTemplate();

// The designer's numbers (data/spellFieldObjects.json) onto the templates; absent ones keep the code's.
void ApplyDesignerData(const MyGame::DataFile& data);

}  // namespace spellfx
