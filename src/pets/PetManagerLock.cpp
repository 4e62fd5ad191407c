// The summoning panel's lock (an overlay that swallows taps and says when summoning opens)
// and the HUD pet button with its marker, looked up by name once and then cached.
#include <string>

#include "app/ui/TooltipSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "pets/DrawPetButton.h"
#include "pets/PetManager.h"

// --- name lookups ------------------------------------------------------------------------------

engine::Transform* PetManager::FindDirectChildByName(engine::Transform* parent, std::string_view name) {
    if (!parent || name.empty()) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i)
        if (engine::Transform* c = parent->GetChild(i); c->gameObject()->name() == name) return c;
    return nullptr;
}

engine::Transform* PetManager::FindChildRecursiveByName(engine::Transform* root, std::string_view name) {
    if (!root || name.empty()) return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        engine::Transform* c = root->GetChild(i);
        if (c->gameObject()->name() == name) return c;
        if (engine::Transform* deeper = FindChildRecursiveByName(c, name)) return deeper;
    }
    return nullptr;
}

engine::Transform* PetManager::FindAncestorByName(engine::Transform* start, std::string_view name) {
    for (engine::Transform* t = start; t; t = t->parent())
        if (t->gameObject()->name() == name) return t;
    return nullptr;
}

engine::Transform* PetManager::FindPetButtonPingSignalChild(engine::Transform* container) {
    if (engine::Transform* t = FindDirectChildByName(container, PetButtonPingSignalObjectName)) return t;
    if (engine::Transform* t = FindDirectChildByName(container, GenericPingSignalObjectName)) return t;
    if (engine::Transform* t = FindChildRecursiveByName(container, PetButtonPingSignalObjectName)) return t;
    return FindChildRecursiveByName(container, GenericPingSignalObjectName);
}

// --- the summoning lock --------------------------------------------------------------------------

engine::PanelGroup* PetManager::ResolveSummoningPetPanelCanvasGroup() {
    if (engine::PanelGroup* g = summoningPetPanelCanvasGroup.get()) return g;
    for (DrawPetButton* b : engine::FindObjectsOfType<DrawPetButton>(true)) {
        engine::Transform* panel = FindAncestorByName(&b->transform(), "PetPanel");
        if (!panel) continue;
        engine::PanelGroup* g = panel->gameObject()->GetComponent<engine::PanelGroup>();
        if (!g) g = panel->gameObject()->AddComponent<engine::PanelGroup>();
        summoningPetPanelCanvasGroup = g;
        return g;
    }
    return nullptr;
}

engine::GameObject* PetManager::ResolveSummoningLockOverlay(engine::Transform* panel) {
    if (!panel) return nullptr;
    engine::GameObject* overlay = summoningLockOverlayObject.get();
    if (!overlay || overlay->transform().parent() != panel) {
        if (engine::Transform* own = FindDirectChildByName(panel, SummoningLockOverlayObjectName)) {
            overlay = own->gameObject();
        } else {
            overlay = engine::GameObject::Create(std::string(SummoningLockOverlayObjectName));
            overlay->transform().SetParent(panel, false);
            overlay->SetLayer(panel->gameObject()->layer());
        }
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
    layout->ignoreLayout = true;
    auto* image = overlay->GetComponent<engine::Image>();
    if (!image) image = overlay->AddComponent<engine::Image>();
    image->color = engine::Color{0, 0, 0, 0};
    image->raycastTarget = true;
    return overlay;
}

std::string PetManager::BuildLockedSummoningTooltipText() const {
    return "Unlocks at\nWorld " + std::to_string(PetSummoningUnlockDisplayWorld());
}

void PetManager::ConfigureLockedSummoningTooltip(engine::PanelGroup* group, bool unlocked) {
    if (!group) return;
    engine::GameObject* overlay = ResolveSummoningLockOverlay(&group->transform());
    if (!overlay) return;
    overlay->transform().SetAsLastSibling();
    if (overlay->activeSelf() == unlocked) overlay->SetActive(!unlocked);
    auto* trigger = overlay->GetComponent<TooltipTrigger>();
    if (!trigger) trigger = overlay->AddComponent<TooltipTrigger>();
    trigger->duration = std::max(lockedSummoningTooltipDuration, 0.1f);
    trigger->backgroundColor = lockedSummoningTooltipBackground;
    trigger->textColor = lockedSummoningTooltipTextColor;
    trigger->tooltipText = BuildLockedSummoningTooltipText();
    trigger->SetEnabled(!unlocked);
    if (auto* own = group->gameObject()->GetComponent<TooltipTrigger>()) own->SetEnabled(false);
}

// --- the HUD pet button ----------------------------------------------------------------------------

engine::GameObject* PetManager::ResolvePetButtonContainer() {
    if (engine::GameObject* c = petButtonContainer.get()) return c;
    engine::GameObject* best = nullptr;
    int bestScore = -1;
    for (engine::RectTransform* rt : engine::FindObjectsOfType<engine::RectTransform>(true)) {
        engine::GameObject* go = rt->gameObject();
        if (go->name() != PetButtonContainerObjectName || go->IsTemplate() || !go->scene()) continue;
        int score = go->transform().childCount();
        if (!go->GetComponent<engine::Button>()) score += 100;
        if (FindDirectChildByName(&go->transform(), PetButtonContainerObjectName)) score += 10;
        if (score > bestScore) {
            best = go;
            bestScore = score;
        }
    }
    petButtonContainer = best;
    return best;
}

void PetManager::SetPetButtonContainerVisibility(bool visible) {
    if (engine::GameObject* c = ResolvePetButtonContainer(); c && c->activeSelf() != visible) c->SetActive(visible);
}

engine::GameObject* PetManager::ResolvePetButtonPingSignal() {
    if (engine::GameObject* p = petButtonPingSignal.get()) return p;
    engine::GameObject* found = nullptr;
    if (engine::GameObject* c = ResolvePetButtonContainer())
        if (engine::Transform* t = FindPetButtonPingSignalChild(&c->transform())) found = t->gameObject();
    if (!found)
        for (engine::RectTransform* rt : engine::FindObjectsOfType<engine::RectTransform>(true)) {
            engine::GameObject* go = rt->gameObject();
            if (go->name() == PetButtonPingSignalObjectName && !go->IsTemplate() && go->scene()) {
                found = go;
                break;
            }
        }
    petButtonPingSignal = found;
    return found;
}
