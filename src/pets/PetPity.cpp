/*
 * Moves the pity counters between memory and the stored preferences, one key per rarity. Set
 * changes memory only, and Save writes just what the map holds, so Load has to come first.
 */
#include "pets/PetPity.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "pets/PetCatalog.h"
#include "pets/PetSaveKeys.h"
#include "pets/PetTuning.h"

using MyGame::PPAdapter;

// The stored key contains the rarity's name, so a changed name would lose the count.
std::string PetPity::Key(PetRarity rarity) { return "pet_pity_" + std::string(PetCatalog::RarityName(rarity)); }

void PetPity::Load(const PetTuning& tuning) {
    counters_.clear();
    for (int r = static_cast<int>(tuning.pityFromRarity); r <= static_cast<int>(PetRarity::Legendary); ++r) {
        const auto rarity = static_cast<PetRarity>(r);
        counters_[rarity] = tuning.pityPersistBetweenSessions ? std::max(0, PPAdapter::GetInt(Key(rarity), 0)) : 0;
    }
}

void PetPity::Save(const PetTuning& tuning) const {
    // Leaves values stored earlier as they are.
    if (!tuning.pityPersistBetweenSessions) return;
    for (const auto& [rarity, count] : counters_) PPAdapter::SetInt(Key(rarity), count);
    PPAdapter::Save();
}

int PetPity::Counter(PetRarity rarity) const {
    // Uses find, because operator[] would add the rarity and Save would then write it.
    auto it = counters_.find(rarity);
    return it == counters_.end() ? 0 : it->second;
}

void PetPity::Set(PetRarity rarity, int value) { counters_[rarity] = std::max(0, value); }

void PetPity::LoadAwakeningMythic(const PetTuning& tuning) {
    // With either switch off the counter starts at 0, whatever is stored.
    awakeningMythic_ = tuning.awakeningMythicPityEnabled && tuning.awakeningMythicPityPersistBetweenSessions
                           ? std::max(0, PetSaves::AwakeningMythicPity.Get())
                           : 0;
}

void PetPity::SaveAwakeningMythic(const PetTuning& tuning) const {
    if (!tuning.awakeningMythicPityEnabled || !tuning.awakeningMythicPityPersistBetweenSessions) return;
    PetSaves::AwakeningMythicPity.Set(std::max(0, awakeningMythic_));
    PPAdapter::Save();
}
