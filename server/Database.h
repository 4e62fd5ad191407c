#pragma once
// The server's SQLite storage: one file in its data folder, one table per
// concern, created and upgraded by numbered migrations (PRAGMA user_version).
// Every query is a prepared statement with bound values; SQL text is never
// built from request data.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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
    Statement& Bind(int index, double value);
    Statement& BindNull(int index);
    // Ready to run again with new values (the compiled statement is kept).
    Statement& Reset();
    // True while a row is ready; false at the end or on an error (see Failed).
    bool Step();
    bool Failed() const { return failed_; }
    int64_t Int(int column) const;
    std::string Text(int column) const;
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

    // Runs SQL without values ("BEGIN IMMEDIATE;", "COMMIT;"); false (and logged) on failure.
    bool Run(const char* sql);

    // Small facts about the store itself ("created_utc").
    std::optional<std::string> Info(std::string_view key);
    bool SetInfo(std::string_view key, std::string_view value);

private:
    explicit Database(sqlite3* db) : db_(db) {}
    bool Exec(const char* sql, std::string& error);
    bool Migrate(std::string& error);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace services
