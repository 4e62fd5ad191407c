// The raven that now and then sits on the shop screen (generated bird, a bobbing
// "RavenUIAnimation"), tuned from economy.json "shopRaven".
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "economy/ToggleAnimation.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {

using engine::Color;
using engine::ShapePart;

// The corner list is taken by value and moved into the shape, so callers can pass a braced list;
// the corners are kept in the order given.
ShapePart Poly(std::vector<engine::Vector2> points, Color fill) {
    ShapePart p;
    p.kind = ShapePart::Kind::Polygon;
    p.points = std::move(points);
    p.fill = fill;
    return p;
}

ShapePart Oval(engine::Rect area, Color fill) {
    ShapePart p;
    p.kind = ShapePart::Kind::Ellipse;
    p.area = area;
    p.fill = fill;
    return p;
}

// A perched raven looking left.
engine::ShapeSpec Raven() {
    // Positions are fractions of the 128 by 128 picture with y growing upward: the head's oval
    // starts at 0.52, while the legs end at 0.06. An x of 0.55 lands near pixel 70.
    engine::ShapeSpec spec;
    spec.width = spec.height = 128;
    const Color body = Color::FromBytes(28, 28, 40), wing = Color::FromBytes(46, 46, 66),
                beak = Color::FromBytes(220, 180, 70), eye = Color::FromBytes(250, 230, 120);
    spec.Add(Poly({{0.55f, 0.3f}, {0.95f, 0.12f}, {0.9f, 0.24f}, {0.62f, 0.42f}}, body));  // tail
    spec.Add(Oval({0.25f, 0.2f, 0.5f, 0.45f}, body));
    // The wing lies wholly within the body's area, so it has to be added after the body to be seen
    // on top of it. The eye follows the head for the same reason.
    spec.Add(Oval({0.38f, 0.26f, 0.38f, 0.3f}, wing));
    spec.Add(Oval({0.16f, 0.52f, 0.3f, 0.3f}, body));                                       // head
    spec.Add(Poly({{0.18f, 0.7f}, {0.02f, 0.64f}, {0.18f, 0.6f}}, beak));
    spec.Add(Oval({0.24f, 0.67f, 0.06f, 0.06f}, eye));
    spec.Add(Poly({{0.38f, 0.22f}, {0.42f, 0.22f}, {0.4f, 0.06f}}, beak));                  // legs
    spec.Add(Poly({{0.5f, 0.22f}, {0.54f, 0.22f}, {0.52f, 0.06f}}, beak));
    spec.Add(Poly({{0.3f, 0.07f}, {0.62f, 0.07f}, {0.62f, 0.04f}, {0.3f, 0.04f}}, Color::FromBytes(90, 64, 40)));
    return spec;
}

// The clip and its state share the name passed in, which must be the one the raven component later
// plays.
std::shared_ptr<engine::AnimatorController> RavenController(const std::string& state) {
    // A looping breath of 1.6 seconds. Both curves end on the value they start with (scale 1,
    // rotation 0), so the loop closes without a jump; keep the first and last keys equal when
    // changing them. The tilt to 8 fills only the stretch from 0.5 to 0.95 seconds.
    auto clip = engine::AnimationClip::Create(state, 1.6f, true);
    clip->AddCurve(engine::AnimatedProperty::ScaleY,
                   engine::AnimationCurve({{0, 1}, {0.4f, 0.94f}, {0.8f, 1.04f}, {1.6f, 1}}));
    clip->AddCurve(engine::AnimatedProperty::RotationZ,
                   engine::AnimationCurve({{0, 0}, {0.5f, 0}, {0.7f, 8}, {0.95f, 0}, {1.6f, 0}}));
    auto controller = engine::AnimatorController::Create("ShopRaven");
    controller->AddState(state, clip);
    return controller;
}

// After the shop's soul-shard label (25).
// Where the raven perches: from the shop's left edge, and down from its top.
struct RavenPlace {
    float x = 120.0f;
    // Counted downward as a positive number; it is negated when the rect is placed.
    float depth = 190.0f;
};

const MyGame::TuningTable<RavenPlace>& RavenPlaceTable() {
    using Table = MyGame::TuningTable<RavenPlace>;
    static const Table table{
        Table::Field("x", &RavenPlace::x, 0.0f, 2000.0f),
        Table::Field("depth", &RavenPlace::depth, 0.0f, 3000.0f),
    };
    return table;
}

MyGame::ScenePart shopRaven("TD", 27, "ShopRaven", [](engine::Scene&) {
    constexpr int kShopIndex = 6;
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    // Without the bar or its shop panel there is nothing to perch on, and the scene goes on
    // without a raven.
    engine::RectTransform* shop = bar ? bar->MainPanelContent(kShopIndex) : nullptr;
    if (!shop) return;
    MyGame::DataFile data{"economy.json"};
    // The registry is asked first because the sprite may still be there from an earlier build of
    // the scene.
    if (!engine::SpriteRegistry::Has("ShopRaven")) engine::SpriteRegistry::RegisterGenerated("ShopRaven", Raven());

    auto* image = engine::UiFactory::CreateImage("ShopRaven", &shop->transform(), Color::White());
    image->spriteName = "ShopRaven";
    auto* rect = image->rectTransform();
    // Anchored to the shop's top left corner with the pivot at the bottom centre, so the place
    // names the perch under the feet. With the defaults 120 and 190 and a size of 140, the picture
    // spans 50 to 190 from the left and 50 to 190 down.
    rect->anchorMin = rect->anchorMax = {0, 1};
    rect->pivot = {0.5f, 0};
    rect->sizeDelta = {140, 140};
    RavenPlace place;
    MyGame::ApplyTuning(data, RavenPlaceTable(), place, "shopRaven.");
    rect->anchoredPosition = {place.x, -place.depth};
    engine::GameObject* go = image->gameObject();
    // Kept inactive while it is put together, so the component starts its work only once the
    // tuning and the animator are in place.
    go->SetActive(false);
    auto* raven = go->AddComponent<ToggleAnimation>();
    using Table = MyGame::TuningTable<ToggleAnimation>;
    // The ranges are wider than what takes effect: a click pays at least 0 shards and waits at
    // least one minute, whatever is set here.
    static const Table table{
        Table::Field("soulShardReward", &ToggleAnimation::soulShardReward, -1000, 100000),
        Table::Field("baseIntervalMinutes", &ToggleAnimation::baseIntervalMinutes, 0.0f, 100000.0f),
        Table::Field("randomJitterMinutes", &ToggleAnimation::randomJitterMinutes, 0.0f, 100000.0f),
    };
    MyGame::ApplyTuning(data, table, *raven, "shopRaven.");
    auto* animator = go->AddComponent<engine::Animator>();
    animator->SetController(RavenController(raven->animationStateName));
    animator->shownOnly = true;  // a wobble on the Shop's screen
    raven->animator = animator;
    go->SetActive(true);
});

}  // namespace
