#pragma once
// A material on a UI image: named colours the drawer reads. "_GlowColor" draws a soft
// halo of that colour around the image (alpha 0: none).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct UiMaterial {
    static constexpr std::string_view GlowColor = "_GlowColor";

    std::string name;
    std::vector<std::pair<std::string, Color>> colors;

    bool HasColor(std::string_view property) const {
        for (const auto& [n, c] : colors)
            if (n == property) return true;
        return false;
    }
    Color GetColor(std::string_view property) const {
        for (const auto& [n, c] : colors)
            if (n == property) return c;
        return Color(0, 0, 0, 0);
    }
    // Only a property the material has is set.
    bool SetColor(std::string_view property, Color value) {
        for (auto& [n, c] : colors)
            if (n == property) {
                c = value;
                return true;
            }
        return false;
    }
    static std::shared_ptr<UiMaterial> Create(std::string name, std::vector<std::pair<std::string, Color>> colors) {
        auto m = std::make_shared<UiMaterial>();
        m->name = std::move(name);
        m->colors = std::move(colors);
        return m;
    }
};

}  // namespace engine
