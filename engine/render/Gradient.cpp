/*
 * Keeps colour and alpha keys in two separate lists, sorted by time once on construction, and
 * Evaluate samples each list and joins the results.
 */
#include "engine/render/Gradient.h"

#include <algorithm>

namespace engine {

Gradient::Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas)
    : colors_(std::move(colors)), alphas_(std::move(alphas)) {
    // Stable, so keys at the same time keep the order given. Sample relies on sorted keys.
    std::stable_sort(colors_.begin(), colors_.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphas_.begin(), alphas_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Gradient Gradient::Between(Color from, Color to) {
    return Gradient({{from, 0}, {to, 1}}, {{from.a, 0}, {to.a, 1}});
}

namespace {
template <class Key, class Get, class V>
V Sample(const std::vector<Key>& keys, float t, Get get, V fallback) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    // Finds the first key at or after t. Alpha 1 at 0.25 and 0 at 0.75 give f = 0.5 and alpha 0.5
    // at t = 0.5.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
        }
    }
    return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    Color rgb = Sample(colors_, t, [](const ColorKey& k) { return k.color; }, Color::White());
    float a = Sample(alphas_, t, [](const AlphaKey& k) { return k.alpha; }, 1.0f);
    // Alpha comes from the alpha keys alone; a colour key's own alpha is ignored.
    return {rgb.r, rgb.g, rgb.b, a};
}

}  // namespace engine
