#pragma once
// The row of stars of a pet's star level, shared by the pet card, the fusion slot and the
// detail panel: the images under the container are collected once, more are made from the
// template when needed, and the count picks the colour (normal, three-star, five-star).
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
}  // namespace engine

struct PetStarRowStyle {
    int maxStarVisuals = 6;
    int threeStarThreshold = 3;
    engine::Color threeStarColor{0.95f, 0.8f, 0.35f, 1};
    int fiveStarThreshold = 5;
    engine::Color fiveStarColor{0.4f, 0.75f, 0.65f, 1};
};

namespace PetStarRow {

// The direct children's images in order, once; the first one's colour is the normal colour.
void CacheStarImages(engine::RectTransform* container, std::vector<engine::Ref<engine::Image>>& images,
                     engine::Color& normalColor, bool& hasNormalColor);
// Shows `starCount` stars (clamped to 0..max); the container hides at 0.
void Update(engine::RectTransform* container, engine::GameObject* starPrefab, const PetStarRowStyle& style,
            std::vector<engine::Ref<engine::Image>>& images, engine::Color& normalColor, bool& hasNormalColor,
            int starCount);
engine::Color ColorForCount(const PetStarRowStyle& style, int count, engine::Color normalColor);

}  // namespace PetStarRow
