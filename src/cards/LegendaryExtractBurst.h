#pragma once
// The glow that bursts over the card view when a Legendary card is extracted: each
// time its object is shown it swells and fades once, then hides itself again.
#include "engine/core/Component.h"

namespace engine {
class Image;
}

class LegendaryExtractBurst : public engine::Behaviour<LegendaryExtractBurst> {
public:
    float duration = 0.6f;
    float startScale = 0.5f;
    float endScale = 1.6f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Image> image_;
};
