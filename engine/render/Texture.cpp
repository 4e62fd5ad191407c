/*
 * Stores RGBA bytes and paints deferred textures on first access. Pixel reads and writes go
 * through EnsurePainted, which runs the stored callback once; sampling builds on GetPixel and its
 * edge clamping.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The pixel buffer is sized from the clamped members, which are declared and so initialised before
// it.
Texture::Texture(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    Fill(fill);
}

std::shared_ptr<Texture> Texture::CreateDeferred(int width, int height, std::function<void(Texture&)> paint) {
    auto tex = std::make_shared<Texture>(1, 1);
    tex->width_ = std::max(1, width);
    tex->height_ = std::max(1, height);
    // Swapping with an empty vector frees the storage; the real size is allocated in Paint.
    std::vector<uint8_t>().swap(tex->pixels_);
    tex->paint_ = std::move(paint);
    return tex;
}

void Texture::Paint() const {
    // The callback is detached before it runs because its own SetPixel calls reach EnsurePainted,
    // which would otherwise recurse without end.
    auto paint = std::move(paint_);
    paint_ = nullptr;
    auto* self = const_cast<Texture*>(this);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    if (paint) paint(*self);
}

Color Texture::GetPixel(int x, int y) const {
    EnsurePainted();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, Color c) {
    EnsurePainted();
    // Writes outside are dropped, whereas reads clamp to the edge. The version stays unchanged
    // until Apply.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.R8();
    p[1] = c.G8();
    p[2] = c.B8();
    p[3] = c.A8();
}

Color Texture::GetPixelBilinear(float u, float v) const {
    u = std::clamp(u, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    if (filterMode == FilterMode::Point) {
        // u = 1 would land on column width_, hence the min.
        int x = std::min(width_ - 1, static_cast<int>(u * width_));
        int y = std::min(height_ - 1, static_cast<int>(v * height_));
        return GetPixel(x, y);
    }
    // Texel centres sit at half-integers.
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    // floor matters below zero: u = 0 gives fx -0.5, x0 -1 and tx 0.5, and both columns clamp to
    // 0. Truncation would give tx -0.5 and extrapolate.
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color a = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    Color b = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(a, b, ty);
}

void Texture::Fill(Color c) {
    EnsurePainted();
    uint8_t r = c.R8(), g = c.G8(), b = c.B8(), a = c.A8();
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = r;
        pixels_[i + 1] = g;
        pixels_[i + 2] = b;
        pixels_[i + 3] = a;
    }
    // Fill counts as a change by itself, with no Apply needed.
    ++version_;
}

}  // namespace engine
