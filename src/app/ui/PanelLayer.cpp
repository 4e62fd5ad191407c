/*
 * Keeps open layers in one shared back-to-front list and turns each layer's position into its
 * canvas sorting order. Creating, adopting or enabling a layer moves it to the end of the list,
 * which is the front. Each change to the order is followed by a renumbering, so the canvases match
 * the list again.
 */
#include "app/ui/PanelLayer.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Startup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

// Back to front.
std::vector<engine::Ref<PanelLayer>>& Order() {
    static std::vector<engine::Ref<PanelLayer>> order;
    return order;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PanelLayer.Reset", [] { Order().clear(); });

// Drops dead references first, because the loop dereferences each entry. Numbers stay consecutive:
// with A, B, C listed, raising A gives B +0, C +1 and A +2 above FirstSortingOrder.
void Renumber() {
    auto& order = Order();
    order.erase(std::remove_if(order.begin(), order.end(), [](const engine::Ref<PanelLayer>& l) { return !l; }), order.end());
    for (size_t i = 0; i < order.size(); ++i)
        if (engine::Canvas* canvas = order[i]->GetComponent<engine::Canvas>())
            canvas->sortingOrder = PanelLayer::FirstSortingOrder + static_cast<int>(i);
}

}  // namespace

PanelLayer* PanelLayer::Create(const std::string& name, engine::Transform* parent, engine::Color shade) {
    auto* go = engine::GameObject::Create(name, parent);
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->StretchToParent();
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    auto* image = go->AddComponent<engine::Image>();
    image->color = shade;
    image->raycastTarget = true;
    return Adopt(go);
}

// Can be called again on the same object: existing components are reused and the layer just moves
// to the front. Null gives null.
PanelLayer* PanelLayer::Adopt(engine::GameObject* layer) {
    if (!layer) return nullptr;
    auto* canvas = layer->GetComponent<engine::Canvas>();
    if (!canvas) canvas = layer->AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    PanelLayer* self = layer->GetComponent<PanelLayer>();
    if (!self) self = layer->AddComponent<PanelLayer>();
    self->BringToFront();
    return self;
}

// Removing the layer's old entry before appending keeps it listed once.
void PanelLayer::BringToFront() {
    auto& order = Order();
    order.erase(std::remove_if(order.begin(), order.end(),
                               [this](const engine::Ref<PanelLayer>& l) { return !l || l.get() == this; }),
                order.end());
    order.emplace_back(this);
    Renumber();
}

// Counts from 0 at the back; -1 means the layer is not listed.
int PanelLayer::Place() const {
    const auto& order = Order();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].get() == this) return static_cast<int>(i);
    return -1;
}

void PanelLayer::OnEnable() { BringToFront(); }

// Matches by address as well, so removal does not depend on the reference already reading as null.
void PanelLayer::OnDestroy() {
    auto& order = Order();
    order.erase(std::remove_if(order.begin(), order.end(),
                               [this](const engine::Ref<PanelLayer>& l) { return !l || l.get() == this; }),
                order.end());
    Renumber();
}
