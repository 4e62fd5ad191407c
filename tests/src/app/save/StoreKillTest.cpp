// A player's session killed at random moments. A child process plays the real rooms on a
// store file (buys gold upgrades, draws bows, summons and fuses pets, claims placement
// rewards) and says on a pipe after every commit what the store then holds; the test
// SIGKILLs it and reads the file as the next start would. The next child goes on from
// what the last one left, so the kills add up.
//
// With the cloud, the child also keeps its cloud save on vellisk-services, served by a process
// of the test's own on a loopback port the OS picked: the first child links its guest to an
// account (the test fills in the sign-in page), every later one connects, loads and uploads
// while it plays, and the kills cut its uploads wherever they are.
//
// The number of kills: VELLISK_STORE_KILLS (tests/store_kill.sh runs 200 of each and prints
// the figures), else a few dozen.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "armory/BowManager.h"
#include "armory/LevelManager.h"
#include "economy/CurrencyManager.h"
#include "economy/GoldManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "engine/data/WallClock.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/Http.h"
#include "engine/net/NetSettings.h"
#include "engine/platform/UrlOpener.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "pets/PetManagerBody.h"
#include "progression/UpgradeManager.h"
#include "server/ServerLog.h"
#include "server/ServicesServer.h"
#include "services/CloudPrefsBridgeBody.h"
#include "services/ServicesClient.h"
#include "state/RunSaves.h"
#include "src/app/save/SaveTestSupport.h"
#include "src/progression/UpgradeFakes.h"

namespace {

constexpr int kWindows = 40;
// Reward of window i: distinct amounts, so a claim paid twice or not at all shows in the sum.
int RewardOf(int i) { return 10 + i; }
std::string WindowId(int i) {
    char id[32];
    std::snprintf(id, sizeof id, "2026%02d%02d-TUE", 1 + i / 28, 1 + i % 28);
    return id;
}
constexpr const char* kOpsKey = "kill_driver_ops";
constexpr const char* kSeededKey = "kill_driver_seeded";
constexpr const char* kLinkedKey = "kill_driver_linked";
// Starts that found the cloud save waiting for the player's choice (cloud uploads stop then).
constexpr const char* kConflictsKey = "kill_driver_conflicts";
// 2026-01-06 09:00 UTC: where the devices' and the services' clocks start.
constexpr int64_t kStartUnixMs = 1767690000000;

// ---- the services, in a process of their own -------------------------------------------

// Forked before any child of the game, so no server thread is ever copied into one. Its clock
// starts at kStartUnixMs and runs with the monotonic time.
struct ServerChild {
    pid_t pid = -1;
    int port = 0;
};

ServerChild StartServer(const std::string& dir) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        services::ServerLog::SetSink([](std::string_view) {});
        services::ServicesConfig config;
        config.port = 0;
        config.dataDir = dir;
        const auto began = std::chrono::steady_clock::now();
        config.clock = [began] {
            return std::chrono::system_clock::time_point(std::chrono::milliseconds(kStartUnixMs)) +
                   std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::steady_clock::now() - began);
        };
        services::ServicesServer server(config);
        int port = server.Start() ? server.Port() : 0;
        if (write(fds[1], &port, sizeof port) != sizeof port || port == 0) _exit(2);
        for (;;) pause();
    }
    close(fds[1]);
    ServerChild child{pid, 0};
    if (read(fds[0], &child.port, sizeof child.port) != sizeof child.port) child.port = 0;
    close(fds[0]);
    return child;
}

void StopServer(ServerChild& server) {
    if (server.pid <= 0) return;
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
    server.pid = -1;
}

// ---- the child ------------------------------------------------------------------------

// The rooms of one game start on the store file, as their scene parts wire them.
struct Rooms {
    GoldManager* gold = nullptr;
    UpgradeManager* upgrades = nullptr;
    CurrencyManager* book = nullptr;
    LevelManager* levels = nullptr;
    BowManager* bows = nullptr;
    PetManagerBody* pets = nullptr;
    LeaderboardManagerBody* board = nullptr;
};

void UseServices(int port);

// `cloudPort` > 0: the services on that port answer the rooms (the board signs in at once).
Rooms StartRooms(const std::string& dir, int cloudPort = 0) {
    const std::string path = dir + "/prefs.db";
    engine::Application::ResetForTests();
    auto store = std::make_unique<engine::PrefStore>();
    store->Open(path);
    engine::PrefStore::SetDefault(std::move(store));
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
    engine::DataFolder::Set(dir);
    if (cloudPort > 0) UseServices(cloudPort);
    SaveSlotManager::Initialize();
    Rooms r;
    auto* field = engine::GameObject::Create("Field");
    auto* archer = field->AddComponent<vtest::FakeArcherStats>();
    auto* castle = field->AddComponent<vtest::FakeCastleStats>();
    r.gold = engine::GameObject::Create("Gold")->AddComponent<GoldManager>();
    auto* up = engine::GameObject::Create("UpgradeManager");
    up->SetActive(false);
    r.upgrades = up->AddComponent<UpgradeManager>();
    r.upgrades->goldManager = r.gold;
    r.upgrades->archer = archer;
    r.upgrades->lifeManager = castle;
    up->SetActive(true);
    r.book = engine::GameObject::Create("CurrencyManager")->AddComponent<CurrencyManager>();
    r.levels = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    r.levels->levelDataLoaded = true;
    r.levels->InitializeLevels();
    r.levels->bowLevels.assign(1, {});
    r.levels->bowLevels[0].requiredPoints = 1000000;
    r.levels->bowLevels[0].unlockedBowRarities = {BowRarity::Common, BowRarity::Rare};
    r.bows = engine::GameObject::Create("Bows")->AddComponent<BowManager>();
    r.bows->levelManager = r.levels;
    for (auto [name, rarity] : {std::pair{"Plain", BowRarity::Common}, std::pair{"Yew", BowRarity::Rare}}) {
        auto bow = std::make_shared<Bow>();
        BowTraits::SetName(*bow, name);
        BowTraits::SetBonus(*bow, 100);
        bow->rarity = rarity;
        r.bows->allItems.push_back(bow);
    }
    r.bows->spawnConfigurations = {{BowRarity::Common, {{BowRarity::Common, 80}, {BowRarity::Rare, 20}}}};
    auto* petsObject = engine::GameObject::Create("PetManager");
    petsObject->SetActive(false);
    r.pets = petsObject->AddComponent<PetManagerBody>();
    PetTuning petTuning = r.pets->Tuning();
    for (const char* name : {"Ember Kit", "Moss Turtle", "Rune Owl"}) {
        auto pet = std::make_shared<PetDefinition>();
        pet->petName = name;
        petTuning.allPets.push_back(pet);
    }
    petTuning.drawRevealInterval = 0.02f;  // a summon's reveal runs over a few frames
    r.pets->SetTuning(petTuning);
    petsObject->SetActive(true);
    r.board = engine::GameObject::Create("LeaderboardManager")->AddComponent<LeaderboardManagerBody>();
    for (int i = 0; i < 3; ++i) engine::Engine::Step(1.0f / 60.0f);
    return r;
}

// Placement rewards waiting to be claimed, written once for the whole run of children.
void SeedRewards() {
    auto& store = engine::PrefStore::Default();
    if (store.GetInt(kSeededKey, 0) == 1) return;
    for (int i = 0; i < kWindows; ++i) {
        LeaderboardEternalRewards::SetEwPendingReward(WindowId(i), "EW_TUE", 1 + i % 7, 50, RewardOf(i), "V" + std::to_string(i));
        LeaderboardEternalRewards::MarkEwWindowResolved(WindowId(i));
    }
    RunSaves::PrestigeSystemUnlocked.Set(true);  // summoning open
    store.SetInt(kSeededKey, 1);
    MyGame::PPAdapter::Save();
    store.Flush();
}

void Report(int fd, uint64_t commits) {
    auto& store = engine::PrefStore::Default();
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%llu %d\n", static_cast<unsigned long long>(commits),
                                store.GetInt(kOpsKey, 0));
    if (write(fd, line, static_cast<size_t>(n)) < 0) _exit(3);
}

// Frames while the services' answers come in.
void Pump(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine::Engine::Step(1.0f / 60.0f);
        usleep(1000);
    }
}

// The child's cloud save on the services at `port`: the first child signs its guest in to an
// account (as the browser, it fills in the page with the code the game shows) and links it;
// every child then starts the bridge, which connects, loads and uploads every 50 ms.
void UseServices(int port) {
    engine::NetSettings net;
    net.servicesUrl = "http://127.0.0.1:" + std::to_string(port) + "/";
    net.timeUrl = net.servicesUrl;
    net.probeUrl = net.servicesUrl + "generate_204";
    engine::NetSettings::SetCurrent(net);
    engine::Http::SetClient(std::make_shared<engine::CurlHttpClient>());
    engine::UrlOpener::SetLauncher([](const std::string&) { return true; });
    engine::WallClock::SetSource([] {
        return engine::DateTime::UnixEpoch + engine::TimeSpan::FromMilliseconds(static_cast<double>(kStartUnixMs)) +
               engine::TimeSpan::FromSeconds(engine::Time::realtimeSinceStartupAsDouble());
    });
    CloudPrefsBridgeBody::SetCloudSavePausedForTests(false);
}

// The child could not reach its cloud save: says where on stderr and exits with 6.
[[noreturn]] void Unreachable(int line) {
    std::fprintf(stderr, "store-kill child: no cloud save (StoreKillTest.cpp:%d)\n", line);
    _exit(6);
}

// What the cloud holds as this start reads it, on the pipe: "C <stones> <claimed sum> <whole>",
// whole = its items match their manifest.
void ReportCloud(int fd) {
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::Running();
    auto load = bridge->LoadCloudSnapshotResultAsync();
    for (int i = 0; i < 3000 && !load.IsCompleted(); ++i) Pump(1);
    if (!load.IsCompleted() || !load.Result().Success) Unreachable(__LINE__);
    const bool whole = CloudLoadDecisions::FindCloudSnapshotMismatch(load.Result().Snapshot).empty();
    const CloudPrefsBridgeBody::Snapshot cloud = CloudSaveFormat::ReadBackMappedKeys(load.Result().Snapshot);
    auto valueOf = [&cloud](const std::string& key) {
        auto it = cloud.find(key);
        return it == cloud.end() ? 0 : std::atoi(it->second.c_str());
    };
    int claimed = 0;
    for (int i = 0; i < kWindows; ++i)
        if (valueOf("ew_reward_claimed_" + WindowId(i)) == 1) claimed += RewardOf(i);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "C %d %d %d\n", valueOf("petBondingStones"), claimed, whole ? 1 : 0);
    if (write(fd, line, static_cast<size_t>(n)) < 0) _exit(3);
}

// An upload's first batch ("S") and its answered end ("U"), on the pipe as the bridge logs them.
void ReportUploads(int fd) {
    engine::Log::AddListener([fd](engine::LogLevel, std::string_view line) {
        const char* event = nullptr;
        if (line.starts_with("[cloudsave] Save batch 1 ")) event = "S\n";
        else if (line.starts_with("[cloudsave] PP flush ok")) event = "U\n";
        if (event && write(fd, event, 2) < 0) _exit(3);
    });
}

void ConnectCloud(int port) {
    auto& store = engine::PrefStore::Default();
    ServicesClient* client = ServicesClient::EnsureInstance();
    for (int i = 0; i < 3000 && !client->SignedIn(); ++i) Pump(1);
    if (!client->SignedIn()) Unreachable(__LINE__);
    if (store.GetInt(kLinkedKey, 0) != 1) {
        auto signIn = client->StartAccountSignIn();
        for (int i = 0; i < 3000 && client->AccountSignInCode().empty() && !signIn.IsCompleted(); ++i) Pump(1);
        const std::string& url = client->AccountSignInUrl();
        const size_t at = url.find("request=");
        if (at == std::string::npos) Unreachable(__LINE__);
        httplib::Client browser("127.0.0.1", port);
        httplib::Params form{{"request", url.substr(at + 8, url.find('&', at) - at - 8)},
                             {"code", client->AccountSignInCode()},
                             {"name", "kill_driver"},
                             {"password", "the kill driver's test password"}};
        auto page = browser.Post("/accounts/sign-in", form);
        if (!page || page->status != 200) Unreachable(__LINE__);
        // The sign-in's task ends when its page opens; the game polls on until the page is done.
        for (int i = 0; i < 3000 && !client->AccountSignedIn() && client->AccountSignInPending(); ++i) Pump(1);
        if (!client->AccountSignedIn()) Unreachable(__LINE__);
        auto link = client->LinkAccount();
        for (int i = 0; i < 3000 && !link.IsCompleted(); ++i) Pump(1);
        if (!link.IsCompleted() || !link.Result().Succeeded()) Unreachable(__LINE__);
        store.SetInt(kLinkedKey, 1);
        store.Flush();
    }
    CloudPrefsBridgeBody::SetCloudSaveOptIn(true);
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::EnsureRunning();
    CloudPrefsBridgeTuning tuning = bridge->Tuning();
    tuning.ppFlushIntervalSeconds = 0.05f;
    tuning.verboseLogs = true;  // the uploads' figures are read from the bridge's lines
    bridge->SetTuning(tuning);
    // Ready is signed in and linked; the start's load and apply end with WhenReady.
    const engine::Task<bool> started = CloudPrefsBridgeBody::WhenReady();
    for (int i = 0; i < 6000 && !started.IsCompleted() && !bridge->HasPendingCloudSaveConflict(); ++i) Pump(1);
    if (bridge->HasPendingCloudSaveConflict()) {
        store.SetInt(kConflictsKey, store.GetInt(kConflictsKey, 0) + 1);
        store.Flush();
    } else if (!started.IsCompleted() || !bridge->IsCloudSaveReady()) {
        Unreachable(__LINE__);
    }
}

// One thing a player does, chosen by the child's seed.
void PlayOne(const Rooms& r, std::mt19937& pick) {
    auto& store = engine::PrefStore::Default();
    // The driver's count of what it did rides in the same commit as the change itself.
    store.SetInt(kOpsKey, store.GetInt(kOpsKey, 0) + 1);
    switch (pick() % 6) {
        case 0:
            r.gold->AddImmediateGold(engine::BigDouble(50));
            r.upgrades->UpgradeAttribute(UpgradeType::Attack, true, 1);
            break;
        case 1:
            r.book->AddSoulShards(30);
            r.bows->TryDraw(3, 30);
            break;
        case 2:
            // Bounded: every summon saves the whole inventory, and the kills go on for long.
            if (r.pets->OwnedPets().size() >= 40) break;
            PetManager::AddSummoningScrollsStatic(5);
            r.pets->TryDrawPets(5, 5);
            break;
        case 3: {
            std::vector<PetInstanceRef> ones;
            for (const PetRef& pet : r.pets->Tuning().allPets) {
                ones.clear();
                for (const PetInstanceRef& c : r.pets->OwnedPets())
                    if (c && c->pet == pet && c->starLevel == 1) ones.push_back(c);
                if (ones.size() >= 3) break;
            }
            PetInstanceRef kept;
            if (ones.size() >= 3) r.pets->TryFusePets({ones[0], ones[1], ones[2]}, kept);
            break;
        }
        default:
            r.board->ClaimPendingEternalWaveReward();
            break;
    }
    MyGame::PPAdapter::Save();
}

// The child's whole life: never returns. `abortAfter` > 0: dies right after that many
// commits of its claims (counted from its first claim) instead of being killed.
// `cloudPort` > 0: with the cloud save on the services there.
[[noreturn]] void RunChild(const std::string& dir, int fd, uint32_t seed, int abortAfter, int cloudPort) {
    // The child's log on stderr, to see what a child did (VELLISK_STORE_KILL_LOG=1).
    if (std::getenv("VELLISK_STORE_KILL_LOG")) engine::Log::SetEchoToStderr(true);
    Rooms rooms = StartRooms(dir, cloudPort);
    SeedRewards();
    if (cloudPort > 0) {
        ReportUploads(fd);
        ConnectCloud(cloudPort);
        ReportCloud(fd);
    }
    auto& store = engine::PrefStore::Default();
    std::mt19937 pick(seed);
    if (abortAfter > 0) {
        // Only the claims' commits count; a claim that commits more than once fails the child.
        static bool claiming = false;
        static int claimCommits = 0;
        store.SetCommitObserver([fd, abortAfter](uint64_t commits) {
            Report(fd, commits);
            if (!claiming) return;
            if (++claimCommits >= abortAfter) _exit(0);
        });
        for (int i = 0; i < 4 * kWindows; ++i) {
            const uint64_t before = store.commitCount();
            claiming = true;
            rooms.board->ClaimPendingEternalWaveReward();
            claiming = false;
            if (store.commitCount() - before > 1) _exit(5);
            engine::Engine::Step(1.0f / 60.0f);
        }
        _exit(0);
    }
    store.SetCommitObserver([fd](uint64_t commits) { Report(fd, commits); });
    Report(fd, store.commitCount());  // ready
    for (int i = 0; i < 20000; ++i) {
        PlayOne(rooms, pick);
        if (cloudPort > 0)
            Pump(1);  // the uploads go on between the player's taps
        else
            engine::Engine::Step(1.0f / 60.0f);
    }
    _exit(0);
}

// A clean run after the kills: the child connects, uploads what it holds and exits with 0 when
// the cloud's items match their manifest (else 9) and hold the device's save (else 10); 7: no load.
[[noreturn]] void RunCloudCheck(const std::string& dir, int cloudPort) {
    if (std::getenv("VELLISK_STORE_KILL_LOG")) engine::Log::SetEchoToStderr(true);
    StartRooms(dir, cloudPort);
    ConnectCloud(cloudPort);
    CloudPrefsBridgeBody* bridge = CloudPrefsBridgeBody::Running();
    if (bridge->HasPendingCloudSaveConflict()) _exit(8);
    auto up = bridge->ManualCloudSave();
    for (int i = 0; i < 3000 && !up.IsCompleted(); ++i) Pump(1);
    auto load = bridge->LoadCloudSnapshotResultAsync();
    for (int i = 0; i < 3000 && !load.IsCompleted(); ++i) Pump(1);
    if (!load.IsCompleted() || !load.Result().Success) _exit(7);
    const std::string mismatch = CloudLoadDecisions::FindCloudSnapshotMismatch(load.Result().Snapshot);
    if (!mismatch.empty()) {
        std::fprintf(stderr, "store-kill check: %s\n", mismatch.c_str());
        _exit(9);
    }
    const auto lowered = CloudLoadDecisions::FindLoweredDeviceProgress(CloudSaveSummaries::BuildLocalPreviewSnapshot(), load.Result().Snapshot);
    if (!lowered.empty()) {
        std::fprintf(stderr, "store-kill check: the cloud holds less %s (and %zu more)\n", lowered[0].c_str(),
                     lowered.size() - 1);
        _exit(10);
    }
    _exit(0);
}

// ---- the parent -----------------------------------------------------------------------

struct Figures {
    int kills = 0;
    int integrityFailures = 0;
    int behindCommit = 0;
    int unpaid = 0;      // stones missing for claimed windows
    int doublePaid = 0;  // stones beyond the claimed windows
    // With the cloud: uploads answered, children killed with one under way, starts that read a
    // cloud lower than an earlier start had read (stones or claims) or items apart from their
    // manifest, and the highest the cloud was read at.
    int uploadsFinished = 0;
    int uploadsInterrupted = 0;
    int cloudLowered = 0;
    int cloudNotWhole = 0;
    int cloudStones = 0;
    int cloudClaimedSum = 0;
};

// What the file holds, read as the next start reads it.
struct Held {
    bool integrity = false;
    int ops = 0;
    int stones = 0;
    int claimedSum = 0;
};

Held ReadFile(const std::string& path) {
    Held h;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            h.integrity = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    engine::PrefStore store;
    store.Open(path);
    h.ops = store.GetInt(kOpsKey, 0);
    h.stones = store.GetInt("petBondingStones", 0);
    for (int i = 0; i < kWindows; ++i) {
        if (store.GetInt("ew_reward_claimed_" + WindowId(i), 0) != 1) continue;
        h.claimedSum += RewardOf(i);
    }
    return h;
}

struct LastReport {
    int exitCode = -1;  // -1: killed
    bool any = false;
    int ops = 0;
    uint64_t commits = 0;
    // With the cloud: uploads begun and answered, and the cloud as the start read it.
    int uploadsStarted = 0;
    int uploadsFinished = 0;
    bool uploadOpen = false;  // a first batch went out after the last answered upload
    bool cloudRead = false;
    int cloudStones = 0;
    int cloudClaimedSum = 0;
    bool cloudWhole = false;
};

// Reads whole report lines from the child into `last`; false at the end of the pipe.
bool ReadReports(int fd, std::string& buffer, LastReport& last, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return true;
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    size_t end;
    while ((end = buffer.find('\n')) != std::string::npos) {
        unsigned long long commits = 0;
        int ops = 0, stones = 0, claimed = 0, whole = 0;
        if (buffer[0] == 'S') {
            ++last.uploadsStarted;
            last.uploadOpen = true;
        } else if (buffer[0] == 'U') {
            ++last.uploadsFinished;
            last.uploadOpen = false;
        } else if (std::sscanf(buffer.c_str(), "C %d %d %d", &stones, &claimed, &whole) == 3) {
            last.cloudRead = true;
            last.cloudStones = stones;
            last.cloudClaimedSum = claimed;
            last.cloudWhole = whole == 1;
        } else if (std::sscanf(buffer.c_str(), "%llu %d", &commits, &ops) == 2) {
            last.any = true;
            last.commits = commits;
            last.ops = ops;
        }
        buffer.erase(0, end + 1);
    }
    return true;
}

int KillsWanted(int inTheSuite) {
    const char* env = std::getenv("VELLISK_STORE_KILLS");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : inTheSuite;
}

class StoreKill : public savetest::SaveTest {
protected:
    std::string PathOf() const { return (DataDir() / "prefs.db").string(); }

    // One child: killed once it has reported `killAt` commits (or, with `abortAfter`, left
    // to die by its own hook). Returns the last report it made.
    LastReport RunOnce(uint32_t seed, uint64_t killAt, int abortAfter = 0, int cloudPort = 0) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            RunChild(DataDir().string(), fds[1], seed, abortAfter, cloudPort);
        }
        close(fds[1]);
        LastReport last;
        std::string buffer;
        uint64_t seen = 0;
        bool open = true;
        for (int waited = 0; open && waited < (cloudPort > 0 ? 2400 : 600); ++waited) {
            open = ReadReports(fds[0], buffer, last, 50);
            if (last.any && seen == 0) seen = last.commits;  // its first report: the start
            if (abortAfter == 0 && last.any && last.commits >= seen + killAt) {
                kill(child, SIGKILL);
                break;
            }
        }
        if (open && abortAfter > 0) {
            while (ReadReports(fds[0], buffer, last, 200)) {
            }
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        last.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // What it wrote before it died is still in the pipe.
        while (ReadReports(fds[0], buffer, last, 0)) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) break;
        }
        close(fds[0]);
        return last;
    }

    void Check(const LastReport& last, Figures& f) {
        ++f.kills;
        const Held h = ReadFile(PathOf());
        if (!h.integrity) ++f.integrityFailures;
        if (last.any && h.ops < last.ops) ++f.behindCommit;
        if (h.stones < h.claimedSum) ++f.unpaid;
        if (h.stones > h.claimedSum) ++f.doublePaid;
        f.uploadsFinished += last.uploadsFinished;
        if (last.uploadOpen) ++f.uploadsInterrupted;
        if (last.cloudRead) {
            if (!last.cloudWhole) ++f.cloudNotWhole;
            if (last.cloudStones < f.cloudStones || last.cloudClaimedSum < f.cloudClaimedSum) ++f.cloudLowered;
            f.cloudStones = std::max(f.cloudStones, last.cloudStones);
            f.cloudClaimedSum = std::max(f.cloudClaimedSum, last.cloudClaimedSum);
        }
    }

    void RandomKills(int kills, int cloudPort = 0);

    // Runs `f` in a child and gives its exit code.
    template <class F>
    static int InChild(F f) {
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) f();
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static void Print(const char* what, const Figures& f) {
        std::printf("[store-kill] %s: kills=%d integrity_failures=%d behind_commit=%d unpaid=%d double_paid=%d\n", what,
                    f.kills, f.integrityFailures, f.behindCommit, f.unpaid, f.doublePaid);
    }
};

// `kills` children in turn, each killed after a seeded number of its commits.
void StoreKill::RandomKills(int kills, int cloudPort) {
    std::mt19937 moments(20261230);
    Figures f;
    for (int k = 0; k < kills; ++k) {
        const LastReport last = RunOnce(1000 + static_cast<uint32_t>(k), 1 + moments() % 40, 0, cloudPort);
        EXPECT_NE(last.exitCode, 6) << "kill " << k << ": the child could not reach its cloud save";
        Check(last, f);
    }
    Print(cloudPort > 0 ? "random kills with the cloud" : "random kills", f);
    if (cloudPort > 0) {
        std::printf("[store-kill] uploads: finished=%d interrupted=%d lowered=%d not_whole=%d\n", f.uploadsFinished,
                    f.uploadsInterrupted, f.cloudLowered, f.cloudNotWhole);
        EXPECT_EQ(f.cloudLowered, 0) << "the cloud never holds less than an earlier start read there";
        EXPECT_EQ(f.cloudNotWhole, 0) << "every start finds the cloud's items matching their manifest";
        EXPECT_GT(f.uploadsFinished, 0);
        EXPECT_GT(f.cloudClaimedSum, 0) << "the claims reached the cloud";
    }
    EXPECT_EQ(f.integrityFailures, 0);
    EXPECT_EQ(f.behindCommit, 0);
    EXPECT_EQ(f.unpaid, 0);
    EXPECT_EQ(f.doublePaid, 0);
    const Held end = ReadFile(PathOf());
    EXPECT_GT(end.claimedSum, 0) << "the children claimed rewards";
    EXPECT_GT(end.ops, kills) << "the children played between the kills";
}

TEST_F(StoreKill, KillsAtRandomMomentsLeaveEveryCommittedChangeWholeAndEveryClaimPaidOnce) {
    RandomKills(KillsWanted(24));
}

TEST_F(StoreKill, KillsWhileTheCloudSaveUploadsLeaveTheStoreAndTheCloudWhole) {
    ServerChild server = StartServer((DataDir().parent_path() / (DataDir().filename().string() + "-services")).string());
    ASSERT_GT(server.port, 0);
    RandomKills(KillsWanted(24), server.port);
    {
        engine::PrefStore store;
        store.Open(PathOf());
        EXPECT_EQ(store.GetInt(kLinkedKey, 0), 1);
        std::printf("[store-kill] starts that found a save choice waiting: %d\n", store.GetInt(kConflictsKey, 0));
        EXPECT_EQ(store.GetInt(kConflictsKey, 0), 0) << "a kill never leaves the device and its own cloud save apart";
    }
    const std::string dir = DataDir().string();
    const int port = server.port;
    EXPECT_EQ(InChild([&] { RunCloudCheck(dir, port); }), 0)
        << "after the kills a clean run leaves items and manifest matching and holding the device's save";
    StopServer(server);
    std::filesystem::remove_all(DataDir().parent_path() / (DataDir().filename().string() + "-services"));
}

// Dies right after its first, second, ... commit since its first claim, each time on a
// fresh save: every commit holds whole claims, one window each.
TEST_F(StoreKill, DyingAfterAnyCommitOfAClaimLeavesItWholeOrAbsent) {
    Figures f;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        std::filesystem::remove_all(DataDir());
        std::filesystem::create_directories(DataDir());
        const LastReport last = RunOnce(7, 0, n);
        EXPECT_EQ(last.exitCode, 0) << "5: a claim committed more than once";
        Check(last, f);
        int paid = 0;
        for (int i = 0; i < n; ++i) paid += RewardOf(i);
        const Held h = ReadFile(PathOf());
        EXPECT_EQ(h.claimedSum, paid) << "one claim a commit";
        EXPECT_EQ(h.stones, paid);
    }
    Print("abort after commit N", f);
    EXPECT_EQ(f.integrityFailures, 0);
    EXPECT_EQ(f.behindCommit, 0);
    EXPECT_EQ(f.unpaid, 0);
    EXPECT_EQ(f.doublePaid, 0);
}

}  // namespace
