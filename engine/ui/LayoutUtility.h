#pragma once
// The minimum, preferred and flexible sizes of a widget along an axis
// (0 horizontal, 1 vertical), as layout groups and fitters read them: from
// its own layout group or label, then its LayoutElement's overrides.
#include "engine/ui/RectTransform.h"

namespace engine {

class LayoutUtility {
public:
    static float GetMinSize(const RectTransform& rt, int axis);
    static float GetPreferredSize(const RectTransform& rt, int axis);
    static float GetFlexibleSize(const RectTransform& rt, int axis);
    // All three at once (what layout groups ask for each child).
    static void GetSizes(const RectTransform& rt, int axis, float& min, float& preferred, float& flexible);
    static bool IgnoresLayout(const RectTransform& rt);
};

}  // namespace engine
