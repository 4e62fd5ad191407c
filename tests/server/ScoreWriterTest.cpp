// Scores committed in groups by the store's one writer: each answer is the one a write
// alone would get, a failing write costs only itself, and what is answered is in the file.
#include "server/SqliteStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../engine/data/TempDir.h"

namespace {

using services::Database;
using services::EntryRecord;
using services::Lookup;
using services::PageRecord;
using services::ScoreOutcome;
using services::SqliteStore;

constexpr int64_t kStartMs = 1798358400000;

class ScoreWriterTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    void Open() {
        store_.reset();
        std::string error;
        store_ = SqliteStore::Open(Path(), kStartMs, error);
        ASSERT_TRUE(store_) << error;
    }
    std::string Path() const { return dir_.Path() + "/services.db"; }
    std::string AddPlayer(int n) {
        std::string id = "player" + std::to_string(n);
        EXPECT_TRUE(store_->AddPlayer(id, "hash:" + id, kStartMs));
        EXPECT_TRUE(store_->SetName(id, "name" + std::to_string(n)));
        return id;
    }
    std::vector<std::string> PageIds(const std::string& board) {
        PageRecord page;
        EXPECT_TRUE(store_->Page(board, 0, 1000, page));
        std::vector<std::string> ids;
        for (const EntryRecord& e : page.entries) ids.push_back(e.playerId + "=" + std::to_string(e.score));
        return ids;
    }

    engine::testing::TempDir dir_;
    std::unique_ptr<SqliteStore> store_;
};

// Another connection holds the file's write lock, so the first caller's group waits on it while
// the rest queue; let go, the queued ones commit as one group.
TEST_F(ScoreWriterTest, OneGroupAnswersEachWriteAsAloneAndRollsBackOnlyTheFailed) {
    const std::string a = AddPlayer(1), b = AddPlayer(2), c = AddPlayer(3);
    ASSERT_EQ(store_->AddScore("Main", a, 50, std::string("{\"w\":1}"), kStartMs), ScoreOutcome::Created);
    ASSERT_EQ(store_->AddScore("Main", b, 40, std::nullopt, kStartMs), ScoreOutcome::Created);
    PageRecord warm;
    ASSERT_TRUE(store_->Page("Main", 0, 10, warm));  // the board is in memory, so it moves, not reloads

    std::string error;
    auto other = Database::Open(Path(), error);
    ASSERT_TRUE(other) << error;
    ASSERT_TRUE(other->Run("BEGIN IMMEDIATE;"));

    struct Case {
        std::string board, player;
        double score;
        std::optional<std::string> metadata;
        ScoreOutcome want;
    };
    // The first is the waiting leader's own group; the rest form the next group, in this order.
    std::vector<Case> cases = {
        {"Main", c, 10, std::nullopt, ScoreOutcome::Created},
        {"Main", "nobody", 99, std::nullopt, ScoreOutcome::Failed},  // unknown player: rolled back alone
        {"Main", a, 49, std::string("{\"lower\":1}"), ScoreOutcome::Kept},
        {"Main", b, 60, std::string("{\"w\":2}"), ScoreOutcome::Raised},
        {"New", a, 5, std::nullopt, ScoreOutcome::Created},  // a board made inside the group
        {"New", a, 5, std::string("{\"again\":1}"), ScoreOutcome::Refreshed},  // sees the write before it
        {"Main", a, 50, std::nullopt, ScoreOutcome::Refreshed},
    };
    std::vector<ScoreOutcome> got(cases.size(), ScoreOutcome::Failed);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < cases.size(); ++i) {
        // One at a time into the queue, so the group keeps this order. The first takes the
        // writer as it queues (one step under the queue's lock), so it leads alone.
        while (store_->WaitingWrites() != i) std::this_thread::yield();
        threads.emplace_back([&, i] {
            const Case& k = cases[i];
            got[i] = store_->AddScore(k.board, k.player, k.score, k.metadata, kStartMs + 10 + static_cast<int64_t>(i));
        });
    }
    while (store_->WaitingWrites() != cases.size()) std::this_thread::yield();
    ASSERT_TRUE(other->Run("ROLLBACK;"));
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].want) << "case " << i;

    const std::vector<std::string> main = {"player2=60.000000", "player1=50.000000", "player3=10.000000"};
    const std::vector<std::string> fresh = {"player1=5.000000"};
    EXPECT_EQ(PageIds("Main"), main);
    EXPECT_EQ(PageIds("New"), fresh);
    EntryRecord own;
    ASSERT_EQ(store_->OwnEntry("Main", a, own), Lookup::Found);
    EXPECT_EQ(own.metadata, "{\"w\":1}") << "the kept write left the metadata alone";
    EXPECT_EQ(own.updatedMs, kStartMs + 16) << "the refresh took its time";
    ASSERT_EQ(store_->OwnEntry("New", a, own), Lookup::Found);
    EXPECT_EQ(own.metadata, "{\"again\":1}");

    // The file says the same as memory did.
    other.reset();
    Open();
    EXPECT_EQ(PageIds("Main"), main);
    EXPECT_EQ(PageIds("New"), fresh);
    ASSERT_EQ(store_->OwnEntry("Main", b, own), Lookup::Found);
    EXPECT_EQ(own.metadata, "{\"w\":2}");
    EXPECT_EQ(store_->OwnEntry("Main", "nobody", own), Lookup::Missing);
}

// Many callers at once: every one answered as its own sequence says, every write in the file,
// and memory's order equal to the file's.
TEST_F(ScoreWriterTest, ConcurrentSubmittersAreAllAnsweredAndAllInTheFile) {
    constexpr int kThreads = 16, kRounds = 40;
    std::vector<std::string> players;
    for (int p = 0; p < kThreads; ++p) players.push_back(AddPlayer(p));
    std::atomic<int64_t> clock{kStartMs};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < kThreads; ++p) {
        threads.emplace_back([&, p] {
            // Up, equal, down, in turn, on two boards: each answer follows from the player's own past.
            double best = -1;
            for (int r = 0; r < kRounds; ++r) {
                const double score = (r % 3 == 2) ? best - 1 : (r % 3 == 1 ? best : best + 1 + p);
                const ScoreOutcome want = best < 0          ? ScoreOutcome::Created
                                          : score > best    ? ScoreOutcome::Raised
                                          : score == best   ? ScoreOutcome::Refreshed
                                                            : ScoreOutcome::Kept;
                const std::string board = p % 2 ? "Odd" : "Even";
                if (store_->AddScore(board, players[p], score, std::nullopt, clock.fetch_add(1)) != want) ++wrong;
                best = std::max(best, score);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    const auto even = PageIds("Even"), odd = PageIds("Odd");
    EXPECT_EQ(even.size(), kThreads / 2);
    EXPECT_EQ(odd.size(), kThreads / 2);
    Open();
    EXPECT_EQ(PageIds("Even"), even);
    EXPECT_EQ(PageIds("Odd"), odd);
}

}  // namespace
