// Designer numbers outside their documented range reach the game clamped, and
// the warning names the file and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/boot/LoadingScreen.h"
#include "combat/archer/Archer.h"
#include "app/ui/ButtonHighlightManager.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyCatalog.h"
#include "combat/enemy/EnemyMovement.h"
#include "combat/feedback/DamageMeterManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "progression/SkillTreeManager.h"
#include "run/EnemySpawner.h"
#include "src/app/save/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Loads the whole game scene from a data folder and compares the values its objects ended up with.
// Edits go to a copy under the test's own data directory, so the shipped files stay as they are.
class DesignerRanges : public savetest::SaveTest {
protected:
    // A copy of data/ with one field replaced.
    fs::path DataWith(const std::string& file, const std::string& pointer, double value) {
        fs::path dir = DataDir() / "content";
        // The same folder serves every case. Clearing it keeps an earlier case's bad value out of
        // this one, and the copy below would fail on files that already exist.
        fs::remove_all(dir);
        fs::copy(VELLISK_SOURCE_DIR "/data", dir, fs::copy_options::recursive);
        // The temporary stream closes at the end of this statement, before the same file is opened
        // for writing below.
        nlohmann::json j = nlohmann::json::parse(std::ifstream(dir / file));
        // A path that does not exist is created here instead of failing, so a misspelt pointer
        // shows up later as a missing warning. The value is stored as a double, even for
        // whole-number fields such as the column count.
        j[nlohmann::json::json_pointer(pointer)] = value;
        std::ofstream(dir / file) << j.dump();
        return dir;
    }
};

TEST_F(DesignerRanges, OutOfRangeNumbersAreClampedWithAWarningNamingTheField) {
    struct Case {
        const char* file;
        const char* pointer;
        double value;
        const char* warning;
        // A callable, because the object it reads exists only after the case's scene has loaded.
        std::function<float()> read;
        float expected;
    };
    // A value goes to the nearest bound: -5 becomes 0 and 1e9 becomes 100 for the archer's range.
    // A lower bound may lie above zero, as with the refresh interval, where 0 becomes 0.01. The
    // warning spells the path with dots, array index included, so /kinds/5 reads as kinds.5.
    const Case cases[] = {
        {"castle.json", "/castle/baseHealthRegenRate", -5, "castle.json: field 'castle.baseHealthRegenRate': out of range",
         [] { return engine::FindObjectOfType<LifeManager>(true)->baseHealthRegenRate; }, 0.0f},
        {"archer.json", "/archer/archerRange", 1e9, "archer.json: field 'archer.archerRange': out of range",
         [] { return Archer::Instance->archerRange; }, 100.0f},
        {"archer-attack.json", "/attack/arrowSpeed", 1e7, "archer-attack.json: field 'attack.arrowSpeed': out of range",
         [] { return Archer::Instance->arrowSpeed; }, 500.0f},
        {"damageMeter.json", "/barAlpha", 9, "damageMeter.json: field 'barAlpha': out of range",
         [] { return DamageMeterManager::Instance->barAlpha; }, 1.0f},
        {"run.json", "/texts/waveBannerHold", -1, "run.json: field 'texts.waveBannerHold': out of range",
         [] { return EnemySpawner::Instance->Tuning().waveBannerHold; }, 0.0f},
        {"boot.json", "/loadingScreen/loadingDuration", 1e9, "boot.json: field 'loadingScreen.loadingDuration': out of range",
         [] { return engine::FindObjectOfType<LoadingScreen>(true)->loadingDuration; }, 600.0f},
        {"shell.json", "/bar/mainToggleLockRefreshInterval", 0, "shell.json: field 'bar.mainToggleLockRefreshInterval': out of range",
         [] { return ButtonHighlightManager::Instance->mainToggleLockRefreshInterval; }, 0.01f},
        {"skillTreePassiveSkills.json", "/tree/columnCount", 1e6, "skillTreePassiveSkills.json: field 'tree.columnCount': out of range",
         [] { return static_cast<float>(SkillTreeManager::Instance->ColumnCount()); }, 64.0f},
        {"bosses.json", "/kinds/5/dragonHealThreshold", 7, "bosses.json: field 'kinds.5.dragonHealThreshold': out of range",
         [] { return EnemyCatalog::GetTemplate("bossWyrm")->GetComponent<EnemyMovement>()->dragonHealThreshold; }, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // Each case starts from a reset application and only then sets its content path, so the
        // path survives the reset and the scene loads from the edited copy.
        engine::Application::ResetForTests();
        engine::Application::SetContentPath(DataWith(c.file, c.pointer, c.value).string());
        // Opened before the load to catch its warnings, and new for each case so that an earlier
        // case's lines cannot satisfy the check.
        engine::LogCapture logs;
        engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
        engine::SceneManager::LoadSceneImmediate("TD");
        EXPECT_TRUE(logs.Contains(engine::LogLevel::Warning, c.warning));
        EXPECT_EQ(c.read(), c.expected);
    }
}

// Every path, kind and range the game declares fits the data it ships: a misspelt
// path reads silently as its default, but a wrong kind or a range that clips a
// shipped value warns here.
TEST_F(DesignerRanges, TheShippedDataReadsWithoutAWarning) {
    engine::Application::ResetForTests();
    // Nothing is written in this test, so it reads the source folder directly.
    engine::Application::SetContentPath(VELLISK_SOURCE_DIR "/data");
    engine::LogCapture logs;
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    engine::SceneManager::LoadSceneImmediate("TD");
    // Without a loaded scene there would be no data lines to find, and the loop below would pass
    // without having checked anything.
    ASSERT_NE(EnemySpawner::Instance, nullptr);
    for (const auto& line : logs.Lines()) EXPECT_EQ(line.text.find("[data]"), std::string::npos) << line.text;
}

}  // namespace
