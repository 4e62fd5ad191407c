// A player's session killed at random moments. A child process plays the real rooms on a
// store file (buys gold upgrades, draws bows, summons and fuses pets, claims placement
// rewards) and says on a pipe after every commit what the store then holds; the test
// SIGKILLs it and reads the file as the next start would. The next child goes on from
// what the last one left, so the kills add up.
//
// The number of kills: VELLISK_STORE_KILLS (tests/store_kill.sh runs 200 and prints the
// figures), else a few dozen.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
#include "engine/data/Files.h"
#include "engine/data/PrefStore.h"
#include "leaderboards/LeaderboardManagerBody.h"
#include "pets/PetManagerBody.h"
#include "progression/UpgradeManager.h"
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

Rooms StartRooms(const std::string& path) {
    engine::Application::ResetForTests();
    auto store = std::make_unique<engine::PrefStore>();
    store->Open(path);
    engine::PrefStore::SetDefault(std::move(store));
    engine::Startup::Run(engine::StartupPhase::SubsystemRegistration);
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
    for (const char* name : {"Ember Kit", "Moss Turtle", "Rune Owl"}) {
        auto pet = std::make_shared<PetDefinition>();
        pet->petName = name;
        r.pets->allPets.push_back(pet);
    }
    r.pets->drawRevealInterval = 0.02f;  // a summon's reveal runs over a few frames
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
            if (r.pets->ownedPets.size() >= 40) break;
            PetManager::AddSummoningScrollsStatic(5);
            r.pets->TryDrawPets(5, 5);
            break;
        case 3: {
            std::vector<PetInstanceRef> ones;
            for (const PetRef& pet : r.pets->allPets) {
                ones.clear();
                for (const PetInstanceRef& c : r.pets->ownedPets)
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
[[noreturn]] void RunChild(const std::string& dir, int fd, uint32_t seed, int abortAfter) {
    const std::string path = dir + "/prefs.db";
    Rooms rooms = StartRooms(path);
    // The child's log on stderr, to see what a child did (VELLISK_STORE_KILL_LOG=1).
    if (std::getenv("VELLISK_STORE_KILL_LOG")) engine::Log::SetEchoToStderr(true);
    engine::DataFolder::Set(dir);
    SeedRewards();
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
        engine::Engine::Step(1.0f / 60.0f);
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
        int ops = 0;
        if (std::sscanf(buffer.c_str(), "%llu %d", &commits, &ops) == 2) {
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
    LastReport RunOnce(uint32_t seed, uint64_t killAt, int abortAfter = 0) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            RunChild(DataDir().string(), fds[1], seed, abortAfter);
        }
        close(fds[1]);
        LastReport last;
        std::string buffer;
        uint64_t seen = 0;
        bool open = true;
        for (int waited = 0; open && waited < 600; ++waited) {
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
    }

    void RandomKills(int kills);

    static void Print(const char* what, const Figures& f) {
        std::printf("[store-kill] %s: kills=%d integrity_failures=%d behind_commit=%d unpaid=%d double_paid=%d\n", what,
                    f.kills, f.integrityFailures, f.behindCommit, f.unpaid, f.doublePaid);
    }
};

// `kills` children in turn, each killed after a seeded number of its commits.
void StoreKill::RandomKills(int kills) {
    std::mt19937 moments(20261230);
    Figures f;
    for (int k = 0; k < kills; ++k) {
        const LastReport last = RunOnce(1000 + static_cast<uint32_t>(k), 1 + moments() % 40);
        Check(last, f);
    }
    Print("random kills", f);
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
