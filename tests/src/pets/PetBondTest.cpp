// Bond steps and awakened stat slots: what they cost, what a refusal leaves alone, and that
// every copy of the pet shows the result.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pets/PetBond.h"
#include "pets/PetTuning.h"
#include "src/pets/PetsTestSupport.h"

namespace {

using pettest::PetsTest;

// A host that only counts: the part's refusals must neither pay, save nor report.
class CountingHost final : public PetBond::Host {
public:
    PetTuning tuning;
    int bonding = 0, awakening = 0;
    // Side effects are logged in the order in which they are asked for, with the amount in each
    // spend entry, so one exact comparison checks both the price and the sequence.
    std::vector<std::string> calls;

    const PetTuning& Tuning() const override { return tuning; }
    int BondingStones() const override { return bonding; }
    int AwakeningStones() const override { return awakening; }
    bool TrySpendBondingStones(int amount) override {
        // The attempt is logged before the balance is looked at. An empty log therefore means that
        // no payment was even tried, not just that one failed.
        calls.push_back("spend " + std::to_string(amount));
        if (bonding < amount) return false;
        bonding -= amount;
        return true;
    }
    bool TrySpendAwakeningStones(int amount) override {
        calls.push_back("spend awakening " + std::to_string(amount));
        if (awakening < amount) return false;
        awakening -= amount;
        return true;
    }
    void EnsurePetInstanceStatsInitialized(const PetInstanceRef&) override {}
    void SyncSharedProgressForPet(const PetRef&, const PetInstance*) override { calls.push_back("sync"); }
    PetStatRules StatRules() override { return PetStatRules(tuning); }
    // The answer is 4 for any pet, which is the number the effective star level is checked against
    // below.
    int GetHighestStarLevel(const PetRef&) const override { return 4; }
    void SaveInventory() override { calls.push_back("save"); }
    void RefreshEquippedPetStats(const PetInstanceRef&) override { calls.push_back("restate"); }
    void ReportStatsChanged(const PetInstanceRef&) override { calls.push_back("report"); }
};

class PetBondPart : public PetsTest {};

TEST_F(PetBondPart, ARefusedStepChangesNothingAndAPaidOneSavesBeforeItRestatesAndReports) {
    CountingHost host;
    auto copy = std::make_shared<PetInstance>(Pet("Ember Kit"), 1, 1, 4, 1, 0, 0);
    // The slots are sized by hand because this host's EnsurePetInstanceStatsInitialized does
    // nothing.
    copy->EnsureStatSlotCapacity(PetStatRules::MaxPetStatSlots);
    // One stone short of the first step, whose price of 25 shows in the log further down.
    host.bonding = 24;
    EXPECT_FALSE(PetBond::TryUpgrade(host, copy));
    EXPECT_FALSE(PetBond::TryUpgrade(host, nullptr));
    EXPECT_TRUE(host.calls.empty()) << "short of stones: nothing paid, saved or reported";
    EXPECT_EQ(copy->bondLevel, 0);

    host.bonding = 25;
    ASSERT_TRUE(PetBond::TryUpgrade(host, copy));
    // The order is the rule here: payment comes first, the progress shared by the copies is synced
    // before the save so that the save can hold it, and the report goes out last, once the stats
    // are restated.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"spend 25", "sync", "save", "restate", "report"}));
    EXPECT_EQ(copy->bondLevel, 1);
    EXPECT_EQ(host.bonding, 0);

    // A slot out of order is refused before anything is paid.
    host.calls.clear();
    // With 1000 stones in hand the price cannot be the reason for the refusal; slot 2 fails
    // because slot 1 is still closed.
    host.awakening = 1000;
    EXPECT_FALSE(PetBond::TryUnlockAwakenedSlot(host, copy, 2));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(PetBond::EffectiveStarLevel(host, copy), 4) << "the pet's highest star over its copies";
    EXPECT_TRUE(PetBond::StatSlots(host, nullptr).empty());
}

class PetBondSteps : public PetsTest {};

TEST_F(PetBondSteps, ABondStepIsPaidInBondingStonesAndRaisesEveryCopy) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    // Starting from -1 shows that the refusal itself writes the cost of 0.
    int cost = -1;
    std::string reason;
    EXPECT_FALSE(m->CanUpgradePet(nullptr, cost, reason));
    EXPECT_EQ(reason, "No pet selected.");
    EXPECT_EQ(cost, 0);

    m->AddBondingStones(24);
    EXPECT_FALSE(m->CanUpgradePet(a, cost, reason));
    EXPECT_EQ(reason, "Not enough Bonding Stones.");
    EXPECT_FALSE(m->TryUpgradePet(a));
    EXPECT_EQ(a->bondLevel, 0);

    // The 25th stone pays for the step exactly, so the balance ends at 0.
    m->AddBondingStones(1);
    std::vector<int> balances;
    auto sub = m->BondingStonesChanged().Subscribe([&](int v) { balances.push_back(v); });
    ASSERT_TRUE(m->TryUpgradePet(a));
    EXPECT_EQ(m->BondingStones(), 0);
    // The signal fires once for the payment and carries the new balance, not the amount spent.
    EXPECT_EQ(balances, (std::vector<int>{0}));
    EXPECT_EQ(a->bondLevel, 1);
    EXPECT_EQ(b->bondLevel, 1);
}

TEST_F(PetBondSteps, AwakeningOpensSlotsInOrderOnEveryCopy) {
    PetManagerBody* m = MakeManager();
    PetInstanceRef a = Summon(m, "Ember Kit"), b = Summon(m, "Ember Kit");
    m->AddAwakeningStones(10);
    int star = 0, cost = 0;
    EXPECT_FALSE(m->CanUnlockAwakenedSlot(a, 2, star, cost));
    EXPECT_FALSE(m->TryUnlockAwakenedSlot(a, 2));
    // Awakened slots count from 1 to 3. Asking for 0 or 4 is refused but still fills both results;
    // the cost of INT_MAX for slot 4 keeps it out of reach of any balance a player could hold.
    EXPECT_FALSE(m->CanUnlockAwakenedSlot(a, 0, star, cost));
    EXPECT_EQ(star, 1);
    EXPECT_EQ(cost, 0);
    EXPECT_FALSE(m->CanUnlockAwakenedSlot(a, 4, star, cost));
    EXPECT_EQ(star, 7);
    EXPECT_EQ(cost, INT_MAX);

    ASSERT_TRUE(m->TryUnlockAwakenedSlot(a, 1));  // a one-star pet: no star asked
    EXPECT_EQ(m->AwakeningStones(), 0);
    EXPECT_EQ(b->awakenedUnlockedSlotCount, 1);
    // The awakened slot number is also the index into statSlots: opening slot 1 on one copy
    // unlocks entry 1 on the other and leaves entry 2 shut.
    EXPECT_TRUE((*b->statSlots)[1].isUnlocked);
    EXPECT_FALSE((*b->statSlots)[2].isUnlocked);

    m->AddAwakeningStones(1000);
    ASSERT_TRUE(m->TryUnlockAwakenedSlot(a, 2));
    ASSERT_TRUE(m->TryUnlockAwakenedSlot(a, 3));
    // Slots 1 to 3 are already open and 0 and 4 do not exist, so all five are refused although 875
    // stones are left.
    for (int slot = 0; slot <= 4; ++slot) EXPECT_FALSE(m->CanUnlockAwakenedSlot(a, slot, star, cost)) << slot;
    EXPECT_EQ(m->AwakeningStones(), 1000 - 35 - 90);
}

}  // namespace
