#pragma once
// The souls behind the flask: a whole number per save slot, bounded by the charges the
// flask gives it (souls per charge x charges). Survives scene loads; the flask of each
// game scene sets the bounds. While an eternal run plays, the normal slot's total is
// parked under a global key and put back on the way home.
//
// Every write refuses while a slot switch runs or writes are suppressed, and reloads the
// current slot first when the slot changed underneath it. OnChanged comes before the save.
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "engine/core/Event.h"

class SoulBank : public SingletonBehaviour<SoulBank> {
public:
    int Total = 0;
    int CapacityPerSlider = 0;  // souls per charge; 0 until the flask sets it
    int MaxSlots = 1;           // charges the bank holds
    SaveSlot loadedSaveSlot = SaveSlot::Normal;
    engine::Event<int> OnChanged;

    int MaxTotal() const { return CapacityPerSlider * MaxSlots; }
    bool IsFull() const { return Total >= MaxTotal(); }

    // Reloads the current slot's total, clamped to the bounds once they are set.
    void Load() { Load(true); }
    // False when the write is refused (a slot switch running); a full bank takes nothing.
    bool Add(int amount);
    // Takes one charge's souls.
    bool TrySpendForSpawn();
    // Fills the charge being filled up to the fraction of a charge (never past its end).
    void AddPercentageToCurrentSlider(float fraction);
    void ResetSouls();
    void SetTotal(int amount);
    void Save();

    static void CaptureNormalTotalBeforeEternalWave();
    static void RestoreNormalTotalAfterEternalWave();

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    void Load(bool clamp);
    bool EnsureActiveSaveSlotLoadedForWrite(std::string_view reason);
    engine::Subscription slotSub_;
    bool duplicate_ = false;
};
