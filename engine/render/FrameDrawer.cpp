#include "engine/render/FrameDrawer.h"

#include "engine/core/Camera.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/SdlDraw.h"

namespace engine {

void DrawFrame(SdlDraw& draw) {
    Camera* camera = Camera::main();
    draw.BeginFrame(camera ? camera->backgroundColor : Color(0.1f, 0.12f, 0.16f, 1));
    if (camera) {
        static DrawList list;  // reused: its buffers keep their capacity
        Renderer2D::BuildDrawList(list);
        draw.DrawWorld(list, *camera);
    }
    draw.EndFrame();
}

}  // namespace engine
