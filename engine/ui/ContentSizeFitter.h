#pragma once
// Sizes its own widget to its content (its layout group's or label's sizes).
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutInput.h"

namespace engine {

class ContentSizeFitter final : public Cloneable<ContentSizeFitter> {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    ContentSizeFitter() = default;
    ContentSizeFitter(const ContentSizeFitter& o)
        : Cloneable(o), horizontalFit(this, o.horizontalFit), verticalFit(this, o.verticalFit) {}

    // Layout reads them: see LayoutInput.h.
    LayoutInput<FitMode> horizontalFit{this, FitMode::Unconstrained};
    LayoutInput<FitMode> verticalFit{this, FitMode::Unconstrained};

    void SetLayout(int axis);

    void OnEnable() override { detail::LayoutInputChanged(this); }
    void OnDisable() override { detail::LayoutInputChanged(this); }
};

}  // namespace engine
