#pragma once
// The local preference store: ints, floats and strings by key, each keeping its own type
// (reading a key as another type gives the caller's default). Changes live in memory
// until Flush(), which commits them to SQLite in one transaction, so a crash or kill
// loses at most the unflushed changes and never corrupts the file. The database runs in
// WAL mode with synchronous=NORMAL: flushing a single changed key costs one small append.
// A flush that changes most keys rewrites the whole table in the same one transaction.
//
// Game saves ask for FlushSoon: with a commit interval set (the program sets 1 s) the
// commit waits for the end of the frame and comes at most once per interval of real
// time, so a kill that changes the gold costs no transaction and a hard kill loses at
// most the last interval. Pause, focus loss, quit and scene swaps commit at once.
// With no interval (the default, and in tests) FlushSoon is Flush.
//
// A change of several keys (a purchase, a claim, a draw) opens a Change: while one is open
// no transaction is committed, whoever asks; a commit asked for meanwhile comes once, when
// the outermost closes, so a kill leaves the change whole or absent.
//
// A corrupt or unreadable file is moved aside with its -wal/-shm, as numbered backups
// newest first ("<path>.corrupt.1" .. ".corrupt.5"), with the real reason logged and
// kept in LastRecovery() for the game to tell the player; the store starts empty. So is a
// missing or empty file where saves are expected (see Open).
// Closing does not flush.
// Not thread-safe: use it from the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefType { None, Int, Float, String };

class PrefStore {
public:
    // An in-memory store with no file; Flush() just forgets the pending changes.
    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens (or creates) the database and loads it, dropping anything held before.
    // False when no file could be used; the store then keeps working in memory.
    // `savesExpected`: the folder shows the game has run there before (its log, its services
    // data), so a missing file or an empty one (0 bytes: a truncated save opens as a new,
    // empty database) is progress lost, not a first start. The empty file is moved aside
    // like a corrupt one, and in both cases LastRecovery() says so for the game's notice.
    bool Open(const std::string& path, bool savesExpected = false);
    // Closes the file without flushing; the store continues in memory, empty.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    static constexpr int kKeptBackups = 5;
    // What the last Open did with an unreadable file; cleared by ClearRecovery.
    struct Recovery {
        std::string backupPath;  // empty when it could not be moved
        std::string reason;
    };
    const std::optional<Recovery>& LastRecovery() const { return recovery_; }
    void ClearRecovery() { recovery_.reset(); }
    const std::string& FilePath() const { return path_; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    PrefType TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // All keys, sorted.
    std::vector<std::string> Keys() const;

    // Commits every change since the last flush in one transaction. On failure the
    // changes stay pending (a later flush retries) and the error is logged.
    bool Flush();
    bool HasPendingChanges() const { return clearAll_ || !dirty_.empty() || !deleted_.empty(); }
    // Flush now, or (with a commit interval) at the first frame end that is due.
    void FlushSoon();
    bool FlushWanted() const { return flushWanted_; }
    // Commits a wanted flush at once (pause, focus loss, quit, scene swap).
    void FlushIfWanted();
    // The frame end's turn: commits a wanted flush once the interval has passed.
    void FlushIfDue();
    // Transactions committed since the store was made.
    uint64_t commitCount() const { return commits_; }
    // Called after every committed transaction with the new commit count (kill drivers).
    void SetCommitObserver(std::function<void(uint64_t)> observer) { commitObserver_ = std::move(observer); }

    // Counted: only the outermost end acts. An end that closes the last change commits at
    // once when a commit was asked for (and held) meanwhile; a save asked for "soon" stays
    // wanted for the frame end.
    void BeginChange() { ++changeDepth_; }
    void EndChange();
    bool InChange() const { return changeDepth_ > 0; }
    // The scope of one change on a store.
    class Change {
    public:
        explicit Change(PrefStore& store) : store_(&store) { store.BeginChange(); }
        Change(Change&& other) noexcept : store_(other.store_) { other.store_ = nullptr; }
        Change& operator=(Change&&) = delete;
        Change(const Change&) = delete;
        ~Change() {
            if (store_) store_->EndChange();
        }

    private:
        PrefStore* store_;
    };
    // Moves with every change to any store's values and with a swap of the default one:
    // a reader that keeps what it read knows when to read again.
    static uint64_t ChangeStamp();

    // Seconds of real time between coalesced commits; 0 commits every FlushSoon.
    static void SetCommitInterval(double seconds);
    static double commitInterval();
    // The real-time clock the interval is measured on (tests replace it; null restores).
    static void SetCommitClock(std::function<double()> clock);

    // The process-wide store. Starts in memory; the application opens it on the data
    // folder's "prefs.db" at start. Tests swap it; null puts back a fresh in-memory store.
    static PrefStore& Default();
    static void SetDefault(std::unique_ptr<PrefStore> store);
    // Moves whenever the process-wide store is replaced: a holder of its address knows it is gone.
    static uint64_t DefaultGeneration();

private:
    using Value = std::variant<int, float, std::string>;
    struct Slot {
        Value value;
        bool dirty = false;  // changed since the last flush (and listed in dirty_)
    };
    using Map = std::map<std::string, Slot, std::less<>>;

    // Every entry by its key, hashed: game code asks for keys many times a frame, and the
    // ordered map (kept for the sorted walks) costs a dozen text compares a lookup.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Index = std::unordered_map<std::string_view, Map::iterator, KeyHash, std::equal_to<>>;

    Map::iterator Find(std::string_view key);
    Map::const_iterator Find(std::string_view key) const;
    Map::iterator Add(std::string key, Value value);
    void Erase(Map::iterator it);
    void EraseAll();
    void Set(std::string_view key, Value value);
    bool WriteRows(sqlite3_stmt* statement, const Map::iterator* rows, size_t count);
    bool OpenFile(const std::string& path, bool& corrupt);
    void MoveAside(const std::string& path);

    Map values_;
    Index index_;  // keys view the map's own
    // Changed entries in the order they first changed; a flush writes them in key order.
    std::vector<Map::iterator> dirty_;
    std::vector<Map::iterator> flushOrder_;
    std::set<std::string, std::less<>> deleted_;
    bool clearAll_ = false;
    bool flushWanted_ = false;
    double lastCommit_ = -1e300;
    uint64_t commits_ = 0;
    int changeDepth_ = 0;
    bool commitHeld_ = false;  // a commit was asked for while a change was open
    std::function<void(uint64_t)> commitObserver_;
    bool Commit();

    std::string path_;
    std::string lastFailure_;
    std::optional<Recovery> recovery_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    // The same upsert for many rows at once: SQLite's cost is mostly per statement.
    static constexpr int kBatchRows = 256, kSmallBatchRows = 16;
    sqlite3_stmt* upsertBatch_ = nullptr;
    sqlite3_stmt* upsertSmallBatch_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    // Every flush begins and commits: compiled once rather than parsed at each one.
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    // A flush changing at least this many rows (and two thirds of the store) rewrites the table.
    static constexpr size_t kRewriteMinRows = 64;
    // Rows of the file the last Open skipped; a rewrite would drop them.
    size_t unreadRows_ = 0;
};

}  // namespace engine
