#pragma once
// A red overlay flash on the castle for every hit that gets through; on game
// time, so a paused game holds the overlay where it is.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class SpriteRenderer;
}

class HitFlashEffect : public engine::Behaviour<HitFlashEffect> {
public:
    std::vector<engine::Ref<engine::SpriteRenderer>> overlaySprites;
    float maxAlpha = 0.6f;
    float fadeInDuration = 0.05f;
    float fadeOutDuration = 0.2f;
    engine::RoutineHandle flashCoroutine;

    void PlayFlash();
    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void SetAlpha(float alpha);
    engine::Routine Flash();
};
