/*
 * Checks how a texture reads and writes pixels, inside its edges and beyond them, and how a sprite
 * turns a pixel rectangle, a pivot and a pixels-per-unit value into size, bounds and uvs.
 */
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include "engine/render/Sprite.h"

using namespace engine;

namespace {

// Compares each channel by itself, so one failure reports all the channels that are off.
void ExpectColor(Color c, float r, float g, float b, float a, float tol = 0.01f) {
    EXPECT_NEAR(c.r, r, tol);
    EXPECT_NEAR(c.g, g, tol);
    EXPECT_NEAR(c.b, b, tol);
    EXPECT_NEAR(c.a, a, tol);
}

TEST(Texture, SamplesBilinearBetweenTexelCentresAndClampsAtTheEdges) {
    Texture t(2, 1);
    t.SetPixel(0, 0, Color::Black());
    t.SetPixel(1, 0, Color::White());
    ExpectColor(t.GetPixelBilinear(0.5f, 0.5f), 0.5f, 0.5f, 0.5f, 1);
    // Texel centres lie at u = 0.25 and 0.75. This u is a quarter of the way between them, hence a
    // quarter of white.
    ExpectColor(t.GetPixelBilinear(0.375f, 0.5f), 0.25f, 0.25f, 0.25f, 1);
    ExpectColor(t.GetPixelBilinear(0.0f, 0.0f), 0, 0, 0, 1);  // edge texel, no wrap to the other side
    ExpectColor(t.GetPixelBilinear(-3.0f, 9.0f), 0, 0, 0, 1);
    ExpectColor(t.GetPixelBilinear(1.0f, 0.5f), 1, 1, 1, 1);
    // Reads clamp each coordinate by itself: (7, -2) becomes (1, 0), the white texel.
    ExpectColor(t.GetPixel(7, -2), 1, 1, 1, 1);
    t.filterMode = FilterMode::Point;
    // Point mode takes the texel that u falls in: 0.49 x 2 = 0.98, still texel 0. Blending would
    // give nearly half grey.
    ExpectColor(t.GetPixelBilinear(0.49f, 0.5f), 0, 0, 0, 1);
}

TEST(Texture, WritesOutsideAreIgnoredAndApplyBumpsTheVersion) {
    Texture t(3, 3, Color::Red());
    uint64_t v = t.version();
    t.SetPixel(3, 0, Color::Blue());
    t.SetPixel(-1, 1, Color::Blue());
    // Unlike reads, writes are not clamped: blue aimed at x = 3 must not land on the edge texel at
    // x = 2.
    ExpectColor(t.GetPixel(2, 0), 1, 0, 0, 1);
    t.SetPixel(1, 2, Color(0, 1, 0, 0.5f));
    ExpectColor(t.GetPixel(1, 2), 0, 1, 0, 0.5f);
    t.Apply();
    EXPECT_GT(t.version(), v);
    EXPECT_EQ(t.data().size(), 3u * 3u * 4u);
}

TEST(Sprite, SubRectPivotAndPixelsPerUnitGiveItsSizeBoundsAndUvs) {
    auto tex = Texture::Create(256, 128);
    auto s = Sprite::Create(tex, Rect(64, 32, 100, 50), {0.25f, 0.0f}, 50.0f, "banner");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name(), "banner");
    EXPECT_FLOAT_EQ(s->size().x, 2.0f);
    EXPECT_FLOAT_EQ(s->size().y, 1.0f);
    // The size is 100 / 50 by 50 / 50 units, and a pivot a quarter along puts the left edge at
    // -0.25 x 2 = -0.5.
    EXPECT_EQ(s->bounds(), Rect(-0.5f, 0.0f, 2.0f, 1.0f));
    EXPECT_EQ(s->uvRect(), Rect(0.25f, 0.25f, 100.0f / 256, 50.0f / 128));
    // A rect past the texture is cut to it; no texture, no sprite.
    auto cut = Sprite::Create(tex, Rect(200, 100, 100, 100));
    // Only 256 - 200 = 56 columns and 128 - 100 = 28 rows are left from that corner.
    EXPECT_EQ(cut->rect(), Rect(200, 100, 56, 28));
    EXPECT_EQ(Sprite::Create(nullptr), nullptr);
}

}  // namespace
