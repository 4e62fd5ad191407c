#pragma once
// Overrides the sizes a layout group reads from a child. A negative value
// leaves that size to the child's own content (a label's text, a nested
// group's children); ignoreLayout takes the child out of its group entirely.
#include "engine/core/GameObject.h"

namespace engine {

class LayoutElement final : public Cloneable<LayoutElement> {
public:
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
};

}  // namespace engine
