/*
 * Checks what 2D renderers hand to the draw list: which ones draw, in what order, and with what
 * bounds, vertices and blend. Order tests read Renderer2D::Sorted or BuildDrawList over the
 * renderers that are switched on. The geometry tests call Emit on one component with a local
 * DrawList, and clear that list before using it again so that counts cover one Emit alone.
 */
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRegistry.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class SpriteRendererTest : public vtest::EngineTest {
protected:
    // The order of the calls matters: renderers that tie on layer and sortingOrder draw in the
    // order they were created.
    SpriteRenderer* Make(const char* name, const char* layer, int order) {
        auto* r = GameObject::Create(name)->AddComponent<SpriteRenderer>();
        r->SetSprite("square");
        r->sortingLayerName = layer;
        r->sortingOrder = order;
        return r;
    }
};

TEST_F(SpriteRendererTest, DrawsBySortingLayerThenOrderThenCreation) {
    // The position in this list ranks the layer, first drawn first. That is why bg with order 100
    // still comes first and fx with order -5 still comes last.
    SortingLayers::Define({"Background", "Default", "Units", "Effects"});
    auto* fx = Make("fx", "Effects", -5);
    auto* unitHigh = Make("unitHigh", "Units", 3);
    auto* unitLow = Make("unitLow", "Units", 1);
    auto* bg = Make("bg", "Background", 100);
    auto* sameA = Make("sameA", "Default", 0);
    auto* sameB = Make("sameB", "Default", 0);
    auto* hidden = Make("hidden", "Default", 0);
    // Two ways out of the draw order are covered: the component switched off here, and its whole
    // object switched off below.
    hidden->SetEnabled(false);
    auto* inactive = Make("inactive", "Default", 0);
    inactive->gameObject()->SetActive(false);

    std::vector<Renderer2D*> expected = {bg, sameA, sameB, unitLow, unitHigh, fx};
    EXPECT_EQ(Renderer2D::Sorted(), expected);

    DrawList list;
    Renderer2D::BuildDrawList(list);
    // This has to stop the test on a mismatch, since the loop below indexes batches by the
    // expected count. It also shows that sameA and sameB get a batch each although they use the
    // same sprite.
    ASSERT_EQ(list.batches.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list.batches[i].source, expected[i]);
}

// The enabled renderers are kept in no order of their own: leaving from the middle,
// coming back, a live clone and a destroy must still draw exactly the enabled ones
// in draw order.
TEST_F(SpriteRendererTest, DrawOrderHoldsThroughLeavesReturnsClonesAndDestroys) {
    std::vector<SpriteRenderer*> r;
    // All six tie on layer and order, so creation alone decides every expected list below.
    for (int i = 0; i < 6; ++i) r.push_back(Make("r", "Default", 0));
    r[1]->SetEnabled(false);
    r[4]->gameObject()->SetActive(false);
    r[0]->SetEnabled(false);
    EXPECT_EQ(Renderer2D::Sorted(), (std::vector<Renderer2D*>{r[2], r[3], r[5]}));
    // Coming back does not send a renderer to the end: r[1] is expected before r[2] again, by its
    // age.
    r[1]->SetEnabled(true);
    r[4]->gameObject()->SetActive(true);
    // The clone counts as the newest object, so it draws after r[4] even though it copies r[3].
    GameObject* copy = Instantiate(r[3]->gameObject());
    auto* clone = copy->GetComponent<SpriteRenderer>();
    ASSERT_NE(clone, nullptr);
    DestroyImmediate(r[5]->gameObject());
    EXPECT_EQ(Renderer2D::Sorted(), (std::vector<Renderer2D*>{r[1], r[2], r[3], r[4], clone}));
    clone->SetEnabled(false);
    r[3]->SetEnabled(false);
    EXPECT_EQ(Renderer2D::Sorted(), (std::vector<Renderer2D*>{r[1], r[2], r[4]}));
}

TEST_F(SpriteRendererTest, UnknownSortingLayerDrawsAsDefaultAndWarnsOnce) {
    LogCapture logs;
    // "Default" is left out on purpose: it must still be there, in front of the named layers and
    // with value 0.
    SortingLayers::Define({"Back", "Front"});
    EXPECT_EQ(SortingLayers::Names().front(), "Default");
    EXPECT_EQ(SortingLayers::Value("Typo"), SortingLayers::Value("Default"));
    EXPECT_EQ(SortingLayers::Value("Typo"), 0);
    // The two lookups of the misspelt name above must leave a single log line between them.
    EXPECT_EQ(logs.Count("'Typo'"), 1);
}

TEST_F(SpriteRendererTest, BoundsFollowTransformPivotAndFlip) {
    auto tex = Texture::Create(100, 50);
    GameObject* go = GameObject::Create("banner");
    auto* r = go->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Create(tex, {0.0f, 0.0f}, 50.0f);  // 2 x 1 units, pivot bottom-left
    go->transform().SetPosition({10, 20, 0});
    EXPECT_EQ(r->bounds(), Rect(10, 20, 2, 1));
    // The pivot stays at x = 10, so a sprite that covered 10 to 12 now covers 8 to 10.
    r->flipX = true;
    EXPECT_EQ(r->bounds(), Rect(8, 20, 2, 1)) << "mirrored about the pivot";
    go->transform().SetLocalScale({2, 3, 1});
    // Scale applies about the pivot too: the width becomes 4, so the left edge is 10 - 4 = 6,
    // while the bottom stays at 20.
    EXPECT_EQ(r->bounds(), Rect(6, 20, 4, 3));
    go->transform().SetLocalRotationZ(90);
    Rect b = r->bounds();
    // A quarter turn swaps the 4 x 3 extents. Rotation goes through floating point, hence the
    // tolerance.
    EXPECT_NEAR(b.width, 3, 1e-4f);
    EXPECT_NEAR(b.height, 4, 1e-4f);

    // Back to an unflipped, unturned sprite, so that the corner positions below can be compared
    // exactly.
    r->flipX = false;
    go->transform().SetLocalRotationZ(0);
    go->transform().SetLocalScale({1, 1, 1});
    r->color = Color(1, 0, 0, 0.5f);
    DrawList list;
    r->Emit(list);
    // One quad is two triangles of three vertices. Vertex 0 is the pivot corner at (10, 20) and
    // vertex 2 the corner with uv (1, 1).
    ASSERT_EQ(list.VertexCount(), 6u);
    EXPECT_EQ(list.batches[0].texture, tex);
    EXPECT_EQ(list.batches[0].vertices[0].color, r->color);
    EXPECT_EQ(list.batches[0].vertices[0].position, Vector2(10, 20));
    EXPECT_EQ(list.batches[0].vertices[2].uv, Vector2(1, 1));
    r->color.a = 0;
    list.Clear();
    r->Emit(list);
    EXPECT_EQ(list.VertexCount(), 0u) << "invisible sprites add nothing";
}

TEST_F(SpriteRendererTest, LineRendererBuildsAStripThroughItsPointsWithEndColours) {
    auto* line = GameObject::Create("beam")->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    line->startWidth = 0.2f;
    line->endWidth = 0.6f;
    line->startColor = Color::Red();
    line->endColor = Color::Blue();
    DrawList list;
    line->Emit(list);
    ASSERT_EQ(list.VertexCount(), 12u);  // two segments
    auto& v = list.batches[0].vertices;
    // The first two vertices lie on either side of the line's start, so their distance in y is the
    // width there.
    EXPECT_NEAR(v[0].position.y - v[1].position.y, 0.2f, 1e-4f) << "start width across the first segment";
    EXPECT_EQ(v[0].color, Color::Red());
    EXPECT_EQ(v.back().color, Color::Blue());
    // The points span 0 to 2 on both axes, and the box grows by half the larger width: 0.6 / 2 =
    // 0.3.
    EXPECT_EQ(line->bounds(), Rect::MinMax(-0.3f, -0.3f, 2.3f, 2.3f));
    line->loop = true;
    list.Clear();
    line->Emit(list);
    // The loop adds a closing segment from the last point to the first: 3 segments x 6 vertices.
    EXPECT_EQ(list.VertexCount(), 18u);
    // A single point has no segment to draw, even with loop still on.
    line->SetPositionCount(1);
    list.Clear();
    line->Emit(list);
    EXPECT_EQ(list.VertexCount(), 0u);

    // Local-space points move with the object.
    line->SetPositions({{0, 0, 0}, {1, 0, 0}});
    line->loop = false;
    line->useWorldSpace = false;
    line->transform().SetPosition({5, 5, 0});
    // The local points have their centre at x = 0.5, and the object adds 5.
    EXPECT_NEAR(line->bounds().center().x, 5.5f, 1e-4f);
}

TEST_F(SpriteRendererTest, LightsGlowAdditivelyOverTheirRadiusUnlessGlobal) {
    auto* light = GameObject::Create("lamp")->AddComponent<Light2D>();
    light->color = Color(1, 0.8f, 0.4f);
    light->intensity = 1.5f;
    light->radius = 2;
    light->transform().SetPosition({1, 1, 0});
    DrawList list;
    light->Emit(list);
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].blend, BlendMode::Additive);
    // Radius 2 around (1, 1) reaches from -1 to 3 on both axes.
    EXPECT_EQ(light->bounds(), Rect(-1, -1, 4, 4));
    light->transform().SetLocalScale({2, 0.5f, 1});  // squashed flat on the ground
    // Each axis scales the radius by itself: 2 x 2 = 4 in x gives -3 to 5, and 2 x 0.5 = 1 in y
    // gives 0 to 2.
    EXPECT_EQ(light->bounds(), Rect(-3, 0, 8, 2));
    light->global = true;
    list.Clear();
    light->Emit(list);
    EXPECT_TRUE(list.batches.empty());
}

}  // namespace
