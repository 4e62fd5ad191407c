// The options' cloud-save account section: a row under the switches with the primary
// button and the status line, and the manager on an object of its own, so closing the
// options never stops a sign-in or a choice half-way.
#include "app/boot/SceneParts.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "services/AccountManagerUI.h"

namespace {

constexpr engine::Color kButton{0.35f, 0.27f, 0.16f, 1};
constexpr engine::Color kText{0.96f, 0.91f, 0.78f, 1};

engine::Button* RowButton(engine::Transform* parent, const char* name, engine::Label*& label) {
    engine::Button* button = engine::UiFactory::CreateButton(name, parent, "");
    auto* rect = button->GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0.5f};
    rect->anchoredPosition = {0, 0};
    rect->sizeDelta = {260, 64};
    if (auto* image = button->GetComponent<engine::Image>()) image->color = kButton;
    label = button->GetComponentInChildren<engine::Label>(true);
    if (label) {
        label->color = kText;
        label->bold = true;
        label->fontSize = 32;
        label->autoSize = true;
        label->fontSizeMin = 22;
        label->fontSizeMax = 32;
        label->alignment = engine::TextAnchor::MiddleCenter;
        label->rectTransform()->StretchToParent({10, 0}, {-10, 0});
    }
    return button;
}

MyGame::ScenePart accountPanel("TD", 16, "AccountPanel", [](engine::Scene&) {
    engine::GameObject* layer = engine::GameObject::Find("OptionsLayer");
    engine::Transform* box = layer ? layer->transform().Find("OptionPanel/Box") : nullptr;
    if (!box) return;

    // Between the last switch (its list ends 100 above the box's centre) and the quality button,
    // with a gap to both.
    auto* section = engine::UiFactory::CreateNode("AccountSection", box);
    section->sizeDelta = {720, 72};
    section->anchoredPosition = {0, 40};
    engine::Label* primaryLabel = nullptr;
    engine::Button* primary = RowButton(&section->transform(), "CloudSignInButton", primaryLabel);
    engine::Label* status = engine::UiFactory::CreateLabel("CloudStatusText", &section->transform(), "", 26);
    auto* statusRect = status->rectTransform();
    statusRect->anchorMin = statusRect->anchorMax = statusRect->pivot = {1, 0.5f};
    statusRect->anchoredPosition = {-30, 0};
    statusRect->sizeDelta = {400, 72};
    status->color = kText;
    status->alignment = engine::TextAnchor::MiddleCenter;
    status->autoSize = true;
    status->fontSizeMin = 18;
    status->fontSizeMax = 26;
    status->raycastTarget = false;
    engine::Label* syncLabel = nullptr;
    engine::Button* sync = RowButton(&section->transform(), "CloudSyncButton", syncLabel);
    sync->gameObject()->SetActive(false);
    // Hidden until the manager has read the bridge: paused, it stays hidden.
    section->gameObject()->SetActive(false);

    auto* go = engine::GameObject::Create("AccountManagerUI");
    go->SetActive(false);
    auto* panel = go->AddComponent<AccountManagerUI>();
    panel->signInOutButton = primary;
    panel->signInOutLabel = primaryLabel;
    panel->statusText = status;
    panel->linkButton = sync;
    panel->linkLabel = syncLabel;
    go->SetActive(true);
});

}  // namespace
