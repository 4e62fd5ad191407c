/*
 * Lets the player trade bought stat levels for a refund in two steps: a question, then the
 * payment. A click on the button runs RequestReset, which opens the panel; its confirm callback
 * runs ConfirmReset, which checks everything again before it takes shards and pays out souls. The
 * refund is computed afresh at each step, so nothing is carried over from the question. The button
 * follows stat and shard events for as long as the component is enabled.
 */
#include "eternal/EternalStatsResetController.h"

#include <algorithm>
#include <climits>

#include "app/ui/ConfirmationPanel.h"
#include "economy/CurrencyManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/PrestigeManager.h"

void EternalStatsResetController::ResolveReferences() {
    // Only empty references are filled, so one assigned beforehand wins. Each entry point calls
    // this again because a manager may not have existed yet at an earlier call.
    if (!eternalStatsManager && EternalStatsManager::Instance) eternalStatsManager = EternalStatsManager::Instance;
    if (!prestigeManager && PrestigeManager::Instance) prestigeManager = PrestigeManager::Instance;
    if (!currencyManager && CurrencyManager::Instance) currencyManager = CurrencyManager::Instance;
    if (!resetButton) resetButton = GetComponent<engine::Button>();
}

void EternalStatsResetController::OnEnable() {
    ResolveReferences();
    // Emptying the set first keeps a repeated OnEnable from leaving two click handlers.
    subs_.Clear();
    if (EternalStatsManager* stats = eternalStatsManager.get())
        subs_ += stats->OnStatLeveledUp.Subscribe([this](const std::string&) { UpdateResetButtonState(); });
    subs_ += CurrencyManager::OnSoulShardsChanged().Subscribe([this](int) { UpdateResetButtonState(); });
    if (engine::Button* button = resetButton.get()) subs_ += button->onClick.Subscribe([this] { RequestReset(); });
    UpdateResetButtonState();
}

void EternalStatsResetController::OnDisable() { subs_.Clear(); }

bool EternalStatsResetController::HasStatsToReset() const {
    EternalStatsManager* stats = eternalStatsManager.get();
    return stats && stats->CalculateTotalRefund() > engine::BigDouble::Zero;
}

bool EternalStatsResetController::HasResetCost() const {
    const CurrencyManager* currency = currencyManager.get();
    // With a cost of 100 this asks for more than 99, so exactly 100 shards are enough. Without a
    // manager the fee counts as not covered.
    return currency && currency->soulShards > ResetSoulShardCost - 1;
}

void EternalStatsResetController::UpdateResetButtonState() {
    // Only the refund decides here, not the fee: a player short of shards can still click and is
    // then told how many are needed.
    if (engine::Button* button = resetButton.get()) button->interactable = HasStatsToReset();
}

void EternalStatsResetController::ShowNotEnoughSoulShardsDialog() {
    ConfirmationPanel* panel = confirmationPanel.get();
    if (!panel) return;
    const int held = currencyManager ? currencyManager->soulShards : 0;
    panel->Show("Reset Eternal Stats",
                std::string("Not enough Soul Shards.\n\n") + "Need: <b>" + std::to_string(ResetSoulShardCost) + " " +
                    SoulShardSpriteTag + "</b>\n" + "You have: <b>" + std::to_string(held) + " " + SoulShardSpriteTag + "</b>",
                nullptr, nullptr, ConfirmationPanel::DialogButtonStyle::Default);
}

void EternalStatsResetController::RequestReset() {
    ResolveReferences();
    ConfirmationPanel* panel = confirmationPanel.get();
    EternalStatsManager* stats = eternalStatsManager.get();
    if (!panel || !stats) return;
    if (!HasStatsToReset()) {
        UpdateResetButtonState();
        return;
    }
    if (!HasResetCost()) {
        ShowNotEnoughSoulShardsDialog();
        return;
    }
    // The panel can outlast this controller, so the callback holds a Ref and tests it instead of
    // using a bare this.
    engine::Ref<EternalStatsResetController> self(this);
    panel->Show("Reset Eternal Stats",
                "Reset all Eternal Stats?\n\nRefund: <b>" + EternalStatsManager::FormatBigNumber(stats->CalculateTotalRefund()) +
                    " <sprite name=EternalSoulSymbol_0></b>\n" + "Cost: <b>" + std::to_string(ResetSoulShardCost) + " " +
                    SoulShardSpriteTag + "</b>",
                [self] {
                    if (self) self->ConfirmReset();
                },
                nullptr, ConfirmationPanel::DialogButtonStyle::Default);
}

void EternalStatsResetController::ConfirmReset() {
    ResolveReferences();
    if (!confirmationPanel) return;
    if (HasStatsToReset()) {
        EternalStatsManager* stats = eternalStatsManager.get();
        CurrencyManager* currency = currencyManager.get();
        if (!stats || !currency) return;
        // The fee is asked again: shards spent since the question count.
        if (HasResetCost()) {
            PrestigeManager* prestige = prestigeManager.get();
            // This check has to come before the deduction: otherwise shards would be taken and
            // levels cleared with nobody to receive the refund.
            if (!prestige) return;
            currency->DeductSoulShards(ResetSoulShardCost);
            // The levels are gone once reset: a refund past the int range is paid up to it, not refused.
            prestige->RefundEternalSouls(std::min(stats->ResetAllStatsAndGetRefund(), engine::BigDouble(INT_MAX)));
            return;
        }
        ShowNotEnoughSoulShardsDialog();
    }
    UpdateResetButtonState();
}
