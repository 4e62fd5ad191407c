/*
 * Checks the sprites that SpriteRegistry hands out by name, both built-in shapes and those a game
 * adds. Shapes are judged by their pixels: the share covered, the number of colours, and single
 * points. Other tests follow a name as it is registered, replaced and reset, and show that
 * generated art is painted only when its pixels are first read.
 */
#include "engine/render/SpriteRegistry.h"

#include <gtest/gtest.h>

#include <set>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

class SpriteRegistryTest : public vtest::EngineTest {};

// Share of pixels that are at least half opaque.
float Coverage(const Texture& t) {
    // Counting from half opaque makes soft edge pixels fall about evenly on both sides, so a
    // shape's share stays close to its area.
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) n += t.GetPixel(x, y).a >= 0.5f;
    return static_cast<float>(n) / static_cast<float>(t.width() * t.height());
}

TEST_F(SpriteRegistryTest, BuiltInShapesAreDrawnWithTheirExpectedCoverage) {
    struct Case {
        const char* name;
        float coverage;
    };
    // Square fills all, a circle pi/4, a triangle and a diamond half.
    const Case cases[] = {{"square", 1.0f}, {"circle", 0.785f}, {"triangle", 0.5f}, {"diamond", 0.5f}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = SpriteRegistry::Get(c.name);
        ASSERT_TRUE(s);
        EXPECT_NEAR(Coverage(*s->texture()), c.coverage, 0.03f);
    }
    // These have no simple area to compare with, so the limits only rule out a blank picture and a
    // fully filled one.
    for (const char* n : {"archer", "enemy", "arrow", "castle", "ring", "soft_circle", "rounded_box", "capsule"}) {
        SCOPED_TRACE(n);
        auto s = SpriteRegistry::Get(n);
        ASSERT_TRUE(s);
        EXPECT_GT(Coverage(*s->texture()), 0.05f);
        EXPECT_LT(Coverage(*s->texture()), 1.0f);
    }
    EXPECT_EQ(SpriteRegistry::Get("archer"), SpriteRegistry::Get("archer")) << "drawn once";
}

TEST_F(SpriteRegistryTest, SilhouettesUseSeveralColours) {
    for (const char* n : {"archer", "enemy"}) {
        auto t = SpriteRegistry::Get(n)->texture();
        std::set<uint32_t> colours;
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < t->width(); ++x) {
                Color c = t->GetPixel(x, y);
                // Nearly clear edge pixels are left out, since blending there could add shades of
                // its own. The three bytes are packed into one number, so equal colours count
                // once.
                if (c.a > 0.99f) colours.insert(c.R8() << 16 | c.G8() << 8 | c.B8());
            }
        EXPECT_GE(colours.size(), 4u) << n;
    }
}

TEST_F(SpriteRegistryTest, GameRegisteredShapesAndSpritesReplaceByName) {
    EXPECT_FALSE(SpriteRegistry::Has("coin"));
    EXPECT_EQ(SpriteRegistry::Get("coin"), nullptr);
    auto spec = ShapeSpec::Circle(Color::FromBytes(250, 200, 40), 32).Outlined(Color::Black(), 3);
    // The circle is 32 pixels across, and 32 / 64 makes the sprite 0.5 units wide.
    spec.pixelsPerUnit = 64;
    SpriteRegistry::RegisterGenerated("coin", spec);
    auto coin = SpriteRegistry::Get("coin");
    ASSERT_TRUE(coin);
    EXPECT_FLOAT_EQ(coin->size().x, 0.5f);
    // Pixel (16, 1) lies inside the 3 pixel outline at the edge, while (0, 0) is a corner that the
    // circle does not reach.
    Color centre = coin->texture()->GetPixel(16, 16), rim = coin->texture()->GetPixel(16, 1);
    EXPECT_EQ(centre.R8(), 250);
    EXPECT_LT(rim.r + rim.g + rim.b, 0.3f) << "outline";
    EXPECT_EQ(coin->texture()->GetPixel(0, 0).a, 0.0f);

    auto custom = Sprite::Create(Texture::Create(4, 4, Color::Blue()));
    SpriteRegistry::Register("coin", custom);
    EXPECT_EQ(SpriteRegistry::Get("coin"), custom);
    // Drops what the game registered under a name but leaves the built-in shapes.
    SpriteRegistry::Reset();
    EXPECT_FALSE(SpriteRegistry::Has("coin"));
    EXPECT_TRUE(SpriteRegistry::Has("circle"));
}

}  // namespace

TEST_F(SpriteRegistryTest, GeneratedArtIsRasterisedOnFirstUseWithTheSamePixels) {
    auto spec = ShapeSpec::RoundedBox(Color::FromBytes(200, 40, 40), 48, 32).Outlined(Color::Black(), 3);
    SpriteRegistry::RegisterGenerated("lazy", spec);
    auto sprite = SpriteRegistry::Get("lazy");
    ASSERT_TRUE(sprite);
    EXPECT_FALSE(sprite->texture()->painted()) << "asking for the sprite draws nothing yet";
    EXPECT_EQ(sprite->texture()->width(), 48);
    // The size comes from the spec alone, so it is known before painting.
    EXPECT_FLOAT_EQ(sprite->size().x, 48 / spec.pixelsPerUnit);
    const auto eager = SpriteRegistry::Draw(spec);
    // Reading a pixel is what triggers the painting, so the check that nothing is painted has to
    // come before this line.
    EXPECT_EQ(sprite->texture()->GetPixel(24, 16), eager->GetPixel(24, 16));
    EXPECT_TRUE(sprite->texture()->painted());
    // Compares the whole pixel data, not just the centre, with a texture drawn directly from the
    // same spec.
    EXPECT_EQ(sprite->texture()->data(), eager->data());
}
