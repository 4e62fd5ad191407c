/*
 * Places sprites at random points in the free cells of a square grid laid over spawnArea, and
 * takes them away newest first. AddSprite draws a cell, spawns from the pool and records sprite
 * and cell once the spacing test passes. RemoveSprite works the cell out again from the sprite's
 * position, so sprites must move together with the area.
 */
#include "combat/feedback/ThornsStackVisuals.h"

#include <algorithm>
#include <cmath>

#include "app/pools/PoolManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider2D.h"

using engine::Vector3;

void ThornsStackVisuals::Awake() {
    ClaimInstanceIfFree();
    if (!spawnArea) spawnArea = GetComponentInChildren<engine::BoxCollider2D>(true);
    if (!parent) parent = gameObject();
    if (!spawnArea) engine::Log::Error("ThornsStackVisuals: no spawn area found among the children.");
}

void ThornsStackVisuals::OnDestroy() { ReleaseInstance(); }

void ThornsStackVisuals::OnCloned(const engine::CloneMap& map) {
    spawnArea = map.Map(spawnArea);
    parent = map.Map(parent);
    // The copied lists describe the source's sprites, so the clone starts with an empty grid.
    active.clear();
    usedCells.clear();
}

// Draws a rank among the free cells and walks to it, so no redraws are needed. With cells 0 and 1
// used and rank 2, it passes 2 and 3 and returns 4. A full grid gives -1.
int ThornsStackVisuals::GetRandomFreeCell() const {
    const int cells = gridResolution * gridResolution;
    const int freeCount = cells - static_cast<int>(usedCells.size());
    if (freeCount <= 0) return -1;
    int n = engine::Random::Range(0, freeCount);
    for (int i = 0; i < cells; ++i) {
        if (usedCells.count(i)) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

// Cells are numbered row by row from the lower left. In a 4 by 4 box at the origin with four cells
// a side, (2.5, 1.2) is column 2, row 1, so cell 6. Points outside clamp to the border cells.
int ThornsStackVisuals::PositionToCell(Vector3 position) const {
    if (!spawnArea || gridResolution < 1) return 0;
    const engine::Bounds b = spawnArea->bounds();
    const engine::Vector2 lo = b.min();
    const engine::Vector2 cell = b.size() / static_cast<float>(gridResolution);
    auto axis = [this](float p, float origin, float size) {
        int i = size > 0 ? static_cast<int>(std::floor((p - origin) / size)) : 0;
        return std::clamp(i, 0, gridResolution - 1);
    };
    return axis(position.x, lo.x, cell.x) + axis(position.y, lo.y, cell.y) * gridResolution;
}

void ThornsStackVisuals::AddSprite() {
    if (!spawnArea || static_cast<int>(active.size()) >= gridResolution * gridResolution) return;
    const int cellIndex = GetRandomFreeCell();
    if (cellIndex < 0) return;
    const engine::Bounds b = spawnArea->bounds();
    const engine::Vector2 s = b.size() / static_cast<float>(gridResolution);
    const int column = cellIndex % gridResolution, row = cellIndex / gridResolution;
    const float x = b.min().x + s.x * column + engine::Random::Range(0.0f, s.x);
    const float y = b.min().y + s.y * row + engine::Random::Range(0.0f, s.y);
    engine::Transform* holder = parent ? &parent->transform() : &transform();
    const Vector3 at{x, y, holder->position().z};
    const float angle = engine::Random::Range(-maxRotation, maxRotation);

    PoolManager* pools = PoolManager::Instance;
    engine::GameObject* sprite = pools ? pools->SpawnFromPool(poolTag, at, angle) : nullptr;
    if (!sprite) return;
    const float k = engine::Random::Range(minScale, maxScale);
    const float mirror = engine::Random::value() < 0.5f ? -1.0f : 1.0f;
    sprite->transform().SetLocalScale({mirror * k, k, 1});
    sprite->transform().SetParent(holder, true);

    const Vector3 here = sprite->transform().position();
    // Neighbouring cells can still put two sprites close together. At scale 0.8 and spacing 0.25,
    // anything nearer than 0.2 sends the new sprite back, and its cell stays free.
    for (const auto& other : active) {
        if (!other) continue;
        const Vector3 d = other->transform().position() - here;
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < k * baseSpacing) {
            pools->ReturnToPool(sprite);
            return;
        }
    }
    active.emplace_back(sprite);
    usedCells.insert(cellIndex);
}

void ThornsStackVisuals::RemoveSprite() {
    if (active.empty()) return;
    engine::Ref<engine::GameObject> newest = active.back();
    active.pop_back();
    if (!newest) return;
    usedCells.erase(PositionToCell(newest->transform().position()));
    if (PoolManager::Instance) PoolManager::Instance->ReturnToPool(newest.get());
    else newest->SetActive(false);
}

void ThornsStackVisuals::ResetAll() {
    while (!active.empty()) RemoveSprite();
    // Sprites that had already vanished were dropped without freeing their cells, so the set is
    // emptied here.
    usedCells.clear();
}
