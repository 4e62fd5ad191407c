/*
 * Works out how much room a widget asks for along an axis. Each of the three sizes is settled on
 * its own: a value of 0 or more from an enabled LayoutElement wins, otherwise the widget's content
 * answers. A nested group answers with the totals of its last measurement, so it has to be
 * measured before its parent asks.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>

#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {
namespace {

enum class Kind { Min, Preferred, Flexible };

const LayoutElement* Element(const RectTransform& rt) {
    auto* e = rt.parts().element;
    return e && e->enabled() ? e : nullptr;
}

// An enabled group answers for all three sizes, and a label on the same widget is then not asked.
// A label alone gives only a preferred size, so its minimum is 0 unless a LayoutElement sets one.
float Content(const RectTransform& rt, int axis, Kind kind) {
    if (auto* g = rt.parts().group; g && g->enabled())
        return kind == Kind::Min ? g->minSize(axis) : kind == Kind::Preferred ? g->preferredSize(axis) : g->flexibleSize(axis);
    if (auto* l = rt.parts().label; l && l->enabled() && kind == Kind::Preferred)
        return axis == 0 ? l->preferredWidth() : l->preferredHeight();
    return 0;
}

float Override(const LayoutElement* e, int axis, Kind kind) {
    if (!e) return -1;
    switch (kind) {
        case Kind::Min: return axis == 0 ? e->minWidth : e->minHeight;
        case Kind::Preferred: return axis == 0 ? e->preferredWidth : e->preferredHeight;
        case Kind::Flexible: return axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    }
    return -1;
}

float Get(const RectTransform& rt, int axis, Kind kind) {
    float o = Override(Element(rt), axis, kind);
    return o >= 0 ? o : Content(rt, axis, kind);
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rt, int axis) { return Get(rt, axis, Kind::Min); }

float LayoutUtility::GetPreferredSize(const RectTransform& rt, int axis) {
    return std::max(GetMinSize(rt, axis), Get(rt, axis, Kind::Preferred));
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rt, int axis) { return Get(rt, axis, Kind::Flexible); }

void LayoutUtility::GetSizes(const RectTransform& rt, int axis, float& min, float& preferred, float& flexible) {
    const LayoutElement* e = Element(rt);
    float o = Override(e, axis, Kind::Min);
    min = o >= 0 ? o : Content(rt, axis, Kind::Min);
    o = Override(e, axis, Kind::Preferred);
    // Preferred is never below minimum: a minWidth of 80 over a label that prefers 50 gives 80.
    // Layout groups interpolate between the two and count on this order.
    preferred = std::max(min, o >= 0 ? o : Content(rt, axis, Kind::Preferred));
    o = Override(e, axis, Kind::Flexible);
    flexible = o >= 0 ? o : Content(rt, axis, Kind::Flexible);
}

bool LayoutUtility::IgnoresLayout(const RectTransform& rt) {
    auto* e = Element(rt);
    return e && e->ignoreLayout;
}

}  // namespace engine
