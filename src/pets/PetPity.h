#pragma once
// The summons' pity: a counter per rarity from the tuning's first pity rarity up to
// Legendary (summons since that rarity last dropped), and the mythic awakening stone's
// counter. Read from the store when the tuning keeps them between sessions. Owned by the pet
// manager, which hands it the tuning; included only by the pets' own sources (and tests).
//
//   pity.Load(tuning);
//   if (pity.Counter(PetRarity::Legendary) >= cap - 1) ...   // the next one is forced
//   pity.Set(PetRarity::Legendary, 0);
//   pity.Save(tuning);
#include <cstddef>
#include <map>
#include <string>

#include "armory/PetRarity.h"

struct PetTuning;

class PetPity {
public:
    // The counters afresh: the stored ones (0 when the tuning does not keep them).
    void Load(const PetTuning& tuning);
    void Save(const PetTuning& tuning) const;
    int Counter(PetRarity rarity) const;
    // Never below 0.
    void Set(PetRarity rarity, int value);
    size_t CounterCount() const { return counters_.size(); }
    // "pet_pity_<Rarity>"
    static std::string Key(PetRarity rarity);

    // The mythic awakening stone's counter: stored only while its pity is on and kept.
    void LoadAwakeningMythic(const PetTuning& tuning);
    void SaveAwakeningMythic(const PetTuning& tuning) const;
    int AwakeningMythic() const { return awakeningMythic_; }
    void SetAwakeningMythic(int value) { awakeningMythic_ = value; }

private:
    std::map<PetRarity, int> counters_;
    int awakeningMythic_ = 0;
};
