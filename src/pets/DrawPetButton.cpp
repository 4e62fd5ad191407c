/*
 * Keeps a summon button's price and pressable state in step with the soul-shard balance and the
 * world number, and hands presses to the pet manager. Enabling subscribes to clicks, world changes
 * and shard changes; disabling drops all three. When the currency manager does not exist yet, a
 * routine waits for it and subscribes then.
 */
#include "pets/DrawPetButton.h"

#include <algorithm>

#include "app/ui/TooltipSystem.h"
#include "economy/CurrencyManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "pets/PetManagerBody.h"
#include "state/ProgressView.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

void DrawPetButton::Awake() {
    if (!button) button = gameObject()->GetComponent<engine::Button>();
    if (!petManager) petManager = PetManagerBody::Running();
    RefreshCostText();
}

// Passes both references through the clone map, so that a copy works on its own label and button
// instead of the source's.
void DrawPetButton::OnCloned(const engine::CloneMap& map) {
    costText = map.Map(costText);
    button = map.Map(button);
}

void DrawPetButton::OnEnable() {
    if (auto* b = button.get()) clickSub_ = b->onClick.Subscribe([this] { OnButtonClicked(); });
    RefreshCostText();
    worldSub_.Reset();
    worldSub_ = RunView::OnWorldNumberChanged().Subscribe([this](int world) { HandleWorldNumberChanged(world); });
    if (!TrySubscribeToSoulShardChanges()) StartRoutine(WaitForCurrencyManager());
}

void DrawPetButton::OnDisable() {
    clickSub_.Reset();
    worldSub_.Reset();
    shardsSub_.Reset();
}

// Returns false, with nothing subscribed, while there is no currency manager. On success the
// current balance is applied at once, because the event tells only of later changes.
bool DrawPetButton::TrySubscribeToSoulShardChanges() {
    if (!currencyManager) currencyManager = CurrencyManager::Instance;
    CurrencyManager* book = currencyManager.get();
    if (!book) return false;
    shardsSub_.Reset();
    shardsSub_ = CurrencyManager::OnSoulShardsChanged().Subscribe([this](int current) { HandleSoulShardsChanged(current); });
    UpdateButtonInteractivity(book->soulShards);
    return true;
}

engine::Routine DrawPetButton::WaitForCurrencyManager() {
    while (!CurrencyManager::Instance) co_await engine::NextFrame{};
    // The button may have been disabled during the wait; subscribing then would undo what
    // OnDisable has just dropped.
    if (isActiveAndEnabled()) TrySubscribeToSoulShardChanges();
}

void DrawPetButton::RefreshCostText() {
    if (auto* l = costText.get()) l->SetText(std::to_string(std::max(cost, 0)));
}

void DrawPetButton::SetCost(int newCost) {
    cost = std::max(newCost, 0);
    RefreshCostText();
    // Without a currency manager the balance counts as 0, so only a free draw can be pressable.
    const CurrencyManager* book = currencyManager ? currencyManager.get() : CurrencyManager::Instance;
    UpdateButtonInteractivity(book ? book->soulShards : 0);
}

void DrawPetButton::SetDrawCount(int newCount) { numberOfPets = std::max(newCount, 1); }

// The pet manager's answer wins when there is one. Otherwise prestige opens summoning, or else
// reaching the unlock world, taken as at least 1.
bool DrawPetButton::IsPetSummoningUnlocked() const {
    if (const PetManagerBody* m = petManager.get()) return m->IsPetSummoningUnlocked();
    if (ProgressView::PrestigeUnlocked()) return true;
    return PetManagerBody::GetCurrentWorldNumberForUnlockChecks() >=
           std::max(PetManagerBody::GetPetSummoningUnlockWorldNumberStatic(), 1);
}

void DrawPetButton::UpdateButtonInteractivity(int current) {
    engine::Button* b = button.get();
    if (!b) return;
    // At a cost of 100, a balance of 100 is enough and 99 is not; summoning must be unlocked as
    // well.
    b->interactable = current >= std::max(cost, 0) && IsPetSummoningUnlocked();
}

void DrawPetButton::HandleSoulShardsChanged(int current) { UpdateButtonInteractivity(current); }

void DrawPetButton::HandleWorldNumberChanged(int) {
    // A new world can lift the lock without any change in shards, so the stored balance is tested
    // again.
    const CurrencyManager* book = currencyManager ? currencyManager.get() : CurrencyManager::Instance;
    UpdateButtonInteractivity(book ? book->soulShards : 0);
}

void DrawPetButton::OnPointerClick(engine::PointerEventData&) {
    // A tap that fails only for lack of shards shows no tooltip.
    if (!IsPetSummoningUnlocked()) ShowLockedTooltip();
}

void DrawPetButton::OnButtonClicked() {
    PetManagerBody* m = petManager.get();
    if (!m) return;
    if (!m->IsPetSummoningUnlocked()) {
        ShowLockedTooltip();
        return;
    }
    m->TryDrawPets(std::max(numberOfPets, 1), std::max(cost, 0));
}

std::string DrawPetButton::BuildLockedTooltipText() const {
    const int world = petManager ? petManager->PetSummoningUnlockDisplayWorld()
                                 : PetManagerBody::GetPetSummoningUnlockDisplayWorldStatic();
    return "Unlocks at\nWorld " + std::to_string(world);
}

void DrawPetButton::ShowLockedTooltip() {
    TooltipSystem* tip = TooltipSystem::Instance;
    if (!tip) return;
    engine::Transform* anchor = button ? &button->transform() : &transform();
    tip->Show(BuildLockedTooltipText(), anchor, std::max(lockedTooltipDuration, 0.1f), lockedTooltipBackground,
              lockedTooltipTextColor, 0.5f, {0, 0}, true, 0);
}
