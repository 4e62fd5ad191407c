#pragma once
// The "+n" that rises where a dragon paid its essence. Taken from the pool
// "DragonEssenceText" onto the main canvas by the dragon's death; Init starts it,
// and it goes back to its pool when it has risen.
//
//   auto* t = PoolManager::Instance->SpawnUI<FloatingDragonEssenceText>("DragonEssenceText", canvas, false);
//   t->rectTransform()->anchoredPosition = canvasPointAboveTheDragon;
//   t->Init(3);
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class Label;
class RectTransform;
}  // namespace engine

class FloatingDragonEssenceText : public engine::Behaviour<FloatingDragonEssenceText> {
public:
    static constexpr const char* PoolTag = "DragonEssenceText";
    static inline const engine::Color TextColor{0.25f, 0.8f, 1.0f, 1.0f};
    static constexpr float RiseWorldUnits = 0.6f;
    static constexpr float RiseSeconds = 1.0f;

    engine::Ref<engine::Label> text;  // its own label when unbound

    void Awake() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;
    // Shows "+amount" and rises 0.6 units of the field's world over 1 s (out-cubic).
    void Init(int amount);
    // How far 0.6 world units are on this text's canvas, by the main camera
    // (0.6 canvas units without a camera or canvas).
    float RiseInCanvasUnits() const;
    engine::RectTransform* rectTransform() const;
};
