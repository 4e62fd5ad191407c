// The pets' designer record: replaced whole, its wall figures replaced on their own, its
// missing entries dropped, and the stat rules' repairs made on the record itself.
#include "pets/PetTuningRecord.h"

#include <gtest/gtest.h>

#include <memory>

#include "pets/passives/PetPassiveBehaviour.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

// The wall figures can be read through the same record as the rest of the tuning, so this checks
// that replacing them leaves the slot count and the pet list as they were.
TEST(PetTuningRecord, TheWallsFiguresAreReplacedWithoutTouchingTheRest) {
    PetTuning tuning;
    tuning.maxSlotCount = 6;
    tuning.allPets = {std::make_shared<PetDefinition>()};
    tuning.worldSpawnSpacing = 0.9f;
    PetTuningRecord record;
    record.Replace(tuning);

    PetWallTuning wall;
    wall.worldSpawnSpacing = 0.4f;
    wall.deerIdleWalkSpeed = 3;
    record.ReplaceWall(wall);
    EXPECT_FLOAT_EQ(record.Get().worldSpawnSpacing, 0.4f);
    EXPECT_FLOAT_EQ(record.Get().deerIdleWalkSpeed, 3);
    EXPECT_EQ(record.Get().maxSlotCount, 6) << "the catalogue's numbers stay";
    EXPECT_EQ(record.Get().allPets.size(), 1u);

    // Replacing the whole record also discards the 0.4 set through ReplaceWall. The expected value
    // is taken from a default PetWallTuning, so the check holds if that default is changed.
    record.Replace(PetTuning{});
    EXPECT_FLOAT_EQ(record.Get().worldSpawnSpacing, PetWallTuning{}.worldSpawnSpacing) << "a whole record brings its own wall";
    EXPECT_TRUE(record.Get().allPets.empty());
}

TEST(PetTuningRecord, MissingEntriesGoAndTheRestKeepTheirOrder) {
    auto a = std::make_shared<PetDefinition>(), b = std::make_shared<PetDefinition>();
    auto three = std::make_shared<PetPassiveBehaviourSO>(), five = std::make_shared<PetPassiveBehaviourSO>();
    PetTuning tuning;
    // Nulls stand first, between entries and last, and the five-star list has two in a row, which
    // would expose a removal that skips the element after an erased one. The comparisons go by
    // pointer, so the very same objects must remain.
    tuning.allPets = {nullptr, a, nullptr, b, nullptr};
    tuning.globalThreeStarPassives = {three, nullptr};
    tuning.globalFiveStarPassives = {nullptr, nullptr, five};
    PetTuningRecord record;
    record.Replace(tuning);
    record.RemoveMissingEntries();
    EXPECT_EQ(record.Get().allPets, (std::vector<PetRef>{a, b}));
    EXPECT_EQ(record.Get().globalThreeStarPassives, std::vector<PetPassiveRef>{three});
    EXPECT_EQ(record.Get().globalFiveStarPassives, std::vector<PetPassiveRef>{five});
}

TEST(PetTuningRecord, TheStatRulesRepairTheRecordItself) {
    PetTuning tuning;
    // The first tier starts at bond level 5, leaving levels 0 to 4 without one. The repair puts a
    // tier starting at 0 in front, so two tiers become three.
    tuning.bondGrowthTiers = {{5, 2.0f}, {40, 0.5f}};
    PetTuningRecord record;
    record.Replace(tuning);
    // The result is read back through Get(), which shows the change only if the rules work on the
    // record's own data.
    record.StatRules().EnsureBondGrowthTierIntegrity();
    ASSERT_EQ(record.Get().bondGrowthTiers.size(), 3u) << "a zero tier was added to the held record, not a copy";
    EXPECT_EQ(record.Get().bondGrowthTiers[0].startBondLevel, 0);
}

// A separate fixture because this test needs the engine and a catalogue; the tests above work on a
// bare record.
class PetTuningRecordManager : public PetsTest {};

TEST_F(PetTuningRecordManager, TheManagerWakesWithoutMissingPetsAndTakesTheWallLater) {
    // The callback takes a PetTuning&, so it runs on the record after the catalogue has been
    // filled in and before the manager wakes. The null goes between the first two pets, and waking
    // must remove it without changing the order.
    PetManagerBody* m = MakeManager([](PetTuning& t) { t.allPets.insert(t.allPets.begin() + 1, nullptr); });
    ASSERT_EQ(m->Tuning().allPets.size(), catalogue.size());
    EXPECT_EQ(m->Tuning().allPets, catalogue);
    PetWallTuning wall;
    wall.wispIdleMinCount = 5;
    m->SetWallTuning(wall);
    EXPECT_EQ(m->Tuning().wispIdleMinCount, 5);
    EXPECT_EQ(m->Tuning().allPets, catalogue) << "the wall arrives after the catalogue and leaves it alone";
}

}  // namespace
