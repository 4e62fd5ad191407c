// The summoning panel's lock (an overlay that swallows taps and says when summoning opens)
// and the HUD pet button with its marker; the scene parts hand over the panel and the button.
#include <string>

#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/PetManagerBody.h"

// --- the summoning lock --------------------------------------------------------------------------

// The group is added on first use, so a panel nobody locks carries none.
engine::PanelGroup* PetManagerBody::ResolveSummoningPetPanelCanvasGroup() {
    // The cached group is used while its handle still yields one. Otherwise the panel's own
    // components are searched before one is added, so a panel that already carries a group does
    // not get a second.
    if (engine::PanelGroup* g = summoningPetPanelCanvasGroup.get()) return g;
    engine::GameObject* panel = summoningPetPanel.get();
    if (!panel) return nullptr;
    engine::PanelGroup* g = panel->GetComponent<engine::PanelGroup>();
    if (!g) g = panel->AddComponent<engine::PanelGroup>();
    summoningPetPanelCanvasGroup = g;
    return g;
}

// The cached overlay is reused only while it is a child of this panel; otherwise a new one is
// created and cached. Everything after that runs on each call, so the rect, layout and image
// settings are restored even on an overlay that already existed.
engine::GameObject* PetManagerBody::ResolveSummoningLockOverlay(engine::Transform* panel) {
    if (!panel) return nullptr;
    engine::GameObject* overlay = summoningLockOverlayObject.get();
    if (!overlay || overlay->transform().parent() != panel) {
        overlay = engine::GameObject::Create(std::string(SummoningLockOverlayObjectName));
        overlay->transform().SetParent(panel, false);
        overlay->SetLayer(panel->gameObject()->layer());
        summoningLockOverlayObject = overlay;
    }
    engine::RectTransform* rt = engine::RectTransform::Of(overlay);
    if (!rt) rt = overlay->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, -lockedSummoningOverlayTop});
    overlay->transform().SetLocalScale({1, 1, 1});
    overlay->transform().SetLocalRotationZ(0);
    rt->anchoredPosition = {0, 0};
    auto* layout = overlay->GetComponent<engine::LayoutElement>();
    if (!layout) layout = overlay->AddComponent<engine::LayoutElement>();
    // Keeps a layout group on the panel from arranging the overlay among its ordinary children.
    layout->ignoreLayout = true;
    auto* image = overlay->GetComponent<engine::Image>();
    if (!image) image = overlay->AddComponent<engine::Image>();
    // Zero alpha leaves the panel visible beneath, while the raycast target still catches the
    // taps.
    image->color = engine::Color{0, 0, 0, 0};
    image->raycastTarget = true;
    return overlay;
}

std::string PetManager::LockedSummoningText(int displayWorld) { return "Unlocks at\nWorld " + std::to_string(displayWorld); }

// Zero means summoning is open. While it is locked, a running manager gives the world to display,
// and without one the static path does.
int PetManager::SummoningLockedDisplayWorld() {
    if (PetManagerBody::IsPetSummoningUnlockedStatic()) return 0;
    const PetManagerBody* body = PetManagerBody::Running();
    return body ? body->PetSummoningUnlockDisplayWorld() : PetManagerBody::GetPetSummoningUnlockDisplayWorldStatic();
}

std::string PetManagerBody::BuildLockedSummoningTooltipText() const {
    return LockedSummoningText(PetSummoningUnlockDisplayWorld());
}

// Safe to call again on every refresh: components are fetched before they are added, and the text
// is rebuilt so it follows the current unlock world.
void PetManagerBody::ConfigureLockedSummoningTooltip(engine::PanelGroup* group, bool unlocked) {
    if (!group) return;
    engine::GameObject* overlay = ResolveSummoningLockOverlay(&group->transform());
    if (!overlay) return;
    // The last sibling lies above the panel's other children, so children added since the last
    // call cannot take taps ahead of the overlay.
    overlay->transform().SetAsLastSibling();
    // The overlay must be active exactly when summoning is locked, so equal flags mean it is in
    // the wrong state. Unlocked with an active overlay, for example, switches it off.
    if (overlay->activeSelf() == unlocked) overlay->SetActive(!unlocked);
    auto* trigger = overlay->GetComponent<TooltipTrigger>();
    if (!trigger) trigger = overlay->AddComponent<TooltipTrigger>();
    trigger->duration = std::max(lockedSummoningTooltipDuration, 0.1f);
    trigger->backgroundColor = lockedSummoningTooltipBackground;
    trigger->textColor = lockedSummoningTooltipTextColor;
    trigger->tooltipText = BuildLockedSummoningTooltipText();
    trigger->SetEnabled(!unlocked);
    // A trigger on the panel itself is turned off in both states, leaving the overlay's trigger as
    // the one that shows this text.
    if (auto* own = group->gameObject()->GetComponent<TooltipTrigger>()) own->SetEnabled(false);
}

// --- the HUD pet button ----------------------------------------------------------------------------

void PetManagerBody::SetPetButtonContainerVisibility(bool visible) {
    // A missing container is ignored, and SetActive is called only when the state really changes.
    if (engine::GameObject* c = petButtonContainer.get(); c && c->activeSelf() != visible) c->SetActive(visible);
}
