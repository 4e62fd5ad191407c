// The pets in the game scene as the game builds it from data/: a saved equipped pet
// reaches the castle from the first frame, and the summon frame summons.
#include <gtest/gtest.h>

#include "app/boot/LoadingScreen.h"
#include "app/data/DataFile.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "combat/castle/LifeManager.h"
#include "economy/CurrencyManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "pets/PetCatalog.h"
#include "pets/PetManager.h"
#include "pets/PetSaveKeys.h"
#include "pets/PetScreen.h"
#include "run/EnemySpawner.h"
#include "state/RunSaves.h"
#include "support/EngineFixture.h"

namespace {

class PetScene : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        SaveSlotManager::UseSlot(SaveSlot::Normal, false);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    void LoadGame() {
        engine::SceneManager::LoadSceneImmediate("TD");
        if (EnemySpawner* spawner = EnemySpawner::Instance) {
            spawner->autoStartGameOnSceneStart = false;
            spawner->waitForCloudPrefsSnapshotOnStartup = false;
        }
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) screen->autoRunOnStart = false;
        Frame();
    }
};

TEST_F(PetScene, TheShippedCatalogueReadsWithoutWarnings) {
    int warnings = 0;
    const int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view) {
        warnings += level != engine::LogLevel::Info;
    });
    const PetCatalog::Catalogue c = PetCatalog::Read(MyGame::DataFile(std::string(PetCatalog::FileName)));
    engine::Log::RemoveListener(id);
    EXPECT_EQ(warnings, 0);
    EXPECT_GE(c.pets.size(), 8u);
    EXPECT_LE(c.pets.size(), 15u);
    for (int type = 0; type < 3; ++type)
        EXPECT_TRUE(std::any_of(c.pets.begin(), c.pets.end(), [type](const PetRef& p) { return static_cast<int>(p->petType) == type; }));
    for (int rarity = 0; rarity <= 4; ++rarity)
        EXPECT_TRUE(std::any_of(c.pets.begin(), c.pets.end(), [rarity](const PetRef& p) { return static_cast<int>(p->rarity) == rarity; }));
    EXPECT_EQ(c.statTemplates.size(), 9u);
    EXPECT_EQ(c.slotRequirements.size(), 4u);
    EXPECT_EQ(c.slotUnlocks.size(), 3u);
}

TEST_F(PetScene, ASavedDefensivePetHoldsTheCastleFromTheStart) {
    PetSaves::ProgressionV2Migrated.Set(1);
    PetSaves::Inventory.Set(R"({"petInstances":[{"petName":"Moss Turtle","progress":1,"level":1,"maxProgress":4,"starLevel":1}],
                               "slotStates":[{"slotIndex":0,"isUnlocked":true,"equippedPetName":"Moss Turtle"}]})");
    LoadGame();
    PetManager* pets = PetManager::Instance;
    ASSERT_NE(pets, nullptr);
    ASSERT_EQ(pets->ownedPets.size(), 1u);
    LifeManager* castle = LifeManager::Instance;
    ASSERT_NE(castle, nullptr);
    const float slotHp = (*pets->ownedPets[0]->statSlots)[0].value;
    EXPECT_GT(slotHp, 0.0f);
    EXPECT_NEAR(castle->armorFlatHP.ToDouble(), slotHp, 1e-3);
    EXPECT_GE(castle->GetDisplayedMaxHealth().ToDouble(), 75.0 + slotHp - 1e-3);
}

TEST_F(PetScene, TheSummonFrameSummonsOnceSummoningIsOpen) {
    RunSaves::PrestigeSystemUnlocked.Set(true);
    LoadGame();
    PetManager* pets = PetManager::Instance;
    auto* screen = engine::FindObjectOfType<PetScreen>(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->summonButtons.empty());
    CurrencyManager::Instance->AddSoulShards(50);
    screen->Refresh();
    engine::Button* one = screen->summonButtons[0].button.get();
    ASSERT_TRUE(one->interactable);
    one->onClick.Raise();
    Frames(120);
    EXPECT_EQ(pets->ownedPets.size(), 1u);
    EXPECT_FALSE(screen->resultsLabel->text().empty());
    // The pet screen lists it and equips it into slot 0.
    screen->ShowCollection(true);
    screen->equipButton->onClick.Raise();
    EXPECT_NE(pets->slots[0].equippedPet, nullptr);
}

}  // namespace
