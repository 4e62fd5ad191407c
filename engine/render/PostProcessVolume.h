#pragma once
// A screen effect over the world: a vignette that darkens the screen's edges
// towards vignetteColor. It draws after the world and before the overlay
// canvases, through every camera whose renderPostProcessing is on; weight
// scales it (0 draws nothing). Enabled volumes are kept in a registry, so
// the drawer never scans the world for them.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"

namespace engine {

class DrawList;

class PostProcessVolume final : public Cloneable<PostProcessVolume> {
public:
    float weight = 1;
    float vignetteIntensity = 0.45f;  // edge opacity at weight 1
    Color vignetteColor{0, 0, 0, 1};

    static const std::vector<PostProcessVolume*>& Enabled();
    // The vignettes of every enabled volume, as screen triangles (pixels).
    static void EmitScreenEffects(DrawList& out, float screenWidth, float screenHeight);

private:
    void SetRegistered(bool joined) override;
};

}  // namespace engine
