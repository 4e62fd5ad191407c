#include "server/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "server/ServerLog.h"

namespace services {

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), failed_(other.failed_), rows_(other.rows_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        failed_ = other.failed_;
        rows_ = other.rows_;
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, int64_t value) {
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        failed_ = true;
    return *this;
}

Statement& Statement::BindInPlace(int index, std::string_view text) {
    if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) != SQLITE_OK)
        failed_ = true;
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (stmt_ && sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::Reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    failed_ = false;
    rows_ = false;
    return *this;
}

bool Statement::Step() {
    if (!stmt_ || failed_) return false;
    int rc = sqlite3_step(stmt_);
    // A statement that found the file busy before its first row did nothing (SQLite undoes a
    // statement it could not finish): it asks again, a few times, as the busy timeout would
    // have, had SQLite called it (under load it does not always).
    for (int retry = 0; (rc & 0xff) == SQLITE_BUSY && !rows_ && retry < 5; ++retry) {
        sqlite3_reset(stmt_);
        std::this_thread::sleep_for(std::chrono::milliseconds(2 << retry));
        rc = sqlite3_step(stmt_);
    }
    if (rc == SQLITE_ROW) {
        rows_ = true;
        return true;
    }
    if (rc != SQLITE_DONE) {
        failed_ = true;
        const char* sql = sqlite3_sql(stmt_);
        ServerLog::Warning(std::string("storage: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)) + " [" +
                           std::to_string(sqlite3_extended_errcode(sqlite3_db_handle(stmt_))) + "] (" +
                           std::string(sql ? sql : "?").substr(0, 60) + ")");
    }
    return false;
}

int64_t Statement::Int(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

double Statement::Real(int column) const { return stmt_ ? sqlite3_column_double(stmt_, column) : 0.0; }

bool Statement::IsNull(int column) const { return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Statement::Text(int column) const {
    if (!stmt_) return {};
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::string_view Statement::TextView(int column) const {
    if (!stmt_) return {};
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
}

const std::vector<Database::Migration>& Database::Migrations() {
    static const std::vector<Migration> migrations = {
        {1, "CREATE TABLE server_info (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"},
        // Players: the session token is kept only as its SHA-256.
        {2, "CREATE TABLE players (player_no INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE,"
            " token_hash TEXT NOT NULL UNIQUE, name TEXT NOT NULL DEFAULT '', created_ms INTEGER NOT NULL);"},
        // Boards, made by their first score; one score per player and board.
        {3, "CREATE TABLE boards (board_no INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, created_ms INTEGER NOT NULL);"
            "CREATE TABLE scores (board_no INTEGER NOT NULL REFERENCES boards(board_no),"
            " player_no INTEGER NOT NULL REFERENCES players(player_no), score REAL NOT NULL, metadata TEXT,"
            " updated_ms INTEGER NOT NULL, PRIMARY KEY (board_no, player_no)) WITHOUT ROWID;"},
        // Promo codes and who redeemed them; a request id answers again as its first redemption.
        {4, "CREATE TABLE promo_codes (code TEXT PRIMARY KEY NOT NULL, shards INTEGER NOT NULL,"
            " single_use INTEGER NOT NULL, expires_ms INTEGER) WITHOUT ROWID;"
            "CREATE TABLE promo_redemptions (redemption_no INTEGER PRIMARY KEY,"
            " player_no INTEGER NOT NULL REFERENCES players(player_no), request_id TEXT,"
            " code TEXT NOT NULL REFERENCES promo_codes(code), shards INTEGER NOT NULL, redeemed_ms INTEGER NOT NULL);"
            "CREATE INDEX promo_redemptions_by_code ON promo_redemptions (player_no, code);"
            "CREATE UNIQUE INDEX promo_redemptions_by_request ON promo_redemptions (player_no, request_id)"
            " WHERE request_id IS NOT NULL;"},
        // A player's data: cloud items and the server's protected items (flag 1) in one table,
        // each with its version (a per-player counter, so a lock is never handed out twice);
        // the usage row keeps the counter and the cloud items' count and bytes; a save's
        // request id keeps its first answer.
        {5, "CREATE TABLE player_items (item_no INTEGER PRIMARY KEY,"
            " player_no INTEGER NOT NULL REFERENCES players(player_no), protected INTEGER NOT NULL,"
            " key TEXT NOT NULL, version INTEGER NOT NULL, bytes INTEGER NOT NULL, updated_ms INTEGER NOT NULL,"
            " value TEXT NOT NULL, UNIQUE (player_no, protected, key));"
            "CREATE TABLE player_data_usage (player_no INTEGER PRIMARY KEY REFERENCES players(player_no),"
            " clock INTEGER NOT NULL, items INTEGER NOT NULL, bytes INTEGER NOT NULL);"
            "CREATE TABLE cloud_requests (player_no INTEGER NOT NULL REFERENCES players(player_no),"
            " request_id TEXT NOT NULL, answer TEXT NOT NULL, created_ms INTEGER NOT NULL,"
            " PRIMARY KEY (player_no, request_id)) WITHOUT ROWID;"},
        // Player accounts of the browser sign-in: the password only as a salted PBKDF2 hash,
        // tokens and poll secrets only as SHA-256; more session tokens of a player (the
        // account's player signs in on several devices).
        {6, "CREATE TABLE accounts (account_no INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL UNIQUE,"
            " salt TEXT NOT NULL, password_hash TEXT NOT NULL, iterations INTEGER NOT NULL,"
            " player_no INTEGER UNIQUE REFERENCES players(player_no), created_ms INTEGER NOT NULL);"
            "CREATE TABLE account_sessions (session_no INTEGER PRIMARY KEY,"
            " account_no INTEGER NOT NULL REFERENCES accounts(account_no), access_hash TEXT NOT NULL UNIQUE,"
            " access_expires_ms INTEGER NOT NULL, refresh_hash TEXT NOT NULL UNIQUE, refresh_expires_ms INTEGER NOT NULL);"
            "CREATE TABLE sign_in_requests (id TEXT PRIMARY KEY NOT NULL, poll_hash TEXT NOT NULL,"
            " created_ms INTEGER NOT NULL, expires_ms INTEGER NOT NULL, account_no INTEGER REFERENCES accounts(account_no),"
            " delivered INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;"
            "CREATE TABLE player_tokens (token_hash TEXT PRIMARY KEY NOT NULL,"
            " player_no INTEGER NOT NULL REFERENCES players(player_no), created_ms INTEGER NOT NULL) WITHOUT ROWID;"},
        // Board versions: a weekday board's entries frozen at the end of their window, with
        // their ranks; granted once the window's rewards are written.
        {7, "CREATE TABLE board_versions (version_no INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE,"
            " board_no INTEGER NOT NULL REFERENCES boards(board_no), start_ms INTEGER NOT NULL,"
            " end_ms INTEGER NOT NULL, archived_ms INTEGER NOT NULL, total INTEGER NOT NULL,"
            " granted INTEGER NOT NULL DEFAULT 0);"
            "CREATE INDEX board_versions_by_board ON board_versions (board_no, end_ms, version_no);"
            "CREATE INDEX board_versions_ungranted ON board_versions (granted) WHERE granted = 0;"
            "CREATE TABLE version_scores (version_no INTEGER NOT NULL REFERENCES board_versions(version_no),"
            " rank INTEGER NOT NULL, player_no INTEGER NOT NULL REFERENCES players(player_no), score REAL NOT NULL,"
            " metadata TEXT, updated_ms INTEGER NOT NULL, PRIMARY KEY (version_no, rank)) WITHOUT ROWID;"
            "CREATE UNIQUE INDEX version_scores_by_player ON version_scores (version_no, player_no);"},
        // A sign-in request's code (as a hash), its wrong tries and who asked; ended
        // requests and sessions are purged by their end.
        {8, "ALTER TABLE sign_in_requests ADD COLUMN code_hash TEXT NOT NULL DEFAULT '';"
            "ALTER TABLE sign_in_requests ADD COLUMN wrong_codes INTEGER NOT NULL DEFAULT 0;"
            "ALTER TABLE sign_in_requests ADD COLUMN from_address TEXT NOT NULL DEFAULT '';"
            "CREATE INDEX sign_in_requests_by_end ON sign_in_requests (expires_ms);"
            "CREATE INDEX account_sessions_by_end ON account_sessions (refresh_expires_ms);"},
        // A cloud upload's batches kept aside until its last batch makes them current with the
        // manifest in one transaction; lock NULL is an item sent without one.
        {9, "CREATE TABLE cloud_staged_items (player_no INTEGER NOT NULL REFERENCES players(player_no),"
            " upload_id TEXT NOT NULL, batch INTEGER NOT NULL, seq INTEGER NOT NULL, key TEXT NOT NULL,"
            " value TEXT NOT NULL, lock INTEGER, bytes INTEGER NOT NULL, created_ms INTEGER NOT NULL,"
            " PRIMARY KEY (player_no, upload_id, batch, seq)) WITHOUT ROWID;"
            "CREATE INDEX cloud_staged_by_age ON cloud_staged_items (created_ms);"},
        // Each upload's staged rows counted beside them, with the time its first batch came: the
        // caps and the hourly drop read a row an upload instead of every staged row.
        {10, "CREATE TABLE cloud_staged_uploads (player_no INTEGER NOT NULL REFERENCES players(player_no),"
             " upload_id TEXT NOT NULL, created_ms INTEGER NOT NULL, items INTEGER NOT NULL, bytes INTEGER NOT NULL,"
             " PRIMARY KEY (player_no, upload_id)) WITHOUT ROWID;"
             "CREATE INDEX cloud_staged_uploads_by_age ON cloud_staged_uploads (created_ms);"
             "INSERT INTO cloud_staged_uploads (player_no, upload_id, created_ms, items, bytes)"
             " SELECT player_no, upload_id, MIN(created_ms), COUNT(*), SUM(bytes) FROM cloud_staged_items"
             " GROUP BY player_no, upload_id;"
             "DROP INDEX cloud_staged_by_age;"},
    };
    return migrations;
}

namespace {

// SQLite counts every allocation under one process-wide mutex unless told not to;
// the store's connections allocate on every statement, so under load the count
// serialises them all. Only possible before SQLite starts: where something else
// opened SQLite first (the game's own preference store) this does nothing.
void ConfigureSqliteOnce() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

std::unique_ptr<Database> Database::Open(const std::string& path, std::string& error) {
    ConfigureSqliteOnce();
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        if (raw) sqlite3_close(raw);
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(raw));
    sqlite3_busy_timeout(raw, 2000);
    // A new file holds nothing a crash could lose: it is switched to the log and given its
    // tables without waiting on the disk; every commit after that syncs as NORMAL says.
    // A page of a big board touches a hundred rows across the file: keep the hot part in
    // memory (64 MiB of cache, reads through a map) rather than a read call per row.
    if (!db->Exec(existed ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                            " PRAGMA cache_size=-65536; PRAGMA mmap_size=268435456;"
                          : "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"
                            " PRAGMA cache_size=-65536; PRAGMA mmap_size=268435456;",
                  error) ||
        !db->Migrate(error) || (!existed && !db->Exec("PRAGMA synchronous=NORMAL;", error))) {
        error = path + ": " + error;
        return nullptr;
    }
    return db;
}

std::unique_ptr<Database> Database::OpenReadOnly(const std::string& path, std::string& error) {
    ConfigureSqliteOnce();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        if (raw) sqlite3_close(raw);
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(raw));
    sqlite3_busy_timeout(raw, 2000);
    if (!db->Exec("PRAGMA cache_size=-16384; PRAGMA mmap_size=0;", error)) {
        error = path + ": " + error;
        return nullptr;
    }
    return db;
}

Database::~Database() {
    if (db_) sqlite3_close_v2(db_);
}

bool Database::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : "unknown SQLite error";
    sqlite3_free(message);
    return false;
}

int Database::Changes() const { return sqlite3_changes(db_); }

int Database::SchemaVersion() const {
    sqlite3_stmt* stmt = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version;", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

bool Database::Migrate(std::string& error) {
    int current = SchemaVersion();
    int newest = Migrations().empty() ? 0 : Migrations().back().version;
    if (current > newest) {
        error = "schema version " + std::to_string(current) + " is newer than this server (" + std::to_string(newest) + ")";
        return false;
    }
    for (const auto& m : Migrations()) {
        if (m.version <= current) continue;
        // Each step and its version number commit together.
        std::string sql = std::string("BEGIN IMMEDIATE;") + m.sql + "PRAGMA user_version=" + std::to_string(m.version) +
                          ";COMMIT;";
        if (!Exec(sql.c_str(), error)) {
            std::string ignored;
            Exec("ROLLBACK;", ignored);
            error = "migration " + std::to_string(m.version) + " failed: " + error;
            return false;
        }
    }
    return true;
}

Statement Database::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        ServerLog::Warning(std::string("storage: cannot prepare statement: ") + sqlite3_errmsg(db_));
        return Statement();
    }
    return Statement(stmt);
}

bool Database::Run(const char* sql) {
    std::string error;
    if (Exec(sql, error)) return true;
    ServerLog::Warning("storage: " + error);
    return false;
}

std::optional<std::string> Database::Info(std::string_view key) {
    Statement s = Prepare("SELECT value FROM server_info WHERE key = ?;");
    s.Bind(1, key);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

void Database::OnCommit(std::function<void(int walFrames)> hook) {
    onCommit_ = std::move(hook);
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int frames) {
            auto& hook = static_cast<Database*>(self)->onCommit_;
            if (hook) hook(frames);
            return SQLITE_OK;
        },
        this);
}

bool Database::CheckpointPassive() {
    int logFrames = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) return true;  // busy: another checkpoint runs
    ServerLog::Warning(std::string("storage: checkpoint failed: ") + sqlite3_errmsg(db_));
    return false;
}

bool Database::CheckpointRestart() {
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) return true;
    ServerLog::Warning(std::string("storage: checkpoint failed: ") + sqlite3_errmsg(db_));
    return false;
}

std::unique_ptr<WalCheckpointer> WalCheckpointer::Start(const std::string& path, std::string& error) {
    auto db = Database::Open(path, error);
    if (!db) return nullptr;
    return std::unique_ptr<WalCheckpointer>(new WalCheckpointer(std::move(db)));
}

WalCheckpointer::WalCheckpointer(std::unique_ptr<Database> db) : db_(std::move(db)) {
    thread_ = std::thread([this] { Run(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    db_->CheckpointPassive();
}

void WalCheckpointer::Nudge(int walFrames) {
    if (walFrames < kThresholdFrames) return;
    {
        std::lock_guard lock(mutex_);
        if (due_) return;
        due_ = true;
    }
    wake_.notify_one();
}

int64_t WalCheckpointer::Checkpoints() const {
    std::lock_guard lock(mutex_);
    return checkpoints_;
}

void WalCheckpointer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return due_ || stop_; });
        if (stop_) return;
        due_ = false;
        lock.unlock();
        db_->CheckpointPassive();
        lock.lock();
        ++checkpoints_;
    }
}

bool Database::SetInfo(std::string_view key, std::string_view value) {
    Statement s = Prepare("INSERT INTO server_info (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value;");
    s.Bind(1, key).Bind(2, value);
    s.Step();
    return s.Valid() && !s.Failed();
}

}  // namespace services
