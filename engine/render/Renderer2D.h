#pragma once
// Base of everything drawn in the world: sorting layer by name, order within
// the layer, world bounds, and the triangles it adds to the draw list.
// Draw order: sorting layer rank, then sortingOrder, then creation order.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/render/DrawList.h"

namespace engine {

class Renderer2D : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    // Keeps the renderer enabled (its state stays readable) but draws nothing.
    bool forceRenderingOff = false;

    int sortingLayerValue() const;
    // World-space bounds of what it draws (empty at its position when nothing).
    virtual Rect bounds() const = 0;
    virtual void Emit(DrawList& out) const = 0;
    // True for one a canvas draws instead of the world pass (Sorted leaves it out).
    virtual bool DrawnByCanvas() const { return false; }

    // Enabled renderers on active objects, in draw order (a list kept until the next call).
    static const std::vector<Renderer2D*>& Sorted();
    // The whole world in draw order.
    static void BuildDrawList(DrawList& out);

protected:
    void SetRegistered(bool joined) override;

private:
    // Place in the enabled list, -1 when out. The list has no order of its own
    // (Sorted orders it whole), so joining and leaving cost the same at any size.
    // A copy (an instantiated clone) starts out of the list.
    struct Slot {
        int at = -1;
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    };
    Slot enabledSlot_;
};

}  // namespace engine
