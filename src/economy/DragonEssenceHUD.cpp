/*
 * Prints the essence balance into a label, redrawing it on the manager's change event until
 * disabling drops the subscription.
 */
#include "economy/DragonEssenceHUD.h"

#include <string>

#include "economy/DragonEssenceManager.h"
#include "engine/ui/Label.h"

void DragonEssenceHUD::OnEnable() {
    if (DragonEssenceManager::Instance) Bind();
    else StartRoutine(WaitForManager());
}

void DragonEssenceHUD::OnDisable() { sub_.Reset(); }

engine::Routine DragonEssenceHUD::WaitForManager() {
    while (!DragonEssenceManager::Instance) co_await engine::NextFrame{};
    Bind();
}

void DragonEssenceHUD::Bind() {
    DragonEssenceManager* manager = DragonEssenceManager::Instance;
    sub_ = manager->OnEssenceChanged.Subscribe([this](int amount) { Show(amount); });
    // The event reports only later changes, so the balance at binding time is drawn here.
    Show(manager->Essences);
}

void DragonEssenceHUD::Show(int amount) {
    if (amountText) amountText->SetText(std::to_string(amount));
}
