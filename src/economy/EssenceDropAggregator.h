#pragma once
// The boss-essence drop: once activated, it adds its essence to the holder after a short delay.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class EssenceText;

class EssenceDropAggregator : public engine::Behaviour<EssenceDropAggregator> {
public:
    int totalEssences = 0;
    engine::Ref<EssenceText> essenceText;
    engine::Ref<engine::GameObject> mainCanvas;
    float addDelay = 1.0f;

    void Activate();
    bool activated() const { return activated_; }

private:
    bool activated_ = false;
};
