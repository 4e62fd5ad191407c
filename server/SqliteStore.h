#pragma once
// The store in the server's SQLite file (`Database`): tables players, boards
// and scores, every query a prepared statement kept for reuse. Each board is
// also held in memory: its order in a `RankIndex` and each entry's row (the
// player's id and current name, the metadata; score and time are in the key),
// read from the file when the board is first touched and kept in step with
// every write. Ranks and deep pages never walk the board, and a page is a
// slice of the order and its rows: no read of the file. The file stays the
// truth: every write goes to it first, and a restart reads the boards back.
//
// One connection writes; reads run side by side on connections of their own
// (SQLite's WAL lets them). Scores and cloud saves queue to the writer, which
// takes up to kMaxWriteGroup of them into one transaction, each under a savepoint
// of its own (a write that fails is rolled back alone), commits once, then moves
// the boards' orders in the group's order while still the writer, so orders
// change in commit order. Each caller is answered only after its own write
// committed. There is no wait to fill a group: writes that arrive while one
// commits form the next, so a write waits at most for the group ahead and its own. An own entry
// reads its row and its rank under the order held shared, and asks again in
// the rare case its row is a commit ahead of the order; a page copies its keys
// and their rows from memory under the order held shared, so it is always one
// consistent state.
// An upload's staged batches are kept in memory, not in the file (a restart loses
// them; the commit then answers UploadMissing), so staging never waits for the writer.
// Locks are always taken writer first, then orders.
//
// Durability: WAL with synchronous=NORMAL. A commit is in the log before its
// answer, so it survives the process being killed; a power cut may lose the
// last commits since the log was last synced (at each checkpoint), never the
// file's consistency. The checkpoints run on a thread of their own
// (`WalCheckpointer`), so no commit waits for the log to be copied and synced.
//
//   std::string error;
//   auto store = SqliteStore::Open(dataDir + "/services.db", nowMs, error);
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Database.h"
#include "server/RankIndex.h"
#include "server/Store.h"

namespace services {

class SqliteStore final : public Store {
public:
    // Opens (creating and migrating) the file; nowMs stamps a new file's "created_utc".
    static std::unique_ptr<SqliteStore> Open(const std::string& path, int64_t nowMs, std::string& error);
    ~SqliteStore() override;

    bool AddPlayer(std::string_view playerId, std::string_view tokenHash, int64_t nowMs) override;
    Lookup PlayerByToken(std::string_view tokenHash, PlayerRecord& out) override;
    bool SetName(std::string_view playerId, std::string_view name) override;
    ScoreOutcome AddScore(std::string_view boardId, std::string_view playerId, double score,
                          const std::optional<std::string>& metadata, int64_t nowMs) override;
    Lookup OwnEntry(std::string_view boardId, std::string_view playerId, EntryRecord& out) override;
    bool Page(std::string_view boardId, int64_t offset, int64_t limit, PageRecord& out) override;
    bool SeedPromoCodes(const std::vector<PromoCodeRecord>& codes) override;
    RedeemOutcome RedeemPromo(std::string_view playerId, std::string_view code, std::string_view requestId,
                              int64_t nowMs, PromoRedemption& out) override;
    CloudSaveOutcome SaveCloudItems(std::string_view playerId, const std::vector<CloudWrite>& items, bool forced,
                                    std::string_view requestId, int64_t nowMs, CloudSaveResult& out,
                                    const CloudCommit& commit = {}) override;
    CloudSaveOutcome StageCloudItems(std::string_view playerId, std::string_view uploadId, int batch,
                                     std::vector<CloudWrite> items, int64_t nowMs, CloudSaveResult& out) override;
    bool LoadCloudItems(std::string_view playerId, const std::vector<std::string>& keys, std::string_view after,
                        size_t maxBytes, CloudPage& out) override;
    Lookup DeleteCloudItem(std::string_view playerId, std::string_view key) override;
    Lookup DeleteAllCloudItems(std::string_view playerId, int64_t& deleted) override;
    bool PutProtectedItem(std::string_view playerId, std::string_view key, std::string_view value,
                          int64_t nowMs) override;
    Lookup ProtectedItem(std::string_view playerId, std::string_view key, PlayerItem& out) override;
    bool AddProtectedItems(const std::vector<ProtectedWrite>& items, int64_t nowMs) override;
    Lookup UpdateProtectedItem(std::string_view playerId, std::string_view key,
                               const std::function<std::optional<std::string>(const std::string&)>& change,
                               int64_t nowMs, std::string& out) override;

    Lookup AccountByName(std::string_view name, AccountRecord& out) override;
    Lookup AccountById(std::string_view accountId, AccountRecord& out) override;
    bool AddAccount(const AccountRecord& account, int64_t nowMs) override;
    bool AddSignInRequest(const SignInRequestRecord& request) override;
    Lookup SignInRequest(std::string_view requestId, SignInRequestRecord& out) override;
    bool CompleteSignInRequest(std::string_view requestId, std::string_view accountId) override;
    bool DeliverSignIn(std::string_view requestId, std::string_view accessHash, int64_t accessExpiresMs,
                       std::string_view refreshHash, int64_t refreshExpiresMs) override;
    Lookup AccountByAccessToken(std::string_view accessHash, int64_t nowMs, AccountRecord& out) override;
    Lookup RenewAccountSession(std::string_view refreshHash, int64_t nowMs, std::string_view accessHash,
                               int64_t accessExpiresMs, std::string_view newRefreshHash,
                               int64_t refreshExpiresMs) override;
    bool EndAccountSession(std::string_view refreshHash) override;
    LinkOutcome LinkAccount(std::string_view accountId, std::string_view playerId) override;
    bool SignInAccountPlayer(std::string_view accountId, std::string_view newPlayerId, std::string_view tokenHash,
                             int64_t nowMs, PlayerRecord& out) override;
    Lookup PlayerAccount(std::string_view playerId, std::string& accountId) override;
    int64_t CountWrongSignInCode(std::string_view requestId, int64_t maxWrong, int64_t nowMs) override;
    bool PurgeExpired(int64_t nowMs, PurgeCounts& out) override;
    bool MarkSeededCredentials() override;
    Lookup RevokeSeededCredentials() override;

    // A player's cloud items may number and weigh at most this (key and value bytes).
    static constexpr int64_t kMaxCloudItemsPerPlayer = 10000;
    // Queued writes (scores, cloud batches) committed in one transaction at most.
    static constexpr size_t kMaxWriteGroup = 64;
    static constexpr int64_t kMaxCloudBytesPerPlayer = 32 * 1024 * 1024;
    // Staged batches are held in memory, at most this much of it for all players together
    // (their keys, values and bookkeeping); past it a batch is answered Busy.
    static constexpr int64_t kMaxStagedMemoryBytes = 256LL * 1024 * 1024;
    // A lower bound on staged memory than kMaxStagedMemoryBytes (tests).
    void LimitStagedMemory(int64_t bytes);

    Lookup ArchiveBoard(std::string_view boardId, int64_t beforeMs, int64_t startMs, int64_t endMs, int64_t nowMs,
                        VersionRecord& out) override;
    Lookup OldestEntryMs(std::string_view boardId, int64_t& out) override;
    bool Versions(std::string_view boardId, int64_t limit, std::vector<VersionRecord>& out) override;
    Lookup VersionEntry(std::string_view boardId, std::string_view versionId, std::string_view playerId,
                        EntryRecord& out) override;
    Lookup VersionPage(std::string_view boardId, std::string_view versionId, int64_t offset, int64_t limit,
                       PageRecord& out) override;
    bool UngrantedVersions(std::vector<VersionRecord>& out) override;
    bool MarkVersionGranted(std::string_view versionId) override;
    bool AddFakeEntries(std::string_view boardId, const std::vector<FakeEntry>& entries, int64_t nowMs) override;

    Database& database() { return *db_; }
    // Writes asked and not yet answered: queued or in the group being committed (tests).
    size_t WaitingWrites();
    // Many scores in one transaction (benchmarks and tests that need a big board):
    // players p<first>..p<first+count-1> with the given score function.
    bool Seed(std::string_view boardId, int64_t first, int64_t count, double (*scoreOf)(int64_t), int64_t nowMs);

private:
    struct Statements;
    struct WriteJob;
    // Queues the job and returns once its group is committed (or failed).
    void RunQueued(WriteJob& job);
    // A write other than a score through the queue: it runs inside the group's transaction
    // (the writer held) and returns whether it stays. True when its group committed.
    bool WriteInGroup(const std::function<bool()>& write);
    // Writes a group of queued jobs in one transaction and answers each (takes the writer).
    void CommitGroup(const std::vector<WriteJob*>& group);
    // One score inside the group's transaction; Failed rolls back only its own savepoint.
    ScoreOutcome WriteScore(WriteJob& job, std::unordered_map<std::string, int64_t>& newBoards);
    // After the commit: the board in memory follows (writer held).
    void ApplyScore(WriteJob& job, std::vector<int64_t>& readBack);
    struct Reader;
    class Lease;
    SqliteStore(std::string path, std::unique_ptr<Database> db);
    // The board's number, or 0 when it does not exist (-1: storage failed).
    int64_t BoardNo(Statement& lookup, std::string_view boardId);
    int64_t PlayerNo(std::string_view playerId);
    // A board as held in memory: its order, and each entry's metadata by player number
    // (empty when none). Score and time sit in the order's keys.
    struct BoardMemory {
        RankIndex order;
        std::unordered_map<int64_t, std::string> metadata;
    };
    // A player on a loaded board: the id and the current name (renames write through).
    struct PlayerLabel {
        std::string id;
        std::string name;
    };
    // The board in memory, read from the file on first use (orders held exclusively); nullptr when that failed.
    BoardMemory* LoadIndex(int64_t boardNo);
    // Makes sure the board's order is in memory; false when it could not be read.
    bool EnsureIndex(int64_t boardNo);
    std::unique_ptr<Reader> OpenReader();
    // Board versions (SqliteStoreVersions.cpp): the writer's statements, made on first use, and
    // reading connections of their own.
    struct VersionParts;
    struct VersionPartsDeleter {
        void operator()(VersionParts* parts) const;
    };
    VersionParts& VersionState();

    std::string path_;
    std::unique_ptr<Database> db_;  // the one writing connection
    std::unique_ptr<WalCheckpointer> checkpointer_;  // off the writer's path
    std::unique_ptr<Statements> s_;
    std::mutex writeMutex_;
    std::mutex queueMutex_;  // pendingWrites_, committing_
    std::condition_variable answered_;
    std::deque<WriteJob*> pendingWrites_;
    bool committing_ = false;
    size_t inGroup_ = 0;  // the size of the group being committed
    std::shared_mutex ordersMutex_;  // indexes_ and labels_
    std::unordered_map<int64_t, BoardMemory> indexes_;
    std::unordered_map<int64_t, PlayerLabel> labels_;  // by player number: everyone on a loaded board
    std::mutex boardsMutex_;  // boardNos_
    std::unordered_map<std::string, int64_t> boardNos_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Reader>> idleReaders_;

    // Player data (SqliteStorePlayerData.cpp): its own statements on the writer and
    // reading connections of its own. Shared pointers, as their types live there.
    struct DataStatements;
    struct DataReader;
    bool PrepareData();
    std::shared_ptr<DataReader> TakeDataReader();
    void GiveBackDataReader(std::shared_ptr<DataReader> reader);
    std::shared_ptr<DataStatements> data_;
    // Uploads' staged batches, in memory and off the writer: only the commit writes.
    struct Staging;
    std::shared_ptr<Staging> staging_;
    // Accounts (SqliteStoreAccounts.cpp), on the writer: sign-ins are rare.
    struct AccountStatements;
    bool PrepareAccounts();
    std::shared_ptr<AccountStatements> accounts_;
    std::mutex dataReadersMutex_;
    std::vector<std::shared_ptr<DataReader>> idleDataReaders_;
    std::mutex versionsMutex_;  // versions_ itself
    std::unique_ptr<VersionParts, VersionPartsDeleter> versions_;
};

}  // namespace services
