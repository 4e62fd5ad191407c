#pragma once
// One frame's picture: the world through the main camera in sorting order,
// then the screen-space UI canvases by sorting order.
namespace engine {

class SdlDraw;

void DrawFrame(SdlDraw& draw);

}  // namespace engine
