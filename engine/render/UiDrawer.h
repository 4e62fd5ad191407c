#pragma once
// Draws widget trees: images (plain, sprite, filled), labels run by run with
// inline sprites, shadows and outlines, rect masks as clip rectangles.
//
// A sorting-root canvas draws its subtree depth-first in sibling order,
// leaving out nested canvases that sort on their own. Overlay canvases map
// straight to screen pixels; world-space ones go through the camera.
#include <vector>

namespace engine {

class Camera;
class Canvas;
class SdlDraw;

void DrawCanvas(SdlDraw& draw, const Canvas& canvas, const Camera* camera);

// Screen-space sorting roots, lowest sortingOrder first (ties: enable order).
std::vector<Canvas*> OverlayCanvasesInDrawOrder();
// World-space sorting roots (the frame sorts them among the world's renderers).
std::vector<Canvas*> WorldCanvases();

}  // namespace engine
