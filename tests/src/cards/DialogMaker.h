#pragma once
// A confirmation dialog with its title, message and two buttons, for the armory's
// extraction tests: it starts switched on, as the scene leaves it.
#include "app/ui/ConfirmationPanel.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace cardtest {

inline ConfirmationPanel* MakeDialog(const char* name = "ConfirmationPanel") {
    auto* dialog = engine::GameObject::Create(name);
    dialog->SetActive(false);
    auto* panel = dialog->AddComponent<ConfirmationPanel>();
    panel->titleText = engine::GameObject::Create("Title", &dialog->transform())->AddComponent<engine::Label>();
    panel->messageText = engine::GameObject::Create("Message", &dialog->transform())->AddComponent<engine::Label>();
    panel->yesButton = engine::GameObject::Create("Yes", &dialog->transform())->AddComponent<engine::Button>();
    panel->noButton = engine::GameObject::Create("No", &dialog->transform())->AddComponent<engine::Button>();
    dialog->SetActive(true);
    return panel;
}

}  // namespace cardtest
