#pragma once
// Holder of the dragon essence of the current save slot (event dragons pay it, flask
// rerolls spend it). Saved at once after every change; survives scene loads and reloads
// on every slot change. It never writes one slot's balance into the other: while a slot
// switch runs every write is refused, and a balance loaded for another slot is reloaded
// before a write and never saved.
#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveSlot.h"
#include "economy/EconomySaveKeys.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class DragonEssenceManager : public SingletonBehaviour<DragonEssenceManager> {
public:
    static constexpr std::string_view DragonEssencesPrefKey = EconomySaveKeys::DragonEssences;

    int startEssences = 0;  // the balance of a slot with nothing stored
    int Essences = 0;
    SaveSlot loadedSaveSlot = SaveSlot::Normal;
    // Raised with the new balance.
    engine::Event<int> OnEssenceChanged;

    void Add(int amount);
    bool TrySpend(int cost);
    // Eternal slot only: the new eternal run starts from 0.
    void ResetForPrestige();
    void ReloadFromActiveSaveSlot();

    void Awake() override;
    void OnDestroy() override;

private:
    bool EnsureActiveSaveSlotLoadedForWrite(const char* reason);
    void SaveEssences();
    engine::Subscription slotSub_;
    bool duplicate_ = false;
};
