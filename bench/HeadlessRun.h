#pragma once
// The program's headless run inside a benchmark: the same set-up as
// `vellisk --headless` (a fresh save in a scratch data folder, a seeded random
// source, simulated clocks, the Boot scene handing over to "TD").
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "../tests/support/HeadlessRun.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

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

// The tests' set-up, with the boot's log kept off the figures.
inline void PrepareHeadlessRun(const std::string& dataDir, uint32_t seed) {
    engine::Log::SetEchoToStderr(false);
    vtest::PrepareHeadlessRun(dataDir, seed);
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

using vtest::EndHeadlessRun;

// Ends the run when the benchmark returns, on every path: a scene left standing is torn
// down at exit after the audio it still plays has gone, and crashes there.
struct EndOfRun {
    EndOfRun() = default;
    EndOfRun(const EndOfRun&) = delete;
    EndOfRun& operator=(const EndOfRun&) = delete;
    ~EndOfRun() { engine::Application::ResetForTests(); }
};

}  // namespace vbench
