/*
 * Takes the process from boot to exit. Quit and Restart only set flags for the frame loop to act
 * on; Shutdown then does the ending, and RerunIfRequested replaces the process as the last step.
 * Preferences are flushed wherever the program may not get another chance to run.
 */
#include "engine/core/Application.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Startup.h"
#include "engine/core/World.h"
#include "engine/data/PrefStore.h"

namespace engine {

void Application::Boot(const std::string& firstScene) {
    // Clears an earlier request, so that a second boot in the same process does not end at once.
    quitRequested_ = false;
    Startup::Run(StartupPhase::SubsystemRegistration);
    Startup::Run(StartupPhase::BeforeSceneLoad);
    // A named scene wins over build index 0. With neither, the phases still run, without a scene.
    if (!firstScene.empty())
        SceneManager::LoadSceneImmediate(firstScene);
    else if (SceneManager::sceneCountInBuildSettings() > 0)
        SceneManager::LoadSceneImmediate(0);
    Startup::Run(StartupPhase::AfterSceneLoad);
}

void Application::Shutdown() {
    // The order matters: quit handlers may add holds, the holds step more frames, the flush
    // catches what those frames stored, and the reset comes last.
    World::Get().BroadcastApplicationQuit();
    RunQuitHolds();
    PrefStore::Default().FlushIfWanted();
    Engine::ResetAll();
}

void Application::HoldQuitWhile(std::function<bool()> busy, double maxSeconds) {
    // An empty function is dropped, as calling it later would throw.
    if (busy) quitHolds_.push_back({std::move(busy), maxSeconds});
}

void Application::RunQuitHolds() {
    if (quitHolds_.empty()) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    double bound = 0;
    for (const QuitHold& hold : quitHolds_) bound = std::max(bound, hold.maxSeconds);
    // Every hold is timed from the same start but has its own limit. With limits of 2 s and 5 s,
    // after 3 s only the second is still asked.
    auto busy = [&] {
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        for (const QuitHold& hold : quitHolds_)
            if (spent < hold.maxSeconds && hold.busy()) return true;
        return false;
    };
    // The window may already be gone: frames run their logic and draw nothing.
    const bool wasHeadless = Engine::headlessStep();
    Engine::SetHeadlessStep(true);
    Clock::time_point last = start;
    while (busy()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const Clock::time_point now = Clock::now();
        // Caps the step, so a 200 ms stall advances the game by 0.05 s only.
        const float delta = std::clamp(std::chrono::duration<float>(now - last).count(), 0.001f, 0.05f);
        last = now;
        Engine::Step(delta);
    }
    quitHolds_.clear();
    Engine::SetHeadlessStep(wasHeadless);
}

void Application::ResetForTests() {
    // Pending holds are dropped without being waited for.
    quitHolds_.clear();
    Engine::ResetAll();
    quitRequested_ = false;
    focused_ = true;
    restartRequested_ = false;
}

namespace {
std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}
}  // namespace

void Application::SetCommandLine(int argc, char** argv) {
    Arguments().assign(argv, argv + argc);
}

void Application::Restart() {
    Log::Info("[app] restarting");
    // Commits before the quit is requested, since the new process reads only what was stored.
    PrefStore::Default().Flush();
    restartRequested_ = true;
    Quit();
}

void Application::RerunIfRequested() {
    if (!restartRequested_) return;
    std::vector<std::string>& args = Arguments();
    if (args.empty()) {
        Log::Error("[app] cannot restart: the command line is unknown");
        return;
    }
    // These pointers lead into the strings held by Arguments(), which must stay unchanged until
    // execv; execv also needs the closing null.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // execv discards unwritten stdio buffers along with the old process image.
    std::fflush(nullptr);
    ::execv("/proc/self/exe", argv.data());
    // Reached only when execv failed, as on success it does not return.
    Log::Error(std::string("[app] cannot restart: ") + std::strerror(errno));
}

// Going to the background may be the last chance to commit: do it now.
void Application::SetPaused(bool paused) {
    // Handlers hear of the pause first, so what they store is part of the flush.
    World::Get().BroadcastApplicationPause(paused);
    if (paused) PrefStore::Default().FlushIfWanted();
}

void Application::SetFocused(bool focused) {
    // Set before the broadcast, so handlers that ask isFocused() get the new state.
    focused_ = focused;
    World::Get().BroadcastApplicationFocus(focused);
    if (!focused) PrefStore::Default().FlushIfWanted();
}

std::string Application::version() { return VELLISK_VERSION; }

}  // namespace engine
