#pragma once
// Prewarms the game scene's pools from a list of templates when it wakes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

class PoolBootstrapper : public engine::Behaviour<PoolBootstrapper> {
public:
    std::vector<engine::Ref<engine::GameObject>> prefabs;

    void Awake() override;
};
