// The pets in the game scene as the game builds it from data/: a saved equipped pet
// reaches the castle from the first frame, and the summon frame summons.
#include <gtest/gtest.h>

#include "support/LedgerReads.h"

#include "state/CastleStats.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/boot/LoadingScreen.h"
#include "app/data/DataFile.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/ButtonHighlightManager.h"
#include "eternal/EternalSaves.h"
#include "eternal/PrestigeManager.h"
#include "combat/castle/LifeManager.h"
#include "economy/CurrencyManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/render/WindowHost.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "pets/PetCatalog.h"
#include "pets/PetManagerBody.h"
#include "pets/PetSaveKeys.h"
#include "pets/PetDetailPanel.h"
#include "pets/PetListItemView.h"
#include "pets/PetListView.h"
#include "pets/PetScreen.h"
#include "pets/PetScreenController.h"
#include "pets/PetSlotView.h"
#include "pets/PetStatRollPanel.h"
#include "armory/LevelManager.h"
#include "armory/SpawnInfoDisplay.h"
#include "armory/TotalStatsPanel.h"
#include "engine/input/Input.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "run/EnemySpawner.h"
#include "spells/SpellManager.h"
#include "state/RunSaves.h"
#include "support/EngineFixture.h"
#include "src/run/SpawnerProbe.h"

namespace {

// Fixture that runs the "TD" scene on the shipped data folder and an empty save store. A test that
// needs the scene to start from a save writes its keys first and then calls LoadGame, since the
// pets are read from the store while the scene comes up. From there a test drives the managers
// directly or clicks through UiTestDriver, and it has to let frames pass wherever a show or a
// panel plays out over time.
class PetScene : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The default store is dropped before the test and again in TearDown, so pets and slots
        // saved by one test don't turn up in the next.
        engine::PrefStore::SetDefault(nullptr);
        // The macro is a string literal that the compiler joins with "/data", so the data is found
        // whatever the working directory of the test run is.
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        // Startup runs once the content path is known and before a save slot is chosen. The
        // restart further down repeats this step and the next in the same order.
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Brings the scene up with a quiet start and runs one frame. It can be called again in the
    // same test; pointers into the earlier scene must then be fetched anew.
    void LoadGame() {
        engine::SceneManager::LoadSceneImmediate("TD");
        if (EnemySpawner* spawner = EnemySpawner::Instance) {
            // The objects exist once the load returns, but no frame has run yet. The switches are
            // turned off in that gap; after Frame() it would be too late to keep a run from
            // starting by itself or waiting for the cloud.
            spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
            spawnerprobe::TuningOf(spawner).waitForCloudPrefsSnapshotOnStartup = false;
        }
        // The argument true also finds inactive objects, so the loading screen is caught whether
        // or not it is showing.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) screen->autoRunOnStart = false;
        Frame();
    }
    // Does nothing unless VELLISK_SHOT_DIR is set. A failed ASSERT leaves only this helper: the
    // test is marked as failed, but its remaining steps still run.
    static void Shot(const std::string& name, int w, int h) {
        if (const char* keep = std::getenv("VELLISK_SHOT_DIR")) {
            std::string err;
            ASSERT_TRUE(engine::SaveScreenshotHeadless(std::string(keep) + "/" + name + ".png", w, h, &err)) << err;
        }
    }
};

TEST_F(PetScene, TheShippedCatalogueReadsWithoutWarnings) {
    int warnings = 0;
    // Counts every message that is not Info, so errors count as well as warnings. The lambda holds
    // a reference to the local counter, which is why the listener is removed right after the read.
    const int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view) {
        warnings += level != engine::LogLevel::Info;
    });
    // The file is read directly, without loading the scene, so messages from other systems can't
    // disturb the count.
    const PetCatalog::Catalogue c = PetCatalog::Read(MyGame::DataFile(std::string(PetCatalog::FileName)));
    engine::Log::RemoveListener(id);
    EXPECT_EQ(warnings, 0);
    EXPECT_GE(c.pets.size(), 8u);
    EXPECT_LE(c.pets.size(), 15u);
    // Each pet type from 0 to 2 and each rarity from 0 to 4 must have at least one pet, otherwise
    // a draw or a filter for that value would have nothing to offer.
    for (int type = 0; type < 3; ++type)
        EXPECT_TRUE(std::any_of(c.pets.begin(), c.pets.end(), [type](const PetRef& p) { return static_cast<int>(p->petType) == type; }));
    for (int rarity = 0; rarity <= 4; ++rarity)
        EXPECT_TRUE(std::any_of(c.pets.begin(), c.pets.end(), [rarity](const PetRef& p) { return static_cast<int>(p->rarity) == rarity; }));
    // These three are exact counts, unlike the range for the pets: adding a template or a slot to
    // the data means changing the numbers here too.
    EXPECT_EQ(c.statTemplates.size(), 9u);
    EXPECT_EQ(c.slotRequirements.size(), 4u);
    EXPECT_EQ(c.slotUnlocks.size(), 3u);
}

TEST_F(PetScene, ASavedDefensivePetHoldsTheCastleFromTheStart) {
    // Set together with the inventory in the tests that save owned pets; the one that saves an
    // empty pet list leaves it alone.
    PetSaves::ProgressionV2Migrated.Set(1);
    // The slot refers to its pet by name, so equippedPetName has to match the petName of an owned
    // instance.
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Moss Turtle","progress":1,"level":1,"maxProgress":4,"starLevel":1}],
                               "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Moss Turtle"}]})");
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    ASSERT_EQ(pets->OwnedPets().size(), 1u);
    LifeManager* castle = LifeManager::Instance;
    ASSERT_NE(castle, nullptr);
    // The expected bonus is taken from the loaded pet and not written as a number, so retuning the
    // pet in the data doesn't break the test.
    const float slotHp = (*pets->OwnedPets()[0]->statSlots)[0].value;
    EXPECT_GT(slotHp, 0.0f);
    // The flat health term must equal the pet's first stat slot to within 0.001, so a pet applied
    // twice would fail here.
    EXPECT_NEAR(CastleStats::ArmorTermBig(Stat::HealthFlat).ToDouble(), slotHp, 1e-3);
    // A lower bound, because other sources may add health too. With a slot value of 10, for
    // example, the castle must show at least 84.999.
    EXPECT_GE(castle->GetDisplayedMaxHealth().ToDouble(), 75.0 + slotHp - 1e-3);
}

// A player who owns no pet yet keeps the slots the eternal wave opened, reload after reload
// (every entry into or exit from the event is one).
class PetSlotsWithoutPets : public PetScene {
protected:
    // Takes one flag per slot, and the list must be as long as the manager's slot list. The store
    // is not cleared between the loads, so the second and third start from whatever the earlier
    // ones saved; a slot that opens once and is then written back as locked fails on load 2.
    void ExpectOpenOverThreeLoads(const std::vector<bool>& open) {
        for (int load = 1; load <= 3; ++load) {
            LoadGame();
            PetManagerBody* pets = PetManagerBody::Running();
            ASSERT_NE(pets, nullptr);
            ASSERT_TRUE(pets->OwnedPets().empty());
            ASSERT_EQ(pets->Slots().size(), open.size());
            for (size_t i = 0; i < open.size(); ++i)
                EXPECT_EQ(pets->Slots()[i].isUnlocked, open[i]) << "slot " << i << ", load " << load;
        }
    }
};

TEST_F(PetSlotsWithoutPets, TheSlotOfTheBestEternalWorldReachedOpensAtEveryLoad) {
    EternalSaves::MaxPrestigeWorld.Set(11);  // 2-1 defeated, so 2-2 reached: the 2-1 slot is earned
    // The pets' scene part hands the eternal wave its slot calls; nothing else fills them.
    PrestigeManager::unlockPetSlot = nullptr;
    // Both hooks are static and could still hold what an earlier test's scene put there. Once they
    // are cleared, only the loads below can fill them again.
    PrestigeManager::savePetSlots = nullptr;
    // Slot 0 is open from the start and slot 1 is the one earned by 2-1; the other two stay
    // locked.
    ExpectOpenOverThreeLoads({true, true, false, false});
}

TEST_F(PetSlotsWithoutPets, SlotsSavedOpenAreRestoredThoughNoPetIsOwned) {
    // An empty equippedPetName means an open slot without a pet. Slot 3 is left out of the save
    // and must come back locked. No eternal world is set here, so slots 1 and 2 can only be open
    // because of the save.
    PetSaves::Inventory.Set(R"({"petInstances":[],"slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":""},
        {"slotIndex":1,"isUnlocked":true,"equippedPetName":""},{"slotIndex":2,"isUnlocked":true,"equippedPetName":""}]})");
    ExpectOpenOverThreeLoads({true, true, true, false});
}

TEST_F(PetScene, TheSummonFrameSummonsOnceSummoningIsOpen) {
    // Written before the load, so the summon buttons are already usable when the frame is first
    // shown.
    RunSaves::PrestigeSystemUnlocked.Set(true);
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    auto* screen = engine::FindObjectOfType<PetScreen>(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->summonButtons.empty());
    CurrencyManager::Instance->AddSoulShards(50);
    screen->gameObject()->SetActive(true);  // the frame's pets tab
    Frame();
    engine::Button* one = screen->summonButtons[0].button.get();
    ASSERT_TRUE(one->interactable);
    // Raising the event goes past the pointer and past the interactable flag, hence the check on
    // the line above.
    one->onClick.Raise();
    // The draw is revealed over a number of frames, and the pet and its card are checked only
    // after it has had time to finish.
    Frames(120);
    EXPECT_EQ(pets->OwnedPets().size(), 1u);
    EXPECT_FALSE(screen->resultsLabel->text().empty());
    // The results stay up after the show until they are closed, so the panel must still be active
    // here.
    ASSERT_TRUE(pets->show.Panel()->activeInHierarchy());
    EXPECT_EQ(pets->show.Cards().size(), 1u);
    pets->HandlePanelClose();
    EXPECT_FALSE(pets->show.Panel()->activeInHierarchy());
    // The pet screen lists it and equips it into slot 0.
    screen->ShowCollection(true);
    PetScreenController* petScreen = screen->controller.get();
    ASSERT_TRUE(petScreen && petScreen->IsPanelActive());
    // Just one pet is owned, so the first visible card is the summoned one.
    petScreen->HandlePetSelected(petScreen->ListView()->GetFirstVisibleItem()->Instance());
    // Slot 0 is open and empty, so the pet goes straight in without the screen asking for a slot.
    petScreen->HandleEquipRequested();
    EXPECT_NE(pets->Slots()[0].equippedPet, nullptr);
}

// The scene parts hand the manager its summon panel and HUD button: the lock covers the
// frame's summon buttons while summoning is closed, and the button shows with the first pet.
TEST_F(PetScene, TheLockCoversTheSummonPanelAndTheHudButtonWaitsForTheFirstPet) {
    // PrestigeSystemUnlocked is not set before this load, so the scene starts with summoning
    // closed.
    LoadGame();
    PetManagerBody* pets = PetManagerBody::Running();
    auto* screen = engine::FindObjectOfType<PetScreen>(true);
    ASSERT_TRUE(pets && screen);
    engine::GameObject* panel = screen->summonPanel.get();
    ASSERT_NE(panel, nullptr);
    auto* group = panel->GetComponent<engine::PanelGroup>();
    ASSERT_NE(group, nullptr) << "the lock has taken the panel";
    EXPECT_FALSE(group->interactable);
    engine::GameObject* overlay = pets->summoningLock.Overlay();
    ASSERT_NE(overlay, nullptr);
    // The overlay has to be a child of the panel itself, so that it moves, shows and hides with
    // the buttons it covers.
    EXPECT_EQ(overlay->transform().parent(), &panel->transform());
    EXPECT_TRUE(overlay->activeSelf());
    RunSaves::PrestigeSystemUnlocked.Set(true);
    // Recomputes the lock from the saved flag in the running scene; no reload is needed to open
    // summoning.
    pets->UpdatePetSummoningPanelState();
    EXPECT_TRUE(group->interactable);
    EXPECT_FALSE(overlay->activeSelf());

    engine::GameObject* button = pets->summoningLock.Button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name(), "PetButtonContainer");
    EXPECT_FALSE(button->activeSelf());
    ASSERT_NE(pets->summoningLock.Marker(), nullptr);
    EXPECT_EQ(pets->summoningLock.Marker()->transform().parent(), &button->transform());
    // Any pet of the catalogue will do. The button and its marker must react within this call, as
    // no frame runs before the checks.
    pets->AddOwnedPet(pets->Tuning().allPets.front());
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(pets->summoningLock.Marker()->activeSelf()) << "an open slot waits for the pet";
}

// The summon frame and the collection panel drawn at two screen sizes, clicked through
// the pointer as a player would; with VELLISK_SHOT_DIR set the frames are kept.
TEST_F(PetScene, TheScreensAreReachableByThePointerAtBothSizes) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    LoadGame();
    // The loading screen would lie in the way of the pointer, so it is switched off before the
    // first click.
    if (auto* loading = engine::FindObjectOfType<LoadingScreen>()) loading->gameObject()->SetActive(false);
    Frames(2);
    PetManagerBody* pets = PetManagerBody::Running();
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    ASSERT_TRUE(pets && bar);
    // The shards must cover the cost of the last summon button; the balance is checked exactly
    // further down.
    CurrencyManager::Instance->AddSoulShards(200);
    pets->AddBondingStones(60);
    pets->AddAwakeningStones(12);
    bar->OnMainToggleClicked(5);
    // The main panel needs these frames to open; clicking its tabs earlier could miss them.
    Frames(70);
    ASSERT_TRUE(bar->IsMainPanelOpen(5));
    auto* screen = engine::FindObjectOfType<PetScreen>(true);
    ASSERT_NE(screen, nullptr);
    // The summon frame opens on the event portals; its second tab shows the pets.
    EXPECT_FALSE(screen->gameObject()->activeSelf());
    ASSERT_TRUE(engine::UiTestDriver::Click("SummonTabPets"));
    EXPECT_TRUE(screen->gameObject()->activeInHierarchy());
    ASSERT_TRUE(engine::UiTestDriver::Click(screen->summonButtons.back().button->gameObject()));
    // Eight frames in, the show is still running, which is the moment the first picture is meant
    // to catch. The 240 frames after it let the show end.
    Frames(8);
    Shot("pets-summon-show-720", 720, 1280);
    Frames(240);
    // Ten draws can bring the same pet several times, so the number of owned pets is only checked
    // to be at least one.
    EXPECT_GE(pets->OwnedPets().size(), 1u);
    // Checks the price exactly: of the 200 shards nothing but the button's cost may be gone.
    EXPECT_EQ(CurrencyManager::Instance->soulShards, 200 - screen->summonButtons.back().cost);
    // Both sizes have the same 9:16 shape (720/1280 and 1080/1920 are both 0.5625), so they differ
    // in scale and not in layout proportions. The three frames after each change let the layout
    // settle before the picture.
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        Frames(3);
        Shot("pets-summon-results-" + std::to_string(w), w, h);
    }
    // The show is over: a tap closes the results.
    ASSERT_TRUE(engine::UiTestDriver::Click("ClosePetDrawPanel"));
    EXPECT_FALSE(pets->show.Panel()->activeInHierarchy());
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        Frames(3);
        Shot("pets-summon-" + std::to_string(w), w, h);
    }
    // Back to the smaller size before clicking on, with frames for the layout, since clicks land
    // on the positions last laid out.
    engine::Screen::SetSize(720, 1280);
    Frames(3);
    ASSERT_TRUE(engine::UiTestDriver::Click(screen->collectionButton->gameObject()));
    Frames(2);
    PetScreenController* petScreen = screen->controller.get();
    ASSERT_TRUE(petScreen && petScreen->IsPanelActive());
    PetListItemView* first = petScreen->ListView()->GetFirstVisibleItem();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(engine::UiTestDriver::Click(first->gameObject()));
    // The detail panel slides open, and its Equip button can only be hit once it is in place.
    Frames(20);
    ASSERT_TRUE(petScreen->DetailPanel()->IsVisible());
    ASSERT_TRUE(engine::UiTestDriver::Click(petScreen->DetailPanel()->EquipButton()->gameObject()));
    Frames(2);
    EXPECT_NE(pets->Slots()[0].equippedPet, nullptr);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        Frames(3);
        Shot("pets-collection-" + std::to_string(w), w, h);
    }
    ASSERT_TRUE(engine::UiTestDriver::Click("Close"));
    Frames(2);
    EXPECT_FALSE(petScreen->IsPanelActive());
}

// A player's round on the pet screen, by the pointer: the HUD pet button opens it, a pet is
// equipped pet-then-slot and another slot-then-pet, Upgrade is held, a stat slot is awakened
// through the confirmation, the stats page's castle rows follow, and a restart keeps it all.
TEST_F(PetScene, APlayerEquipsUpgradesAndAwakensOnThePetScreenAndARestartKeepsIt) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    PetSaves::ProgressionV2Migrated.Set(1);
    // Three pets for two open slots: two get equipped, and the third is there for the case where
    // the slots are all taken. No equippedPetName is given, so both slots start empty.
    PetSaves::Inventory.Set(R"({"petInstances":[
        {"petName":"Moss Turtle","progress":1,"level":1,"maxProgress":4,"starLevel":1},
        {"petName":"Ember Kit","progress":1,"level":1,"maxProgress":4,"starLevel":1},
        {"petName":"Glimmer Moth","progress":1,"level":1,"maxProgress":4,"starLevel":1}],
        "slotStates":[{"slotIndex":0,"isUnlocked":true},{"slotIndex":1,"isUnlocked":true}]})");
    LoadGame();
    if (auto* loading = engine::FindObjectOfType<LoadingScreen>()) loading->gameObject()->SetActive(false);
    Frames(2);
    PetManagerBody* pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    ASSERT_TRUE(pets->Slots()[1].isUnlocked);
    pets->AddBondingStones(2000);
    // Exactly the price of the second stat slot, so the balance must be 0 after the unlock.
    pets->AddAwakeningStones(10);
    auto* stats = engine::FindObjectOfType<TotalStatsPanel>(true);
    ASSERT_NE(stats, nullptr);
    stats->ShowPanel();
    // The text is copied before anything is equipped, to be compared with the same panel at the
    // end of the round.
    const std::string before = stats->statsText->text();
    stats->HidePanel();
    Frames(2);

    // Recording starts after the set-up, so the counts hold only sounds caused by the clicks that
    // follow.
    engine::RecordingAudioBackend* audio = engine::Audio::Record();
    auto equipSounds = [audio] { return audio->Count(engine::RecordingAudioBackend::Kind::Play, "EquipSound"); };
    ASSERT_TRUE(engine::UiTestDriver::Click("PetButton"));
    Frames(20);
    auto* frame = engine::FindObjectOfType<PetScreen>(true);
    PetScreenController* screen = frame->controller.get();
    ASSERT_TRUE(screen->IsPanelActive());
    // Looks the card up anew for each click, because the list reuses its cards and may show
    // another pet on the same one. Inactive spare cards are skipped; if the pet isn't listed the
    // result is null.
    auto card = [&](const char* name) -> engine::GameObject* {
        for (const auto& item : screen->ListView()->activeItems)
            if (item && item->gameObject()->activeInHierarchy() && item->Instance() && item->Instance()->pet->petName == name)
                return item->gameObject();
        return nullptr;
    };
    // Pet, then slot.
    ASSERT_TRUE(engine::UiTestDriver::Click(card("Moss Turtle")));
    Frames(20);
    ASSERT_TRUE(screen->DetailPanel()->IsVisible());
    ASSERT_TRUE(engine::UiTestDriver::Click(screen->DetailPanel()->EquipButton()->gameObject()));
    Frames(2);
    ASSERT_NE(pets->Slots()[0].equippedPet, nullptr);
    EXPECT_EQ(pets->Slots()[0].equippedPet->petName, "Moss Turtle");
    // Slot, then pet: the details stay on the picked pet.
    ASSERT_TRUE(engine::UiTestDriver::Click(screen->slotViews[1]->gameObject()));
    Frames(2);
    // Tapping an empty open slot doesn't equip anything yet; it makes the next card tap fill that
    // slot.
    ASSERT_TRUE(screen->isAwaitingPetSelection);
    ASSERT_TRUE(engine::UiTestDriver::Click(card("Ember Kit")));
    Frames(2);
    ASSERT_NE(pets->Slots()[1].equippedPet, nullptr);
    EXPECT_EQ(pets->Slots()[1].equippedPet->petName, "Ember Kit");
    EXPECT_EQ(screen->SelectedPet()->pet->petName, "Ember Kit");
    EXPECT_EQ(equipSounds(), 2);
    // Both open slots taken: Equip asks for a slot, a second press cancels without a sound.
    ASSERT_TRUE(engine::UiTestDriver::Click(card("Glimmer Moth")));
    Frames(2);
    engine::GameObject* equip = screen->DetailPanel()->EquipButton()->gameObject();
    ASSERT_TRUE(engine::UiTestDriver::Click(equip));
    EXPECT_EQ(screen->DetailPanel()->equipButtonLabel->text(), "Select Slot");
    EXPECT_TRUE(screen->slotViews[0]->isHighlightActive && screen->slotViews[1]->isHighlightActive);
    ASSERT_TRUE(engine::UiTestDriver::Click(equip));
    EXPECT_EQ(screen->DetailPanel()->equipButtonLabel->text(), "Equip");
    EXPECT_FALSE(screen->slotViews[0]->isHighlightActive);
    EXPECT_EQ(equipSounds(), 2);
    EXPECT_EQ(pets->Slots()[1].equippedPet->petName, "Ember Kit");

    // Upgrade, held, on the turtle.
    ASSERT_TRUE(engine::UiTestDriver::Click(card("Moss Turtle")));
    Frames(20);
    PetStatRollPanel* roll = screen->DetailPanel()->statRollPanel.get();
    // A copy of the text, since the label itself changes as the upgrades come in.
    const std::string row0 = roll->RowAt(0)->statLabel->text();
    const engine::Vector2 at = engine::UiTestDriver::ScreenCenterOf(roll->rollButton->gameObject());
    // Press and release are queued as real mouse input at the same spot, and the 40 steps between
    // them are the hold. An upgrade comes at once, the next after about 0.37 s and then one every
    // 0.08 s, so at sixty steps a second the hold has room for more than the three levels asked
    // for.
    engine::Input::QueueMouseButton(0, true, at);
    engine::UiTestDriver::Step(40);
    engine::Input::QueueMouseButton(0, false, at);
    engine::UiTestDriver::Step(2);
    // The slot holds the pet's definition; the bond level lives on the owned instance, which is
    // looked up from it.
    PetInstanceRef turtle = pets->GetOwnedPetInstance(pets->Slots()[0].equippedPet);
    EXPECT_GE(turtle->bondLevel, 3);
    EXPECT_NE(roll->RowAt(0)->statLabel->text(), row0);
    // Awaken the second stat slot: only after Yes.
    ASSERT_TRUE(engine::UiTestDriver::Click(roll->RowAt(1)->unlockPanelButton->gameObject()));
    Frames(2);
    // The click has only opened the question, so neither the slot nor the stones may have changed.
    EXPECT_EQ(turtle->awakenedUnlockedSlotCount, 0);
    ASSERT_TRUE(engine::UiTestDriver::Click("YesButton"));
    Frames(3);
    EXPECT_EQ(turtle->awakenedUnlockedSlotCount, 1);
    EXPECT_EQ(pets->AwakeningStones(), 0);
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 1920}}) {
        engine::Screen::SetSize(w, h);
        Frames(3);
        Shot("pets-screen-" + std::to_string(w), w, h);
    }
    engine::Screen::SetSize(720, 1280);
    Frames(2);
    // Searches below the pet screen for its own Close button; a click by bare name would look for
    // one in the whole scene.
    ASSERT_TRUE(engine::UiTestDriver::Click(screen->transform().FindDeep("Close")->gameObject()));
    Frames(2);
    EXPECT_FALSE(screen->IsPanelActive());
    stats->ShowPanel();
    const std::string after = stats->statsText->text();
    // Cuts one row out of the stats text, from its name to the end of the line. On the last line
    // find returns npos and substr simply stops at the end of the text. A missing name gives an
    // empty string, so if both texts lacked the row they would compare equal and the checks below
    // would fail.
    auto row = [](const std::string& text, const char* name) {
        const size_t at = text.find(name);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_NE(row(after, "Max HP"), row(before, "Max HP"));
    EXPECT_NE(row(after, "Health regen"), row(before, "Health regen"));
    // Kept as a plain number, because the instance is fetched again from the restarted game.
    const int bond = turtle->bondLevel;

    // A new process on the same store.
    MyGame::PPAdapter::Save();
    // The save comes first, then the reset, then the same start-up steps as in SetUp. The pref
    // store is not dropped here, and that is what carries the pets over.
    engine::Application::ResetForTests();
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    LoadGame();
    // The old pointer belongs to the scene that has gone, so the manager is fetched again, and the
    // turtle after it.
    pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    ASSERT_TRUE(pets->Slots()[0].equippedPet && pets->Slots()[1].equippedPet);
    EXPECT_EQ(pets->Slots()[0].equippedPet->petName, "Moss Turtle");
    EXPECT_EQ(pets->Slots()[1].equippedPet->petName, "Ember Kit");
    turtle = pets->GetOwnedPetInstance(pets->Slots()[0].equippedPet);
    EXPECT_EQ(turtle->bondLevel, bond);
    EXPECT_EQ(turtle->awakenedUnlockedSlotCount, 1);
}

// The spell manager lives across scene loads; each load's pets push their spell damage
// once, and the leaving manager takes its push back.
TEST_F(PetScene, ASceneReloadDoesNotPushASpellPetTwice) {
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Glimmer Moth","progress":1,"level":1,"maxProgress":4,"starLevel":1}],
                               "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Glimmer Moth"}]})");
    LoadGame();
    ASSERT_NE(SpellManager::Instance, nullptr);
    // The sum of what pets alone add to spell damage, so other sources of the stat don't matter.
    const float once = vtest::LedgerSum(Stat::SpellDamage, SourceKind::Pets);
    EXPECT_GT(once, 0.0f);
    // A plain scene change without a reset, so the spell manager and its ledger stay alive. If the
    // leaving manager kept its push in place, a sum of 5 would come back as 10.
    engine::SceneManager::LoadSceneImmediate("TD");
    Frame();
    EXPECT_FLOAT_EQ(vtest::LedgerSum(Stat::SpellDamage, SourceKind::Pets), once);
}

// A new player's first 10-summon: every card is heard. A copy that is neither new nor fills
// its bar plays the summon sound; a high-rarity card's rising tones use the same clip.
TEST_F(PetScene, EveryCardOfAFreshTenSummonIsHeardAndARareRevealRisesInTones) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    LoadGame();
    Frames(2);
    PetManagerBody* pets = PetManagerBody::Running();
    auto* screen = engine::FindObjectOfType<PetScreen>(true);
    ASSERT_TRUE(pets && screen);
    ASSERT_TRUE(pets->show.Sound()) << "the scene gives the manager its clip";
    ASSERT_TRUE(pets->show.CardSource()) << "and the manager its own source";
    // Enough for the ten-summon and for the single one that follows it.
    CurrencyManager::Instance->AddSoulShards(1000);
    screen->gameObject()->SetActive(true);
    Frame();
    engine::RecordingAudioBackend* audio = engine::Audio::Record();
    using Kind = engine::RecordingAudioBackend::Kind;
    const PetScreen::SummonButton& ten = screen->summonButtons.back();
    ASSERT_EQ(ten.pets, 10);
    ten.button->onClick.Raise();
    // Ten cards are revealed one after another, so this takes far longer than a single summon; the
    // check of Running() confirms that the frames were enough.
    Frames(900);
    ASSERT_FALSE(pets->draws.Running());
    ASSERT_EQ(pets->show.Cards().size(), 10u);
    const int plain = audio->Count(Kind::Play, "PetDrawSound");
    // Each card plays one of three clips, depending on whether it is new, fills its bar or does
    // neither. The three counts are added up because the draw is random.
    const int cardSounds = plain + audio->Count(Kind::Play, "NewRewardSound") + audio->Count(Kind::Play, "GachaUpgradeSound");
    // Ten results from the few pets of the first draw level: some pet came twice.
    EXPECT_GE(plain, 1);
    EXPECT_GE(cardSounds, 10) << "one sound per card at least";
    pets->HandlePanelClose();

    // A mythic awakening stack (every summon, with the cap at 1) counts up from Legendary,
    // each step a tone of the summon clip.
    LevelManager::Instance->awakeningMythicUnlockPetLevel = 1;
    // The tuning is copied, changed and handed back whole, so every other value stays as the scene
    // loaded it.
    PetTuning oneSummonCap = pets->Tuning();
    oneSummonCap.awakeningMythicPityCapSummons = 1;
    pets->SetTuning(oneSummonCap);
    // The ten-summon used the same clip, so its sounds are cleared before the tones are counted.
    audio->Clear();
    screen->summonButtons.front().button->onClick.Raise();
    Frames(600);
    ASSERT_FALSE(pets->draws.Running());
    ASSERT_EQ(pets->show.Cards().size(), 1u);
    EXPECT_GE(audio->Count(Kind::Play, "PetDrawSound"), 2) << "the build-up tones";
}

// Pets whose summon bar is full level up from the pet screen, each level asking one summon
// more; the cards follow at once and a restart keeps it.
TEST_F(PetScene, LevelUpOnThePetScreenRaisesFullPetsAndTheCardsShowIt) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    PetSaves::ProgressionV2Migrated.Set(1);
    // The turtle holds more summons than two levels cost, while the kit is one short of its first,
    // so a single press shows both outcomes.
    PetSaves::Inventory.Set(R"({"petInstances":[
        {"petName":"Moss Turtle","progress":10,"level":1,"maxProgress":4,"starLevel":1},
        {"petName":"Ember Kit","progress":3,"level":1,"maxProgress":4,"starLevel":1}]})");
    LoadGame();
    if (auto* loading = engine::FindObjectOfType<LoadingScreen>()) loading->gameObject()->SetActive(false);
    Frames(2);
    PetManagerBody* pets = PetManagerBody::Running();
    ASSERT_NE(pets, nullptr);
    ASSERT_TRUE(engine::UiTestDriver::Click("PetButton"));
    Frames(20);
    PetScreenController* screen = engine::FindObjectOfType<PetScreen>(true)->controller.get();
    ASSERT_TRUE(screen->IsPanelActive());
    // Finds the visible card of a pet by name. It is called again after the level-up, so the texts
    // are read from whichever card shows the pet then.
    auto item = [&](const char* name) -> PetListItemView* {
        for (const auto& i : screen->ListView()->activeItems)
            if (i && i->gameObject()->activeInHierarchy() && i->Instance() && i->Instance()->pet->petName == name)
                return i.get();
        return nullptr;
    };
    ASSERT_NE(item("Moss Turtle"), nullptr);
    EXPECT_EQ(item("Moss Turtle")->levelLabel->text(), "Lvl 1");
    EXPECT_EQ(item("Moss Turtle")->progressLabel->text(), "10/4");
    // One press raises every pet with a full bar, as many levels as its summons pay for.
    ASSERT_TRUE(engine::UiTestDriver::Click("PetLevelUp"));
    Frames(2);
    // 10 pays 4 for level 2 and 5 for level 3; 1 of 6 left.
    EXPECT_EQ(item("Moss Turtle")->levelLabel->text(), "Lvl 3");
    EXPECT_EQ(item("Moss Turtle")->progressLabel->text(), "1/6");
    EXPECT_EQ(item("Ember Kit")->levelLabel->text(), "Lvl 1") << "a bar that is not full stays";
    EXPECT_EQ(item("Ember Kit")->progressLabel->text(), "3/4");
    Shot("pets-level-up-720", 720, 1280);

    // No explicit save comes before this reload, so the new levels have to reach the store by
    // themselves.
    engine::SceneManager::LoadSceneImmediate("TD");
    Frame();
    // No slot holds the turtle here, so its instance is found through the definition with that
    // name.
    PetInstanceRef turtle = PetManagerBody::Running()->GetOwnedPetInstance(PetManagerBody::Running()->GetPetDefinitionByName("Moss Turtle"));
    ASSERT_TRUE(turtle);
    EXPECT_EQ(turtle->level, 3);
    EXPECT_EQ(turtle->progress, 1);
    EXPECT_EQ(turtle->maxProgress, 6);
}

// The "i" on the summon frame opens the pet summon's chances at the current draw level.
TEST_F(PetScene, TheSummonFramesInfoButtonOpensThePetChances) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    LoadGame();
    if (auto* loading = engine::FindObjectOfType<LoadingScreen>()) loading->gameObject()->SetActive(false);
    Frames(2);
    ButtonHighlightManager* bar = ButtonHighlightManager::Instance;
    auto* chances = engine::FindObjectOfType<SpawnInfoDisplay>(true);
    ASSERT_TRUE(bar && chances);
    bar->OnMainToggleClicked(5);
    Frames(70);
    ASSERT_TRUE(engine::UiTestDriver::Click("SummonTabPets"));
    Frames(2);
    ASSERT_TRUE(engine::UiTestDriver::Click("PetSpawnInfoButton"));
    Frames(2);
    ASSERT_TRUE(chances->IsPanelVisible());
    EXPECT_EQ(chances->CurrentCategory(), "Pet");
    EXPECT_EQ(chances->categoryTitleText->text(), "Pets Spawn Chances");
    // The whole text is compared: 80% and 20% make up the full 100%, and rarities without a chance
    // at this level are not listed.
    EXPECT_EQ(chances->infoText->text(),
              "<align=center><b>Level 1</b></align>\n\n<color=#CCCCCC>Common</color> 80%\n"
              "<color=#99FF99>Uncommon</color> 20%\n");
    EXPECT_EQ(chances->MaxLevelIndex(), 7) << "every shipped pet table";
    chances->GoToNextLevel();
    // One level up, Rare joins the list, which shows that the text is rebuilt for the level being
    // viewed.
    EXPECT_NE(chances->infoText->text().find("<color=#99CCFF>Rare</color> 5%"), std::string::npos);
    Shot("pets-chances-720", 720, 1280);
}

}  // namespace
