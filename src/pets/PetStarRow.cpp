/*
 * Shows a star count by switching pooled images on and off under a container. Update collects the
 * existing images, adds copies of the template until there are enough, then sets visibility and
 * colour over the whole list. The caller owns the list, the normal colour and its flag, and must
 * pass the same ones each time, or images would be collected and the colour captured anew.
 */
#include "pets/PetStarRow.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace PetStarRow {

void CacheStarImages(engine::RectTransform* container, std::vector<engine::Ref<engine::Image>>& images,
                     engine::Color& normalColor, bool& hasNormalColor) {
    if (!container || !images.empty()) return;
    engine::Transform& t = container->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (auto* img = t.GetChild(i)->gameObject()->GetComponent<engine::Image>()) {
            // Captured before Update tints anything; read later, it could be the three-star or
            // five-star colour.
            if (images.empty() && !hasNormalColor) {
                normalColor = img->color;
                hasNormalColor = true;
            }
            images.emplace_back(img);
        }
}

engine::Color ColorForCount(const PetStarRowStyle& style, int count, engine::Color normalColor) {
    // Tested first, so the five-star colour wins if the thresholds overlap. With the defaults 2 is
    // normal, 3 and 4 are three-star, and 5 and up are five-star.
    if (count >= style.fiveStarThreshold) return style.fiveStarColor;
    if (count < style.threeStarThreshold) return normalColor;
    return style.threeStarColor;
}

void Update(engine::RectTransform* container, engine::GameObject* starPrefab, const PetStarRowStyle& style,
            std::vector<engine::Ref<engine::Image>>& images, engine::Color& normalColor, bool& hasNormalColor,
            int starCount) {
    if (!container) return;
    CacheStarImages(container, images, normalColor, hasNormalColor);
    // With the default maximum of 6, a count of 9 gives 6 and -1 gives 0; a negative maximum also
    // gives 0.
    const int n = std::clamp(starCount, 0, std::max(0, style.maxStarVisuals));
    // Without a template the row shows just the images it already has.
    while (static_cast<int>(images.size()) < n && starPrefab) {
        engine::GameObject* copy = engine::Instantiate(starPrefab, &container->transform(), false);
        copy->SetActive(true);
        auto* img = copy->GetComponent<engine::Image>();
        if (!img) img = copy->AddComponent<engine::Image>();
        if (!hasNormalColor) {
            normalColor = img->color;
            hasNormalColor = true;
        }
        images.emplace_back(img);
    }
    const engine::Color c = ColorForCount(style, n, hasNormalColor ? normalColor : engine::Color::White());
    for (size_t i = 0; i < images.size(); ++i) {
        engine::Image* img = images[i].get();
        if (!img) continue;
        const bool on = static_cast<int>(i) < n;
        if (img->gameObject()->activeSelf() != on) img->gameObject()->SetActive(on);
        if (on) img->color = c;
    }
    if (container->gameObject()->activeSelf() != (n > 0)) container->gameObject()->SetActive(n > 0);
}

}  // namespace PetStarRow
