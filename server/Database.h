#pragma once
// The server's SQLite storage: one file in its data folder, one table per
// concern, created and upgraded by numbered migrations (PRAGMA user_version).
// Every query is a prepared statement with bound values; SQL text is never
// built from request data.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace services {

class Database;

// A prepared statement; parameters are 1-based, columns 0-based.
class Statement {
public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool Valid() const { return stmt_ != nullptr; }
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    // Text SQLite reads in place, without a copy: it must stay as it is until the statement
    // has run (or is bound anew).
    Statement& BindInPlace(int index, std::string_view text);
    Statement& Bind(int index, double value);
    Statement& BindNull(int index);
    // Ready to run again with new values (the compiled statement is kept).
    Statement& Reset();
    // True while a row is ready; false at the end or on an error (see Failed).
    bool Step();
    bool Failed() const { return failed_; }
    int64_t Int(int column) const;
    std::string Text(int column) const;
    // The column's text in place: valid until the next Step or Reset.
    std::string_view TextView(int column) const;
    double Real(int column) const;
    bool IsNull(int column) const;

private:
    friend class Database;
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
    bool rows_ = false;  // a row came since the last Reset
};

class Database {
public:
    struct Migration {
        int version;
        const char* sql;
    };
    // The schema, in order. A new concern appends a migration with its table.
    static const std::vector<Migration>& Migrations();

    // Opens or creates the file and brings the schema up to date; nullptr and the reason on failure.
    static std::unique_ptr<Database> Open(const std::string& path, std::string& error);
    // A connection that can only read an existing, up-to-date file (the store's readers).
    static std::unique_ptr<Database> OpenReadOnly(const std::string& path, std::string& error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    int SchemaVersion() const;
    // A statement for SQL with ? placeholders; invalid (and logged) when it does not compile.
    Statement Prepare(std::string_view sql);

    // Request handlers run on several threads: hold this across a read-modify-write.
    std::mutex& Mutex() { return mutex_; }

    // Rows the last finished statement on this connection changed (hold the writer's lock).
    int Changes() const;

    // Runs SQL without values ("BEGIN IMMEDIATE;", "COMMIT;"); false (and logged) on failure.
    bool Run(const char* sql);

    // Small facts about the store itself ("created_utc").
    std::optional<std::string> Info(std::string_view key);
    bool SetInfo(std::string_view key, std::string_view value);

    // Called on the committing thread after each commit with the frames now in the
    // write-ahead log. Replaces SQLite's own checkpoint after commits: the caller
    // checkpoints (see WalCheckpointer).
    void OnCommit(std::function<void(int walFrames)> hook);
    // Copies what it can of the write-ahead log into the file without waiting for any
    // reader or writer; false (and logged) when it failed outright.
    bool CheckpointPassive();
    // Copies the whole log into the file and starts it again from the top, waiting
    // (busy timeout) for readers to leave it; a checkpoint already running makes it
    // a no-op this time. False (and logged) when it failed outright.
    bool CheckpointRestart();

private:
    explicit Database(sqlite3* db) : db_(db) {}
    bool Exec(const char* sql, std::string& error);
    bool Migrate(std::string& error);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::function<void(int)> onCommit_;
};

// Checkpoints the store's write-ahead log on a thread and connection of its own, so
// a commit never waits for the log's pages to be copied and synced into the file
// (SQLite would do that inside the commit that crosses its threshold, holding up
// every writer behind it). Commits only nudge it.
//
//   auto checkpointer = WalCheckpointer::Start(path, error);
//   writer->OnCommit([&](int frames) { checkpointer->Nudge(frames); });
class WalCheckpointer {
public:
    // The log is checkpointed once it holds this many frames (pages), as SQLite's default.
    static constexpr int kThresholdFrames = 1000;
    // Readers that never pause keep a log from ever being started again, so past this
    // (64 MiB of pages) the writer restarts it itself (docs/server.md).
    static constexpr int kRestartFrames = 16384;
    static std::unique_ptr<WalCheckpointer> Start(const std::string& path, std::string& error);
    // Ends the thread after a last checkpoint.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    void Nudge(int walFrames);
    // Checkpoints done so far (tests).
    int64_t Checkpoints() const;

private:
    explicit WalCheckpointer(std::unique_ptr<Database> db);
    void Run();

    std::unique_ptr<Database> db_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool due_ = false;
    bool stop_ = false;
    int64_t checkpoints_ = 0;
    std::thread thread_;
};

}  // namespace services
