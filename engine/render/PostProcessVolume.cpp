/*
 * Draws a vignette for each enabled volume as one quad over the whole screen. EmitScreenEffects
 * walks the registry that SetRegistered maintains and tints a single shared white texture, whose
 * alpha rises towards the corners, with each volume's colour.
 */
#include "engine/render/PostProcessVolume.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Registry.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Transparent in the middle, opaque at the corners; painted when first drawn.
const std::shared_ptr<Texture>& VignetteTexture() {
    static std::shared_ptr<Texture> texture = Texture::CreateDeferred(64, 64, [](Texture& t) {
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                const float u = (x + 0.5f) / t.width() * 2 - 1, v = (y + 0.5f) / t.height() * 2 - 1;
                const float d = std::min(1.0f, std::sqrt(u * u + v * v) / std::sqrt(2.0f));
                // Clear up to 0.45 of the way to the corner, then a smooth rise. Mid-edge d is
                // about 0.70, giving k of about 0.45 and an alpha of about 0.42.
                const float k = std::clamp((d - 0.45f) / 0.55f, 0.0f, 1.0f);
                t.SetPixel(x, y, Color{1, 1, 1, k * k * (3 - 2 * k)});
            }
    });
    return texture;
}

}  // namespace

const std::vector<PostProcessVolume*>& PostProcessVolume::Enabled() { return Registry<PostProcessVolume>::Items(); }

void PostProcessVolume::SetRegistered(bool joined) {
    if (joined)
        Registry<PostProcessVolume>::Join(this);
    else
        Registry<PostProcessVolume>::Leave(this);
}

void PostProcessVolume::EmitScreenEffects(DrawList& out, float w, float h) {
    for (const PostProcessVolume* v : Enabled()) {
        // Weight 0.5, intensity 0.45 and an opaque colour give 0.225.
        const float alpha = std::clamp(v->weight, 0.0f, 1.0f) * v->vignetteIntensity * v->vignetteColor.a;
        if (alpha <= 0) continue;
        const Vector2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        Color c = v->vignetteColor;
        c.a = alpha;
        out.AddQuad(VignetteTexture(), BlendMode::Alpha, nullptr, corners, Rect{0, 0, 1, 1}, c);
    }
}

}  // namespace engine
