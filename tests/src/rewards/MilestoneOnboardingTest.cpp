// The first loop's walk-throughs on their own, led by a small track: which steps a save
// starts with and stores, the pet step and the soul-card intro's hand, with stand-in screens.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "rewards/MilestoneManager.h"
#include "rewards/MilestoneOnboarding.h"
#include "rewards/MilestoneTuning.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/rewards/FakeSoulScreen.h"

namespace {

using engine::RectTransform;
using MyGame::PPAdapter;
using Placement = MilestoneOnboarding::Placement;
using T = MilestoneType;

// Puts the shared prefix before a step's name, so Key("FirstEquipBowDone") gives
// "MilestoneManager_v3_FirstEquipBowDone". The tests read the save by these full names, so a
// prefix or suffix changed in the code under test shows up as a missing key.
std::string Key(const char* suffix) { return std::string("MilestoneManager_v3_") + suffix; }

// The walk-throughs' keys gone: the next case starts from a save without them.
void ForgetKeys() {
    // Each key the tests below write or expect has to be in this list. One left out would carry
    // over from one table row to the next; a leftover FirstEquipArmorMigrationApplied, for
    // example, would stop the armour take-back in the rows after the first.
    for (const char* suffix : {"FirstEquipBowDone", "FirstEquipArmorDone", "FirstEquipSpellDone", "FirstEquipPetDone",
                               "SoulEquipUpgradeGuideDone", "SoulGuideLastEquippedSlot", "FirstEquipArmorMigrationApplied"})
        PPAdapter::DeleteKey(Key(suffix));
}

// One goal, current in the first loop; the bar's screens open as the test says.
class Track final : public MilestoneOnboarding::Host {
public:
    // The getters hand back the public fields below, so a test can change a field between two
    // calls and the same onboarding object sees the new state at once.
    const MilestoneTuning& OnboardingTuning() const override { return tuning; }
    bool OnboardingMayStore() const override { return mayStore; }
    int OnboardingLoopNumber() const override { return loop; }
    const MilestoneDefinition* OnboardingGoal() const override { return &goal; }
    const MilestoneState& OnboardingGoalState() const override { return state; }
    bool OnboardingAnyClaim() const override { return anyClaim; }
    void OnboardingArmorGoals(bool& unclaimed, bool& everClaimed) const override {
        unclaimed = armorUnclaimed;
        everClaimed = armorEverClaimed;
    }
    bool OnboardingThreeCardsClaimed() const override { return threeCardsClaimed; }
    bool OnboardingScreenOpen(int toggleIndex) const override { return toggleIndex == openScreen; }
    // The anchor is filled in even when the answer is false, so only the return value tells
    // whether there is a toggle to point at. The offset and the direction are ignored.
    bool OnboardingTogglePlacement(int index, engine::Vector2, MilestoneOnboarding::PointDirection, Placement& p) const override {
        p.anchor = toggle;
        return index == openableToggle;
    }

    // Held by value, so a copied Track has its own tuning, goal and state to change. The toggle
    // pointer is the exception: copies share the node it points to.
    MilestoneTuning tuning;
    MilestoneDefinition goal;
    MilestoneState state;
    // The defaults describe a new player in the normal slot: writes allowed, nothing claimed,
    // first loop.
    bool mayStore = true, anyClaim = false, armorUnclaimed = false, armorEverClaimed = false, threeCardsClaimed = false;
    int loop = 1;
    // -1 stands for no screen open and no toggle to lead to.
    int openScreen = -1, openableToggle = -1;
    RectTransform* toggle = nullptr;
};

// The hooks are set through static calls on MilestoneManager, not on an object the test owns, so
// they would outlast a test. The fixture keeps the ones it found, starts each test with empty ones
// and puts the old ones back.
class MilestoneOnboardingTest : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        saved_ = MilestoneManager::GetHooks();
        SetHooks({});
    }
    // The tests' hooks capture locals by reference, and those locals are gone once the test body
    // ends. The hooks are therefore replaced first, before the base class tears down the save.
    void TearDown() override {
        SetHooks(saved_);
        SaveTest::TearDown();
    }
    // Covers just the three hooks these tests use. A test that sets another one has to add it
    // here, or it stays set for the tests that follow.
    static void SetHooks(const MilestoneHooks& h) {
        MilestoneManager::SetHook(&MilestoneHooks::isPetEquipped, h.isPetEquipped);
        MilestoneManager::SetHook(&MilestoneHooks::petScreen, h.petScreen);
        MilestoneManager::SetHook(&MilestoneHooks::soulCardScreen, h.soulCardScreen);
    }
    static RectTransform* Node(const char* name) { return engine::UiFactory::CreateNode(name, nullptr); }
    // The button sits on the node's own object, so a hand pointing at it is checked against
    // RectTransform::Of the button's object.
    static engine::Button* ButtonNode(const char* name) { return Node(name)->gameObject()->AddComponent<engine::Button>(); }

    Track track;
    MilestoneOnboarding onboarding;
    MilestoneHooks saved_;
};

TEST_F(MilestoneOnboardingTest, ASaveStartsWithTheStepsItsHistoryAndSlotAllow) {
    const char* steps[] = {"FirstEquipBowDone", "FirstEquipArmorDone", "FirstEquipSpellDone", "FirstEquipPetDone",
                           "SoulEquipUpgradeGuideDone"};
    const struct {
        const char* name;
        bool anyClaim, mayStore;
        // The same -9 is passed to GetInt as the default. It differs from the 0, 1 and -1 the
        // cases expect to be stored, so a key that was never written can't pass for a stored
        // value.
        int stepKey, slotKey;  // -9: no key
        bool done;
    } cases[] = {
        {"a fresh save gets the keys undone", false, true, 0, -9, false},
        {"claims from before the guides skip them", true, true, 1, -1, true},
        {"outside the normal slot nothing is written", true, false, -9, -9, false},
    };
    for (const auto& c : cases) {
        ForgetKeys();
        track.anyClaim = c.anyClaim;
        track.mayStore = c.mayStore;
        // A new object for each row, so its steps come from this Load and not from the row before.
        MilestoneOnboarding loaded;
        loaded.Load(track);
        for (const char* step : steps) EXPECT_EQ(PPAdapter::GetInt(Key(step), -9), c.stepKey) << c.name << ": " << step;
        // A fresh save gets its step keys but no slot key. Only the row that skips the guides
        // stores -1, though in memory the slot reads -1 in all three rows.
        EXPECT_EQ(PPAdapter::GetInt(Key("SoulGuideLastEquippedSlot"), -9), c.slotKey) << c.name;
        for (T type : {T::SpawnBow, T::SpawnArmor, T::SpawnSpell, T::SpawnPet})
            EXPECT_EQ(loaded.FirstEquipDone(type), c.done) << c.name << ": " << static_cast<int>(type);
        EXPECT_EQ(loaded.SoulUpgradeGuideDone(), c.done) << c.name;
        EXPECT_EQ(loaded.SoulGuideSlot(), -1) << c.name;
    }
    EXPECT_TRUE(MilestoneOnboarding{}.FirstEquipDone(T::KillEnemies)) << "a goal without a first equip never holds a claim";

    // Keys a save has are kept: a claim later does not mark an undone step done.
    ForgetKeys();
    // Load decides key by key. Bow has a stored 0 and stays undone despite the claim, while armour
    // has no key and is filled in as done. The stored slot 2 is likewise not overwritten with -1.
    PPAdapter::SetInt(Key("FirstEquipBowDone"), 0);
    PPAdapter::SetInt(Key("SoulGuideLastEquippedSlot"), 2);
    // armorUnclaimed is still false here, so the armour take-back of the next test does not undo
    // the step that was just filled in.
    track.anyClaim = track.mayStore = true;
    onboarding.Load(track);
    EXPECT_FALSE(onboarding.FirstEquipDone(T::SpawnBow));
    EXPECT_TRUE(onboarding.FirstEquipDone(T::SpawnArmor));
    EXPECT_EQ(onboarding.SoulGuideSlot(), 2);
}

TEST_F(MilestoneOnboardingTest, AnArmourStepMarkedByAnEarlierBuildIsTakenBackOnceWhileItsDrawIsAhead) {
    const struct {
        const char* name;
        int loop;
        bool unclaimed, everClaimed, undone;
    } cases[] = {
        {"its draw still ahead", 1, true, false, true},
        {"its draw was claimed once", 1, true, true, false},
        {"every armour draw claimed", 1, false, false, false},
        {"a later loop", 2, true, false, false},
    };
    for (const auto& c : cases) {
        ForgetKeys();
        // Each row starts from a step stored as done. It is taken back only when all three
        // conditions meet: loop 1, an armour draw still unclaimed and none ever claimed. Each
        // later row breaks one of them.
        PPAdapter::SetInt(Key("FirstEquipArmorDone"), 1);
        track.loop = c.loop;
        track.armorUnclaimed = c.unclaimed;
        track.armorEverClaimed = c.everClaimed;
        MilestoneOnboarding loaded;
        loaded.Load(track);
        EXPECT_EQ(loaded.FirstEquipDone(T::SpawnArmor), !c.undone) << c.name;
        EXPECT_EQ(PPAdapter::GetInt(Key("FirstEquipArmorDone"), -9), c.undone ? 0 : 1) << c.name;
        // The flag is set even in the rows where nothing was taken back, so the check is used up
        // by the first Load either way.
        EXPECT_EQ(PPAdapter::GetInt(Key("FirstEquipArmorMigrationApplied"), 0), 1) << c.name;
    }
    // Applied once: done again after it, the step stays done.
    PPAdapter::SetInt(Key("FirstEquipArmorDone"), 1);
    // These are the first row's conditions again, which undid the step there. ForgetKeys is not
    // called, so the flag from the last row is still stored, and it alone keeps the step done.
    track.loop = 1;
    track.armorUnclaimed = true;
    track.armorEverClaimed = false;
    onboarding.Load(track);
    EXPECT_TRUE(onboarding.FirstEquipDone(T::SpawnArmor));
}

TEST_F(MilestoneOnboardingTest, AnEquippedPetEndsItsStepOnlyInTheFirstLoopWithTheGuideOnAndWritesAllowed) {
    bool equipped = true;
    MilestoneManager::SetHook(&MilestoneHooks::isPetEquipped, [&] { return equipped; });
    const struct {
        const char* name;
        int loop;
        bool guide, mayStore, done;
    } cases[] = {
        {"first loop", 1, true, true, true},
        {"a later loop", 2, true, true, false},
        {"the guide off", 1, false, true, false},
        {"the eternal slot", 1, true, false, false},
    };
    for (const auto& c : cases) {
        ForgetKeys();
        // The track is shared by all rows, so each row sets all three values; one left out would
        // keep the value of the row before.
        track.loop = c.loop;
        track.tuning.showFirstEquipGuide = c.guide;
        track.mayStore = c.mayStore;
        MilestoneOnboarding steps;
        // The return value says whether a step was newly finished. A refused step stays undone in
        // memory as well as in the save, as the eternal slot row shows.
        EXPECT_EQ(steps.MarkDoneSteps(track), c.done) << c.name;
        EXPECT_EQ(steps.FirstEquipDone(T::SpawnPet), c.done) << c.name;
        EXPECT_EQ(PPAdapter::GetInt(Key("FirstEquipPetDone"), 0), c.done ? 1 : 0) << c.name;
        // False for two reasons: in the first row the step is already done, in the others it is
        // refused again.
        EXPECT_FALSE(steps.MarkDoneSteps(track)) << c.name << ": nothing new the second time";
    }
}

// The pet screen's stand-in: the detail view opens over the list.
class FakePetScreen final : public MilestonePetScreenView {
public:
    // Active from the start, yet the first placement below is still the toggle: which screen
    // counts as open is asked of the track, not of this view.
    bool IsScreenActive() const override { return true; }
    bool IsDetailVisible() const override { return detail; }
    engine::Button* EquipButton() const override { return equip; }
    RectTransform* FirstOwnedPetCard() const override { return card; }
    engine::Button* equip = nullptr;
    RectTransform* card = nullptr;
    bool detail = false;
};

TEST_F(MilestoneOnboardingTest, ThePetWalkThroughLeadsToTheSummonScreenThePetAndItsEquipButton) {
    track.goal.type = T::SpawnPet;
    track.toggle = Node("SummonToggle");
    // The toggle the track can place is the summon screen's, the same index that openScreen takes
    // below once that screen is open.
    track.openableToggle = track.tuning.summonPanelToggleIndex;
    FakePetScreen screen;
    screen.equip = ButtonNode("PetEquip");
    screen.card = Node("PetCard");
    bool equipped = false;
    // Captured by reference, so setting equipped later in the test changes what the hook answers
    // without setting it again.
    MilestoneManager::SetHook(&MilestoneHooks::isPetEquipped, [&] { return equipped; });
    MilestoneManager::SetHook(&MilestoneHooks::petScreen, [&]() -> MilestonePetScreenView* { return &screen; });

    Placement p;
    ASSERT_TRUE(onboarding.TryGetFirstEquipPlacement(track, p));
    EXPECT_EQ(p.anchor, track.toggle) << "the summon screen shut: its toggle";
    track.openScreen = track.tuning.summonPanelToggleIndex;
    ASSERT_TRUE(onboarding.TryGetFirstEquipPlacement(track, p));
    EXPECT_EQ(p.anchor, screen.card);
    EXPECT_EQ(p.offset, track.tuning.firstEquipSelectionPointerOffset);
    screen.detail = true;
    ASSERT_TRUE(onboarding.TryGetFirstEquipPlacement(track, p));
    EXPECT_EQ(p.anchor, RectTransform::Of(screen.equip->gameObject()));

    // Each entry changes one thing on a copy of a track that does get a hand at this point, so a
    // false answer can only come from that change.
    const struct {
        const char* name;
        void (*set)(Track&);
    } quiet[] = {
        {"a later loop", [](Track& t) { t.loop = 2; }},
        {"its goal claimed", [](Track& t) { t.state.isClaimed = true; }},
        {"a goal without a hand", [](Track& t) { t.goal.enableGuidePointer = false; }},
        {"the guide off", [](Track& t) { t.tuning.showFirstEquipGuide = false; }},
    };
    for (const auto& q : quiet) {
        Track other = track;
        q.set(other);
        EXPECT_FALSE(onboarding.TryGetFirstEquipPlacement(other, p)) << q.name;
    }

    // Asking for a placement is enough to finish the step: MarkDoneSteps is not called here, yet
    // the step ends up done and stored. This has to come last, since a finished step would silence
    // the checks above.
    equipped = true;
    EXPECT_FALSE(onboarding.TryGetFirstEquipPlacement(track, p)) << "equipped: no hand";
    EXPECT_TRUE(onboarding.FirstEquipDone(T::SpawnPet));
    EXPECT_EQ(PPAdapter::GetInt(Key("FirstEquipPetDone"), 0), 1);
}

using milestonetest::FakeSoulScreen;

TEST_F(MilestoneOnboardingTest, TheSoulIntroLeadsFromACardToItsSlotAndOneLevelUpRememberingTheSlot) {
    FakeSoulScreen screen;
    screen.upgrade = ButtonNode("Upgrade");
    screen.lvlUp = ButtonNode("LvlUp");
    screen.equip = ButtonNode("Equip");
    screen.card = Node("Card");
    for (auto& slot : screen.slots) slot = Node("Slot");
    MilestoneManager::SetHook(&MilestoneHooks::soulCardScreen, [&]() -> MilestoneSoulCardScreenView* { return &screen; });
    track.openScreen = track.tuning.soulArmoryPanelToggleIndex;
    // Uses a new Placement each time, so an anchor from an earlier call can't be taken for this
    // one's answer.
    auto at = [&]() -> RectTransform* {
        Placement p;
        return onboarding.TryGetSoulCardPlacement(track, p) ? p.anchor : nullptr;
    };
    auto rectOf = [](engine::Button* b) { return RectTransform::Of(b->gameObject()); };

    EXPECT_EQ(at(), nullptr) << "the three-card milestone not claimed yet";
    track.threeCardsClaimed = true;
    EXPECT_TRUE(onboarding.SoulIntroActive(track));
    EXPECT_EQ(at(), screen.card) << "no card equipped: the first card";
    screen.selected = screen.viewOpen = true;
    EXPECT_EQ(at(), rectOf(screen.equip)) << "its view open: equip";
    screen.selected = screen.viewOpen = false;

    // The slot it found first is remembered and stored, and kept while it holds a card.
    screen.occupied = {false, true, true};
    // Slot 0 is empty, so the first occupied slot is 1. Asking for the hand is also what remembers
    // and stores it.
    EXPECT_EQ(at(), screen.slots[1]);
    EXPECT_EQ(onboarding.SoulGuideSlot(), 1);
    EXPECT_EQ(PPAdapter::GetInt(Key("SoulGuideLastEquippedSlot"), -9), 1);
    // Slots 1 and 2 both hold a card, so the hand moving to slot 2 shows that the remembered slot
    // goes before the first occupied one.
    onboarding.RememberSoulGuideSlot(track, 2);  // the player equipped into slot 2
    EXPECT_EQ(at(), screen.slots[2]);
    screen.occupied[2] = false;
    EXPECT_EQ(at(), screen.slots[1]) << "its card gone: the first occupied slot";
    EXPECT_EQ(PPAdapter::GetInt(Key("SoulGuideLastEquippedSlot"), -9), 1);

    screen.selected = screen.viewOpen = true;
    // The open view now belongs to the card in the remembered slot 1, so the hand goes to upgrade
    // and not to equip as it did for the unequipped card.
    screen.selectedSlot = 1;
    EXPECT_EQ(at(), rectOf(screen.upgrade)) << "the equipped card's view: upgrade";
    screen.upgradeMode = true;
    EXPECT_EQ(at(), rectOf(screen.lvlUp)) << "upgrade mode: Lvl Up";
    track.openScreen = -1;
    EXPECT_EQ(at(), nullptr) << "the soul screen shut";
    // Opened again so that the missing hand at the end comes from the finished guide and not from
    // a closed screen.
    track.openScreen = track.tuning.soulArmoryPanelToggleIndex;

    onboarding.MarkSoulUpgradeGuideDone(track);
    EXPECT_TRUE(onboarding.SoulUpgradeGuideDone());
    EXPECT_EQ(PPAdapter::GetInt(Key("SoulEquipUpgradeGuideDone"), 0), 1);
    EXPECT_FALSE(onboarding.SoulIntroActive(track)) << "the free level-up is spent";
    EXPECT_EQ(at(), nullptr);
}

TEST_F(MilestoneOnboardingTest, OutsideTheNormalSlotTheSoulIntroRemembersButStoresNothing) {
    track.mayStore = false;
    onboarding.RememberSoulGuideSlot(track, -5);
    EXPECT_EQ(onboarding.SoulGuideSlot(), -1) << "below -1 reads as none";
    // The slot is kept in memory for this session though no key is written. The guide's done mark
    // below is stricter and is refused in memory too.
    onboarding.RememberSoulGuideSlot(track, 2);
    EXPECT_EQ(onboarding.SoulGuideSlot(), 2);
    EXPECT_FALSE(PPAdapter::HasKey(Key("SoulGuideLastEquippedSlot")));
    onboarding.MarkSoulUpgradeGuideDone(track);
    EXPECT_FALSE(onboarding.SoulUpgradeGuideDone()) << "not spent where it cannot be stored";
    EXPECT_FALSE(PPAdapter::HasKey(Key("SoulEquipUpgradeGuideDone")));
}

}  // namespace
