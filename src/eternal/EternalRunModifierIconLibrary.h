#pragma once
// The run modifiers' white pictograms (offer cards, the HUD badge): drawn once per id into a
// 128 x 128 image from a few shapes, kept as a sprite named "EternalModifierIcon_<Name>" for the
// rest of the process. Two colours only, no blending: a pixel is covered when its centre is.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "eternal/EternalRunModifierId.h"

namespace engine {
class Sprite;
}

class EternalRunModifierIconLibrary {
public:
    static constexpr int IconSize = 128;

    // Pixel (x, y) is x + 128 y, y growing upward (row 0 at the bottom); true is white.
    class IconCanvas {
    public:
        IconCanvas() : pixels_(IconSize * IconSize, false) {}
        bool At(int x, int y) const { return x >= 0 && x < IconSize && y >= 0 && y < IconSize && pixels_[x + IconSize * y]; }
        int CoveredCount() const;
        void Set(int x, int y, bool white);
        void DrawCircle(float cx, float cy, float radius, float width);
        void FillCircle(float cx, float cy, float radius);
        void CutCircle(float cx, float cy, float radius);
        void DrawLine(float ax, float ay, float bx, float by, float width);
        void DrawPolyline(const std::vector<engine::Vector2>& points, float width);
        void FillPolygon(const std::vector<engine::Vector2>& points);
        void FillRect(float x, float y, float w, float h);
        static float DistanceToSegment(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b);
        static bool IsInsidePolygon(engine::Vector2 p, const std::vector<engine::Vector2>& polygon);

    private:
        void Disc(float cx, float cy, float radius, bool white);
        std::vector<bool> pixels_;
    };

    // The cached sprite, else drawn now (also registered by its name).
    static std::shared_ptr<engine::Sprite> GetIcon(EternalRunModifierId id);
    static std::string IconName(EternalRunModifierId id);
    static void DrawIcon(IconCanvas& c, EternalRunModifierId id);
    static void Reset();
};
