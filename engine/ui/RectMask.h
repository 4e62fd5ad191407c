#pragma once
// Clips the widgets below it to its box: they draw only inside it and catch
// the pointer only inside it. Nested masks clip to their intersection.
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutInput.h"

namespace engine {

class RectMask final : public Cloneable<RectMask> {
public:
    // What it clips is kept with its canvas's draw list: switching it tells the layout.
    void OnEnable() override { detail::LayoutInputChanged(this); }
    void OnDisable() override { detail::LayoutInputChanged(this); }
};

}  // namespace engine
