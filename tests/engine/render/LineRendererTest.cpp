/*
 * Checks the triangles that LineRenderer::Emit puts into a DrawList, without drawing them. The
 * first fixture measures how wide the line is at points along it, with constant widths and with a
 * width curve. The second gives the line a material whose sprite is only part of a texture, and
 * checks texture coordinates, wrapping by an offset, and tint. Each test sets the line's fields
 * first and then emits into a fresh list, since the vertices show the fields as they were at that
 * call.
 */
#include "engine/render/LineRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class LineRendererTest : public vtest::EngineTest {};

// Half the drawn width at a point of the line: the widest vertex offset there.
float HalfWidthAt(const DrawList& list, float x) {
    // Stays 0 if no vertex lies within 0.001 of x, so a missing point fails the caller's check.
    // The line has to run along y 0, because the offset is read straight from y.
    float half = 0;
    for (const DrawBatch& b : list.batches)
        for (const DrawVertex& v : b.vertices)
            if (std::fabs(v.position.x - x) < 1e-3f) half = std::max(half, std::fabs(v.position.y));
    return half;
}

TEST_F(LineRendererTest, AWidthCurveShapesTheLineAlongItsLengthAndItsBounds) {
    auto* line = GameObject::Create("Bolt")->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    line->startWidth = line->endWidth = 0.3f;
    DrawList even;
    line->Emit(even);
    EXPECT_NEAR(HalfWidthAt(even, 1), 0.15f, 1e-3f);

    // Thick at both ends, thin in the middle, times the multiplier.
    line->widthCurve = AnimationCurve({{0, 0.4f}, {0.5f, 0.1f}, {1, 0.4f}});
    // The curve takes the place of the 0.3 set above and is read by the share of the length: x 1
    // of 2 is key 0.5. The ends are 0.4 * 0.5 = 0.2 wide, so half is 0.1; the middle is 0.1 * 0.5
    // = 0.05 wide, so half is 0.025.
    line->widthMultiplier = 0.5f;
    DrawList shaped;
    line->Emit(shaped);
    EXPECT_NEAR(HalfWidthAt(shaped, 0), 0.1f, 1e-3f);
    EXPECT_NEAR(HalfWidthAt(shaped, 1), 0.025f, 1e-3f);
    EXPECT_NEAR(HalfWidthAt(shaped, 2), 0.1f, 1e-3f);
    EXPECT_NEAR(line->bounds().height, 0.2f, 1e-4f) << "the widest key sets the bounds";
}

}  // namespace

namespace {

class TexturedLineTest : public vtest::EngineTest {
protected:
    // A line 4 long on the x axis, 1 wide, with a sprite that is the right half of its texture.
    LineRenderer* Line() {
        auto tex = Texture::Create(8, 4);
        auto* line = GameObject::Create("Beam")->AddComponent<LineRenderer>();
        line->SetPositions({{0, 0, 0}, {4, 0, 0}});
        line->startWidth = line->endWidth = 1;
        // Pixels 4 to 8 of a texture 8 wide give u 0.5 to 1, and the full height gives v 0 to 1.
        // Using only a part lets the tests notice coordinates that stray outside the sprite.
        line->material = Material::Create("Beam", Sprite::Create(tex, Rect(4, 0, 4, 4)));
        return line;
    }
    // The batch is returned by reference into the list, so the list must outlive its use.
    static const DrawBatch& Only(const DrawList& list) {
        EXPECT_EQ(list.batches.size(), 1u);
        return list.batches.front();
    }
};

TEST_F(TexturedLineTest, TheSpriteIsStretchedOnceAlongAndAcrossInsideItsPlaceInTheTexture) {
    LineRenderer* line = Line();
    DrawList list;
    line->Emit(list);
    const DrawBatch& b = Only(list);
    EXPECT_EQ(b.texture, line->material->sprite->texture());
    ASSERT_EQ(b.vertices.size(), 6u);
    for (const DrawVertex& v : b.vertices) {
        // The sprite is u 0.5..1 of the texture: x 0 maps to 0.5, x 4 to 1; the left edge (y +0.5) is v 1.
        EXPECT_NEAR(v.uv.x, 0.5f + v.position.x / 8, 1e-5f);
        EXPECT_NEAR(v.uv.y, v.position.y + 0.5f, 1e-5f);
    }
}

TEST_F(TexturedLineTest, AnOffsetWrapsTheTextureRoundByCuttingWhereItCrossesAnEdge) {
    struct Case {
        Vector2 offset;
        size_t quads;
    };
    // Only the fraction of an offset matters. Up 0.25 and down 0.75 give the same single cut, so 2
    // quads; a fraction on both axes cuts both ways, 2 * 2 = 4; a whole 3 lands back on the start
    // and needs no cut.
    for (Case c : {Case{{0, 0.25f}, 2}, Case{{0, -0.75f}, 2}, Case{{0.5f, 0.25f}, 4}, Case{{0, 3}, 1}}) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        LineRenderer* line = Line();
        line->material->mainTextureOffset = c.offset;
        DrawList list;
        line->Emit(list);
        const DrawBatch& b = Only(list);
        EXPECT_EQ(b.vertices.size(), 6 * c.quads);
        float area = 0;
        for (size_t q = 0; q < b.vertices.size(); q += 6) {
            // Of a quad's six vertices, 1 and 5 are opposite corners, which is enough for its
            // area. The sum must be 4 * 1 = 4, so a gap or an overlap between pieces shows up.
            const Vector2 lo = b.vertices[q + 1].position, hi = b.vertices[q + 5].position;
            area += (hi.x - lo.x) * (hi.y - lo.y);
        }
        EXPECT_NEAR(area, 4, 1e-4f) << "the pieces tile the line";
        // Past these limits the quad would show the other half of the texture, not the sprite's
        // own far edge.
        for (const DrawVertex& v : b.vertices) {
            EXPECT_GE(v.uv.x, 0.5f - 1e-5f);
            EXPECT_LE(v.uv.x, 1 + 1e-5f);
            EXPECT_GE(v.uv.y, -1e-5f);
            EXPECT_LE(v.uv.y, 1 + 1e-5f);
        }
    }
    // A quarter up: the right edge starts a quarter into the texture.
    LineRenderer* line = Line();
    line->material->mainTextureOffset = {0, 0.25f};
    DrawList list;
    line->Emit(list);
    EXPECT_NEAR(Only(list).vertices[1].uv.y, 0.25f, 1e-5f);
}

TEST_F(TexturedLineTest, WithoutASpriteTheLineIsPlainAndTheMaterialTintsATexturedOne) {
    LineRenderer* line = Line();
    line->startColor = line->endColor = Color{1, 0.5f, 1, 1};
    line->material->color = {0.5f, 1, 1, 0.5f};
    DrawList tinted;
    line->Emit(tinted);
    // Line and material colours are multiplied by channel: red 1 * 0.5, green 0.5 * 1, alpha 1 *
    // 0.5. Each gives 0.5, with the halving coming from a different side for green.
    EXPECT_FLOAT_EQ(Only(tinted).vertices[0].color.r, 0.5f);
    EXPECT_FLOAT_EQ(Only(tinted).vertices[0].color.g, 0.5f);
    EXPECT_FLOAT_EQ(Only(tinted).vertices[0].color.a, 0.5f);
    line->material = Material::Create("Plain");
    DrawList plain;
    line->Emit(plain);
    EXPECT_EQ(Only(plain).texture, nullptr);
    // The line's own green of 0.5 still counts when there is no sprite.
    EXPECT_FLOAT_EQ(Only(plain).vertices[0].color.g, 0.5f);
}

}  // namespace
