#pragma once
// Static start-up hooks in three phases, run in phase order by the application.
// Every static of the game registers its reset at SubsystemRegistration so a
// test process can boot many fresh worlds.
//
//   static engine::StartupHook reset(engine::StartupPhase::SubsystemRegistration,
//                                    "RoutineRunner.Reset", [] { ... });
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class StartupPhase { SubsystemRegistration = 0, BeforeSceneLoad = 1, AfterSceneLoad = 2 };

class Startup {
public:
    static void Register(StartupPhase phase, std::string name, std::function<void()> fn);
    static void Run(StartupPhase phase);
    // Drops hooks by name (tests that register their own).
    static void Remove(const std::string& name);
    // Names in registration order (tests, diagnostics).
    static std::vector<std::string> Names(StartupPhase phase);
};

struct StartupHook {
    StartupHook(StartupPhase phase, std::string name, std::function<void()> fn) {
        Startup::Register(phase, std::move(name), std::move(fn));
    }
};

}  // namespace engine
