// The summons' pity counters: which rarities have one, what the store keeps between
// sessions and when, and the mythic awakening stone's counter.
#include <gtest/gtest.h>

#include "pets/PetPity.h"
#include "pets/PetSaveKeys.h"
#include "pets/PetTuning.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using MyGame::PPAdapter;
using pettest::PetsTest;

class PetPityCounters : public PetsTest {};

TEST_F(PetPityCounters, OnlyTheRaritiesFromTheFirstPityOneUpHaveACounter) {
    PetTuning tuning;  // Legendary by default
    PetPity pity;
    pity.Load(tuning);
    pity.Save(tuning);
    EXPECT_TRUE(PPAdapter::HasKey("pet_pity_Legendary"));
    EXPECT_FALSE(PPAdapter::HasKey("pet_pity_Epic"));
    // Counters exist for Legendary alone at first and for Epic and Legendary after the change, so
    // moving the starting rarity down by one adds exactly one.
    EXPECT_EQ(pity.CounterCount(), 1u);

    tuning.pityFromRarity = PetRarity::Epic;
    pity.Load(tuning);
    pity.Save(tuning);
    EXPECT_TRUE(PPAdapter::HasKey("pet_pity_Epic"));
    EXPECT_EQ(pity.CounterCount(), 2u);
    EXPECT_EQ(PetPity::Key(PetRarity::Rare), "pet_pity_Rare");
}

TEST_F(PetPityCounters, TheStoreKeepsThemOnlyWhenTheTuningSaysSo) {
    PetTuning kept;
    PetPity pity;
    pity.Load(kept);
    pity.Set(PetRarity::Legendary, 17);
    // Epic lies below the first pity rarity of this tuning, yet setting it is harmless: the value
    // is held at 0 and no counter is stored for it.
    pity.Set(PetRarity::Epic, -4);
    EXPECT_EQ(pity.Counter(PetRarity::Epic), 0) << "never below 0";
    pity.Save(kept);

    PetPity again;
    again.Load(kept);
    EXPECT_EQ(again.Counter(PetRarity::Legendary), 17);
    EXPECT_EQ(again.Counter(PetRarity::Epic), 0) << "no counter of its own";

    PetTuning fresh;
    fresh.pityPersistBetweenSessions = false;
    // The same object is loaded again, so the 17 it held must be replaced by 0 and not merely left
    // unread in the store.
    again.Load(fresh);
    EXPECT_EQ(again.Counter(PetRarity::Legendary), 0) << "each session starts over";
    again.Set(PetRarity::Legendary, 3);
    again.Save(fresh);
    EXPECT_EQ(PPAdapter::GetInt("pet_pity_Legendary", 0), 17) << "and writes nothing";

    // The negative value is written past PetPity, so the lower limit has to hold on loading as
    // well as in Set.
    PPAdapter::SetInt("pet_pity_Legendary", -9);
    again.Load(kept);
    EXPECT_EQ(again.Counter(PetRarity::Legendary), 0) << "a damaged stored counter reads as 0";
}

TEST_F(PetPityCounters, TheMythicStonesCounterIsStoredWhileItsPityIsOnAndKept) {
    struct Case {
        bool enabled, kept;
        int loaded;
    };
    // Only the first case, with both switches on, reads the stored 5 and later writes 8. With
    // either switch off the counter loads as 0 and the store keeps its 5.
    for (const Case& c : {Case{true, true, 5}, Case{false, true, 0}, Case{true, false, 0}}) {
        // Set again on each pass, because the first case leaves 8 in the store.
        PetSaves::AwakeningMythicPity.Set(5);
        PetTuning tuning;
        tuning.awakeningMythicPityEnabled = c.enabled;
        tuning.awakeningMythicPityPersistBetweenSessions = c.kept;
        PetPity pity;
        pity.LoadAwakeningMythic(tuning);
        EXPECT_EQ(pity.AwakeningMythic(), c.loaded) << c.enabled << c.kept;
        // The value can be changed in memory in all three cases; the switches decide only what is
        // loaded and saved.
        pity.SetAwakeningMythic(8);
        pity.SaveAwakeningMythic(tuning);
        EXPECT_EQ(PetSaves::AwakeningMythicPity.Get(), c.enabled && c.kept ? 8 : 5) << c.enabled << c.kept;
    }
}

}  // namespace
