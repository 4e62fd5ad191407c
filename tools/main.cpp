// vellisk: the game program. Parses the command line, boots the game through
// its start-up phases and runs the frame loop, in a window or headless.
#include <CLI/CLI.hpp>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/LaunchOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunSummary.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/data/DataFolderLock.h"
#include "engine/data/DateTime.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetSettings.h"
#include "engine/platform/DeepLinks.h"
#include "engine/render/WindowHost.h"
#include "server/DevClock.h"
#include "server/LocalServices.h"
#include "server/ServerLog.h"
#include "tools/InProcessServices.h"

#ifndef VELLISK_CONTENT_DIR
#define VELLISK_CONTENT_DIR "data"
#endif

namespace {

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vellisk";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/vellisk";
    return "./vellisk-data";
}

// SIGTERM and SIGINT end the game as closing its window does: the loop stops, the world hears
// it is quitting and the store commits, so a stopped run keeps everything it earned. The
// handler only sets flags; installed before the window opens, SDL leaves it in place.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int sig) {
    stopSignal = sig;
    engine::Application::Quit();
}

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Files the game leaves in its data folder on every run (its log, the folder lock, the local
// services' data, a store moved aside). Beside them a missing or empty store is lost
// progress, not a first start. Looked at before this run writes any of them.
bool GameHasRunIn(const std::string& folder) {
    std::error_code ec;
    for (const char* name : {"vellisk.log", engine::DataFolderLock::kFileName, "services", "prefs.db.corrupt.1"})
        if (std::filesystem::exists(std::filesystem::path(folder) / name, ec)) return true;
    return false;
}

// The boot builds a whole scene in a few milliseconds on fresh heap: in 4 KB pages that is
// thousands of page faults. The heap is grown once by a large step and that step is offered to
// the kernel for 2 MB pages (a no-op where it has none); growth past it is as before.
void GrowHeapInLargePages() {
    constexpr size_t kStep = size_t{64} << 20;
    mallopt(M_TOP_PAD, static_cast<int>(kStep));
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    // Blocks under the mmap threshold until one no longer fits the heap's top: that one grows it.
    void* held[8];
    int n = 0;
    while (n < 8 && reinterpret_cast<uintptr_t>(sbrk(0)) == before) held[n++] = malloc(96 * 1024);
    for (int i = 0; i < n; ++i) free(held[i]);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t start = (before + page - 1) & ~(page - 1);
    if (after > start) madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

// When main began: the log says how long the first frame past the boot scene took from there.
std::chrono::steady_clock::time_point mainStart;
double mainStartCpuMs = 0;

// CPU time of the calling thread: the window's stamp holds the boot's specified waits, so the
// log also says how long the main thread was busy up to that frame.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Called after each frame: true once the first whole frame of the game scene has run.
bool NoteFirstGameFrame(bool& swapped) {
    const auto* scene = engine::SceneManager::GetActiveScene();
    if (!scene || scene->buildIndex() <= 0) return false;
    if (!swapped) {  // the frame that swapped the scene in ends here; the next is its first
        swapped = true;
        return false;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainStart).count();
    char text[128];
    std::snprintf(text, sizeof text, "[boot] first frame of \"%s\" done %.1f ms after main (main thread busy %.1f ms)",
                  scene->name().c_str(), ms, ThreadCpuMs() - mainStartCpuMs);
    engine::Log::Info(text);
    return true;
}

int RunHeadless(const engine::LaunchOptions& options) {
    auto wallStart = std::chrono::steady_clock::now();
    engine::Engine::SetHeadlessStep(true);
    double target = options.seconds;
    bool inGame = false, swapped = false;
    while (!engine::Application::QuitRequested()) {
        if (target > 0 && engine::Time::realtimeSinceStartupAsDouble() + 1e-9 >= target) break;
        engine::Engine::Step(options.frameDelta);
        if (!inGame) inGame = NoteFirstGameFrame(swapped);
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    int frames = engine::Time::frameCount();
    std::string extra = engine::RunSummary::Line();
    std::printf("vellisk headless: simulated=%.1fs frames=%d fps_wall=%.0f scene=%s%s%s\n",
                engine::Time::realtimeSinceStartupAsDouble(), frames, wall > 0 ? frames / wall : 0.0,
                engine::SceneManager::GetActiveScene() ? engine::SceneManager::GetActiveScene()->name().c_str() : "-",
                extra.empty() ? "" : " ", extra.c_str());
    std::fflush(stdout);
    return 0;
}

// A game started on its own (no services URL on the command line or in the settings
// file) serves the local services itself, so the program alone is the whole game. It
// believes a server on the default address only when that server proves to be its own
// (the key in its data folder, server/LocalServices.h); any other it leaves alone and
// serves its own on a free port. A given URL is never replaced.
// A development build's `--dev-date-offset-hours` moves that server's "Date".
void StartOwnServicesIfNeeded(engine::LaunchOptions& o, services::LocalServices& local, double dateOffsetHours) {
    if (o.headless || !o.servicesUrl.empty()) return;  // headless runs answer in process already
    if (!engine::SettingsFile::Text(engine::SettingsFile::Current(), "services_url", "").empty()) return;
    local.SetPromoCodesFile(o.contentDir + "/promoCodes.json");
    std::string why;
    const std::string key = services::LocalServices::ProofKey(o.dataDir, why);
    if (key.empty()) engine::Log::Warning("[services] no proof key (" + why + "); the game's own server proves nothing");
    const int port = engine::NetSettings::kDefaultPort;
    const std::string defaultUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
    switch (local.StartUnlessProven(port, o.dataDir + "/services", key,
                                    services::ShiftedClock(services::OffsetHours(dateOffsetHours)))) {
        case services::LocalServices::Outcome::Proven:
            engine::Log::Info("[services] using this game's own services already at " + defaultUrl);
            o.servicesUrl = defaultUrl;
            break;
        case services::LocalServices::Outcome::Started:
            engine::Log::Info("[services] serving the local services at " + local.BaseUrl());
            o.servicesUrl = local.BaseUrl();
            break;
        case services::LocalServices::Outcome::StartedElsewhere:
            engine::Log::Info("[services] the server at " + defaultUrl +
                              " did not prove to be this game's own; serving the local services at " + local.BaseUrl());
            o.servicesUrl = local.BaseUrl();
            break;
        case services::LocalServices::Outcome::Failed:
            // Whatever answers on the default address is not known to be ours: stay offline.
            engine::Log::Warning("[services] could not start the local services: " + local.LastError() +
                                 "; playing without the services");
            o.servicesUrl = "http://127.0.0.1:1/";
            break;
    }
    if (o.timeUrl.empty() && engine::SettingsFile::Text(engine::SettingsFile::Current(), "time_url", "").empty())
        o.timeUrl = o.servicesUrl;
    if (o.probeUrl.empty() && engine::SettingsFile::Text(engine::SettingsFile::Current(), "probe_url", "").empty())
        o.probeUrl = o.servicesUrl + "generate_204";
    engine::NetSettings::Reload();
}

// A headless run without a services URL answers the services in process.
std::unique_ptr<services::Services> ServeInProcess(const engine::LaunchOptions& o) {
    if (!engine::InProcessNetwork::Selected()) return nullptr;
    std::string error;
    auto live = vellisk::ServeServicesInProcess(o.dataDir + "/services", o.seed, error, true,
                                                o.contentDir + "/promoCodes.json");
    if (!live) engine::Log::Warning("[services] the in-process services are unavailable: " + error);
    return live;
}

}  // namespace

int main(int argc, char** argv) {
    mainStart = std::chrono::steady_clock::now();
    mainStartCpuMs = ThreadCpuMs();
    GrowHeapInLargePages();
    engine::Application::SetCommandLine(argc, argv);
    CLI::App cli{"Vellisk - an idle tower-defence role-playing game"};
    auto& o = engine::LaunchOptions::Current();
    uint32_t seed = o.seed;
    cli.add_flag("--headless", o.headless, "Run without a window, as fast as possible");
    cli.add_option("--seconds", o.seconds, "Headless: simulated seconds to run; with --screenshot: when to capture")->check(CLI::NonNegativeNumber);
    cli.add_option("--data-dir", o.dataDir, "Folder for saves and logs (default: XDG data home/vellisk)");
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random source");
    cli.add_option("--start-utc", o.startUtc, "Headless: wall clock start, ISO 8601 UTC");
    cli.add_option("--screenshot", o.screenshotPath, "Save a PNG of the settled frame and exit");
    cli.add_option("--services-url", o.servicesUrl, "Game-services server base URL");
    cli.add_option("--time-url", o.timeUrl, "Trusted-time source URL");
    cli.add_option("--probe-url", o.probeUrl, "Connectivity probe URL");
    cli.add_option("--link", o.link, "Deep link delivered at launch");
    cli.add_option("--content-dir", o.contentDir, "Designer data folder");
    cli.add_option("--width", o.width, "Window width")->check(CLI::Range(200, 8000));
    cli.add_option("--height", o.height, "Window height")->check(CLI::Range(200, 8000));
    double dateOffsetHours = 0;
    if constexpr (services::kDevClockAllowed)
        cli.add_option("--dev-date-offset-hours", dateOffsetHours,
                       "Development builds: the game's own services stamp \"Date\" this many hours off the system "
                       "clock (headless runs: --start-utc)")
            ->check(CLI::Range(-24.0 * 366, 24.0 * 366));
    cli.set_version_flag("--version", "vellisk " + engine::Application::version(), "Print the version and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help, --version
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        std::fprintf(stderr, "%s", cli.help().c_str());
        return 2;
    }
    o.seed = seed;
    o.seedGiven = seedOpt->count() > 0;
    o.ownServicesDateOffsetHours = dateOffsetHours;
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    if (o.contentDir.empty()) o.contentDir = VELLISK_CONTENT_DIR;

    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "vellisk: cannot create data folder %s: %s\n", o.dataDir.c_str(), ec.message().c_str());
        return 1;
    }
    const bool savesExpected = GameHasRunIn(o.dataDir);
    // Two games on one folder would overwrite each other's saves: the second one stops here.
    std::string lockWhy;
    auto folderLock = engine::DataFolderLock::Acquire(o.dataDir, &lockWhy);
    if (!folderLock) {
        // A link for the game already playing on this folder: hand it over and step aside.
        if (!o.link.empty()) {
            engine::DataFolder::Set(o.dataDir);
            if (engine::DeepLinks::HandOff(o.link)) {
                std::printf("vellisk: handed the link to the game running on %s\n", o.dataDir.c_str());
                return 0;
            }
        }
        std::fprintf(stderr, "vellisk: %s\n", lockWhy.c_str());
        if (!o.headless && o.screenshotPath.empty()) engine::ShowStartupError(lockWhy);
        return 3;
    }
    engine::Log::SetFile(o.dataDir + "/vellisk.log");
    engine::Application::SetHeadless(o.headless);
    engine::Application::SetContentPath(o.contentDir);
    engine::Random::InitState(o.seed);
    engine::DataFolder::Set(o.dataDir);
    // No game held the folder, so a link left here is stale; from now on one may arrive.
    engine::DataFolder::Delete(engine::DeepLinks::kHandOffFileName);
    engine::DeepLinks::WatchHandOffs(true);
    if (!engine::PrefStore::Default().Open(o.dataDir + "/prefs.db", savesExpected))
        engine::Log::Error("Could not open the preference store; playing without saves");
    // Saves commit at most once a second of real time; pause, focus loss, quit and
    // scene swaps commit at once.
    engine::PrefStore::SetCommitInterval(1.0);

    if (o.headless) {
        // The simulated wall clock starts at a fixed instant (or --start-utc) and
        // advances with simulated real time, so a seeded run repeats exactly.
        engine::DateTime start = *engine::DateTime::FromParts(2026, 1, 6, 9, 0, 0, 0, engine::DateTimeKind::Utc);
        if (!o.startUtc.empty()) {
            auto parsed = engine::DateTime::ParseRoundTrip(o.startUtc);
            if (!parsed) {
                std::fprintf(stderr, "vellisk: --start-utc wants an ISO 8601 UTC time such as 2026-01-06T09:00:00.0000000Z\n");
                return 2;
            }
            start = *parsed;
        }
        engine::WallClock::SetSource([start] {
            return start + engine::TimeSpan::FromSeconds(engine::Time::realtimeSinceStartupAsDouble());
        });
        engine::Time::SetBootClock([] { return 1000.0 + engine::Time::realtimeSinceStartupAsDouble(); });
    }

    std::signal(SIGPIPE, SIG_IGN);  // a dropped connection is an error result, not the end of the game
    services::LocalServices localServices;
    StartOwnServicesIfNeeded(o, localServices, dateOffsetHours);
    auto inProcessServices = ServeInProcess(o);

    InstallStopSignals();
    engine::Application::Boot();
    if (stopSignal) engine::Application::Quit();  // asked to stop while booting (boot clears the flag)
    bool inGame = false, swapped = false;
    int code = o.headless ? RunHeadless(o) : engine::RunWindowed(o, [&] {
        if (!inGame) inGame = NoteFirstGameFrame(swapped);
    });
    engine::Application::Shutdown();
    if (inProcessServices) {
        inProcessServices.reset();
        services::ServerLog::SetSink({});
    }
    engine::PrefStore::Default().Flush();
    if (stopSignal) engine::Log::Info(std::string("stopped by ") + (stopSignal == SIGINT ? "SIGINT" : "SIGTERM") + "; saves flushed");
    // An installed update: the folder is free again before the fresh start takes it.
    if (engine::Application::RestartRequested() && !stopSignal) {
        engine::PrefStore::Default().Close();
        engine::Log::SetFile("");
        folderLock.reset();
        engine::Application::RerunIfRequested();
    }
    return code;
}
