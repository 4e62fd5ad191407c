#pragma once
// What the services' benchmarks share: the clock, the seeded million-entry board (built
// once per benchmark process, with 500 signed-in players), and the CPU time of threads.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "server/ServerLog.h"
#include "server/Services.h"
#include "server/SqliteStore.h"

namespace services_bench {

using Clock = std::chrono::steady_clock;

constexpr int64_t kBoardEntries = 1'000'000;
constexpr int kPlayers = 500;
constexpr const char* kBoard = "BetaLeaderboard";
constexpr int64_t kStartMs = 1798358400000;

inline double SeedScore(int64_t n) { return static_cast<double>((n * 7919) % 100'000); }

// The server's first warning of a run, to say why a request failed.
inline std::mutex warningMutex;
inline std::string firstWarning;

// The seeded store, built once per benchmark process and shared by both transports.
struct Board {
    std::string folder;
    std::vector<std::string> tokens;
    std::string error;

    static Board& Get() {
        static Board board;
        return board;
    }
    // A million entries are over 100 MB: never left behind in the temporary folder.
    ~Board() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

private:
    Board() {
        services::ServerLog::SetSink([](std::string_view line) {
            std::lock_guard lock(warningMutex);
            if (firstWarning.empty() && line.find("warning") != std::string_view::npos) firstWarning = line;
        });
        folder = (std::filesystem::temp_directory_path() / fmt::format("vellisk-bench-services-{}", ::getpid())).string();
        std::filesystem::remove_all(folder);
        services::ServiceEnv env;
        env.nowMs = [] { return kStartMs; };
        auto live = services::Services::Open(folder, env, error);
        if (!live) return;
        if (!live->sqlite().Seed(kBoard, 0, kBoardEntries - kPlayers, SeedScore, kStartMs)) {
            error = "seeding the board failed";
            return;
        }
        for (int p = 0; p < kPlayers; ++p) {
            services::Request in;
            in.method = "POST";
            in.path = "/v1/players/anonymous";
            auto res = live->router().Handle(in);
            auto token = nlohmann::json::parse(res.body, nullptr, false).value("token", "");
            if (res.status != 200 || token.empty()) {
                error = "sign-in failed: " + res.body;
                return;
            }
            services::Request add;
            add.method = "POST";
            add.path = fmt::format("/v1/leaderboards/{}/scores", kBoard);
            add.headers.emplace_back("Authorization", "Bearer " + token);
            add.body = fmt::format(R"({{"score":{}}})", p * 100);
            if (live->router().Handle(add).status != 200) {
                error = "a first score failed";
                return;
            }
            tokens.push_back(token);
        }
        // What the name says: a million entries, 500 of them these players'.
        services::PageRecord page;
        if (!live->store().Page(kBoard, 0, 1, page) || page.total != kBoardEntries)
            error = fmt::format("the board holds {} entries, not {}", page.total, kBoardEntries);
    }
};

// Run time in nanoseconds of every thread of this process not named "bench-player".
inline int64_t ServerThreadsCpuNs() {
    int64_t total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("bench-player", 0) == 0) continue;
        std::ifstream stat(task.path() / "schedstat");
        int64_t ns = 0;
        if (stat >> ns) total += ns;
    }
    return total;
}

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace services_bench
