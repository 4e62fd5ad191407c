/*
 * Reads, adds and spends soul shards through one of two stores: the running currency manager, or
 * the saved value when there is none. Each operation looks the manager up again, so the store can
 * change between calls. The label is written here just on the saved-value path.
 */
#include "pets/PetSoulShardPurse.h"

#include <algorithm>
#include <string>

#include "app/save/PPAdapter.h"
#include "economy/CurrencyManager.h"
#include "economy/EconomySaveKeys.h"
#include "engine/ui/Label.h"
#include "pets/PetManager.h"
#include "pets/PetSaveKeys.h"

using MyGame::PPAdapter;

void PetSoulShardPurse::SetLabel(engine::Label* label) { label_ = label; }

int PetSoulShardPurse::Balance() {
    if (CurrencyManager* currency = CurrencyManager::Instance) return currency->soulShards;
    // A negative saved value counts as 0.
    return std::max(0, EconomySaveKeys::SoulShards.Get());
}

void PetSoulShardPurse::MigrateLegacyScrolls() {
    if (!PetSaves::LegacySummoningScrolls.Has()) return;
    const int amount = PetSaves::LegacySummoningScrolls.Get();
    // The old key goes before the amount is credited, so a second call stops at the first check
    // and cannot credit it twice.
    PetSaves::LegacySummoningScrolls.Delete();
    if (amount < 1) return;
    if (CurrencyManager* currency = CurrencyManager::Instance) {
        currency->AddSoulShards(amount);
        return;
    }
    // With 20 stored and 5 old scrolls the new total is 25; a stored -3 would count as 0 and give
    // 5.
    const int total = std::max(0, EconomySaveKeys::SoulShards.Get()) + amount;
    EconomySaveKeys::SoulShards.Set(total);
    PPAdapter::Save();
    ShowOnLabel(total);
}

void PetSoulShardPurse::Add(int amount) {
    if (amount <= 0) return;
    // Noted before the call, so the label choice rests on the state in which the amount was added.
    const bool fallback = CurrencyManager::Instance == nullptr;
    PetManager::AddSummoningScrollsStatic(amount);
    if (fallback) ShowOnLabel(Balance());
}

bool PetSoulShardPurse::TrySpend(int amount) {
    if (amount <= 0) return true;
    if (CurrencyManager* currency = CurrencyManager::Instance) {
        if (currency->soulShards < amount) return false;
        currency->DeductSoulShards(amount);
        return true;
    }
    const int stored = std::max(0, EconomySaveKeys::SoulShards.Get());
    // Refused before anything is written: with 10 stored, 12 fails and leaves 10, while 4 leaves
    // 6.
    if (stored < amount) return false;
    EconomySaveKeys::SoulShards.Set(stored - amount);
    PPAdapter::Save();
    ShowOnLabel(stored - amount);
    return true;
}

void PetSoulShardPurse::ShowOnLabel(int amount) {
    if (engine::Label* label = label_.get()) label->SetText(std::to_string(std::max(0, amount)));
}
