#include "economy/EssenceDropAggregator.h"

#include "economy/EssenceText.h"
#include "engine/core/GameObject.h"

void EssenceDropAggregator::Activate() {
    if (activated_) return;
    activated_ = true;
    Invoke("AddEssences", addDelay, [this] {
        if (essenceText) essenceText->AddEssences(totalEssences);
    });
}
