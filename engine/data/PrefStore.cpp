/*
 * Keeps typed key/value settings in an ordered map loaded from a SQLite table, answers reads from
 * that map, and writes changes back in batches. Setters and deletes edit the map and note what
 * changed in dirty_, deleted_ or clearAll_; Commit turns those notes into one transaction and
 * clears them on success. Opening tries the file, moves a damaged one aside and tries again with a
 * new one. The flush methods decide when Commit runs, using an interval and clock shared by the
 * whole process, and a frame-end hook drives the default store. index_ and dirty_ hold iterators
 * into values_, so an entry must leave them before it is erased.
 */
#include "engine/data/PrefStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Values of the 'type' column; the SQLite storage class carries the value itself.
constexpr int kStoredInt = 1;
// These numbers are written to disk: renumbering them would make rows in existing files fail the
// type and storage check at load and be skipped.
constexpr int kStoredFloat = 2;
constexpr int kStoredString = 3;

// The value column has no declared type, so SQLite converts nothing and the text "12" stays text.
// WITHOUT ROWID stores the table itself in key order, which Commit relies on when it writes sorted
// rows.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value"
    ") WITHOUT ROWID";

// One policy serves every store in the process. An interval of 0 makes FlushSoon commit directly,
// and an empty clock means the steady clock.
struct CommitPolicy {
    double interval = 0;
    std::function<double()> clock;
};

CommitPolicy& Policy() {
    static CommitPolicy p;
    return p;
}

// Seconds from an arbitrary start, so just differences between two calls mean anything. The steady
// clock does not jump when the system time is changed.
double CommitNow() {
    if (Policy().clock) return Policy().clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "INSERT OR REPLACE ... VALUES (?,?,?), (?,?,?), ..." for the given number of rows.
std::string UpsertSql(int rows) {
    // Each row takes three parameters, so a 256-row batch binds 768. A larger batch must stay
    // within SQLite's limit on parameters per statement.
    std::string sql = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES ";
    for (int r = 0; r < rows; ++r) sql += r == 0 ? "(?,?,?)" : ",(?,?,?)";
    return sql;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A compiled statement without rows, run once: SQLITE_OK when it completed.
int RunPrepared(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    // Without the reset the statement could not be run again by the next commit. The result is
    // taken from the step beforehand.
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Errors that say nothing about the file itself: another process holds it, or we are
// out of memory, or the file is read-only. Those are never grounds to move it aside.
bool IsTransient(int rc) {
    // Extended codes keep the primary code in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xFF
    // gives 5, SQLITE_BUSY.
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
           primary == SQLITE_READONLY;
}

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool SameValue(const std::variant<int, float, std::string>& a, const std::variant<int, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    // Floats are compared by their bits. With ==, a stored NaN would differ from itself and be
    // rewritten on each save, while a change from 0.0 to -0.0 would be missed.
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    }
    return a == b;
}

std::unique_ptr<PrefStore>& DefaultHolder() {
    static std::unique_ptr<PrefStore> store;
    return store;
}

}  // namespace

namespace {
// Shared by all stores. One operation may bump it more than once, so readers should test whether
// it differs, not by how much.
uint64_t changeStamp = 0;
void Changed() { ++changeStamp; }
}  // namespace

uint64_t PrefStore::ChangeStamp() { return changeStamp; }

PrefStore::PrefStore() = default;

PrefStore::~PrefStore() { Close(); }

// Returns true when a file is in use, even if it is a new one replacing a damaged one;
// LastRecovery() tells the two apart. On false the store is empty and works in memory.
bool PrefStore::Open(const std::string& path, bool savesExpected) {
    Close();
    recovery_.reset();
    // Taken before OpenFile, which creates a missing file and puts a table in an empty one;
    // afterwards neither state could be recognised.
    const bool missing = !FileExists(path);
    std::error_code ec;
    const bool zeroBytes =
        !missing && std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec;
    bool corrupt = false;
    bool opened = OpenFile(path, corrupt);
    if (!opened && corrupt) {
        // The failed OpenFile has already closed its connection and left the reason in
        // lastFailure_, which MoveAside records. A transient failure, such as a locked file, does
        // not come here and leaves the file in place.
        MoveAside(path);
        opened = OpenFile(path, corrupt);
    } else if (opened && savesExpected && values_.empty() && (missing || zeroBytes)) {
        // Nothing came back (a write-ahead log beside an empty file may still have held it all).
        if (missing) {
            // OpenFile has already created the new database, so there is nothing to move or
            // reopen; the empty backup path in the record says no backup exists.
            lastFailure_ = "the store file is missing";
            recovery_ = Recovery{std::string(), lastFailure_};
            Log::Error("PrefStore: '" + path + "' is missing although the game has run in this folder; " +
                       "starting with an empty store");
        } else {
            lastFailure_ = "the store file is empty (0 bytes)";
            // The connection must let go of the file before it is renamed. Close keeps
            // lastFailure_, so the reason set above still reaches MoveAside.
            Close();
            MoveAside(path);
            opened = OpenFile(path, corrupt);
        }
    }
    // Add does not move the stamp itself, so this covers all rows loaded since the bump in Close.
    Changed();  // loaded values
    return opened;
}

// Opens, checks and loads one file. On failure the connection is closed and the store is empty,
// and `corrupt` tells Open whether the file may be moved aside.
bool PrefStore::OpenFile(const std::string& path, bool& corrupt) {
    corrupt = false;
    const bool existed = FileExists(path);
    // The store is used from the main thread only, so the connection needs no mutex of its own.
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    std::string step = "open";
    std::string detail;
    const auto fail = [&](int code) {
        // The connection's message only when it belongs to this code; after a finalize
        // or a check that merely answered "not ok" it would read "not an error".
        std::string message = !detail.empty()                                  ? detail
                              : db_ && sqlite3_extended_errcode(db_) == code ? sqlite3_errmsg(db_)
                                                                              : sqlite3_errstr(code);
        Log::Error("PrefStore: cannot " + step + " '" + path + "': " + message);
        lastFailure_ = step + ": " + message;
        // A file that did not exist cannot be damaged, so failing to create one (say, in a missing
        // folder) does not make Open move anything or try again.
        corrupt = existed && !IsTransient(code);
        // Comes last because the message above is read from the connection that this closes.
        Close();
        return false;
    };
    // SQLite usually hands back a connection even when opening fails; fail() takes the message
    // from it and releases it.
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 2000 ms for another connection's lock before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 2000);

    step = "read";
    // A new file holds nothing a crash could lose: it is switched to the log and given its
    // table without waiting on the disk; every commit after that syncs as NORMAL says.
    if (!existed && (rc = Exec(db_, "PRAGMA synchronous=OFF")) != SQLITE_OK) return fail(rc);
    // SQLite opens files lazily, so one that is not a database at all tends to be found out here
    // rather than at the open call.
    if ((rc = Exec(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
    if (existed && (rc = Exec(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);

    sqlite3_stmt* check = nullptr;
    if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr)) != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    // The text belongs to the statement, so it is copied into `detail` before the finalize below.
    const char* verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : nullptr;
    const bool healthy = verdict && std::string_view(verdict) == "ok";
    if (!healthy) {
        if (verdict) detail = std::string("integrity check: ") + verdict;
        else if (db_ && rc != SQLITE_DONE) detail = sqlite3_errmsg(db_);
        // ROW and DONE are not errors, so a verdict other than "ok" is turned into SQLITE_CORRUPT
        // for fail() to treat as damage. A real error such as SQLITE_BUSY keeps its own code and
        // can still count as transient.
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_CORRUPT;
    }
    sqlite3_finalize(check);
    if (!healthy) return fail(rc);

    if ((rc = Exec(db_, kSchema)) != SQLITE_OK) return fail(rc);
    if (!existed && (rc = Exec(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    if ((rc = sqlite3_prepare_v2(db_, UpsertSql(1).c_str(), -1, &upsert_, nullptr)) != SQLITE_OK) return fail(rc);
    if ((rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove_, nullptr)) != SQLITE_OK) {
        return fail(rc);
    }
    if ((rc = sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr)) != SQLITE_OK) return fail(rc);
    if ((rc = sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr)) != SQLITE_OK) return fail(rc);

    sqlite3_stmt* select = nullptr;
    if ((rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &select, nullptr)) != SQLITE_OK) {
        return fail(rc);
    }
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        // The length comes from SQLite rather than from a terminator, so a key with an embedded
        // zero byte is loaded whole.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const int type = sqlite3_column_int(select, 1);
        const int storage = sqlite3_column_type(select, 2);
        // The type column and the storage class must agree. A row that matches no branch falls
        // through to the skip at the end of the loop.
        if (type == kStoredInt && storage == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(select, 2);
            // A number outside int is skipped rather than truncated: 3000000000 exceeds 2147483647
            // and counts as unread.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                Add(std::move(key), Value(std::in_place_type<int>, static_cast<int>(v)));
                continue;
            }
        } else if (type == kStoredFloat && (storage == SQLITE_FLOAT || storage == SQLITE_NULL)) {
            // SQLite stores a NaN as NULL.
            const float v = storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                   : static_cast<float>(sqlite3_column_double(select, 2));
            Add(std::move(key), Value(std::in_place_type<float>, v));
            continue;
        } else if (type == kStoredString && storage == SQLITE_TEXT) {
            Add(std::move(key), Value(std::in_place_type<std::string>,
                                      std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)),
                                                  static_cast<size_t>(sqlite3_column_bytes(select, 2)))));
            continue;
        }
        // The skipped row stays in the file, since an ordinary flush touches just changed keys. A
        // nonzero count also stops Commit from choosing a rewrite by size, which would delete it.
        ++unreadRows_;
        Log::Warning("PrefStore: skipped key '" + key + "' with an unexpected stored value");
    }
    // The loop can also end on an error halfway through. The rows read so far are then dropped and
    // the open fails, so no partly loaded store is left.
    if (rc != SQLITE_DONE) detail = sqlite3_errmsg(db_);
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        EraseAll();
        unreadRows_ = 0;
        return fail(rc);
    }
    // Set on success alone, so FilePath() is empty while the store runs in memory.
    path_ = path;
    return true;
}

void PrefStore::MoveAside(const std::string& path) {
    // Numbered, newest first: "<path>.corrupt.1" .. ".corrupt.<kKeptBackups>"; a second
    // corruption shifts the first one up instead of overwriting it.
    const auto numbered = [&path](int n) { return path + ".corrupt." + std::to_string(n); };
    // The sidecar files travel with the database, because the -wal may hold commits not yet copied
    // into the main file.
    const char* const suffixes[] = {"", "-wal", "-shm"};
    for (const char* suffix : suffixes) std::remove((numbered(kKeptBackups) + suffix).c_str());
    // Runs from high to low so each target is already free: with five kept, .5 is removed, .4
    // becomes .5, and so on until .1 becomes .2 and slot 1 is open.
    for (int n = kKeptBackups - 1; n >= 1; --n) {
        for (const char* suffix : suffixes) {
            const std::string from = numbered(n) + suffix;
            if (FileExists(from)) std::rename(from.c_str(), (numbered(n + 1) + suffix).c_str());
        }
    }
    const std::string aside = numbered(1);
    bool moved = true;
    for (const char* suffix : suffixes) {
        const std::string from = path + suffix;
        if (!FileExists(from)) continue;
        const std::string to = aside + suffix;
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            Log::Error("PrefStore: cannot move '" + from + "' aside: " + std::strerror(errno));
            // Just the main file, whose suffix is empty, decides whether a backup exists. If
            // "-shm" cannot be moved, the backup path is still reported.
            moved = moved && *suffix != '\0';
        }
    }
    recovery_ = Recovery{moved ? aside : std::string(), lastFailure_};
    Log::Error("PrefStore: moved unreadable '" + path + "' to '" + aside + "' (" + lastFailure_ +
               "); starting with an empty store");
}

// Statements are finalized before their connection is closed; finalizing null does nothing, so a
// half-finished open can be closed too. recovery_ and lastFailure_ survive for Open to use, and
// changeDepth_ survives so that an open Change still ends correctly.
void PrefStore::Close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(upsertBatch_);
    sqlite3_finalize(upsertSmallBatch_);
    sqlite3_finalize(remove_);
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    upsert_ = upsertBatch_ = upsertSmallBatch_ = remove_ = begin_ = commit_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    EraseAll();
    dirty_.clear();
    deleted_.clear();
    clearAll_ = false;
    unreadRows_ = 0;
    Changed();
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = Find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second.value);
    return v ? *v : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = Find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second.value);
    return v ? *v : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = Find(key);
    if (it != values_.end()) {
        if (const std::string* v = std::get_if<std::string>(&it->second.value)) return *v;
    }
    return std::string(defaultValue);
}

void PrefStore::SetInt(std::string_view key, int value) { Set(key, Value(std::in_place_type<int>, value)); }

void PrefStore::SetFloat(std::string_view key, float value) { Set(key, Value(std::in_place_type<float>, value)); }

void PrefStore::SetString(std::string_view key, std::string_view value) {
    // Texts saved again and again (gold, indexes) are compared and overwritten in
    // place, so a save of a long text allocates only when it outgrows its slot.
    if (auto it = Find(key); it != values_.end())
        if (auto* text = std::get_if<std::string>(&it->second.value)) {
            // Saving an equal text leaves the stamp and the dirty list alone, so it causes no
            // commit.
            if (*text == value) return;
            text->assign(value);
            Changed();
            // No check of deleted_ is needed: a key present in the map is not in deleted_, because
            // DeleteKey takes it out of the map and Set withdraws the mark when it returns.
            if (!it->second.dirty) {
                it->second.dirty = true;
                dirty_.push_back(it);
            }
            return;
        }
    // Reached when the key is new or holds another type, which Set then replaces.
    Set(key, Value(std::in_place_type<std::string>, value));
}

// Looks in the hashed index but reports a miss as values_.end(), so callers compare against the
// map.
PrefStore::Map::iterator PrefStore::Find(std::string_view key) {
    const auto at = index_.find(key);
    return at == index_.end() ? values_.end() : at->second;
}

PrefStore::Map::const_iterator PrefStore::Find(std::string_view key) const {
    const auto at = index_.find(key);
    return at == index_.end() ? values_.end() : Map::const_iterator(at->second);
}

// The index must view the key inside the map node, since the parameter has been moved from. Map
// nodes stay put, so that view and the iterator hold until the entry is erased. For an existing
// key the old value is kept.
PrefStore::Map::iterator PrefStore::Add(std::string key, Value value) {
    const auto [it, added] = values_.emplace(std::move(key), Slot{std::move(value)});
    if (added) index_.emplace(std::string_view(it->first), it);
    return it;
}

void PrefStore::Erase(Map::iterator it) {
    // Must come first: the index's key is a view of the string that the next line destroys.
    index_.erase(std::string_view(it->first));
    values_.erase(it);
}

void PrefStore::EraseAll() {
    index_.clear();
    values_.clear();
}

void PrefStore::Set(std::string_view key, Value value) {
    auto it = Find(key);
    if (it != values_.end()) {
        if (SameValue(it->second.value, value)) return;  // nothing to write
        it->second.value = std::move(value);
    } else {
        it = Add(std::string(key), std::move(value));
    }
    Changed();
    // The flag lists an entry once however often it changes, so ten sets of one key between
    // flushes write one row.
    if (!it->second.dirty) {
        it->second.dirty = true;
        dirty_.push_back(it);
    }
    // The upsert will replace any row the file still has under this key, so the pending delete is
    // no longer needed.
    if (!deleted_.empty())
        if (auto d = deleted_.find(key); d != deleted_.end()) deleted_.erase(d);
}

bool PrefStore::HasKey(std::string_view key) const { return index_.find(key) != index_.end(); }

PrefType PrefStore::TypeOf(std::string_view key) const {
    auto it = Find(key);
    if (it == values_.end()) return PrefType::None;
    // These numbers follow the order of types in Value; reordering the variant means changing this
    // switch.
    switch (it->second.value.index()) {
        case 0: return PrefType::Int;
        case 1: return PrefType::Float;
        default: return PrefType::String;
    }
}

void PrefStore::DeleteKey(std::string_view key) {
    auto it = Find(key);
    if (it == values_.end()) return;
    // Erasing the entry would leave a dead iterator in dirty_ for the next commit to follow.
    if (it->second.dirty) std::erase(dirty_, it);
    // Recorded even if the key never reached the file; deleting an absent row does nothing. The
    // key is copied here, before Erase frees it.
    deleted_.insert(it->first);
    Erase(it);
    Changed();
}

void PrefStore::DeleteAll() {
    Changed();
    EraseAll();
    dirty_.clear();
    deleted_.clear();
    // Replaces all earlier pending changes. The next commit empties the table and writes whatever
    // the map holds by then, including keys set after this call.
    clearAll_ = true;
}

std::vector<std::string> PrefStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

// The statement must have been prepared for exactly `count` rows, so that each of its parameters
// is bound anew on each run.
bool PrefStore::WriteRows(sqlite3_stmt* statement, const Map::iterator* rows, size_t count) {
    for (size_t r = 0; r < count; ++r) {
        const std::string& key = rows[r]->first;
        const Value& value = rows[r]->second.value;
        // Parameters count from 1: the third row (r = 2) has at = 6 and binds 7, 8 and 9.
        const int at = static_cast<int>(r) * 3;
        // SQLITE_STATIC makes SQLite use the map's own bytes without a copy; they must not change
        // until the step below has finished.
        sqlite3_bind_text(statement, at + 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(statement, at + 2, kStoredInt);
            sqlite3_bind_int64(statement, at + 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(statement, at + 2, kStoredFloat);
            // Every float fits a double exactly, so the cast back at load restores the same value.
            sqlite3_bind_double(statement, at + 3, static_cast<double>(*f));
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_int(statement, at + 2, kStoredString);
            sqlite3_bind_text(statement, at + 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
    }
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

bool PrefStore::Flush() {
    if (changeDepth_ > 0) {
        // The changes stay pending; the last end of the change commits them.
        commitHeld_ = true;
        // True here means the request was noted, not that anything is on disk.
        return true;
    }
    return Commit();
}

void PrefStore::EndChange() {
    // An end without a matching begin is ignored. With two changes nested, the first end takes the
    // depth from 2 to 1 and returns; the second reaches 0 and goes on.
    if (changeDepth_ <= 0 || --changeDepth_ > 0) return;
    if (!commitHeld_) return;
    commitHeld_ = false;
    Commit();
}

bool PrefStore::Commit() {
    // Cleared before the outcome is known, so a failed commit is no longer wanted unless
    // FlushIfDue asks again.
    flushWanted_ = false;
    if (!HasPendingChanges()) return true;
    const auto settle = [this] {
        for (auto it : dirty_) it->second.dirty = false;
        dirty_.clear();
        deleted_.clear();
        clearAll_ = false;
    };
    // With no file there is nowhere to write, so the changes count as settled and no commit is
    // counted.
    if (!db_) {
        settle();
        return true;
    }
    // BEGIN IMMEDIATE takes the write lock at once, so a competing writer is met here and not
    // halfway through the rows.
    int rc = RunPrepared(begin_);
    const auto fail = [&](const char* what) {
        Log::Error(std::string("PrefStore: flush failed (") + what + ") on '" + path_ + "': " + sqlite3_errmsg(db_));
        // SQLite ends the transaction itself on some errors; the autocommit test avoids a rollback
        // with none open. The pending lists stay untouched, so a later flush writes the same
        // changes.
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        return false;
    };
    if (rc != SQLITE_OK) return fail("begin");
    // When most rows changed, emptying the table and writing every row back in key order
    // is cheaper than replacing them one by one: each insert lands after the last one
    // without a search from the root. Never while the file holds rows we could not read.
    const bool rewrite = clearAll_ || (unreadRows_ == 0 && dirty_.size() >= kRewriteMinRows &&
                                       dirty_.size() * 3 >= values_.size() * 2);
    // By size, 64 changed rows of 96 qualify (192 >= 192), but 64 of 97 do not (192 < 194). After
    // DeleteAll the table is emptied whatever the counts.
    if (rewrite && Exec(db_, "DELETE FROM prefs") != SQLITE_OK) return fail("delete all");
    // A rewrite needs no single deletes, as deleted keys are no longer in the map it writes.
    if (!rewrite) {
        for (const std::string& key : deleted_) {
            sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            rc = sqlite3_step(remove_);
            sqlite3_reset(remove_);
            if (rc != SQLITE_DONE) return fail("delete");
        }
    }
    // Rows go in key order (the table's order): many changes come from one walk
    // of the map, a few are sorted.
    flushOrder_.clear();
    // Room for every key at once, with a floor above what a save holds: a fresh save that keeps
    // adding keys does not grow the list flush after flush.
    constexpr size_t kFlushOrderFloor = 1024;
    // With 300 entries and no capacity yet this reserves 1024; with 1500 it reserves 3000.
    if (flushOrder_.capacity() < values_.size()) flushOrder_.reserve(std::max(kFlushOrderFloor, values_.size() * 2));
    if (rewrite) {
        for (auto it = values_.begin(); it != values_.end(); ++it) flushOrder_.push_back(it);
    } else if (dirty_.size() * 4 >= values_.size()) {
        // Walking the map pays off once a quarter of it changed: with 400 entries, 100 changes are
        // found by the walk, while 99 are copied and sorted.
        for (auto it = values_.begin(); it != values_.end(); ++it)
            if (it->second.dirty) flushOrder_.push_back(it);
    } else {
        flushOrder_.assign(dirty_.begin(), dirty_.end());
        std::sort(flushOrder_.begin(), flushOrder_.end(), [](Map::iterator a, Map::iterator b) { return a->first < b->first; });
    }
    const Map::iterator* rows = flushOrder_.data();
    size_t left = flushOrder_.size();
    // The batch statements are prepared when a flush first fills one (a 256-row statement
    // takes as long to prepare as the rest of the open).
    const auto write = [&](sqlite3_stmt*& statement, size_t batch) {
        // The reference stores the new statement in the member, so later flushes reuse it and
        // Close finalizes it.
        if (left >= batch && !statement &&
            sqlite3_prepare_v2(db_, UpsertSql(static_cast<int>(batch)).c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return false;
        for (; left >= batch; left -= batch, rows += batch)
            if (!WriteRows(statement, rows, batch)) return false;
        return true;
    };
    // Each call takes as many full batches as fit and leaves the rest to the next: 300 rows become
    // one batch of 256, two of 16 and 12 single rows.
    if (!write(upsertBatch_, kBatchRows) || !write(upsertSmallBatch_, kSmallBatchRows) || !write(upsert_, 1))
        return fail("write");
    if (RunPrepared(commit_) != SQLITE_OK) return fail("commit");
    // The rewrite has removed the rows that could not be read, so they no longer stand in the way
    // of later rewrites.
    if (rewrite) unreadRows_ = 0;
    // Waits for the commit to succeed, and precedes the observer, which therefore sees nothing
    // pending.
    settle();
    ++commits_;
    lastCommit_ = CommitNow();
    if (commitObserver_) commitObserver_(commits_);
    return true;
}

void PrefStore::FlushSoon() {
    if (Policy().interval <= 0) {
        Flush();
        return;
    }
    flushWanted_ = true;
}

void PrefStore::FlushIfWanted() {
    // Ignores the interval, but Flush still holds the commit back while a change is open.
    if (flushWanted_) Flush();
}

void PrefStore::FlushIfDue() {
    // A frame end inside an open change waits for the change's end.
    if (!flushWanted_ || changeDepth_ > 0) return;
    // Every successful commit restarts the interval, not just the delayed ones. lastCommit_ starts
    // at -1e300, so the first wanted flush is due at once.
    if (CommitNow() - lastCommit_ < Policy().interval) return;
    // A failed commit keeps its changes pending; wait out another interval before retrying.
    if (!Flush()) {
        // Commit cleared the request, so without this line the retry would wait for another save
        // to ask.
        flushWanted_ = true;
        lastCommit_ = CommitNow();
    }
}

// Negative values and NaN both become 0, which turns delayed commits off.
void PrefStore::SetCommitInterval(double seconds) { Policy().interval = seconds > 0 ? seconds : 0; }
double PrefStore::commitInterval() { return Policy().interval; }
void PrefStore::SetCommitClock(std::function<double()> clock) { Policy().clock = std::move(clock); }

namespace {
// Looks up the default store at each frame end, so it follows a swap. Other stores get no turn
// here and must be flushed by whoever holds them.
FrameHook commitHook(FramePhase::FrameEnd, "PrefStore.Commit", [] { PrefStore::Default().FlushIfDue(); }, 1000);
ResetHook policyReset("PrefStore.CommitPolicy", [] { Policy() = CommitPolicy{}; });
}  // namespace

namespace {
uint64_t defaultGeneration = 0;
}  // namespace

// Created on first use, and again after SetDefault(nullptr), which leaves the holder empty until
// this call.
PrefStore& PrefStore::Default() {
    auto& store = DefaultHolder();
    if (!store) {
        store = std::make_unique<PrefStore>();
        ++defaultGeneration;
        Changed();
    }
    return *store;
}

void PrefStore::SetDefault(std::unique_ptr<PrefStore> store) {
    // Destroys the previous store without flushing it, and references obtained from Default() end
    // with it; the generation bump below tells their holders.
    DefaultHolder() = std::move(store);
    ++defaultGeneration;
    Changed();
}

uint64_t PrefStore::DefaultGeneration() { return defaultGeneration; }

}  // namespace engine
