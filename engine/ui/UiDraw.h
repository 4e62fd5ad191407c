#pragma once
// What a renderer draws of the widget trees, in order, from the last layout pass.
//
// Overlay canvases draw after the world, lowest sorting order first. World-
// space canvases draw among the world's sprites: WorldCanvases lists them in
// their own order (sorting layer name, then sorting order), and the renderer
// merges them with its sprites. Each item is one Image or Label, or the
// particles of a particle system on a widget, with everything needed to draw
// it; see docs/engine/ui.md, "For renderers".
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/UiAffine.h"

namespace engine {

class Canvas;
class Graphic;
class ParticleSystem;

struct UiDrawItem {
    const Graphic* graphic = nullptr;  // an Image or a Label; none for particles
    const ParticleSystem* particles = nullptr;  // a particle system on a widget, in its local units
    const Canvas* canvas = nullptr;    // the canvas batch it belongs to
    bool worldSpace = false;           // canvas space is world units, else screen pixels
    UiAffine toCanvas;                 // the graphic's local box to canvas space
    Rect rect;                         // the local box
    Vector2 corners[4];                // canvas space: bottom-left, top-left, top-right, bottom-right
    Color color;                       // colour x tint x panel alpha
    bool clipped = false;              // when set, draw only inside clipRect
    Rect clipRect;                     // canvas space
};

// Each canvas keeps what it found in its tree (graphics and widget particle
// systems with their places; a canvas nested inline keeps its own, drawn in its
// place) until a layout pass lays out any part of that list, or of one above it,
// again; a collection then only decides, per kept graphic, whether it shows and
// in what colour. Nothing is allocated once the lists have grown.
class UiDraw {
public:
    static void CollectOverlay(std::vector<UiDrawItem>& out);
    // Valid until the next call.
    static const std::vector<const Canvas*>& WorldCanvases();
    static void CollectCanvas(const Canvas& canvas, std::vector<UiDrawItem>& out);
    // Of every graphic of a canvas's batch in draw order, shown or not (a clear panel
    // still takes the pointer), the last that test takes (the topmost under the pointer),
    // or null: from the same kept lists, top down, stopping at the first taken; the hover
    // test of every frame.
    template <class Test>
    static Graphic* TopmostGraphic(const Canvas& canvas, Test&& test) {
        using Fn = std::remove_reference_t<Test>;
        return TopmostGraphic(canvas, [](Graphic* g, void* t) { return static_cast<bool>((*static_cast<Fn*>(t))(g)); },
                              const_cast<void*>(static_cast<const void*>(&test)));
    }
    static Graphic* TopmostGraphic(const Canvas& canvas, bool (*test)(Graphic*, void*), void* context);
    // Canvas trees walked afresh so far (diagnostics, tests).
    static uint64_t walkCount();
};

}  // namespace engine
