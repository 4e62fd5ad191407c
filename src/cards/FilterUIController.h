#pragma once
// The armory's folding filter row: a toggle slides the filter buttons in one after the
// other with a rising run of clicks, or fades the row out. A hidden row always means
// all cards, so hiding it resets the inventory's filter.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class PanelGroup;
class RectTransform;
class Toggle;
}  // namespace engine

class FilterUIController : public engine::Behaviour<FilterUIController> {
public:
    engine::Ref<engine::Toggle> filterVisibilityToggle;
    // The row; it must carry a PanelGroup.
    engine::Ref<engine::RectTransform> filterButtonContainer;
    float animDuration = 0.3f;
    float animStagger = 0.07f;
    float startPitch = 1.2f;
    float pitchDecrease = 0.1f;

    engine::Ref<engine::PanelGroup> filterContainerCanvasGroup;
    // The row's direct children that carry a button, in child order.
    std::vector<engine::Ref<engine::RectTransform>> filterButtons;

    // The armory calls this after it adds a button to the row.
    void RefreshFilterButtons();
    void ToggleVisibility(bool show, bool animate);
    // Screen changes: toggle off without its event, row hidden at once.
    void ResetAndHideFilters();

    void Awake() override;
    void Start() override;

private:
    engine::Subscription toggleSub_;
};
