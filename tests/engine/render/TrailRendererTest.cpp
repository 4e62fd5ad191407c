#include "engine/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

class TrailRendererTest : public vtest::EngineTest {};

TEST_F(TrailRendererTest, PointsAgeOutAfterTheirLifetimeAndStopWhenNotEmitting) {
    GameObject* go = GameObject::Create("arrow");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    trail->colorGradient = Gradient::Between(Color::White(), Color::White().WithAlpha(0));
    for (int i = 0; i < 30; ++i) {
        go->transform().Translate({0.2f, 0, 0});
        Frame(0.02f);
    }
    int live = trail->positionCount();
    EXPECT_GE(live, 24);
    EXPECT_LE(live, 26) << "about 0.5 s of points";
    DrawList list;
    trail->Emit(list);
    ASSERT_FALSE(list.batches.empty());
    auto& v = list.batches[0].vertices;
    EXPECT_NEAR(v.front().color.a, 1.0f, 0.05f) << "head is opaque";
    EXPECT_LT(v.back().color.a, 0.1f) << "tail has faded";

    Frames(10, 0.02f);  // standing still adds nothing new
    EXPECT_LT(trail->positionCount(), live);
    trail->emitting = false;
    go->transform().Translate({5, 0, 0});
    Frames(30, 0.02f);
    EXPECT_EQ(trail->positionCount(), 0);

    trail->emitting = true;
    Frames(3, 0.02f);
    EXPECT_EQ(trail->positionCount(), 1);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

// Trails join and leave an unordered list as their objects switch on and off and
// are copied; every trail on the field must tick, and none that is off or gone.
TEST_F(TrailRendererTest, EveryTrailOnTheFieldTicksThroughSwitchesCopiesAndDestroys) {
    std::vector<GameObject*> arrows;
    for (int i = 0; i < 5; ++i) {
        GameObject* go = GameObject::Create("arrow" + std::to_string(i));
        go->AddComponent<TrailRenderer>()->minVertexDistance = 0;
        arrows.push_back(go);
    }
    arrows[0]->SetActive(false);  // the first leaves: the last takes its place
    arrows[4]->GetComponent<TrailRenderer>()->SetEnabled(false);
    GameObject* copy = Instantiate(arrows[1]);  // a copy joins on its own
    arrows[0]->SetActive(true);
    Destroy(arrows[2]);
    Frame(0.02f);
    const std::vector<GameObject*> ticking = {arrows[0], arrows[1], arrows[3], copy};
    for (GameObject* g : ticking) EXPECT_EQ(g->GetComponent<TrailRenderer>()->positionCount(), 1) << g->name();
    EXPECT_EQ(arrows[4]->GetComponent<TrailRenderer>()->positionCount(), 0);
    EXPECT_EQ(TrailRenderer::Enabled().size(), ticking.size());
}

}  // namespace
