#pragma once
// A gold coin on the field. Armed with a value and a gold holder, it pays that value when
// tapped, swept by the collector or left alone for 7 s (game time), after a short pick-up
// animation; then it goes back to its pool. Unarmed it ignores everything.
#include <string>
#include <vector>

#include "app/ui/ICollectable.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"

namespace engine {
class SpriteRenderer;
}
class GoldManager;

class GoldCoinScript : public engine::Behaviour<GoldCoinScript>, public ICollectable {
public:
    void OnCollectedByTouch() override { CollectCoin(); }
    static constexpr float AutoCollectSeconds = 7.0f;
    static constexpr float CollectSeconds = 0.2f;

    engine::BigDouble coinValue = engine::BigDouble::Zero;
    engine::Ref<GoldManager> goldManager;
    bool goldAdded = false;  // collection has begun
    std::vector<engine::Ref<engine::SpriteRenderer>> spriteRenderers;
    std::string newSortingLayerName = "layer1";  // drawn above the field while it flies

    void SetValue(const engine::BigDouble& value, GoldManager* manager);
    // Once, and only when armed; a second call does nothing.
    void CollectCoin();
    void AnimateAndCollect();
    void SetSortingLayer(const std::string& layerName);
    engine::Routine AutoCollectAfterDelay(float delay);

    void OnCloned(const engine::CloneMap& map) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Vector3 initialScale_{1, 1, 1};
    engine::RoutineHandle autoCollectRoutine_;
    void CollectSprites();
};
