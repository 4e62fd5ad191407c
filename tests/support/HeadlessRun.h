#pragma once
// The program's headless run inside a test or a benchmark: the same set-up as `vellisk --headless`
// (fresh save in a data folder, seeded random source, simulated clocks, the Boot scene
// handing over to "TD"), stepped in frames of 1/60 s.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LaunchOptions.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/DateTime.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"

namespace vtest {

// Everything main does before Application::Boot.
inline void PrepareHeadlessRun(const std::string& dataDir, uint32_t seed) {
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    auto& o = engine::LaunchOptions::Current();
    o = engine::LaunchOptions{};
    o.headless = true;
    o.seed = seed;
    o.seedGiven = true;
    o.dataDir = dataDir;
    o.contentDir = VELLISK_SOURCE_DIR "/data";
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

inline void StepHeadless(double seconds) {
    const double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
    while (engine::Time::realtimeSinceStartupAsDouble() + 1e-9 < end) engine::Engine::Step(1.0f / 60.0f);
}

// Back to an ordinary test world.
inline void EndHeadlessRun();

// A first, short run on the folder, then the raw entries written into its store as an earlier
// game (or an edit) left them: a fresh store is reset on its first boot, so entries written
// before that would not be read as a save.
inline void PrepareSavedRun(const std::string& dataDir, uint32_t seed,
                            const std::vector<std::pair<std::string, std::variant<int, std::string>>>& entries) {
    BootHeadlessRun(dataDir, seed);
    StepHeadless(1);
    EndHeadlessRun();
    {
        engine::PrefStore store;
        store.Open(dataDir + "/prefs.db");
        for (const auto& [key, value] : entries) {
            if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
            else store.SetString(key, std::get<std::string>(value));
        }
        store.Flush();
    }
    PrepareHeadlessRun(dataDir, seed);
}

inline void EndHeadlessRun() {
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    engine::Application::SetHeadless(false);
    engine::LaunchOptions::Current() = engine::LaunchOptions{};
    engine::WallClock::ResetSource();
    engine::Time::SetBootClock(nullptr);
}

}  // namespace vtest
