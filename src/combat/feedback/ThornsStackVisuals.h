#pragma once
// Thorn sprites on the castle wall, one per thorns stack, scattered over a
// grid of cells inside a box among the children. A crowded placement is given
// up, so the wall can show fewer thorns than there are stacks.
#include <set>
#include <string>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class BoxCollider2D;
class GameObject;
}  // namespace engine

class ThornsStackVisuals : public SingletonBehaviour<ThornsStackVisuals> {
public:
    std::string poolTag = "ThornsSprite";
    engine::Ref<engine::BoxCollider2D> spawnArea;
    engine::Ref<engine::GameObject> parent;
    float baseSpacing = 0.25f;
    int gridResolution = 4;
    float minScale = 0.7f, maxScale = 1.0f;
    float maxRotation = 20;
    std::vector<engine::Ref<engine::GameObject>> active;
    std::set<int> usedCells;

    void AddSprite();
    void RemoveSprite();
    void ResetAll();
    int GetRandomFreeCell() const;
    int PositionToCell(engine::Vector3 position) const;

    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;
};
