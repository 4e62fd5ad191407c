// A long headless run of the whole game, as `vellisk --headless` plays it.
//
// BM_SoakHeadless boots the real scenes from data/ on a fresh data folder with the
// program's headless set-up (simulated clocks, headless frames, saves committed at most
// once a second) and steps 60 frames a simulated second for VELLISK_SOAK_HOURS hours
// (default 6); the set-up checks that the game scene is playing after the first frame.
// Resident memory is sampled each simulated hour: "rss_first_h_mb" after the
// first hour (pools warm, first runs played), "rss_last_h_mb" at the end, and
// "growth_mb_per_h" the slope between them, which must stay near zero. The
// hourly figures also go to stderr.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "HeadlessRun.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerHour = 60 * 60 * 60;

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int SoakHours() {
    const char* text = std::getenv("VELLISK_SOAK_HOURS");
    int hours = text ? std::atoi(text) : 6;
    return hours < 2 ? 2 : hours;
}

void BM_SoakHeadless(benchmark::State& state) {
    const int hours = SoakHours();
    for (auto _ : state) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellisk-bench-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            state.SkipWithError("no scratch folder");
            return;
        }
        vbench::BootHeadlessRun(pattern, 1234);
        for (int f = 0; f < 600 && !vbench::InGameScene(); ++f) engine::Engine::Step(kFrame);
        if (!vbench::InGameScene()) {
            state.SkipWithError("the game scene never started");
            return;
        }

        double first = 0, last = 0;
        for (int h = 1; h <= hours; ++h) {
            for (int f = 0; f < kFramesPerHour; ++f) engine::Engine::Step(kFrame);
            double rss = ResidentMb();
            std::fprintf(stderr, "soak: hour %d rss %.1f MB frames %d\n", h, rss, engine::Time::frameCount());
            if (h == 1) first = rss;
            last = rss;
        }
        state.counters["hours"] = hours;
        state.counters["rss_first_h_mb"] = first;
        state.counters["rss_last_h_mb"] = last;
        state.counters["growth_mb_per_h"] = (last - first) / (hours - 1);

        engine::Application::Shutdown();
        engine::Application::ResetForTests();
        engine::PrefStore::SetDefault(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(pattern, ec);
    }
}
BENCHMARK(BM_SoakHeadless)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
