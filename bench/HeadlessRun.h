#pragma once
// The program's headless run inside a benchmark: the same set-up as
// `vellisk --headless` (a fresh save in a scratch data folder, a seeded random
// source, simulated clocks, the Boot scene handing over to "TD").
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LaunchOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/DateTime.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"

namespace vbench {

inline std::string ContentFolder() { return VELLISK_SOURCE_DIR "/data"; }

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellisk-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Everything main does before Application::Boot.
inline void PrepareHeadlessRun(const std::string& dataDir, uint32_t seed) {
    engine::Log::SetEchoToStderr(false);  // the figures, not the boot's log
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    auto& o = engine::LaunchOptions::Current();
    o = engine::LaunchOptions{};
    o.headless = true;
    o.seed = seed;
    o.seedGiven = true;
    o.dataDir = dataDir;
    o.contentDir = ContentFolder();
    engine::Application::SetHeadless(true);
    engine::Application::SetContentPath(o.contentDir);
    engine::Random::InitState(seed);
    engine::DataFolder::Set(dataDir);
    engine::PrefStore::Default().Open(dataDir + "/prefs.db");
    engine::PrefStore::SetCommitInterval(1.0);
    const engine::DateTime start = *engine::DateTime::FromParts(2026, 1, 6, 9, 0, 0, 0, engine::DateTimeKind::Utc);
    engine::WallClock::SetSource(
        [start] { return start + engine::TimeSpan::FromSeconds(engine::Time::realtimeSinceStartupAsDouble()); });
    engine::Time::SetBootClock([] { return 1000.0 + engine::Time::realtimeSinceStartupAsDouble(); });
}

inline void BootHeadlessRun(const std::string& dataDir, uint32_t seed) {
    PrepareHeadlessRun(dataDir, seed);
    engine::Application::Boot();
    engine::Engine::SetHeadlessStep(true);
}

inline bool InGameScene() {
    auto* s = engine::SceneManager::GetActiveScene();
    return s && s->name() == "TD";
}

inline void EndHeadlessRun() {
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    engine::Application::SetHeadless(false);
    engine::LaunchOptions::Current() = engine::LaunchOptions{};
    engine::WallClock::ResetSource();
    engine::Time::SetBootClock(nullptr);
}

}  // namespace vbench
