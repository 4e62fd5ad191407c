#pragma once
// Colour gradient over [0, 1] from colour keys and alpha keys, blended linearly.
#include <vector>

#include "engine/math/Color.h"

namespace engine {

class Gradient {
public:
    struct ColorKey {
        Color color;
        float time;
    };
    struct AlphaKey {
        float alpha;
        float time;
    };

    Gradient() = default;
    // Keys need not be sorted; no keys means opaque white.
    Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
    // From one colour (alpha included) to another.
    static Gradient Between(Color from, Color to);
    static Gradient Constant(Color c) { return Between(c, c); }

    Color Evaluate(float t) const;
    const std::vector<ColorKey>& colorKeys() const { return colors_; }
    const std::vector<AlphaKey>& alphaKeys() const { return alphas_; }

private:
    std::vector<ColorKey> colors_;
    std::vector<AlphaKey> alphas_;
};

}  // namespace engine
