#pragma once
// The game scene as the game builds it, with saved upgrade levels and gold set
// before it loads; the run sends no waves.
#include <functional>
#include <string>

#include "app/boot/LoadingScreen.h"
#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/ui/Label.h"
#include "progression/UpgradeButton.h"
#include "progression/UpgradeManager.h"
#include "progression/UpgradePanelList.h"
#include "progression/UpgradeRowView.h"
#include "run/EnemySpawner.h"
#include "support/EngineFixture.h"
#include "src/run/SpawnerProbe.h"

namespace vtest {

class UpgradePanelScene : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::PrefStore::SetDefault(nullptr);  // a fresh, empty store per test
        engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::PrefStore::SetDefault(nullptr);
    }
    // Saved levels by type name, e.g. {{"AttackSpeed", 70}}.
    void Load(std::initializer_list<std::pair<std::string, int>> levels = {}) {
        for (auto& [name, level] : levels) MyGame::PPAdapter::SetInt("UpgradeLevel_" + name, level);
        // Every screen open: a save past the milestone onboarding.
        for (const char* key : {"MilestoneManager_v3_IntroCompleted", "MilestoneManager_v3_ArmoryPanelUnlockedByBowSpawn"})
            MyGame::PPAdapter::SetInt(key, 1);
        engine::SceneManager::LoadSceneImmediate("TD");
        if (auto* spawner = EnemySpawner::Instance) {
            spawnerprobe::TuningOf(spawner).autoStartGameOnSceneStart = false;
            spawnerprobe::TuningOf(spawner).waitForCloudPrefsSnapshotOnStartup = false;
        }
        // The loading overlay would sit over every tap.
        if (auto* screen = engine::FindObjectOfType<LoadingScreen>(true)) {
            screen->autoRunOnStart = false;
            screen->gameObject()->SetActive(false);
        }
        Frame();
        // The bar opens in tower focus with the upgrade screen lowered out of reach: open it
        // in the default framing, as a player does by choosing another screen and then it.
        if (auto* bar = ButtonHighlightManager::Instance) {
            bar->OnMainToggleClicked(1);
            bar->OnMainToggleClicked(bar->upgradePanelIndex);
            Frame();
        }
        manager = UpgradeManager::Instance;
        gold = GoldManager::Instance;
        list = engine::FindObjectOfType<UpgradePanelList>(true);
    }
    UpgradeRowView* Row(UpgradeType type) const {
        if (!list) return nullptr;
        for (auto& row : list->spawnedRows)
            if (row && row->Button() && row->Button()->upgradeType == type) return row.get();
        return nullptr;
    }
    UpgradeButton* ButtonOf(UpgradeType type) const {
        UpgradeRowView* row = Row(type);
        return row ? row->Button() : nullptr;
    }
    static std::string TextOf(const engine::Ref<engine::Label>& label) { return label ? label->text() : "<none>"; }

    UpgradeManager* manager = nullptr;
    GoldManager* gold = nullptr;
    UpgradePanelList* list = nullptr;
};

}  // namespace vtest
