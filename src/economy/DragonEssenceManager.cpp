/*
 * Keeps the essence balance in memory together with the save slot it was loaded from. Changes
 * through Add and TrySpend first make sure that slot is the active one, then alter the balance,
 * save it and raise the change event. A slot change reloads everything, and while a switch is
 * running both methods refuse.
 */
#include "economy/DragonEssenceManager.h"

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "economy/CurrencyBalance.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"

namespace {

bool SwitchRunning() { return SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning(); }
}  // namespace

void DragonEssenceManager::ReloadFromActiveSaveSlot() {
    // Recording the slot with its balance is what lets later writes detect a stale value.
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    Essences = CurrencyBalance::Loaded(DragonEssencesPrefKey, MyGame::PPAdapter::GetInt(DragonEssencesPrefKey, startEssences));
    OnEssenceChanged.Raise(Essences);
}

bool DragonEssenceManager::EnsureActiveSaveSlotLoadedForWrite(const char* reason) {
    if (SwitchRunning()) {
        engine::Log::Warning(fmt::format("[DragonEssenceManager] Skipped {} during save-slot transition.", reason));
        return false;
    }
    SaveSlot current = SaveSlotManager::CurrentSlot();
    if (loadedSaveSlot == current) return true;
    engine::Log::Warning(fmt::format("[DragonEssenceManager] Reloading stale {} state before writing to {} ({}).",
                                     SaveSlotName(loadedSaveSlot), SaveSlotName(current), reason));
    // The reload replaces the old slot's balance, so the pending change is applied to the active
    // slot's own amount.
    ReloadFromActiveSaveSlot();
    return loadedSaveSlot == SaveSlotManager::CurrentSlot();
}

void DragonEssenceManager::SaveEssences() {
    if (SwitchRunning()) {
        engine::Log::Warning("[DragonEssenceManager] Skipped save during save-slot transition.");
        return;
    }
    SaveSlot current = SaveSlotManager::CurrentSlot();
    // Writing here would put one slot's balance into another, so a mismatch is refused.
    if (loadedSaveSlot != current) {
        engine::Log::Warning(fmt::format("[DragonEssenceManager] Skipped stale {} save while active slot is {}.",
                                         SaveSlotName(loadedSaveSlot), SaveSlotName(current)));
        return;
    }
    MyGame::PPAdapter::SetInt(DragonEssencesPrefKey, Essences);
    MyGame::PPAdapter::Save();
}

void DragonEssenceManager::Add(int amount) {
    if (!EnsureActiveSaveSlotLoadedForWrite("Add")) return;
    Essences += amount;
    SaveEssences();
    OnEssenceChanged.Raise(Essences);
}

bool DragonEssenceManager::TrySpend(int cost) {
    // The slot check must come first, because it may reload Essences before the cost is compared.
    // A cost equal to the balance is accepted.
    if (!EnsureActiveSaveSlotLoadedForWrite("TrySpend") || Essences < cost) return false;
    Essences -= cost;
    SaveEssences();
    OnEssenceChanged.Raise(Essences);
    return true;
}

void DragonEssenceManager::ResetForPrestige() {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) {
        engine::Log::Warning("[DragonEssenceManager] ResetForPrestige ignored outside the Eternal save slot.");
        return;
    }
    Essences = 0;
    // The old balance is discarded anyway, so the slot is marked directly; otherwise SaveEssences
    // could reject the zero as stale.
    loadedSaveSlot = SaveSlot::Eternal;
    SaveEssences();
    OnEssenceChanged.Raise(0);
}

void DragonEssenceManager::Awake() {
    if (!ClaimInstance()) {
        // Remembered so that OnDestroy of an extra copy does not release the instance held by the
        // first.
        duplicate_ = true;
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
    slotSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) { ReloadFromActiveSaveSlot(); });
    ReloadFromActiveSaveSlot();
}

void DragonEssenceManager::OnDestroy() {
    if (duplicate_) return;
    slotSub_.Reset();
    ReleaseInstance();
}
