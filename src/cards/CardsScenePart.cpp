// The soul armory in the game scene, and the card texts' inline soul power icon.
#include "app/boot/SceneParts.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"

namespace {
MyGame::ScenePart soulArmory("TD", 25, "SoulArmory", [](engine::Scene&) {
    using engine::Color;
    using engine::ShapeSpec;
    // Placeholder art: a violet soul with a pale core.
    ShapeSpec soul = ShapeSpec::SoftCircle(Color::FromBytes(150, 90, 230), 64);
    engine::ShapePart core;
    core.kind = engine::ShapePart::Kind::Ellipse;
    core.area = {0.32f, 0.32f, 0.36f, 0.36f};
    core.fill = Color::FromBytes(235, 215, 255);
    soul.Add(core);
    engine::SpriteRegistry::RegisterGenerated("SoulPowerIcon", soul);
    engine::GameObject::Create("SoulArmoryManager")->AddComponent<SoulArmoryManager>();
});
}  // namespace
