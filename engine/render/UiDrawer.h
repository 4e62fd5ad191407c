#pragma once
// Draws what the widget trees show (engine/ui/UiDraw.h collects it): images
// (plain, sprite, filled), labels run by run with inline sprites, shadows and
// outlines first, rect-mask clipping. Overlay canvases map straight to
// screen pixels; world-space ones go through the camera.
namespace engine {

class Camera;
class Canvas;
class SdlDraw;

// Every overlay canvas, back to front.
void DrawOverlayCanvases(SdlDraw& draw, const Camera* camera);
// One world-space canvas (the frame sorts them among the world's renderers).
void DrawWorldCanvas(SdlDraw& draw, const Canvas& canvas, const Camera& camera);

}  // namespace engine
