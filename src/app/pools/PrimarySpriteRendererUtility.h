#pragma once
// The sprite renderer that shows an object, for pooled copies that must show
// their template's sprite.
namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

class PrimarySpriteRendererUtility {
public:
    // The object's own renderer, else the first among its children, inactive ones too.
    static engine::SpriteRenderer* Find(const engine::GameObject* target);
    static void SyncSpriteFromPrefab(engine::GameObject* instance, const engine::GameObject* prefab);
};
