// The passive runner on its own: which activations a slot runs by stars and stacks, the
// diff of a re-sync, the order and the clean slot of a switch-off, and the assets by name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pets/passives/PetPassiveRunner.h"

namespace {

// Writes every switch-on and switch-off it hears: "+name tier stack/count @slot".
class Recorder : public PetPassiveBehaviourSO {
public:
    // Without a class name the recorder reports an empty one, so only recorders given a name can
    // be found by class.
    Recorder(std::vector<std::string>* out, std::string n, std::string cls = {}) : log(out), cls_(std::move(cls)) {
        name = std::move(n);
    }
    std::string_view ClassName() const override { return cls_; }
    void OnEquip(const PetPassiveContext& c) override { log->push_back("+" + Line(c)); }
    // The line is logged before the hook runs, so whatever the hook sets off is logged after the
    // switch-off that caused it.
    void OnUnequip(const PetPassiveContext& c) override {
        log->push_back("-" + Line(c));
        if (onUnequip) onUnequip();
    }
    // For example, "A 2 0/1 @1" is recorder A with tier value 2, stack index 0 of 1, in slot 1.
    // The three-star list shows up as tier 2 and the five-star list as tier 3.
    std::string Line(const PetPassiveContext& c) const {
        return name + " " + std::to_string(static_cast<int>(c.tier)) + " " + std::to_string(c.stackIndex) + "/" +
               std::to_string(c.stackCount) + " @" + std::to_string(c.slotIndex);
    }
    std::vector<std::string>* log;
    std::function<void()> onUnequip;

private:
    std::string cls_;
};

class PassiveRunner : public ::testing::Test {
protected:
    void SetUp() override {
        a = std::make_shared<Recorder>(&log, "A", "DeerChargePassiveSO");
        b = std::make_shared<Recorder>(&log, "B");
        pet = std::make_shared<PetDefinition>();
        pet->petName = "Ember Kit";
        pet->threeStarPassives = {a};
        pet->fiveStarPassives = {b};
        copy = std::make_shared<PetInstance>();
        copy->pet = pet;
    }
    // The same copy is used for every slot, so its star level is whatever the latest call set. A
    // slot synced earlier keeps its activations until it is synced again.
    void Sync(int slot, int stars) {
        copy->starLevel = stars;
        runner.Sync({}, slot, pet, copy);
    }
    // Declared first and therefore destroyed last: the recorders keep a plain pointer to this log
    // and must not outlive it.
    std::vector<std::string> log;
    std::shared_ptr<Recorder> a, b;
    PetRef pet;
    PetInstanceRef copy;
    PetPassiveRunner runner;
};

TEST_F(PassiveRunner, StarsDecideWhichListsRunThreeStarFirst) {
    struct Case {
        int stars;
        std::vector<std::string> on;
    };
    // The cases lie on both sides of each threshold: 2 and 3 stars for the first list, 4 and 5 for
    // the second. Six stars run no more than five.
    for (const Case& c : {Case{0, {}}, Case{2, {}}, Case{3, {"+A 2 0/1 @1"}}, Case{4, {"+A 2 0/1 @1"}},
                          Case{5, {"+A 2 0/1 @1", "+B 3 0/1 @1"}}, Case{6, {"+A 2 0/1 @1", "+B 3 0/1 @1"}}}) {
        log.clear();
        Sync(1, c.stars);
        EXPECT_EQ(log, c.on) << c.stars << " stars";
        EXPECT_EQ(runner.Running(1).size(), c.on.size());
        // Cleared so that the size counts only the switch-offs.
        log.clear();
        runner.Deactivate(1);
        EXPECT_EQ(log.size(), c.on.size()) << "every activation ends with the switch-off";
        EXPECT_TRUE(runner.Running(1).empty());
    }
}

TEST_F(PassiveRunner, ACopysOwnStacksReplaceThePetsListAndAReSyncIsADiff) {
    Sync(0, 4);
    // The pet's list gives A once; the copy's own entry asks for two stacks of it. Only the second
    // stack is new, so the re-sync switches on that one and leaves the first alone.
    copy->threeStarPassives->push_back({a, 2});
    log.clear();
    Sync(0, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"+A 2 1/2 @0"})) << "stack 0 keeps running with its first context";
    log.clear();
    Sync(0, 4);
    EXPECT_TRUE(log.empty()) << "an unchanged slot calls nothing";
    Sync(0, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"+B 3 0/1 @0"})) << "four to five stars: only the five-star entries";
    log.clear();
    Sync(0, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"-B 3 0/1 @0"})) << "five back to three: the five-star entry goes";
    log.clear();
    runner.Deactivate(0);
    // The first stack still reports 0/1 although two are running, because an activation is
    // switched off with the context it was switched on with.
    EXPECT_EQ(log, (std::vector<std::string>{"-A 2 0/1 @0", "-A 2 1/2 @0"})) << "switch-on order";
}

TEST_F(PassiveRunner, SlotsRunApartAndASwitchOffSeesItsSlotEmptied) {
    Sync(0, 5);
    Sync(2, 3);
    EXPECT_TRUE(runner.RunsClass(0, "DeerChargePassiveSO"));
    EXPECT_TRUE(runner.RunsClass(2, "DeerChargePassiveSO"));
    EXPECT_FALSE(runner.RunsClass(1, "DeerChargePassiveSO"));
    EXPECT_FALSE(runner.RunsClass(7, "DeerChargePassiveSO")) << "a slot never synced runs nothing";
    // A behaviour that re-syncs from its switch-off sees the slot already emptied, never the
    // list being walked.
    a->onUnequip = [&] { EXPECT_TRUE(runner.Running(0).empty()); };
    log.clear();
    runner.Deactivate(0);
    EXPECT_EQ(log, (std::vector<std::string>{"-A 2 0/1 @0", "-B 3 0/1 @0"}));
    EXPECT_EQ(runner.Running(2).size(), 1u) << "the other slot is untouched";
    // Shrinking to one slot leaves slot 2 outside the range, and asking for it then gives an empty
    // list instead of failing.
    runner.Resize(1);
    EXPECT_TRUE(runner.Running(2).empty());
    runner.Deactivate(5);  // out of range: nothing
}

TEST_F(PassiveRunner, TheAssetsAreFoundByLowerCaseNameAndTheLaterListWins) {
    auto global = std::make_shared<Recorder>(&log, "Shared Aura");
    auto unnamed = std::make_shared<Recorder>(&log, "");
    auto again = std::make_shared<Recorder>(&log, "shared aura");
    // This name differs from the global one only in its capitals, so both fall on the same
    // lower-case key. The null checks that a pet's own list may have gaps, as the global list and
    // the pet list below also do.
    pet->fiveStarPassives = {b, again, nullptr};
    runner.BuildLookup({global, unnamed, nullptr}, {}, {pet, nullptr});
    const auto& byName = runner.ByName();
    // Recorder A is found through the pet's three-star list from the set-up, B and the aura
    // through its five-star list.
    EXPECT_EQ(byName.size(), 3u) << "a, b and the aura; blank names are left out";
    ASSERT_TRUE(byName.count("shared aura"));
    EXPECT_EQ(byName.at("shared aura"), again) << "a pet's list comes after the global ones";
    EXPECT_EQ(byName.at("a"), a);
    runner.BuildLookup({}, {}, {});
    EXPECT_TRUE(runner.ByName().empty()) << "a rebuild starts over";
}

}  // namespace
