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

    // Place in an unordered list, -1 when out, so joining and leaving cost the
    // same at any size. A copy (an instantiated clone) starts out of the list.
    struct Slot {
        int at = -1;
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    };
    // Joins or leaves list at slot; the last entry takes a leaver's place.
    template <class T>
    static void JoinUnordered(std::vector<T*>& list, T* self, Slot T::*slot, bool joined) {
        int& at = (self->*slot).at;
        if (joined) {
            if (at >= 0) return;
            at = static_cast<int>(list.size());
            list.push_back(self);
            return;
        }
        if (at < 0) return;
        T* last = list.back();
        list[static_cast<size_t>(at)] = last;
        (last->*slot).at = at;
        list.pop_back();
        at = -1;
    }

private:
    // Place in the enabled list, which has no order of its own (Sorted orders it whole).
    Slot enabledSlot_;
};

}  // namespace engine
