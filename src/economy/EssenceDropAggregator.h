#pragma once
// One boss-essence drop (pooled): once activated it sends up to ten tokens flying from the
// boss, and after a short delay of game time shows "+N", plays the currency sound, pays the
// essence into the holder and goes back to its pool. Reuse from the pool re-arms it.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}
class EssenceText;

class EssenceDropAggregator : public engine::Behaviour<EssenceDropAggregator> {
public:
    static constexpr int MaxTokens = 10;

    int totalEssences = 10;
    float addDelay = 1.0f;  // seconds of game time before the payment
    engine::Ref<engine::GameObject> floatingTextPrefab;
    engine::Ref<engine::GameObject> essenceVisualPrefab;
    engine::Ref<EssenceText> essenceText;
    engine::Ref<engine::GameObject> mainCanvas;

    // The game's drop template (pool "EssenceDrop") with its token and text templates,
    // made once per world.
    static engine::GameObject* Template();

    // Fires the drop once per activation.
    void Activate();
    bool activated() const { return activated_; }

    void Awake() override;
    void OnEnable() override { activated_ = false; }

private:
    bool activated_ = false;
    void SpawnVisualEssences();
    void SpawnFloatingText();
    engine::Routine AddEssencesAfterDelay(float delay);
};
