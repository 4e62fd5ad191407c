#pragma once
// Runtime textures: RGBA pixels in memory, sampled with clamping.
// Pixel (0, 0) is the bottom-left corner, like world space; the window
// uploads a texture again whenever Apply bumped its version.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

enum class FilterMode { Point, Bilinear };

class Texture {
public:
    Texture(int width, int height, Color fill = Color::Clear());

    static std::shared_ptr<Texture> Create(int width, int height, Color fill = Color::Clear()) {
        return std::make_shared<Texture>(width, height, fill);
    }
    // A texture whose pixels are painted the first time anything reads or writes
    // them: generated art costs nothing until it is drawn (never, headless).
    static std::shared_ptr<Texture> CreateDeferred(int width, int height, std::function<void(Texture&)> paint);
    bool painted() const { return !paint_; }

    int width() const { return width_; }
    int height() const { return height_; }
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;

    // Coordinates outside the texture are clamped to its edge.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // u, v in [0, 1] over the whole texture (clamped), filtered by filterMode.
    Color GetPixelBilinear(float u, float v) const;
    void Fill(Color c);
    // Marks the pixels changed so the next draw uploads them.
    void Apply() {
        EnsurePainted();
        ++version_;
    }
    uint64_t version() const {
        EnsurePainted();
        return version_;
    }

    // RGBA bytes, bottom row first.
    const std::vector<uint8_t>& data() const {
        EnsurePainted();
        return pixels_;
    }
    std::vector<uint8_t>& data() {
        EnsurePainted();
        return pixels_;
    }

private:
    void EnsurePainted() const {
        if (paint_) Paint();
    }
    void Paint() const;

    int width_;
    int height_;
    mutable std::vector<uint8_t> pixels_;
    mutable uint64_t version_ = 1;
    mutable std::function<void(Texture&)> paint_;
};

}  // namespace engine
