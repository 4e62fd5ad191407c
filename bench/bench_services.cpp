// The game services under load: 500 players at once adding scores, reading their own
// entries and reading pages of 100, on a board of 1,000,000 entries, with every other
// route (sign-in, own player, rename, the probe) in the mix; once straight
// through the router (what a headless game calls) and once over loopback HTTP (what
// vellisk-services serves). One iteration is the whole load; the figures are counters:
// requests per second, and p50/p99 of each kind of request in milliseconds.
//
//   build/release/vellisk_bench --benchmark_filter=BM_Services
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <pthread.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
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

// With the 500 players of the load, 20 rounds of the seven kinds make 500 * 20 * 7 = 70,000
// requests, the figure the "requests" counter shows.
constexpr int kRoundsPerPlayer = 20;  // each round: one request of each kind

// The values index Timings::ms and kKindNames, so a new kind goes before kKinds, which is the
// count, and its name goes at the same place in the table below. Round must also send it, or its
// counters are left out.
enum Kind { kAdd, kSelf, kPage, kMe, kName, kSignIn, kProbe, kKinds };
constexpr const char* kKindNames[kKinds] = {"add", "self", "page", "me", "name", "signin", "probe"};

// One request as both transports take it.
struct Ask {
    // Chooses the bucket the time is filed under, and the status that counts as an answer.
    Kind kind;
    std::string method;
    std::string path;
    // Kept apart from the path because the router takes it through ParseQuery, while the HTTP
    // benchmark joins it back on with a question mark.
    std::string query;  // for the router, already split below
    std::string body;
};

// A player's round: a raised (or not) score, its own entry, a page somewhere in the board,
// and once each of the other routes: its player, a new name, a new player's sign-in, the probe.
std::vector<Ask> Round(std::mt19937& rng, int round, int player) {
    // Both ends of the distribution are included. A player keeps drawing new scores, so an add may
    // land above or below its earlier one.
    std::uniform_int_distribution<int> score(0, 120'000);
    // Draws a page number, not an offset: 1,000,000 / 100 - 1 gives 0 to 9,999, and times 100 the
    // last offset is 999,900, so the furthest page still lies on the board.
    std::uniform_int_distribution<int64_t> page(0, kBoardEntries / 100 - 1);
    std::vector<Ask> asks;
    const std::string scores = fmt::format("/v1/leaderboards/{}/scores", kBoard);
    // Doubled braces are fmt's escape for a literal one; round 3 with a score of 57 gives
    // {"score":57,"metadata":{"bw":3,"round":"3"}}.
    asks.push_back({kAdd, "POST", scores, "",
                    fmt::format(R"({{"score":{},"metadata":{{"bw":{},"round":"{}"}}}})", score(rng), round, round)});
    asks.push_back({kSelf, "GET", scores + "/self", "", ""});
    asks.push_back({kPage, "GET", scores, fmt::format("offset={}&limit=100", page(rng) * 100), ""});
    asks.push_back({kMe, "GET", "/v1/players/me", "", ""});
    // Player and round together make the name, as in P12_3, so no two renames of one load ask for
    // the same name.
    asks.push_back({kName, "PUT", "/v1/players/me/name", "", fmt::format(R"({{"name":"P{}_{}"}})", player, round)});
    asks.push_back({kSignIn, "POST", "/v1/players/anonymous", "", "{}"});
    asks.push_back({kProbe, "GET", "/generate_204", "", ""});
    return asks;
}

// What the workers of one load gather. The sample vectors are filled under the mutex when a worker
// ends, the two atomics are touched during the load, and Report reads the lot only after the
// workers have been joined.
struct Timings {
    std::mutex mutex;
    std::vector<double> ms[kKinds];
    std::atomic<int> failures{0};
    // 0 while nothing has failed, -1 when the first failure got no answer at all, otherwise that
    // failure's HTTP status.
    std::atomic<int> firstFailure{0};
    // The process clock at the start of the load; RunLoad subtracts it to get cpuSeconds.
    double cpuStart = 0;
    double cpuSeconds = 0;  // every thread of the process over the load
};

// Adds up the CPU time of all the process's threads, so over a load it can exceed the wall time: 8
// busy threads for one second read as about 8.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Turns the gathered samples into counters and hands the wall time to the library. Sorts the
// sample vectors in place, so their order of arrival is gone afterwards.
void Report(benchmark::State& state, Timings& t, double seconds) {
    size_t total = 0;
    for (int k = 0; k < kKinds; ++k) {
        auto& v = t.ms[k];
        total += v.size();
        // A kind with no samples gets no counters; without this the size() - 1 below would wrap
        // round and index far outside the vector.
        if (v.empty()) continue;
        std::sort(v.begin(), v.end());
        // Takes the sample at rank q * n, cut down to a whole number: of 10,000 sorted samples p50
        // is v[5000] and p99 is v[9900]. The min keeps the index on the last element should the
        // product ever reach n.
        auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
        state.counters[fmt::format("{}_p50_ms", kKindNames[k])] = at(0.50);
        state.counters[fmt::format("{}_p99_ms", kKindNames[k])] = at(0.99);
        state.counters[fmt::format("{}_per_s", kKindNames[k])] = static_cast<double>(v.size()) / seconds;
    }
    state.counters["requests_per_s"] = static_cast<double>(total) / seconds;
    state.counters["requests"] = static_cast<double>(total);
    state.counters["failures"] = t.failures.load();
    // CPU beside wall: the process's CPU over the load (over HTTP the clients' threads are in it).
    state.counters["cpu_s"] = t.cpuSeconds;
    // For example 35 CPU seconds over 70,000 requests is 0.5 ms each. The test avoids dividing by
    // zero when nothing was sent.
    state.counters["cpu_ms_per_request"] = total ? t.cpuSeconds * 1e3 / static_cast<double>(total) : 0;
    // The benchmarks are registered with UseManualTime, so this value is the reported time; set-up
    // and sorting stay out of it.
    state.SetIterationTime(seconds);
}

// Players are dealt to the threads; each thread plays its players' rounds in turn.
template <class SendFn>
double RunLoad(Timings& t, int kThreads, SendFn send) {
    t.cpuStart = ProcessCpuSeconds();
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < kThreads; ++w) {
        threads.emplace_back([&, w] {
            // A fixed seed for each worker makes repetitions with the same thread count draw the
            // same scores and pages; another thread count deals the draws differently.
            std::mt19937 rng(1000 + w);
            // Samples are kept per worker so that no lock is taken between requests, which would
            // slow the very load being measured.
            std::vector<double> local[kKinds];
            for (int round = 0; round < kRoundsPerPlayer; ++round) {
                // Worker w takes players w, w + kThreads and so on: with 8 threads worker 3 has 3,
                // 11, 19 up to 499. The round loop is outside, so a player's next round waits
                // until its thread has served its other players.
                for (int p = w; p < kPlayers; p += kThreads) {
                    for (const Ask& ask : Round(rng, round, p)) {
                        const auto began = Clock::now();
                        const int status = send(p, ask);
                        // The probe is answered with 204 and no content; the other kinds must give
                        // 200.
                        const bool answered = ask.kind == kProbe ? status == 204 : status == 200;
                        // Taken whether or not the answer was the wanted one, so failed requests
                        // are in the percentiles and in the totals too.
                        local[ask.kind].push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                        if (!answered) {
                            t.failures.fetch_add(1);
                            int none = 0;
                            // The exchange succeeds only while the value is still 0, so of several
                            // failing threads the first one keeps its status. A missing answer is
                            // stored as -1 because 0 already means no failure.
                            t.firstFailure.compare_exchange_strong(none, status == 0 ? -1 : status);
                        }
                    }
                }
            }
            // One merge per worker, at its end. It happens before the join, so its small cost is
            // inside the measured wall time.
            std::lock_guard lock(t.mutex);
            for (int k = 0; k < kKinds; ++k) t.ms[k].insert(t.ms[k].end(), local[k].begin(), local[k].end());
        });
    }
    // The join comes before both clocks are read: the load has ended, the samples are merged, and
    // the finished threads' CPU time is still part of the process's.
    for (auto& th : threads) th.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    t.cpuSeconds = ProcessCpuSeconds() - t.cpuStart;
    return seconds;
}

// Measures the services without sockets: each worker builds a Request and calls the router on its
// own thread. Building the request and splitting its query happen inside send, so they are part of
// the timed figure.
void BM_ServicesRouter500PlayersOnAMillionEntryBoard(benchmark::State& state) {
    Board& board = Board::Get();
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    std::string error;
    services::ServiceEnv env;
    // A made-up clock that moves on 1 ms each time it is read, so successive reads never give the
    // same time. It is atomic because the workers read it together, and it is declared before live
    // so that it outlives the services that call it.
    std::atomic<int64_t> now{kStartMs + 1000};
    env.nowMs = [&now] { return now.fetch_add(1); };
    auto live = services::Services::Open(board.folder, env, error);
    if (!live) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The board's order is read into memory on its first touch: not part of the load.
    services::EntryRecord warm;
    // Looks up one seeded entry straight in the store. Not finding it also shows that the folder
    // does not hold the expected board, so the run is skipped.
    if (live->store().OwnEntry(kBoard, "seed000000000", warm) != services::Lookup::Found) {
        state.SkipWithError("the warm-up read failed");
        return;
    }
    for (auto _ : state) {
        Timings t;
        // range(0) is the "threads" argument of the registration: the load's own workers, not the
        // library's threads.
        const double seconds = RunLoad(t, static_cast<int>(state.range(0)), [&](int player, const Ask& ask) {
            services::Request r;
            r.method = ask.method;
            r.path = ask.path;
            r.query = services::ParseQuery(ask.query);
            r.body = ask.body;
            // The token goes with every kind of request, the sign-in and the probe included.
            r.headers.emplace_back("Authorization", "Bearer " + board.tokens[static_cast<size_t>(player)]);
            return live->router().Handle(std::move(r)).status;
        });
        Report(state, t, seconds);
        // Checked after Report, so the figures are already set when the run is marked as failed.
        if (t.failures.load() > 0)
            state.SkipWithError(fmt::format("{} requests failed ({})", t.failures.load(), firstWarning).c_str());
    }
}

// The same load as the router benchmark over the same board folder, but with server, sockets and
// HTTP parsing in between. The clients run in this process, so their CPU time is in the CPU
// counters.
void BM_ServicesHttp500PlayersOnAMillionEntryBoard(benchmark::State& state) {
    Board& board = Board::Get();
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    services::ServicesConfig config;
    // Port 0 lets the system pick a free one, so the benchmark cannot collide with a running
    // server; the clients ask server.Port() for it after Start.
    config.port = 0;
    config.dataDir = board.folder;
    // A player's connection idles while the other players of its thread take their turns.
    config.keepAliveMs = 30000;
    // Every player signs in from this one loopback address, a new guest each round.
    config.limits.guestsPerClientPerMinute = 1 << 20;
    services::ServicesServer server(config);
    if (!server.Start()) {
        state.SkipWithError(server.LastError().c_str());
        return;
    }
    // One keep-alive connection per player: 500 open at once.
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int p = 0; p < kPlayers; ++p) {
        auto c = std::make_unique<httplib::Client>(services::ServicesServer::kHost, server.Port());
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);  // a POST's headers and body must not wait for an ACK
        // Set once per client, so each request on this connection speaks for the same player.
        c->set_default_headers({{"Authorization", "Bearer " + board.tokens[static_cast<size_t>(p)]}});
        clients.push_back(std::move(c));
    }
    // The board's order is read into memory on its first touch: not part of the load.
    if (auto warm = clients[0]->Get(fmt::format("/v1/leaderboards/{}/scores/self", kBoard)); !warm || warm->status != 200) {
        state.SkipWithError("the warm-up read failed");
        return;
    }
    // Declared outside the loop because send captures it by reference, and set back to 0 for each
    // iteration.
    std::atomic<int> reconnects{0};
    for (auto _ : state) {
        Timings t;
        reconnects = 0;
        const double seconds = RunLoad(t, static_cast<int>(state.range(0)), [&](int player, const Ask& ask) {
            httplib::Client& c = *clients[static_cast<size_t>(player)];
            // HTTP wants the query in the target, for example the scores path followed by
            // ?offset=4200&limit=100; requests without a query go out with the bare path.
            const std::string target = ask.query.empty() ? ask.path : ask.path + "?" + ask.query;
            // One attempt, made callable so the retry repeats it exactly. Whatever is neither POST
            // nor PUT goes out as a GET, and its body is not sent.
            auto once = [&] {
                return ask.method == "POST"  ? c.Post(target, ask.body, "application/json")
                       : ask.method == "PUT" ? c.Put(target, ask.body, "application/json")
                                             : c.Get(target);
            };
            auto res = once();
            // A kept-alive connection the server closed (after its 100 requests) is opened
            // again, as the game's HTTP client does; counted, and inside the request's time.
            if (!res) {
                // A player sends 20 * 7 = 140 requests in a load, more than the 100 a connection
                // lasts, so reconnects above zero are expected and are no failure. Only the second
                // attempt failing too gives status 0, which RunLoad notes as -1.
                reconnects.fetch_add(1);
                res = once();
            }
            return res ? res->status : 0;
        });
        Report(state, t, seconds);
        state.counters["reconnects"] = reconnects.load();
        if (t.failures.load() > 0)
            state.SkipWithError(fmt::format("{} requests failed, the first with status {} ({})", t.failures.load(),
                                            t.firstFailure.load(), firstWarning).c_str());
    }
    server.Stop();
}

// Each thread count runs as its own benchmark, three times over. One iteration is enough because
// it is already a whole load, and the function is entered anew for each repetition, so opening the
// services and the warm-up are done again.
BENCHMARK(BM_ServicesRouter500PlayersOnAMillionEntryBoard)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ServicesHttp500PlayersOnAMillionEntryBoard)->ArgName("threads")->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace

// ---- the board panel's pages (leaderboards) ----
// 50 players at once each read their own entry and pages of 100 of a 10,000-entry board,
// as the board panel does on every refresh, straight through the router.

namespace {

// 100 pages of 100. The load is 50 * 40 = 2,000 rounds of two requests, 4,000 in all.
constexpr int64_t kPanelEntries = 10'000;
constexpr int kPanelPlayers = 50;
constexpr int kPanelRounds = 40;
constexpr const char* kPanelBoard = "PanelBoard";

// Seeds a board of its own instead of using the shared one, fills it up with players who hold
// tokens, then lets one thread per player read its entry and a random page in turn.
void BM_BoardPanelPages50PlayersAt10kEntries(benchmark::State& state) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / fmt::format("vellisk-bench-panel-{}", ::getpid())).string();
    // The process id keeps two runs apart, but repetitions in one process share the name, so
    // whatever an earlier one left is cleared first; old entries would spoil the exact total
    // checked below.
    std::filesystem::remove_all(folder);
    std::string error;
    services::ServiceEnv env;
    // Time stands still here: seeding, sign-ins and reads all see kStartMs.
    env.nowMs = [] { return kStartMs; };
    auto live = services::Services::Open(folder, env, error);
    // Seeds 9,950 entries and leaves 50 places for the players signed in below, who bring the
    // board to 10,000. The test of live comes first, so a failed Open is never dereferenced, and
    // the message is chosen the same way.
    if (!live || !live->sqlite().Seed(kPanelBoard, 0, kPanelEntries - kPanelPlayers, SeedScore, kStartMs)) {
        state.SkipWithError(live ? "seeding failed" : error.c_str());
        return;
    }
    std::vector<std::string> tokens;
    for (int p = 0; p < kPanelPlayers; ++p) {
        services::Request in;
        in.method = "POST";
        in.path = "/v1/players/anonymous";
        const std::string token = nlohmann::json::parse(live->router().Handle(in).body, nullptr, false).value("token", "");
        services::Request add;
        add.method = "POST";
        add.path = fmt::format("/v1/leaderboards/{}/scores", kPanelBoard);
        add.headers.emplace_back("Authorization", "Bearer " + token);
        // Scores 0, 1,000 and so on up to 49,000, one entry per player.
        add.body = fmt::format(R"({{"score":{}}})", p * 1000);
        // The status is not looked at here; an add that did not go in shows up as a short total in
        // the check below.
        live->router().Handle(add);
        tokens.push_back(token);
    }
    services::PageRecord check;
    // One entry is enough to ask for, since the total is the number of interest. This also reads
    // the board once before any timing starts.
    if (!live->store().Page(kPanelBoard, 0, 1, check) || check.total != kPanelEntries) {
        state.SkipWithError("the board does not hold 10,000 entries");
        return;
    }
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<double> ms;
        std::atomic<int> failures{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int p = 0; p < kPanelPlayers; ++p) {
            threads.emplace_back([&, p] {
                std::mt19937 rng(77 + p);
                // Page numbers 0 to 99, so the highest offset is 9,900.
                std::uniform_int_distribution<int> page(0, static_cast<int>(kPanelEntries / 100) - 1);
                std::vector<double> local;
                for (int round = 0; round < kPanelRounds; ++round) {
                    // The own entry first, then a page, as one refresh.
                    for (bool self : {true, false}) {
                        // Built before the clock is read, so unlike in RunLoad the query parsing
                        // is not in the sample.
                        services::Request r;
                        r.method = "GET";
                        r.path = fmt::format("/v1/leaderboards/{}/scores{}", kPanelBoard, self ? "/self" : "");
                        if (!self) r.query = services::ParseQuery(fmt::format("offset={}&limit=100", page(rng) * 100));
                        r.headers.emplace_back("Authorization", "Bearer " + tokens[static_cast<size_t>(p)]);
                        const auto began = Clock::now();
                        if (live->router().Handle(std::move(r)).status != 200) failures.fetch_add(1);
                        // Only pages are sampled. The own-entry reads still count in
                        // requests_per_s and in the failures.
                        if (!self) local.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                    }
                }
                std::lock_guard lock(mutex);
                ms.insert(ms.end(), local.begin(), local.end());
            });
        }
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::sort(ms.begin(), ms.end());
        // Of the 2,000 page samples, p50 is index 1,000 and p99 is index 2,000 * 99 / 100 = 1,980.
        // A sample is stored even for a failed request, so the vector is not empty here.
        state.counters["page_p50_ms"] = ms[ms.size() / 2];
        state.counters["page_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        // Worked out from the constants: 50 * 40 * 2 = 4,000 requests, both kinds together.
        state.counters["requests_per_s"] = static_cast<double>(kPanelPlayers * kPanelRounds * 2) / seconds;
        state.SetIterationTime(seconds);
        if (failures.load() > 0) state.SkipWithError(fmt::format("{} requests failed", failures.load()).c_str());
    }
    // The services are destroyed before their folder is deleted, so the store is not left working
    // on removed files.
    live.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BoardPanelPages50PlayersAt10kEntries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace

// ---- promo codes ----
// 50 players at once redeeming codes over loopback HTTP: a code that pays every time under
// a new request id, a single-use code (paid once, then refused), and a repeated request id
// (answered as its first redemption).

namespace {

// 50 players, 40 rounds and three redemptions a round make 6,000 requests an iteration.
constexpr int kPromoPlayers = 50;
constexpr int kPromoRounds = 40;

// Starts a server with its own code file, signs in one client per player, and checks on each
// redemption that the status is the one its case calls for, 409 included.
void BM_PromoRedeem50PlayersHttp(benchmark::State& state) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / fmt::format("vellisk-bench-promo-{}", ::getpid())).string();
    std::filesystem::remove_all(folder);
    // An ofstream does not create missing folders, so this has to come before the code file is
    // written.
    std::filesystem::create_directories(folder);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the server starts. SPRING24 names no singleUse and is expected below to pay a player
    // once; WELCOME5 switches it off explicitly.
    std::ofstream(folder + "/promoCodes.json")
        << R"({"codes":[{"code":"SPRING24","shards":25},{"code":"WELCOME5","shards":5,"singleUse":false}]})";
    services::ServicesConfig config;
    config.port = 0;
    // A subfolder, so that the store's files and the code file do not mix.
    config.dataDir = folder + "/store";
    config.promoCodesFile = folder + "/promoCodes.json";
    config.keepAliveMs = 30000;
    // Every player signs in from this one loopback address.
    config.limits.guestsPerClientPerMinute = 1 << 20;
    auto server = std::make_unique<services::ServicesServer>(config);
    if (!server->Start()) {
        state.SkipWithError(server->LastError().c_str());
        return;
    }
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int p = 0; p < kPromoPlayers; ++p) {
        auto c = std::make_unique<httplib::Client>(services::ServicesServer::kHost, server->Port());
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        // The sign-in goes out without a token; only afterwards is the token made a default
        // header, so the redemptions belong to this player.
        auto in = c->Post("/v1/players/anonymous", "{}", "application/json");
        const std::string token = in ? nlohmann::json::parse(in->body, nullptr, false).value("token", "") : "";
        if (token.empty()) {
            state.SkipWithError("a player could not sign in");
            return;
        }
        c->set_default_headers({{"Authorization", "Bearer " + token}});
        clients.push_back(std::move(c));
    }
    // What the name says: the codes are there and pay.
    if (auto first = clients[0]->Post("/v1/promo/redeem", R"({"code":"WELCOME5","requestId":"warm"})", "application/json");
        !first || first->status != 200) {
        state.SkipWithError("the promo codes were not seeded");
        return;
    }
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<double> ms;
        std::atomic<int> failures{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int p = 0; p < kPromoPlayers; ++p) {
            // One thread per player and one client per thread, so no connection is shared.
            threads.emplace_back([&, p] {
                std::vector<double> local;
                httplib::Client& c = *clients[static_cast<size_t>(p)];
                for (int round = 0; round < kPromoRounds; ++round) {
                    // For example p3r7: new for each player and round, which is what lets WELCOME5
                    // pay again.
                    const std::string id = fmt::format("p{}r{}", p, round);
                    // For player 3 in round 0: id p3r0 pays welcome5, sent in lower case; id s3
                    // uses up SPRING24; p3r0x is a new id for a spent code and must get 409. From
                    // round 1 on s3 is a repeat and still gets 200. The order matters: were the x
                    // request sent before s3 in round 0, it would take the single use and both
                    // expectations would fail.
                    const std::pair<std::string, int> asks[] = {
                        {fmt::format(R"({{"code":"welcome5","requestId":"{}"}})", id), 200},
                        {R"({"code":"SPRING24","requestId":"s)" + std::to_string(p) + "\"}", 200},  // the same id: first answer
                        {fmt::format(R"({{"code":"SPRING24","requestId":"{}x"}})", id), 409},  // once is all
                    };
                    for (const auto& [body, want] : asks) {
                        const auto began = Clock::now();
                        auto res = c.Post("/v1/promo/redeem", body, "application/json");
                        // The body is sent again with the same request id, so if the first attempt
                        // was carried out and only its answer was lost, the repeat is answered
                        // from it instead of paying twice. Both attempts are in one sample.
                        if (!res) res = c.Post("/v1/promo/redeem", body, "application/json");  // a closed keep-alive
                        local.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                        // A refusal with 409 counts as success where it is wanted, and a 200 there
                        // counts as a failure.
                        if (!res || res->status != want) failures.fetch_add(1);
                    }
                }
                std::lock_guard lock(mutex);
                ms.insert(ms.end(), local.begin(), local.end());
            });
        }
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::sort(ms.begin(), ms.end());
        // With 6,000 samples, p50 is index 3,000 and p99 is index 5,940.
        state.counters["redeem_p50_ms"] = ms[ms.size() / 2];
        state.counters["redeem_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["requests_per_s"] = static_cast<double>(ms.size()) / seconds;
        state.counters["failures"] = failures.load();
        state.SetIterationTime(seconds);
        if (failures.load() > 0) state.SkipWithError(fmt::format("{} redemptions failed", failures.load()).c_str());
    }
    // Stopped and destroyed before the folder goes, since the store lies inside it.
    server->Stop();
    server.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PromoRedeem50PlayersHttp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace

// ---- the cloud store and account sign-ins ----
// 50 players at once over loopback HTTP, each holding 2,000 cloud items: every round a
// guarded save of 20 items (300,000 bytes, with the locks it was answered last), a load
// of all its items (pages joined) and a poll of its pending account sign-in. A save the
// server sheds (503: more large bodies at once than it holds) is sent again, as the game
// does; "shed_503" counts them.

namespace {

// The load per iteration is 50 * 6 = 300 saves, 300 full loads and 300 polls; a load counts as
// several requests when it takes several pages.
constexpr int kCloudPlayers = 50;
constexpr int kCloudRounds = 6;
constexpr int kCloudItemsHeld = 2000;
constexpr int kCloudBatchItems = 20;
constexpr size_t kCloudBatchBytes = 300000;

// One player's connection and what it must remember between requests. A single thread at a time
// uses it: the set-up thread first, then, after the join, the load thread of the same index, so it
// needs no lock.
struct CloudPlayer {
    std::unique_ptr<httplib::Client> http;
    // Index i belongs to key save_batch_i. Empty means no lock is known yet, and the item is then
    // sent without one.
    std::vector<std::string> locks;  // of the batch's keys
    std::string signIn;              // the poll path
    std::string pollBody;
};

// "next" of a load page, or empty; the items it held are counted into `items`.
std::string CloudPage(const std::string& body, size_t& items) {
    // Parsing without exceptions: a body that is not JSON gives a discarded value, which the
    // is_object test below turns away.
    const auto j = nlohmann::json::parse(body, nullptr, false);
    // The mark for an unreadable page, distinct from the empty string of the last page. Callers
    // stop on either, and the item count then comes out short.
    if (!j.is_object() || !j.contains("results")) return "!";
    items += j["results"].size();
    return j.value("next", "");
}

// Sets up 50 players over their own connections, checks one of them page by page, and then runs
// rounds of save, load and poll on a thread per player, keeping separate timings for the three.
void BM_Cloud50PlayersHttp(benchmark::State& state) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / fmt::format("vellisk-bench-cloud-{}", ::getpid())).string();
    std::filesystem::remove_all(folder);
    services::ServicesConfig config;
    config.port = 0;
    config.dataDir = folder;
    config.keepAliveMs = 30000;
    // Every player signs in (and asks for a sign-in) from this one loopback address.
    config.limits.guestsPerClientPerMinute = 1 << 20;
    config.limits.signInRequestsPerClientPerMinute = 1 << 20;
    auto server = std::make_unique<services::ServicesServer>(config);
    if (!server->Start()) {
        state.SkipWithError(server->LastError().c_str());
        return;
    }
    // Sized before the threads start and not resized after, so the reference each thread holds to
    // its element stays valid.
    std::vector<CloudPlayer> players(kCloudPlayers);
    // 300,000 / 20 - 16 = 14,984 characters. With a 13-character key such as save_batch_07 an item
    // comes to 14,997, and the batch to 299,940 before the JSON around it, just under 300,000.
    const std::string value(kCloudBatchBytes / kCloudBatchItems - 16, 'v');
    std::atomic<int> setupFailures{0};
    {
        std::vector<std::thread> threads;
        for (int p = 0; p < kCloudPlayers; ++p) {
            threads.emplace_back([&, p] {
                CloudPlayer& pl = players[static_cast<size_t>(p)];
                pl.http = std::make_unique<httplib::Client>(services::ServicesServer::kHost, server->Port());
                pl.http->set_keep_alive(true);
                pl.http->set_tcp_nodelay(true);
                // Thirty seconds, so that a slow answer under load is measured and not taken for a
                // lost connection.
                pl.http->set_read_timeout(30, 0);
                auto in = pl.http->Post("/v1/players/anonymous", "{}", "application/json");
                const std::string token = in ? nlohmann::json::parse(in->body, nullptr, false).value("token", "") : "";
                // Ends this player's set-up only. The cast to void lets the counting and the
                // return share a statement; the main thread looks at the count after the join.
                if (token.empty()) return void(setupFailures.fetch_add(1));
                pl.http->set_default_headers({{"Authorization", "Bearer " + token}});
                // 2,000 items in 20 requests of 100, under the keys save_held_0000 to
                // save_held_1999. These keys are not written again, so the held count stays fixed.
                for (int first = 0; first < kCloudItemsHeld; first += 100) {
                    nlohmann::json items = nlohmann::json::array();
                    for (int i = first; i < first + 100; ++i)
                        items.push_back({{"key", fmt::format("save_held_{:04}", i)}, {"value", std::string(100, 'h')}});
                    auto r = pl.http->Post("/v1/cloud/items", nlohmann::json{{"mode", "forced"}, {"items", items}}.dump(),
                                           "application/json");
                    if (!r || r->status != 200) return void(setupFailures.fetch_add(1));
                }
                // Gives one empty lock per batch key. The load indexes this vector by item number,
                // so it must have its 20 places before the first round.
                pl.locks.assign(kCloudBatchItems, "");
                auto req = pl.http->Post("/v1/accounts/sign-in-requests", "{}", "application/json");
                const auto j = req ? nlohmann::json::parse(req->body, nullptr, false) : nlohmann::json();
                if (!j.is_object() || !j.contains("requestId")) return void(setupFailures.fetch_add(1));
                // The sign-in is opened once and nothing here completes it, so each round polls
                // the same pending request with the same secret.
                pl.signIn = "/v1/accounts/sign-in-requests/" + j["requestId"].get<std::string>() + "/poll";
                pl.pollBody = nlohmann::json{{"pollSecret", j["pollSecret"]}}.dump();
            });
        }
        for (auto& t : threads) t.join();
    }
    // What the name says: every player holds its 2,000 items and has a sign-in pending.
    size_t held = 0;
    // Follows the "next" key from page to page for the first player only; the other players are
    // vouched for by their set-up failures. A bad answer ends the walk early, and the count below
    // then does not match.
    for (std::string after;;) {
        auto r = players[0].http->Get(after.empty() ? "/v1/cloud/items" : "/v1/cloud/items?after=" + after);
        if (!r || r->status != 200) break;
        after = CloudPage(r->body, held);
        if (after.empty() || after == "!") break;
    }
    if (setupFailures.load() > 0 || held != static_cast<size_t>(kCloudItemsHeld)) {
        state.SkipWithError(fmt::format("set-up failed ({} failures, {} items held)", setupFailures.load(), held).c_str());
        return;
    }
    // Part of the request ids, so a second iteration would not repeat those of the first. With the
    // one iteration registered below it stays at 1.
    int repetition = 0;
    for (auto _ : state) {
        ++repetition;
        std::mutex mutex;
        std::vector<double> saveMs, loadMs, pollMs;
        std::atomic<int> failures{0}, shed{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int p = 0; p < kCloudPlayers; ++p) {
            threads.emplace_back([&, p] {
                CloudPlayer& pl = players[static_cast<size_t>(p)];
                std::vector<double> saves, loads, polls;
                // Runs one call, files its duration under the given kind and passes the result on,
                // so a call that retries or waits inside counts as a single sample.
                auto timed = [](std::vector<double>& into, auto&& call) {
                    const auto began = Clock::now();
                    auto res = call();
                    into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                    return res;
                };
                for (int round = 0; round < kCloudRounds; ++round) {
                    nlohmann::json items = nlohmann::json::array();
                    for (int i = 0; i < kCloudBatchItems; ++i) {
                        nlohmann::json item{{"key", fmt::format("save_batch_{:02}", i)}, {"value", value}};
                        // In the first round the items go out without a lock, as the keys do not
                        // exist yet; later each carries the lock answered by the save before.
                        if (!pl.locks[static_cast<size_t>(i)].empty()) item["writeLock"] = pl.locks[static_cast<size_t>(i)];
                        items.push_back(std::move(item));
                    }
                    // Put together before the timing starts, and reused unchanged for a resend, so
                    // all attempts of one save carry the same id, for example p3r2x1.
                    const std::string body =
                        nlohmann::json{{"mode", "guarded"}, {"requestId", fmt::format("p{}r{}x{}", p, round, repetition)}, {"items", items}}.dump();
                    // Past its count of large bodies at once the server sheds one with 503, and the
                    // game's client sends it again after a pause: so does a player here, the
                    // time to the answer counting the wait.
                    auto saved = timed(saves, [&] {
                        auto res = pl.http->Post("/v1/cloud/items", body, "application/json");
                        // Only a 503 is sent again. The pauses grow from 10 ms to 200 ms, at most
                        // 2,100 ms over 20 retries; a save still shed after that, or left without
                        // an answer, is counted as a failure below.
                        for (int retry = 0; retry < 20 && res && res->status == 503; ++retry) {
                            shed.fetch_add(1);
                            std::this_thread::sleep_for(std::chrono::milliseconds(10 + 10 * retry));
                            res = pl.http->Post("/v1/cloud/items", body, "application/json");
                        }
                        return res;
                    });
                    if (!saved || saved->status != 200) {
                        failures.fetch_add(1);
                    } else {
                        const auto answer = nlohmann::json::parse(saved->body, nullptr, false);
                        // Results are matched to keys by position, in the order the items were
                        // sent. Each accepted save replaces the locks; a failed one leaves them as
                        // they were.
                        for (size_t i = 0; i < answer["results"].size() && i < pl.locks.size(); ++i)
                            pl.locks[i] = answer["results"][i].value("writeLock", "");
                    }
                    size_t count = 0;
                    std::string after;
                    // Each page is a sample of its own, so load_page is the time of one page and
                    // not of a whole load.
                    do {
                        const std::string path = after.empty() ? "/v1/cloud/items" : "/v1/cloud/items?after=" + after;
                        auto page = timed(loads, [&] { return pl.http->Get(path); });
                        if (!page || page->status != 200) {
                            failures.fetch_add(1);
                            break;
                        }
                        after = CloudPage(page->body, count);
                    } while (!after.empty() && after != "!");
                    // 2,000 held items plus the 20 of the batch, 2,020 in each round because the
                    // batch overwrites its own keys. A load cut short by a bad page fails here as
                    // well.
                    if (count != static_cast<size_t>(kCloudItemsHeld + kCloudBatchItems)) failures.fetch_add(1);
                    auto polled = timed(polls, [&] { return pl.http->Post(pl.signIn, pl.pollBody, "application/json"); });
                    if (!polled || polled->status != 200) failures.fetch_add(1);
                }
                std::lock_guard lock(mutex);
                saveMs.insert(saveMs.end(), saves.begin(), saves.end());
                loadMs.insert(loadMs.end(), loads.begin(), loads.end());
                pollMs.insert(pollMs.end(), polls.begin(), polls.end());
            });
        }
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Sorts one kind's samples and writes its two percentiles; it needs at least one sample.
        // For the 300 saves, p50 is index 150 and p99 is index 297.
        auto quote = [&](const char* name, std::vector<double>& ms) {
            std::sort(ms.begin(), ms.end());
            state.counters[fmt::format("{}_p50_ms", name)] = ms[ms.size() / 2];
            state.counters[fmt::format("{}_p99_ms", name)] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        };
        // A save counts once however often it was shed; the resends show only in shed_503 and in
        // the save's time.
        const size_t requests = saveMs.size() + loadMs.size() + pollMs.size();
        quote("save", saveMs);
        quote("load_page", loadMs);
        quote("poll", pollMs);
        state.counters["requests_per_s"] = static_cast<double>(requests) / seconds;
        state.counters["failures"] = failures.load();
        state.counters["shed_503"] = shed.load();
        state.SetIterationTime(seconds);
        if (failures.load() > 0) state.SkipWithError(fmt::format("{} cloud requests failed", failures.load()).c_str());
    }
    // Stop, destroy, delete, in that order, because the store is in the folder.
    server->Stop();
    server.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Cloud50PlayersHttp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace

// ---- the weekday boards' archive and its grants, and reading versions (leaderboards) ----
// A Tuesday board of 10,000 entries archived at its window's end, with the grant job writing
// every ranked player's protected grant; then 50 players at once list the versions, read their
// own entry in the version and pages of 100 of it, as the reward resolution and the archived
// board view do. Straight through the router.

namespace {

// The same sizes as the panel benchmark: 100 pages of 100 entries, read by 50 players over 40
// rounds.
constexpr int64_t kArchiveEntries = 10'000;
constexpr int kArchivePlayers = 50;
constexpr int kArchiveRounds = 40;
constexpr int64_t kTuesdayMs = kStartMs + 2 * 86'400'000LL;  // 2026-12-29 08:00 UTC

// A board with its services, its clock and the tokens of its players. FillTuesdayBoard fills it,
// ArchiveAtWindowEnd then sets versionId; the second needs the first to have succeeded, since it
// uses live and tokens[0].
struct ArchivedBoard {
    std::string folder;
    std::unique_ptr<services::Services> live;
    // Shared because the services' clock function holds a copy of the pointer, so the time can be
    // moved from here while they run. It starts at one hour into Tuesday's window.
    std::shared_ptr<std::atomic<int64_t>> now = std::make_shared<std::atomic<int64_t>>(kTuesdayMs + 3'600'000);
    std::vector<std::string> tokens;
    std::string versionId;
};

// Builds a request the way the router takes it. An empty token leaves the Authorization header
// out, which is how the sign-in is sent.
services::Request Asked(const std::string& method, const std::string& path, const std::string& token,
                        const std::string& query = {}, const std::string& body = {}) {
    services::Request r;
    r.method = method;
    r.path = path;
    r.query = services::ParseQuery(query);
    r.body = body;
    if (!token.empty()) r.headers.emplace_back("Authorization", "Bearer " + token);
    return r;
}

// The board filled inside Tuesday's window; empty error when it holds what the name says.
std::string FillTuesdayBoard(ArchivedBoard& b, const char* name) {
    // The caller's name is in the path, so the two benchmarks that use this do not share a folder
    // within a process.
    b.folder = (std::filesystem::temp_directory_path() / fmt::format("vellisk-bench-{}-{}", name, ::getpid())).string();
    std::filesystem::remove_all(b.folder);
    std::string error;
    services::ServiceEnv env;
    env.nowMs = [now = b.now] { return now->load(); };
    b.live = services::Services::Open(b.folder, env, error);
    if (!b.live) return error;
    // 9,950 seeded entries, stamped with the clock's present time inside the window; the 50
    // players below complete the 10,000.
    if (!b.live->sqlite().Seed("EW_TUE", 0, kArchiveEntries - kArchivePlayers, SeedScore, b.now->load()))
        return "seeding failed";
    for (int p = 0; p < kArchivePlayers; ++p) {
        const std::string token =
            nlohmann::json::parse(b.live->router().Handle(Asked("POST", "/v1/players/anonymous", {})).body, nullptr, false)
                .value("token", "");
        // The answer is not checked; a missing entry is caught by the total below.
        b.live->router().Handle(Asked("POST", "/v1/leaderboards/EW_TUE/scores", token, {}, fmt::format(R"({{"score":{}}})", p * 1000)));
        b.tokens.push_back(token);
    }
    services::PageRecord check;
    if (!b.live->store().Page("EW_TUE", 0, 1, check) || check.total != kArchiveEntries)
        return "the board does not hold 10,000 entries";
    return {};
}

// The window's end passes; the first request archives and grants. Empty error when it did.
std::string ArchiveAtWindowEnd(ArchivedBoard& b) {
    // Moves the clock 24 hours past the window's start, to its very end. Entries must be in before
    // this, since later adds would fall outside the Tuesday window.
    b.now->store(kTuesdayMs + 86'400'000LL);
    // Archiving and granting happen inside this one call, so when it returns the version must
    // exist with its grants written; the rest of the function only checks that.
    const services::Response listed = b.live->router().Handle(Asked("GET", "/v1/leaderboards/EW_TUE/versions", b.tokens[0]));
    const auto versions = nlohmann::json::parse(listed.body, nullptr, false);
    // The tests run from the outside in, so the first result is read only once exactly one is
    // known to be there.
    if (listed.status != 200 || !versions.contains("results") || versions["results"].size() != 1 ||
        versions["results"][0].value("total", 0) != kArchiveEntries)
        return "no version of 10,000 entries: " + listed.body;
    b.versionId = versions["results"][0].value("id", "");
    std::vector<services::VersionRecord> pending;
    // An empty list means no version is still waiting for its grants.
    if (!b.live->store().UngrantedVersions(pending) || !pending.empty()) return "the version was not granted";
    services::PlayerItem grant;
    // A sample: one seeded player's protected item, whose key is made from the version id, stands
    // for the rest.
    if (b.live->store().ProtectedItem("seed000000000", "ew_reward_grant_" + b.versionId, grant) != services::Lookup::Found)
        return "a ranked player has no grant";
    return {};
}

// Times the move past the window's end. A board's window is archived just once, so each iteration
// fills a new board first, outside the clock.
void BM_EternalBoardArchiveWithGrantsAt10kEntries(benchmark::State& state) {
    for (auto _ : state) {
        ArchivedBoard b;
        if (std::string why = FillTuesdayBoard(b, "archive"); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        const auto start = Clock::now();
        // The timed span holds the archiving request and also the few checks after it.
        std::string why = ArchiveAtWindowEnd(b);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["grants_per_s"] = static_cast<double>(kArchiveEntries) / seconds;
        // Cleaned up before the error is reported, so a failed run leaves no folder behind either.
        b.live.reset();
        std::filesystem::remove_all(b.folder);
        if (!why.empty()) state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_EternalBoardArchiveWithGrantsAt10kEntries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

// Archives one board before the loop and then only reads from it, so the load does not change what
// it measures.
void BM_EternalVersions50PlayersAt10kEntries(benchmark::State& state) {
    ArchivedBoard b;
    std::string why = FillTuesdayBoard(b, "versions");
    if (why.empty()) why = ArchiveAtWindowEnd(b);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<double> ms;
        std::atomic<int> failures{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (int p = 0; p < kArchivePlayers; ++p) {
            threads.emplace_back([&, p] {
                std::mt19937 rng(91 + p);
                std::uniform_int_distribution<int> page(0, static_cast<int>(kArchiveEntries / 100) - 1);
                const std::string& token = b.tokens[static_cast<size_t>(p)];
                const std::string version = "/v1/leaderboards/EW_TUE/versions/" + b.versionId;
                std::vector<double> local;
                for (int round = 0; round < kArchiveRounds; ++round) {
                    // Three requests a round: the list of versions, the player's own entry in the
                    // version, and a random page of it.
                    for (int kind = 0; kind < 3; ++kind) {
                        // Only the page case draws a random number, because the conditional
                        // evaluates just the branch it takes. The request is ready before the
                        // clock is read.
                        services::Request r = kind == 0   ? Asked("GET", "/v1/leaderboards/EW_TUE/versions", token, "limit=24")
                                              : kind == 1 ? Asked("GET", version + "/scores/self", token)
                                                          : Asked("GET", version + "/scores", token,
                                                                  fmt::format("offset={}&limit=100", page(rng) * 100));
                        const auto began = Clock::now();
                        if (b.live->router().Handle(std::move(r)).status != 200) failures.fetch_add(1);
                        local.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
                    }
                }
                std::lock_guard lock(mutex);
                ms.insert(ms.end(), local.begin(), local.end());
            });
        }
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::sort(ms.begin(), ms.end());
        // The three kinds share one vector, so these percentiles are over the mix of 50 * 40 * 3 =
        // 6,000 requests.
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["requests_per_s"] = static_cast<double>(kArchivePlayers * kArchiveRounds * 3) / seconds;
        state.SetIterationTime(seconds);
        if (failures.load() > 0) state.SkipWithError(fmt::format("{} requests failed", failures.load()).c_str());
    }
    // The services go first, then the folder their store is in.
    b.live.reset();
    std::filesystem::remove_all(b.folder);
}
BENCHMARK(BM_EternalVersions50PlayersAt10kEntries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace

// ---- the cloud bridge's interval upload (cloud save) ----
// A linked player with a 2,000-key save changes 20 keys; the auto-flush loop's upload
// sends the whole save in guarded batches of 20 with the manifest last, through the
// game's own services in process, frame by frame as the game runs it.
#include "app/save/PP.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/net/Http.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"
#include "engine/platform/UrlOpener.h"
#include "services/CloudPrefsBridgeBody.h"
#include "services/ServicesClient.h"
#include "tools/InProcessServices.h"

namespace {

// Every request of the run goes to the services in process, never to a socket.
class InProcessClient final : public engine::IHttpClient {
public:
    // The network settings are read anew on each call, so a change made during set-up applies from
    // the next request on.
    engine::Task<engine::HttpResponse> Send(engine::HttpRequest request) override {
        return engine::InProcessNetwork(engine::NetSettings::Current()).Send(std::move(request));
    }
    engine::Task<engine::HttpResponse> Probe(std::string_view url, int timeoutSeconds) override {
        return engine::InProcessNetwork(engine::NetSettings::Current()).Probe(url, timeoutSeconds);
    }
};

// Drives the engine from this thread until the task completes; the task moves on only while frames
// are stepped. Gives up after 20,000 frames of 0.02 s, 400 seconds of game time. True means
// completed, not succeeded, so callers must still look at the result.
template <class T>
bool StepUntil(const engine::Task<T>& task, int frames = 20000) {
    for (int i = 0; i < frames && !task.IsCompleted(); ++i) engine::Engine::Step(0.02f);
    return task.IsCompleted();
}

// Boots just enough of the game to sign in, link an account and upload a save once; each iteration
// then changes 20 keys and times the next upload. Much of this state is global to the process,
// hence the resets at both ends.
void BM_CloudIntervalUploadOf2000KeysWith20Changed(benchmark::State& state) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / fmt::format("vellisk-bench-cloudsave-{}", ::getpid())).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The old engine state is dropped and the preferences released before the data folder is
    // pointed at the new place, so nothing of an earlier benchmark is carried into this save.
    engine::Application::ResetForTests();
    engine::PrefStore::SetDefault(nullptr);
    engine::DataFolder::Set(folder);
    // The engine's log is echoed only when BENCH_LOG is set in the environment; its value does not
    // matter.
    engine::Log::SetEchoToStderr(std::getenv("BENCH_LOG") != nullptr);
    engine::Http::SetClient(std::make_shared<InProcessClient>());
    // Static, so the capture-free clock function below can use it after this scope.
    static const engine::DateTime morning = *engine::DateTime::FromParts(2026, 1, 6, 9, 0, 0, 0, engine::DateTimeKind::Utc);
    // Wall time starts at nine on 6 January 2026 and advances with the engine's own running time,
    // independent of the machine's date.
    engine::WallClock::SetSource([] { return morning + engine::TimeSpan::FromSeconds(engine::Time::realtimeSinceStartupAsDouble()); });
    services::ServerLog::SetSink([](std::string_view) {});
    CloudPrefsBridge::FillShellHooks();  // as the boot scene, which this skips, does
    CloudPrefsBridgeBody::SetCloudSavePausedForTests(false);
    // The account sign-in is set to go through by itself without delay; together with the launcher
    // below, which reports success and opens nothing, no browser is needed.
    engine::SettingsFile::SetCurrent(nlohmann::json{{"services_browser_sign_in", "auto"}, {"services_browser_sign_in_delay_ms", 0}});
    engine::UrlOpener::SetLauncher([](const std::string&) { return true; });
    std::string error;
    auto live = vellisk::ServeServicesInProcess(folder + "/services", 5, error, false);
    if (!live) {
        state.SkipWithError(error.c_str());
        return;
    }
    ServicesClient* client = ServicesClient::EnsureInstance();
    // The order matters: a guest is signed in first, then the account, and only then are the two
    // linked. The outcomes are not tested step by step but are listed in the message if the first
    // upload fails.
    const auto signedIn = client->EnsureSignedIn();
    StepUntil(signedIn);
    const auto opened = client->StartAccountSignIn();
    StepUntil(opened);
    // Up to 100 more frames, 2 seconds of game time, for the account to show as signed in after
    // the start call has completed.
    for (int i = 0; i < 100 && !client->AccountSignedIn(); ++i) engine::Engine::Step(0.02f);
    const auto linked = client->LinkAccount();
    StepUntil(linked);
    // Lengths run from 40 to 99 characters and repeat every 60 keys: i = 59 gives 99, i = 60 gives
    // 40 again. Written before the bridge is started, so the first upload finds the whole save.
    for (int i = 0; i < 2000; ++i) PP::SetString("save_key_" + std::to_string(i), std::string(40 + i % 60, 'v'));
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    CloudPrefsBridgeTuning tuning = bridge->Tuning();
    // 1,000,000 seconds is over 11 days, so the loop's own flush does not fall into a measured
    // upload.
    tuning.ppFlushIntervalSeconds = 1e6f;  // the benchmark calls the loop's upload itself
    bridge->SetTuning(tuning);
    StepUntil(CloudPrefsBridgeBody::WhenReady());
    // The first upload, with the full save, is left out of the timing. Its result is read only
    // once StepUntil has confirmed that the task is complete.
    const auto seeded = bridge->FlushPPToCloudAsync("interval");
    if (!bridge->IsCloudSaveReady() || !StepUntil(seeded) || !seeded.Result()) {
        state.SkipWithError(fmt::format("the linked player's first upload did not go through (signed in {}, opened {} {}, account {}, linked {}, ready {})",
                                        client->SignedIn(), opened.IsCompleted() && opened.Result().Succeeded(), opened.Result().failure.message, client->AccountSignedIn(), linked.IsCompleted() && linked.Result().Succeeded(),
                                        bridge->IsCloudSaveReady())
                                .c_str());
        return;
    }
    const auto cloud = client->LoadCloudItems();
    StepUntil(cloud);
    // The 2,000 keys written above and at least two items more; a lower number means the upload
    // did not store the save in full.
    if (!cloud.Result().Succeeded() || cloud.Result().value->size() < 2002) {
        state.SkipWithError("the cloud does not hold the 2,000-key save");
        return;
    }
    int round = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        ++round;
        // Touches keys 0, 100 and so on to 1,900. The round is in the value, as in changed-2-5, so
        // each iteration makes a real change; the writes come before the clock starts.
        for (int i = 0; i < 20; ++i) PP::SetString("save_key_" + std::to_string(i * 100), fmt::format("changed-{}-{}", round, i));
        const auto start = Clock::now();
        const int64_t before = engine::Time::frameCount();
        // The same call with the same reason as the first upload, so what is measured is the path
        // the interval takes.
        const auto upload = bridge->FlushPPToCloudAsync("interval");
        const bool done = StepUntil(upload);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Frames are counted beside the time, since an upload is spread over frames and its length
        // in frames does not depend on the machine's speed alone.
        frames += engine::Time::frameCount() - before;
        if (!done || !upload.Result()) {
            state.SkipWithError("an upload failed");
            break;
        }
    }
    // The mean over the iterations; the max avoids dividing by zero if none was completed.
    state.counters["frames_per_upload"] = static_cast<double>(frames) / std::max<int64_t>(1, state.iterations());
    // The game side is torn down before the services it talks to, and the folder goes last. The
    // clock, log sink and data folder are put back because they belong to the process and other
    // benchmarks may follow.
    engine::Application::ResetForTests();
    live.reset();
    engine::WallClock::ResetSource();
    services::ServerLog::SetSink(nullptr);
    engine::PrefStore::SetDefault(nullptr);
    engine::DataFolder::Reset();
    std::filesystem::remove_all(folder);
}
// Unlike the others this runs five iterations in one entry, because the costly set-up is done once
// and each iteration is a single upload.
BENCHMARK(BM_CloudIntervalUploadOf2000KeysWith20Changed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
