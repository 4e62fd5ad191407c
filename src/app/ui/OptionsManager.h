#pragma once
// The options panel's settings. Holds only the boss display switch so far: the
// saved "BossHudEnabled" (off by default) is read when the panel sets up its
// toggle, and the toggle changes and saves it.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Toggle.h"

class OptionsManager : public engine::Behaviour<OptionsManager> {
public:
    static inline bool isBossHudEnabled = false;

    engine::Ref<engine::Toggle> bossHudToggle;
    engine::SubscriptionSet sceneBindings;

    static void SetBossHudEnabled(bool enabled);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Subscription toggleChanged;
};
