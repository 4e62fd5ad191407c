#include "engine/render/LineRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/DrawList.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class LineRendererTest : public vtest::EngineTest {};

// Half the drawn width at a point of the line: the widest vertex offset there.
float HalfWidthAt(const DrawList& list, float x) {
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
    line->widthMultiplier = 0.5f;
    DrawList shaped;
    line->Emit(shaped);
    EXPECT_NEAR(HalfWidthAt(shaped, 0), 0.1f, 1e-3f);
    EXPECT_NEAR(HalfWidthAt(shaped, 1), 0.025f, 1e-3f);
    EXPECT_NEAR(HalfWidthAt(shaped, 2), 0.1f, 1e-3f);
    EXPECT_NEAR(line->bounds().height, 0.2f, 1e-4f) << "the widest key sets the bounds";
}

}  // namespace
