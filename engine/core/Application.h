#pragma once
// Process-level facts and the boot through the start-up phases.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class Application {
public:
    // Runs the start-up phases around loading the first scene (build index 0,
    // or the named one).
    static void Boot(const std::string& firstScene = {});
    // Calls OnApplicationQuit and tears the world down.
    static void Shutdown();
    // Forgets everything, for a fresh boot in the same process (tests).
    static void ResetForTests();
    // Work the process waits for once OnApplicationQuit was heard (a last upload):
    // Shutdown goes on stepping frames, drawing nothing, while `busy` answers true,
    // for at most maxSeconds of wall time. Asked for from OnApplicationQuit.
    static void HoldQuitWhile(std::function<bool()> busy, double maxSeconds);

    // Safe inside a signal handler: the flag is a lock-free atomic.
    static void Quit() { quitRequested_.store(true, std::memory_order_relaxed); }
    static bool QuitRequested() { return quitRequested_.load(std::memory_order_relaxed); }
    // Commits the store and asks the frame loop to end; the program then runs itself
    // again with the arguments it was started with (RerunIfRequested).
    static void Restart();
    static bool RestartRequested() { return restartRequested_; }
    // The program's command line, kept for the rerun.
    static void SetCommandLine(int argc, char** argv);
    // The program's last step: replaces the process with a fresh start when a restart
    // was asked for. Returns only when none was, or the start failed (logged).
    static void RerunIfRequested();
    static void SetPaused(bool paused);
    static void SetFocused(bool focused);
    static bool isFocused() { return focused_; }

    static std::string version();
    static bool isHeadless() { return headless_; }
    static void SetHeadless(bool v) { headless_ = v; }
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Folder of designer data (data/ of the project).
    static const std::string& contentPath() { return contentPath_; }
    static void SetContentPath(std::string p) { contentPath_ = std::move(p); }

private:
    struct QuitHold {
        std::function<bool()> busy;
        double maxSeconds = 0;
    };
    static void RunQuitHolds();
    static inline std::vector<QuitHold> quitHolds_;
    static inline std::atomic<bool> quitRequested_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
    static inline bool focused_ = true;
    static inline bool restartRequested_ = false;
    static inline bool headless_ = false;
    static inline int targetFrameRate_ = 60;
    static inline std::string contentPath_;
};

}  // namespace engine
