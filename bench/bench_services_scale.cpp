// The services at scale: an open loop of 500 (and 50) players over loopback on a board of
// 1,000,000 entries, a page of 100 on its own, and full cloud uploads of 2,000 keys (one
// through the router, and 50 players at once over loopback). Each reports the server's CPU
// time beside the wall time. The file uses only what the server has long offered, so the
// same benchmarks build against an older server for figures side by side.
//
//   build/rel/vellisk_bench --benchmark_filter='OpenLoop|PageOf100|FullUpload'
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <pthread.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "server/ServerLog.h"
#include "server/Services.h"
#include "server/ServicesServer.h"
#include "server/SqliteStore.h"
#include "ServicesBench.h"

using namespace services_bench;

namespace {

// ---- an open loop of players over loopback (real concurrency) ----
// Each player is a thread of its own with its own keep-alive connection and token, so as
// many requests can be in flight as there are players. A player's requests arrive on a
// schedule of exponential think times (an open loop): a request's time runs from when it
// was due, so a slow answer delays the next one's start and is counted, never hidden. A
// player cycles: submit a score, read its own entry, read the page of 100 around itself.
// The server's CPU time is its own threads' run time (the players' threads excluded).

struct OpenLoopTimings {
    std::mutex mutex;
    std::vector<double> ms[3];
    std::atomic<int> failures{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
};

void BM_ServicesOpenLoopOnAMillionEntryBoard(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const double thinkMs = static_cast<double>(state.range(1));
    const double seconds = 20.0;
    Board& board = Board::Get();
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    if (players > static_cast<int>(board.tokens.size())) {
        state.SkipWithError("more players than signed-in tokens");
        return;
    }
    services::ServicesConfig config;
    config.port = 0;
    config.dataDir = board.folder;
    config.keepAliveMs = 30000;
    config.maxRequestsPerConnection = 1'000'000;  // one connection a player, as a game keeps it
    services::ServicesServer server(config);
    if (!server.Start()) {
        state.SkipWithError(server.LastError().c_str());
        return;
    }
    const std::string scores = fmt::format("/v1/leaderboards/{}/scores", kBoard);
    for (auto _ : state) {
        OpenLoopTimings t;
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        int64_t cpuStart = 0;
        Clock::time_point start;
        for (int p = 0; p < players; ++p) {
            threads.emplace_back([&, p] {
                pthread_setname_np(pthread_self(), "bench-player");
                httplib::Client c(services::ServicesServer::kHost, server.Port());
                c.set_keep_alive(true);
                c.set_tcp_nodelay(true);
                c.set_read_timeout(30, 0);
                c.set_default_headers({{"Authorization", "Bearer " + board.tokens[static_cast<size_t>(p)]}});
                // The connection opens, and the board is in memory, before the clock starts.
                auto warm = c.Get(scores + "/self");
                if (!warm || warm->status != 200) t.failures.fetch_add(1);
                ready.fetch_add(1);
                while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::mt19937 rng(4242 + p);
                std::exponential_distribution<double> think(1.0 / thinkMs);
                std::uniform_int_distribution<int> score(0, 120'000);
                std::vector<double> local[3];
                int64_t rank = 0;
                auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(think(rng)));
                const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
                for (int k = 0; due < end; k = (k + 1) % 3) {
                    std::this_thread::sleep_until(due);
                    const int now = t.inFlight.fetch_add(1) + 1;
                    for (int seen = t.maxInFlight.load(); now > seen && !t.maxInFlight.compare_exchange_weak(seen, now);) {
                    }
                    httplib::Result res =
                        k == 0   ? c.Post(scores, fmt::format(R"({{"score":{},"metadata":{{"w":"{}"}}}})", score(rng), p),
                                          "application/json")
                        : k == 1 ? c.Get(scores + "/self")
                                 : c.Get(fmt::format("{}?offset={}&limit=100", scores, rank / 100 * 100));
                    t.inFlight.fetch_sub(1);
                    local[k].push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                    if (!res || res->status != 200) {
                        t.failures.fetch_add(1);
                    } else if (k == 1) {
                        rank = nlohmann::json::parse(res->body, nullptr, false).value("rank", int64_t{0});
                    }
                    due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(think(rng)));
                }
                std::lock_guard lock(t.mutex);
                for (int k = 0; k < 3; ++k) t.ms[k].insert(t.ms[k].end(), local[k].begin(), local[k].end());
            });
        }
        while (ready.load() < players) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cpuStart = ServerThreadsCpuNs();
        start = Clock::now() + std::chrono::milliseconds(20);
        go.store(true);
        for (auto& th : threads) th.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double serverCpuMs = static_cast<double>(ServerThreadsCpuNs() - cpuStart) / 1e6;
        size_t total = 0;
        static constexpr const char* kRoute[3] = {"submit", "self", "page"};
        for (int k = 0; k < 3; ++k) {
            auto& v = t.ms[k];
            total += v.size();
            if (v.empty()) continue;
            std::sort(v.begin(), v.end());
            auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
            state.counters[fmt::format("{}_p50_ms", kRoute[k])] = at(0.50);
            state.counters[fmt::format("{}_p99_ms", kRoute[k])] = at(0.99);
        }
        std::vector<double> all;
        for (auto& v : t.ms) all.insert(all.end(), v.begin(), v.end());
        std::sort(all.begin(), all.end());
        if (!all.empty()) state.counters["all_p99_ms"] = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        state.counters["requests"] = static_cast<double>(total);
        state.counters["requests_per_s"] = static_cast<double>(total) / wall;
        state.counters["server_cpu_ms_per_request"] = total ? serverCpuMs / static_cast<double>(total) : 0;
        state.counters["max_in_flight"] = t.maxInFlight.load();
        state.counters["failures"] = t.failures.load();
        state.SetIterationTime(wall);
        if (t.failures.load() > 0) state.SkipWithError(fmt::format("{} requests failed", t.failures.load()).c_str());
    }
    server.Stop();
}

BENCHMARK(BM_ServicesOpenLoopOnAMillionEntryBoard)
    ->ArgNames({"players", "think_ms"})
    ->Args({500, 500})
    ->Args({50, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1);

}  // namespace

// ---- one page of 100 rows (leaderboards) ----
// A page route of 100 rows on a 100,000-entry board, one request at a time on one thread:
// what a page costs the server, with the rows at the top carrying a game's metadata
// (/top:1) or plain seeded rows deep in the board (/top:0). CPU time per page beside the
// wall time; run it under callgrind with --toggle-collect='services::Router::Handle*' for
// the instructions of a page.

namespace {

constexpr int64_t kPageBoardEntries = 100'000;
constexpr const char* kPageBoard = "PageBoard";

void BM_BoardPageOf100RowsAt100kEntries(benchmark::State& state) {
    const bool top = state.range(0) != 0;
    const std::string folder =
        (std::filesystem::temp_directory_path() / fmt::format("vellisk-bench-page-{}", ::getpid())).string();
    std::filesystem::remove_all(folder);
    std::string error;
    services::ServiceEnv env;
    env.nowMs = [] { return kStartMs; };
    auto live = services::Services::Open(folder, env, error);
    if (!live || !live->sqlite().Seed(kPageBoard, 0, kPageBoardEntries - 100, SeedScore, kStartMs)) {
        state.SkipWithError(live ? "seeding failed" : error.c_str());
        return;
    }
    // 100 players above every seeded score, each with a name and a build's metadata (~600 bytes).
    std::string token;
    for (int p = 0; p < 100; ++p) {
        services::Request in;
        in.method = "POST";
        in.path = "/v1/players/anonymous";
        token = nlohmann::json::parse(live->router().Handle(in).body, nullptr, false).value("token", "");
        services::Request name;
        name.method = "PUT";
        name.path = "/v1/players/me/name";
        name.headers.emplace_back("Authorization", "Bearer " + token);
        name.body = fmt::format(R"({{"name":"Archer_{}"}})", p);
        live->router().Handle(name);
        services::Request add = name;
        add.method = "POST";
        add.path = fmt::format("/v1/leaderboards/{}/scores", kPageBoard);
        nlohmann::ordered_json meta;
        meta["w"] = std::to_string(200 + p);
        meta["bow"] = "Bow_Legendary_07";
        meta["armor"] = "Armor_Mythic_03";
        for (int c = 0; c < 9; ++c) meta[fmt::format("c{}", c)] = fmt::format("{}:{}:{}:{}", c, 4, 17 + c, "SSS");
        for (int s = 0; s < 6; ++s) meta[fmt::format("s{}", s)] = fmt::format("Spell_{:02}:{}", s, 25);
        meta["pets"] = "Deer:5,Pixie:5,Wisp:4,Owl:3";
        add.body = fmt::format(R"({{"score":{},"metadata":{}}})", 200'000 + p, meta.dump());
        if (live->router().Handle(add).status != 200) {
            state.SkipWithError("a score with metadata failed");
            return;
        }
    }
    services::Request page;
    page.method = "GET";
    page.path = fmt::format("/v1/leaderboards/{}/scores", kPageBoard);
    page.query = services::ParseQuery(top ? "offset=0&limit=100" : "offset=61200&limit=100");
    page.headers.emplace_back("Authorization", "Bearer " + token);
    {
        // What the name says: a full page of 100 from a board of 100,000, metadata at the top.
        auto body = nlohmann::json::parse(live->router().Handle(page).body, nullptr, false);
        const auto& rows = body["results"];
        if (body.value("total", 0) != kPageBoardEntries || !rows.is_array() || rows.size() != 100 ||
            rows[0].contains("metadata") != top) {
            state.SkipWithError("the page is not 100 rows of a 100,000-entry board");
            return;
        }
    }
    size_t bytes = 0;
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state) {
        services::Response r = live->router().Handle(page);
        bytes = r.body.size();
        benchmark::DoNotOptimize(r);
    }
    const double cpu = ThreadCpuSeconds() - cpuStart;
    state.counters["cpu_us_per_page"] = cpu * 1e6 / static_cast<double>(state.iterations());
    state.counters["body_bytes"] = static_cast<double>(bytes);
    live.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BoardPageOf100RowsAt100kEntries)->ArgName("top")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace


// ---- a full cloud upload of 2,000 keys (cloud save) ----
// What the game sends for a whole save: 2,000 keys (values of 40-99 bytes) in guarded
// batches of 20 with the locks it was last answered, every batch but the last staged under
// one upload id, and the manifest alone in the last batch, which commits the upload. A
// server that does not stage takes each batch as a save of its own (the older protocol);
// either way the upload's answers hand back 2,001 locks. Once through the router on one
// thread (CPU time per upload; under callgrind with --toggle-collect='*HandleUpload*' the
// instructions of an upload's route calls alone), and 50 players at once over loopback,
// each with its own connection, all uploading at the same time.

namespace {

constexpr int kUploadKeys = 2000;
constexpr int kUploadBatchItems = 20;  // as the game batches a save
constexpr const char* kManifestKey = "save__manifest";

struct Uploader {
    std::string token;
    std::map<std::string, std::string> locks;  // as last answered
    int uploads = 0;
};

// The bodies of one full upload, in the order they are sent.
std::vector<std::string> UploadBodies(Uploader& u, int player) {
    ++u.uploads;
    std::vector<std::pair<std::string, std::string>> items;
    items.reserve(kUploadKeys + 1);
    for (int i = 0; i < kUploadKeys; ++i)
        items.emplace_back(fmt::format("save_key_{}", i),
                           fmt::format("{}:{}:{}", u.uploads, player, std::string(static_cast<size_t>(40 + i % 60), 'v')));
    items.emplace_back(kManifestKey, fmt::format(R"({{"keys":{},"upload":{}}})", kUploadKeys, u.uploads));
    const std::string uploadId = fmt::format("up{}x{}", player, u.uploads);
    std::vector<std::string> bodies;
    const int batches = static_cast<int>((items.size() + kUploadBatchItems - 1) / kUploadBatchItems);
    for (int b = 0; b < batches; ++b) {
        nlohmann::json list = nlohmann::json::array();
        for (size_t i = static_cast<size_t>(b) * kUploadBatchItems;
             i < std::min(items.size(), static_cast<size_t>(b + 1) * kUploadBatchItems); ++i) {
            nlohmann::json item{{"key", items[i].first}, {"value", items[i].second}};
            if (auto lock = u.locks.find(items[i].first); lock != u.locks.end()) item["writeLock"] = lock->second;
            list.push_back(std::move(item));
        }
        nlohmann::json body{{"mode", "guarded"},
                            {"requestId", fmt::format("{}b{}", uploadId, b + 1)},
                            {"items", std::move(list)},
                            {"uploadId", uploadId},
                            {"batch", b + 1},
                            {"commit", b + 1 == batches}};
        bodies.push_back(body.dump());
    }
    return bodies;
}

// Takes the locks an answer hands back; the number taken, or -1 when it was refused.
int TakeLocks(Uploader& u, int status, const std::string& body) {
    if (status != 200) return -1;
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) return -1;
    int taken = 0;
    if (auto results = answer.find("results"); results != answer.end() && results->is_array()) {
        for (const auto& r : *results) {
            u.locks[r.value("key", "")] = r.value("writeLock", "");
            ++taken;
        }
    }
    return taken;
}

services::Request UploadRequest(const std::string& token, std::string body) {
    services::Request r;
    r.method = "POST";
    r.path = "/v1/cloud/items";
    r.headers.emplace_back("Authorization", "Bearer " + token);
    r.body = std::move(body);
    return r;
}

using SendFn = void (*)(services::Router&, std::vector<services::Request>&, std::vector<services::Response>&);

void SendUpload(services::Router& router, std::vector<services::Request>& requests,
                std::vector<services::Response>& answers) {
    answers.clear();
    for (services::Request& r : requests) answers.push_back(router.Handle(std::move(r)));
}

// The measured uploads' route calls and nothing else, so callgrind can count them alone
// (the set-up's upload goes through SendUpload directly).
// Wall and CPU seconds spent in it, so the client's own work (bodies, answers) stays out.
// The commit (the last request) is timed on its own too: nearly all of it is the writer's.
double handleWall = 0, handleCpu = 0, commitWall = 0;
[[gnu::noinline]] void HandleUpload(services::Router& router, std::vector<services::Request>& requests,
                                    std::vector<services::Response>& answers) {
    const auto began = Clock::now();
    const double cpu = ThreadCpuSeconds();
    answers.clear();
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto sent = Clock::now();
        answers.push_back(router.Handle(std::move(requests[i])));
        if (i + 1 == requests.size()) commitWall += std::chrono::duration<double>(Clock::now() - sent).count();
    }
    handleCpu += ThreadCpuSeconds() - cpu;
    handleWall += std::chrono::duration<double>(Clock::now() - began).count();
}

// One full upload through the router; false when an answer was refused or the locks handed
// back were not the upload's 2,001.
bool UploadThroughRouter(services::Router& router, Uploader& u, int player, SendFn send = SendUpload) {
    std::vector<services::Request> requests;
    for (std::string& body : UploadBodies(u, player)) requests.push_back(UploadRequest(u.token, std::move(body)));
    std::vector<services::Response> answers;
    send(router, requests, answers);
    int locks = 0;
    for (const services::Response& a : answers) {
        const int taken = TakeLocks(u, a.status, a.body);
        if (taken < 0) return false;
        locks += taken;
    }
    return locks == kUploadKeys + 1;
}

std::string NewPlayer(services::Router& router) {
    services::Request in;
    in.method = "POST";
    in.path = "/v1/players/anonymous";
    return nlohmann::json::parse(router.Handle(in).body, nullptr, false).value("token", "");
}

// The player's cloud items as the store holds them now.
size_t CloudItemsHeld(services::Router& router, const std::string& token) {
    size_t held = 0;
    std::string after;
    for (int page = 0; page < 100; ++page) {
        services::Request r;
        r.method = "GET";
        r.path = "/v1/cloud/items";
        if (!after.empty()) r.query = services::ParseQuery("after=" + after);
        r.headers.emplace_back("Authorization", "Bearer " + token);
        const auto body = nlohmann::json::parse(router.Handle(r).body, nullptr, false);
        if (!body.is_object() || !body.contains("results")) return 0;
        held += body["results"].size();
        after = body.value("next", "");
        if (after.empty()) break;
    }
    return held;
}

void BM_CloudFullUploadOf2000KeysThroughTheRouter(benchmark::State& state) {
    services::ServerLog::SetSink([](std::string_view) {});
    const std::string folder =
        (std::filesystem::temp_directory_path() / fmt::format("vellisk-bench-upload-{}", ::getpid())).string();
    std::filesystem::remove_all(folder);
    std::string error;
    services::ServiceEnv env;
    std::atomic<int64_t> now{kStartMs};
    env.nowMs = [&now] { return now.fetch_add(1); };
    auto live = services::Services::Open(folder, env, error);
    if (!live) {
        state.SkipWithError(error.c_str());
        return;
    }
    Uploader u;
    u.token = NewPlayer(live->router());
    // What the name says: the player holds the whole save (2,000 keys and the manifest),
    // so every measured upload writes over 2,001 items with their locks.
    if (u.token.empty() || !UploadThroughRouter(live->router(), u, 0) ||
        CloudItemsHeld(live->router(), u.token) != kUploadKeys + 1) {
        state.SkipWithError("the first upload did not leave 2,001 items");
        return;
    }
    bool failed = false;
    handleCpu = 0;
    commitWall = 0;
    for (auto _ : state) {
        const double wallBefore = handleWall;
        const bool uploaded = UploadThroughRouter(live->router(), u, 0, HandleUpload);
        state.SetIterationTime(handleWall - wallBefore);
        if (!uploaded) {
            failed = true;
            break;
        }
    }
    state.counters["cpu_ms_per_upload"] = handleCpu * 1e3 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["commit_ms"] = commitWall * 1e3 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["requests_per_upload"] = (kUploadKeys + 1 + kUploadBatchItems - 1) / kUploadBatchItems;
    live.reset();
    std::filesystem::remove_all(folder);
    services::ServerLog::SetSink(nullptr);
    if (failed) state.SkipWithError("an upload was refused or answered the wrong locks");
}
BENCHMARK(BM_CloudFullUploadOf2000KeysThroughTheRouter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

constexpr int kUploadPlayers = 50;
constexpr int kUploadRounds = 3;

void BM_CloudFullUpload50PlayersHttp(benchmark::State& state) {
    services::ServerLog::SetSink([](std::string_view) {});
    const std::string folder =
        (std::filesystem::temp_directory_path() / fmt::format("vellisk-bench-uploads-{}", ::getpid())).string();
    std::filesystem::remove_all(folder);
    std::vector<Uploader> players(kUploadPlayers);
    {
        // Signed in and holding their saves before the server opens its socket (in process
        // no per-client allowance applies, and the first uploads are not part of the load).
        std::string error;
        services::ServiceEnv env;
        env.nowMs = [] { return kStartMs; };
        auto live = services::Services::Open(folder, env, error);
        if (!live) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int p = 0; p < kUploadPlayers; ++p) {
            Uploader& u = players[static_cast<size_t>(p)];
            u.token = NewPlayer(live->router());
            if (u.token.empty() || !UploadThroughRouter(live->router(), u, p)) {
                state.SkipWithError("a first upload failed");
                return;
            }
        }
        if (CloudItemsHeld(live->router(), players.back().token) != kUploadKeys + 1) {
            state.SkipWithError("a player does not hold 2,001 items");
            return;
        }
    }
    services::ServicesConfig config;
    config.port = 0;
    config.dataDir = folder;
    config.keepAliveMs = 30000;
    config.maxRequestsPerConnection = 1'000'000;
    auto server = std::make_unique<services::ServicesServer>(config);
    if (!server->Start()) {
        state.SkipWithError(server->LastError().c_str());
        return;
    }
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<double> uploadMs, commitMs;
        std::atomic<int> failures{0}, ready{0}, inFlight{0}, maxInFlight{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int p = 0; p < kUploadPlayers; ++p) {
            threads.emplace_back([&, p] {
                pthread_setname_np(pthread_self(), "bench-player");
                Uploader& u = players[static_cast<size_t>(p)];
                httplib::Client c(services::ServicesServer::kHost, server->Port());
                c.set_keep_alive(true);
                c.set_tcp_nodelay(true);
                c.set_read_timeout(60, 0);
                c.set_default_headers({{"Authorization", "Bearer " + u.token}});
                if (auto warm = c.Get("/generate_204"); !warm || warm->status != 204) failures.fetch_add(1);
                std::vector<double> local, localCommits;
                std::vector<std::string> bodies = UploadBodies(u, p);
                ready.fetch_add(1);
                while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                for (int round = 0; round < kUploadRounds; ++round) {
                    if (round > 0) bodies = UploadBodies(u, p);
                    const auto began = Clock::now();
                    int locks = 0;
                    bool ok = true;
                    for (const std::string& body : bodies) {
                        const int now = inFlight.fetch_add(1) + 1;
                        for (int seen = maxInFlight.load(); now > seen && !maxInFlight.compare_exchange_weak(seen, now);) {
                        }
                        const auto sent = Clock::now();
                        auto res = c.Post("/v1/cloud/items", body, "application/json");
                        inFlight.fetch_sub(1);
                        if (&body == &bodies.back())
                            localCommits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                        const int taken = res ? TakeLocks(u, res->status, res->body) : -1;
                        if (taken < 0) {
                            ok = false;
                            break;
                        }
                        locks += taken;
                    }
                    local.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                    if (!ok || locks != kUploadKeys + 1) failures.fetch_add(1);
                }
                std::lock_guard lock(mutex);
                uploadMs.insert(uploadMs.end(), local.begin(), local.end());
                commitMs.insert(commitMs.end(), localCommits.begin(), localCommits.end());
            });
        }
        while (ready.load() < kUploadPlayers) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int64_t cpuStart = ServerThreadsCpuNs();
        const auto start = Clock::now();
        go.store(true);
        for (auto& t : threads) t.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double serverCpuMs = static_cast<double>(ServerThreadsCpuNs() - cpuStart) / 1e6;
        std::sort(uploadMs.begin(), uploadMs.end());
        const size_t n = uploadMs.size();
        if (n > 0) {
            state.counters["upload_p50_ms"] = uploadMs[n / 2];
            state.counters["upload_p99_ms"] = uploadMs[std::min(n - 1, n * 99 / 100)];
            state.counters["upload_max_ms"] = uploadMs.back();
        }
        // The commits alone, each from its send to its answer: the writer's time and the wait for it.
        std::sort(commitMs.begin(), commitMs.end());
        if (!commitMs.empty()) {
            state.counters["commit_p50_ms"] = commitMs[commitMs.size() / 2];
            state.counters["commit_p99_ms"] = commitMs[std::min(commitMs.size() - 1, commitMs.size() * 99 / 100)];
        }
        state.counters["uploads"] = static_cast<double>(n);
        state.counters["server_cpu_ms_per_upload"] = n ? serverCpuMs / static_cast<double>(n) : 0;
        state.counters["max_in_flight"] = maxInFlight.load();
        state.counters["failures"] = failures.load();
        state.SetIterationTime(wall);
        if (failures.load() > 0) state.SkipWithError(fmt::format("{} uploads failed", failures.load()).c_str());
    }
    server->Stop();
    server.reset();
    std::filesystem::remove_all(folder);
    services::ServerLog::SetSink(nullptr);
}
BENCHMARK(BM_CloudFullUpload50PlayersHttp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(1);

}  // namespace
