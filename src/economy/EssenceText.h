#pragma once
// Holder of the boss essence (found by type).
#include "engine/core/Component.h"

class EssenceText : public engine::Behaviour<EssenceText> {
public:
    int essences = 0;
    void AddEssences(int amount) { essences += amount; }
};
