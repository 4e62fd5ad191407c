/*
 * Holds the soul total in memory and writes it to the current save slot's key. Each changing
 * method first passes EnsureActiveSaveSlotLoadedForWrite, which refuses during a slot switch and
 * otherwise makes sure Total belongs to the current slot. The changed total then goes to OnChanged
 * and to Save, which runs the same guard again. The two static eternal-wave methods write the keys
 * directly, because they may run with no instance alive.
 */
#include "flask/SoulBank.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "cards/CardHooks.h"
#include "economy/CurrencyBalance.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Startup.h"
#include "engine/math/Mathf.h"
#include "flask/FlaskSaveKeys.h"

namespace {
// The eternal slot's artifact cards refill the charge being filled.
engine::StartupHook cardRefill{engine::StartupPhase::SubsystemRegistration, "SoulBank.CardHooks", [] {
    // With no bank alive the answer is "full", so a caller sees nothing to refill.
    CardHooks::soulBankFull = [] { return !SoulBank::Instance || SoulBank::Instance->IsFull(); };
    CardHooks::refillSoulBank = [](float share) {
        if (SoulBank::Instance) SoulBank::Instance->AddPercentageToCurrentSlider(share);
    };
}};

bool SwitchRunning() { return SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning(); }
}  // namespace

bool SoulBank::EnsureActiveSaveSlotLoadedForWrite(std::string_view reason) {
    if (SwitchRunning()) {
        engine::Log::Warning(fmt::format("[SoulBank] Skipped {} during save-slot transition.", reason));
        return false;
    }
    SaveSlot current = SaveSlotManager::CurrentSlot();
    if (loadedSaveSlot == current) return true;
    engine::Log::Warning(fmt::format("[SoulBank] Reloading stale {} state before writing to {} ({}).",
                                     SaveSlotName(loadedSaveSlot), SaveSlotName(current), reason));
    // Total is replaced by the current slot's value before the caller changes or saves it, so one
    // slot's souls never land in another.
    Load(false);
    // Load raises OnChanged, and a listener could change the slot again, hence the second look.
    return loadedSaveSlot == SaveSlotManager::CurrentSlot();
}

void SoulBank::Load(bool clamp) {
    // Set before anything else: the Save below finds the slots equal and does not come back into
    // Load.
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    Total = CurrencyBalance::Loaded(FlaskSaveKeys::TotalSouls, FlaskSaveKeys::TotalSouls.Get());
    // Until the flask sets the capacity, MaxTotal() is 0, and clamping then would wipe the stored
    // total.
    if (clamp && CapacityPerSlider >= 1 && MaxSlots >= 1) {
        int clamped = std::clamp(Total, 0, MaxTotal());
        if (clamped != Total) {
            Total = clamped;
            Save();
        }
    }
    OnChanged.Raise(Total);
}

void SoulBank::Save() {
    if (!EnsureActiveSaveSlotLoadedForWrite("Save")) return;
    FlaskSaveKeys::TotalSouls.Set(Total);
    MyGame::PPAdapter::Save();
}

bool SoulBank::Add(int amount) {
    if (!EnsureActiveSaveSlotLoadedForWrite("Add")) return false;
    if (amount <= 0) return true;
    const int max = MaxTotal();
    // Also leaves alone a total above the bound, possible after Load(false); the clamp below would
    // cut it.
    if (Total >= max) return true;
    // Widened: a large grant must not wrap past the bound.
    Total = static_cast<int>(std::clamp<long long>(static_cast<long long>(Total) + amount, 0, max));
    OnChanged.Raise(Total);
    Save();
    return true;
}

bool SoulBank::TrySpendForSpawn() {
    if (!EnsureActiveSaveSlotLoadedForWrite("TrySpendForSpawn")) return false;
    // With a capacity of 0 the second test alone would let a spawn through for no souls.
    if (CapacityPerSlider <= 0 || Total < CapacityPerSlider) return false;
    Total -= CapacityPerSlider;
    OnChanged.Raise(Total);
    Save();
    return true;
}

// Tops up to a share, rather than adding one. With capacity 10, total 23 and fraction 0.5, the
// target is 5, the charge holds 3, and 2 are added. At total 27 the charge already holds 7, so
// nothing is added.
void SoulBank::AddPercentageToCurrentSlider(float fraction) {
    if (!EnsureActiveSaveSlotLoadedForWrite("AddPercentageToCurrentSlider")) return;
    const int target = static_cast<int>(
        engine::Mathf::RoundHalfToEven(static_cast<double>(std::clamp(fraction, 0.0f, 1.0f)) * CapacityPerSlider));
    // The test keeps a capacity of 0 out of the modulo.
    const int partial = CapacityPerSlider > 0 ? Total % CapacityPerSlider : Total;
    const int amount = std::clamp(target - partial, 0, std::max(0, CapacityPerSlider - partial));
    if (amount > 0) Add(amount);
}

void SoulBank::ResetSouls() {
    if (!EnsureActiveSaveSlotLoadedForWrite("ResetSouls")) return;
    Total = 0;
    Save();
    OnChanged.Raise(Total);
}

void SoulBank::SetTotal(int amount) {
    if (!EnsureActiveSaveSlotLoadedForWrite("SetTotal")) return;
    amount = std::max(0, amount);
    // Before the bounds are set the amount is kept whole, since the cap would be 0.
    if (CapacityPerSlider > 0 && MaxSlots >= 1) amount = std::min(amount, MaxTotal());
    Total = amount;
    Save();
    OnChanged.Raise(Total);
}

// Must run while the normal slot is still current; in another slot it does nothing. The live total
// wins over the stored one.
void SoulBank::CaptureNormalTotalBeforeEternalWave() {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Normal) return;
    int total = Instance ? Instance->Total : FlaskSaveKeys::TotalSouls.Get();
    total = std::max(0, total);
    FlaskSaveKeys::TotalSouls.Set(total);
    MyGame::PPAdapter::Save();
    FlaskSaveKeys::NormalTotalSoulsBeforeEternal.Raw().Set(total);
    MyGame::CommitStore();
}

void SoulBank::RestoreNormalTotalAfterEternalWave() {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Normal) return;
    const auto kept = FlaskSaveKeys::NormalTotalSoulsBeforeEternal.Raw();
    if (!kept.Has()) return;
    // Written back before the parked copy is deleted, so one of the keys holds the value at each
    // step. The deletion makes a second call return early.
    FlaskSaveKeys::TotalSouls.Set(std::max(0, kept.Get()));
    MyGame::PPAdapter::Save();
    kept.Delete();
    MyGame::CommitStore();
    // Without this reload the next Save would write the old in-memory total over the restored one.
    if (Instance) Instance->Load(false);
}

void SoulBank::Awake() {
    if (!ClaimInstance()) {
        // Keeps this copy's OnDestroy from releasing the real instance and its quit handler from
        // saving an unloaded total.
        duplicate_ = true;
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
    // Unclamped, so the reload does not go on to Save. The callback holds this object, so
    // OnDestroy must drop the subscription.
    slotSub_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) { Load(false); });
    Load(true);
}

void SoulBank::OnDestroy() {
    if (duplicate_) return;
    slotSub_.Reset();
    ReleaseInstance();
}

void SoulBank::OnApplicationQuit() {
    if (!duplicate_) Save();
}
