#pragma once
// The card view's level-up flash: an overlay shown for a moment after a level-up.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

class CardUpgradeFlash : public engine::Behaviour<CardUpgradeFlash> {
public:
    engine::Ref<engine::GameObject> overlay;

    // Shows the overlay and hides it after duration seconds (at once for 0 or less);
    // a new flash replaces a running one.
    void PlayUpgradeFlash(float duration);
    void SetUpgradeFlashVisible(bool visible);
    void ResetUpgradeFlash() { SetUpgradeFlashVisible(false); }
    bool IsFlashRunning() const { return routine_.Running(); }

    void OnCloned(const engine::CloneMap& map) override;

private:
    void Stop();
    void Show(bool visible);
    engine::Routine HideAfter(float seconds);
    engine::RoutineHandle routine_;
};
