#pragma once
// Shows the dragon-essence balance; follows every change while enabled, and waits for the
// holder when it is enabled before one exists.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Label;
}

class DragonEssenceHUD : public engine::Behaviour<DragonEssenceHUD> {
public:
    engine::Ref<engine::Label> amountText;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Bind();
    void Show(int amount);
    engine::Routine WaitForManager();
    engine::Subscription sub_;
};
