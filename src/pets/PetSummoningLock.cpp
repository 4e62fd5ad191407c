/*
 * Keeps the summoning panel shut until summoning opens, by making its group non-interactable and
 * laying an invisible, tap-catching overlay with a tooltip over it. Apply does the whole job and
 * may be called repeatedly: it finds or adds the group, the overlay and the tooltip trigger, then
 * sets their state afresh. The HUD button and its marker are separate and are only shown or
 * hidden.
 */
#include "pets/PetSummoningLock.h"

#include <algorithm>

#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetTuning.h"

engine::PanelGroup* PetSummoningLock::PanelGroup() {
    if (engine::PanelGroup* g = group_.get()) return g;
    engine::GameObject* panel = panel_.get();
    if (!panel) return nullptr;
    // A group already on the panel is used before a new one is added, and the result is cached for
    // later calls.
    engine::PanelGroup* g = panel->GetComponent<engine::PanelGroup>();
    if (!g) g = panel->AddComponent<engine::PanelGroup>();
    group_ = g;
    return g;
}

engine::GameObject* PetSummoningLock::ResolveOverlay(engine::Transform* panel, const PetTuning& tuning) {
    if (!panel) return nullptr;
    engine::GameObject* overlay = overlay_.get();
    // The cached overlay is reused only while it is still a child of this panel; otherwise a new
    // one is made on the panel's layer.
    if (!overlay || overlay->transform().parent() != panel) {
        overlay = engine::GameObject::Create(std::string(OverlayObjectName));
        overlay->transform().SetParent(panel, false);
        overlay->SetLayer(panel->gameObject()->layer());
        overlay_ = overlay;
    }
    engine::RectTransform* rt = engine::RectTransform::Of(overlay);
    if (!rt) rt = overlay->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->SetOffsetMin({0, 0});
    // The tuning value is negated here: the default of -101.1673 becomes an offset of +101.1673.
    rt->SetOffsetMax({0, -tuning.lockedSummoningOverlayTop});
    overlay->transform().SetLocalScale({1, 1, 1});
    overlay->transform().SetLocalRotationZ(0);
    rt->anchoredPosition = {0, 0};
    auto* layout = overlay->GetComponent<engine::LayoutElement>();
    if (!layout) layout = overlay->AddComponent<engine::LayoutElement>();
    // Keeps a layout group on the panel from arranging the overlay among the panel's own content.
    layout->ignoreLayout = true;
    auto* image = overlay->GetComponent<engine::Image>();
    if (!image) image = overlay->AddComponent<engine::Image>();
    // Fully transparent, yet still a raycast target: the image exists to catch taps, not to be
    // seen.
    image->color = engine::Color{0, 0, 0, 0};
    image->raycastTarget = true;
    return overlay;
}

void PetSummoningLock::Apply(bool unlocked, const PetTuning& tuning, const std::string& lockedText) {
    engine::PanelGroup* group = PanelGroup();
    if (!group) return;
    group->interactable = unlocked;
    // Stays true while locked too, so taps do not fall through the panel to what lies behind it.
    group->blocksRaycasts = true;
    engine::GameObject* overlay = ResolveOverlay(&group->transform(), tuning);
    if (!overlay) return;
    // Last among its siblings, the overlay lies over content added to the panel since the previous
    // call.
    overlay->transform().SetAsLastSibling();
    // The overlay's active state must be the opposite of unlocked; equal values mean it has to
    // flip.
    if (overlay->activeSelf() == unlocked) overlay->SetActive(!unlocked);
    auto* trigger = overlay->GetComponent<TooltipTrigger>();
    if (!trigger) trigger = overlay->AddComponent<TooltipTrigger>();
    trigger->duration = std::max(tuning.lockedSummoningTooltipDuration, 0.1f);
    trigger->backgroundColor = tuning.lockedSummoningTooltipBackground;
    trigger->textColor = tuning.lockedSummoningTooltipTextColor;
    trigger->tooltipText = lockedText;
    trigger->SetEnabled(!unlocked);
    // The panel's own trigger is turned off in both states, leaving the overlay's as the one that
    // speaks.
    if (auto* own = group->gameObject()->GetComponent<TooltipTrigger>()) own->SetEnabled(false);
}

void PetSummoningLock::ShowButton(bool visible) {
    if (engine::GameObject* c = button_.get(); c && c->activeSelf() != visible) c->SetActive(visible);
}

void PetSummoningLock::ShowMarker(bool show) {
    if (engine::GameObject* m = marker_.get(); m && m->activeSelf() != show) m->SetActive(show);
}
