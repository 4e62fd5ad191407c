#pragma once
// A panel a player opens over the screens from the HUD (quests, ranks, the stats page, the
// wheel): a full-screen layer on a canvas of its own, with a shade that takes every tap
// beside the panel, so nothing beneath takes a tap meant for it. All such layers share one
// drawing order above the screens, the HUD and their overlays and below the options,
// dialogues and tooltips: the one opened last is on top. A layer comes to the front when it
// is switched on; a panel that opens by fading calls BringToFront itself.
//
//   PanelLayer* layer = PanelLayer::Create("RankPanelLayer", rewardsCanvas);
//   auto* panel = UiFactory::CreateImage("RankPanel", &layer->transform(), colour);
//   manager->panelRoot = layer->gameObject();   // SetActive(true) brings it to the front
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {
class Canvas;
class Transform;
}  // namespace engine

class PanelLayer final : public engine::Behaviour<PanelLayer> {
public:
    // The first layer's order; the others follow it, one up each.
    static constexpr int FirstSortingOrder = 400;
    static constexpr engine::Color Shade{0, 0, 0, 0.55f};

    // A new full-screen layer under `parent`, shaded; build the panel inside it.
    static PanelLayer* Create(const std::string& name, engine::Transform* parent, engine::Color shade = Shade);
    // A full-screen object that already shades what lies beneath it joins the order.
    static PanelLayer* Adopt(engine::GameObject* layer);

    void BringToFront();
    // The layer's drawing order among the others (0 at the back), -1 when it is in none.
    int Place() const;

    void OnEnable() override;
    void OnDestroy() override;
};
