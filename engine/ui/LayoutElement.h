#pragma once
// Overrides the sizes a layout group reads from a child. A negative value
// leaves that size to the child's own content (a label's text, a nested
// group's children); ignoreLayout takes the child out of its group entirely.
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutInput.h"

namespace engine {

class LayoutElement final : public Cloneable<LayoutElement> {
public:
    LayoutElement() = default;
    LayoutElement(const LayoutElement& o)
        : Cloneable(o),
          ignoreLayout(this, o.ignoreLayout),
          minWidth(this, o.minWidth),
          minHeight(this, o.minHeight),
          preferredWidth(this, o.preferredWidth),
          preferredHeight(this, o.preferredHeight),
          flexibleWidth(this, o.flexibleWidth),
          flexibleHeight(this, o.flexibleHeight) {}

    // Layout reads them: see LayoutInput.h.
    LayoutInput<bool> ignoreLayout{this, false};
    LayoutInput<float> minWidth{this, -1};
    LayoutInput<float> minHeight{this, -1};
    LayoutInput<float> preferredWidth{this, -1};
    LayoutInput<float> preferredHeight{this, -1};
    LayoutInput<float> flexibleWidth{this, -1};
    LayoutInput<float> flexibleHeight{this, -1};

    void OnEnable() override { detail::LayoutInputChanged(this); }
    void OnDisable() override { detail::LayoutInputChanged(this); }
};

}  // namespace engine
