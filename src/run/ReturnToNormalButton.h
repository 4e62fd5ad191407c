#pragma once
// The field's way home from the eternal run: shown only in the eternal slot; a tap hands
// the return to the run loop.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Button;
}
class EnemySpawner;

class ReturnToNormalButton : public engine::Behaviour<ReturnToNormalButton> {
public:
    engine::Ref<engine::Button> button;
    engine::Ref<EnemySpawner> enemySpawner;

    void Awake() override;
    void OnEnable() override { RefreshVisibility(); }
    void RefreshVisibility();
    void OnClickReturn();

private:
    engine::Subscription click_;
};
