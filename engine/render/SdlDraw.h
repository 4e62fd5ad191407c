#pragma once
// Drawing with an SDL2 renderer: world draw lists through the camera, UI
// quads and text in screen pixels, and the texture and text caches behind
// them. Used by the window and by off-screen screenshots.
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Camera;

struct TextStyle {
    float pixelSize = 24;
    bool bold = false;
    bool italic = false;
    Color color = Color::White();
};

class SdlDraw {
public:
    explicit SdlDraw(SDL_Renderer* renderer);
    ~SdlDraw();
    SdlDraw(const SdlDraw&) = delete;
    SdlDraw& operator=(const SdlDraw&) = delete;

    SDL_Renderer* renderer() const;
    // Output size in pixels (what Screen should report).
    int width() const;
    int height() const;

    // Starts a frame: clears to the camera's background (or the colour).
    void BeginFrame(Color clear);
    // World triangles mapped through the camera to the output.
    void DrawWorld(const DrawList& list, const Camera& camera);
    // Screen-space triangles (pixels, bottom-left origin, like Screen).
    void DrawScreen(const DrawList& list);
    // Text in screen pixels with its top-left corner at a point (bottom-left
    // origin coordinates), turned counter-clockwise about that corner.
    // width > 0 fits the text to that many pixels, so a run drawn in a font whose
    // hinted advances differ from the layout's never runs over its neighbour.
    void DrawText(std::string_view utf8, const TextStyle& style, Vector2 topLeft, float degrees = 0, float width = 0);
    // Pixel size a text would take.
    Vector2 MeasureText(std::string_view utf8, const TextStyle& style);
    // Restricts drawing to a screen rect (bottom-left origin); an empty rect clears it.
    void SetClip(Rect screenRect);
    void ClearClip();
    // Drops cached textures not used for a while (call once a frame).
    void EndFrame();

    bool fontsLoaded() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Paths of the fonts (DejaVu); the first that exists is used.
const char* RegularFontPath();
const char* BoldFontPath();

}  // namespace engine
