#include "engine/render/FrameDrawer.h"

#include <algorithm>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/SdlDraw.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/UiDrawer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiDraw.h"

namespace engine {

void DrawFrame(SdlDraw& draw) {
    Camera* camera = Camera::main();
    draw.BeginFrame(camera ? camera->backgroundColor : Color(0.1f, 0.12f, 0.16f, 1));
    if (camera) {
        // World renderers and world-space canvases share one sorting order.
        struct Item {
            int layer, order;
            bool canvas;
            int id;
            Renderer2D* renderer;
            const Canvas* ui;
        };
        static std::vector<Item> items;  // reused: a frame allocates nothing once it has grown
        items.clear();
        for (Renderer2D* r : Renderer2D::Sorted())
            items.push_back({r->sortingLayerValue(), r->sortingOrder, false, r->GetInstanceID(), r, nullptr});
        for (const Canvas* c : UiDraw::WorldCanvases())
            items.push_back({SortingLayers::Value(c->sortingLayerName), c->clampedSortingOrder(), true,
                             c->GetInstanceID(), nullptr, c});
        // Instance ids make the order total, so a plain sort (no heap buffer) gives it.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            if (a.canvas != b.canvas) return !a.canvas;  // widgets over sprites of the same rank
            return a.id < b.id;
        });
        static DrawList list;  // reused: its buffers keep their capacity
        list.Clear();
        for (const Item& it : items) {
            if (it.renderer) {
                it.renderer->Emit(list);
                continue;
            }
            draw.DrawWorld(list, *camera);
            list.Clear();
            DrawWorldCanvas(draw, *it.ui, *camera);
        }
        draw.DrawWorld(list, *camera);
        list.Clear();
        if (camera->renderPostProcessing && !PostProcessVolume::Enabled().empty()) {
            PostProcessVolume::EmitScreenEffects(list, static_cast<float>(draw.width()), static_cast<float>(draw.height()));
            draw.DrawScreen(list);
            list.Clear();
        }
    }
    DrawOverlayCanvases(draw, camera);
    draw.EndFrame();
}

}  // namespace engine
