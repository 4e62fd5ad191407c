// A player's data in one table: the cloud store's items (protected 0) and the
// items only the server writes (protected 1). Every cloud statement names
// protected = 0, so no cloud write or delete can reach a protected item.
#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/ServerLog.h"
#include "server/SqliteStore.h"
#include "server/SqliteSteps.h"

namespace services {

namespace {

// A save's request id is kept this long: a retry comes within seconds, a day is plenty.
constexpr int64_t kRequestKeptMs = 24LL * 3600 * 1000;

constexpr const char* kLoadAll =
    "SELECT key, value, version FROM player_items WHERE player_no = (SELECT player_no FROM players WHERE id = ?1)"
    " AND protected = 0 AND key > ?2 ORDER BY key;";
constexpr const char* kLoadKeys =
    "SELECT key, value, version FROM player_items WHERE player_no = (SELECT player_no FROM players WHERE id = ?1)"
    " AND protected = 0 AND key > ?2 AND key IN (SELECT value FROM json_each(?3)) ORDER BY key;";
constexpr const char* kProtectedItem =
    "SELECT key, value, version FROM player_items WHERE player_no = (SELECT player_no FROM players WHERE id = ?1)"
    " AND protected = 1 AND key = ?2;";

int64_t ItemBytes(std::string_view key, std::string_view value) {
    return static_cast<int64_t>(key.size() + value.size());
}

// Staged rows and items go in multi-row statements of at most this many rows (a save holds at
// most 100 items).
constexpr size_t kRowsPerStatement = 100;
// The batch number a commit's own items are staged under: past any a client may send.
constexpr int64_t kOwnBatch = 1'000'000;

std::string StagedInsertSql(size_t rows) {
    // ?1 player, ?2 upload, ?3 batch, ?4 time; then five values a row.
    std::string sql =
        "INSERT INTO cloud_staged_items (player_no, upload_id, batch, seq, key, value, lock, bytes, created_ms) VALUES ";
    for (size_t i = 0; i < rows; ++i) {
        const size_t p = 5 + 5 * i;
        sql += fmt::format("{}(?1, ?2, ?3, ?{}, ?{}, ?{}, ?{}, ?{}, ?4)", i ? ", " : "", p, p + 1, p + 2, p + 3, p + 4);
    }
    return sql + ";";
}

std::string ItemsUpsertSql(size_t rows) {
    // ?1 player, ?2 time; then key, lock, bytes and value a row.
    std::string sql = "INSERT INTO player_items (player_no, protected, key, version, bytes, updated_ms, value) VALUES ";
    for (size_t i = 0; i < rows; ++i) {
        const size_t p = 3 + 4 * i;
        sql += fmt::format("{}(?1, 0, ?{}, ?{}, ?{}, ?2, ?{})", i ? ", " : "", p, p + 1, p + 2, p + 3);
    }
    return sql +
           " ON CONFLICT(player_no, protected, key) DO UPDATE SET version = excluded.version, bytes = excluded.bytes,"
           " updated_ms = excluded.updated_ms, value = excluded.value;";
}

// The statement of `rows` rows from a cache by row count, made on first use; nullptr when it does not compile.
Statement* RowsStatement(Database& db, std::vector<Statement>& cache, size_t rows, std::string (*sql)(size_t)) {
    if (cache.size() <= rows) cache.resize(rows + 1);
    Statement& s = cache[rows];
    if (!s.Valid()) s = db.Prepare(sql(rows));
    return s.Valid() ? &s : nullptr;
}

// The player's number on the writer: 0 when there is no such player, -1 when the read failed.
template <class Steps>
int64_t WriterPlayerNo(Steps& s, std::string_view playerId) {
    Statement& who = Fresh(s.playerNo).Bind(1, playerId);
    if (!who.Step()) return who.Failed() ? -1 : 0;
    const int64_t playerNo = who.Int(0);
    Fresh(who);
    return playerNo;
}

// `items` as batch `batch` of the upload, in their order (seq 0, 1, ...).
template <class Steps>
bool AddStagedRows(Database& db, Steps& s, int64_t playerNo, std::string_view uploadId, int64_t batch,
                   const std::vector<CloudWrite>& items, int64_t nowMs) {
    for (size_t from = 0; from < items.size(); from += kRowsPerStatement) {
        const size_t rows = std::min(kRowsPerStatement, items.size() - from);
        Statement* statement = RowsStatement(db, s.stagedAdd, rows, StagedInsertSql);
        if (!statement) return false;
        Statement& add = *statement;
        Fresh(add).Bind(1, playerNo).Bind(2, uploadId).Bind(3, batch).Bind(4, nowMs);
        for (size_t i = 0; i < rows; ++i) {
            const CloudWrite& item = items[from + i];
            const int p = static_cast<int>(5 + 5 * i);
            add.Bind(p, static_cast<int64_t>(from + i)).Bind(p + 1, std::string_view(item.key)).Bind(p + 2, std::string_view(item.value));
            item.lock ? add.Bind(p + 3, *item.lock) : add.BindNull(p + 3);
            add.Bind(p + 4, ItemBytes(item.key, item.value));
        }
        if (!Ran(add)) return false;
    }
    return true;
}

// A key as a JSON string: keys are plain ASCII; anything else takes the JSON writer.
void AppendJsonText(std::string& out, std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
    }
    out += '"';
    out.append(text);
    out += '"';
}

// [["key",lock],...] as the JSON writer would write it.
std::string LocksJson(const std::vector<std::pair<std::string, int64_t>>& locks) {
    std::string out = "[";
    char number[24];
    for (const auto& [key, lock] : locks) {
        if (out.size() > 1) out += ',';
        out += '[';
        AppendJsonText(out, key);
        out += ',';
        out.append(number, std::to_chars(number, number + sizeof number, lock).ptr);
        out += ']';
    }
    return out + "]";
}

// The player's lock counter and what its cloud items number and weigh (all 0 before its first
// item); false when the read failed.
template <class Steps>
bool ReadUsage(Steps& s, int64_t playerNo, int64_t& clock, int64_t& count, int64_t& bytes) {
    Statement& usage = Fresh(s.usageRead).Bind(1, playerNo);
    if (usage.Step()) {
        clock = usage.Int(0);
        count = usage.Int(1);
        bytes = usage.Int(2);
    }
    const bool failed = usage.Failed();
    Fresh(usage);
    return !failed;
}

// A protected row written with the player's next lock, inside the caller's transaction.
// Protected items count toward no cap, but share the lock counter.
template <class Steps>
bool WriteProtectedRow(Steps& s, int64_t playerNo, std::string_view key, std::string_view value, int64_t nowMs) {
    int64_t clock = 0, count = 0, bytes = 0;
    if (!ReadUsage(s, playerNo, clock, count, bytes)) return false;
    ++clock;
    return Ran(Fresh(s.itemUpsert)
                   .Bind(1, playerNo)
                   .Bind(2, int64_t{1})
                   .Bind(3, key)
                   .Bind(4, clock)
                   .Bind(5, ItemBytes(key, value))
                   .Bind(6, nowMs)
                   .Bind(7, value)) &&
           Ran(Fresh(s.usageWrite).Bind(1, playerNo).Bind(2, clock).Bind(3, count).Bind(4, bytes));
}

}  // namespace

struct SqliteStore::DataStatements {
    Statement begin, commit, rollback, playerNo, usageRead, usageWrite, itemRead, itemUpsert, itemDelete, itemsDeleteAll,
        requestRead, requestAdd, requestsPrune, protectedValue, stagedPruneRows, stagedPruneUploads, stagedBatchUsage,
        stagedDropBatch, stagedDropUpload, stagedUsageRead, stagedUploadAdd, stagedUploadDrop, uploadRows,
        uploadDeletable, itemsDeleteListed;
    // Multi-row inserts of staged rows and upserts of items, by row count (1 .. kRowsPerStatement),
    // made on first use.
    std::vector<Statement> stagedAdd, itemsUpsert;
    bool Valid() const {
        for (const Statement* s : {&begin, &commit, &rollback, &playerNo, &usageRead, &usageWrite, &itemRead, &itemUpsert,
                                   &itemDelete, &itemsDeleteAll, &requestRead, &requestAdd, &requestsPrune, &protectedValue,
                                   &stagedPruneRows, &stagedPruneUploads, &stagedBatchUsage, &stagedDropBatch,
                                   &stagedDropUpload, &stagedUsageRead, &stagedUploadAdd, &stagedUploadDrop, &uploadRows,
                                   &uploadDeletable, &itemsDeleteListed})
            if (!s->Valid()) return false;
        return true;
    }
};

struct SqliteStore::DataReader {
    std::unique_ptr<Database> db;
    Statement loadAll, loadKeys, protectedItem;
    ~DataReader() {
        loadAll = Statement();
        loadKeys = Statement();
        protectedItem = Statement();
        db.reset();
    }
};

bool SqliteStore::PrepareData() {
    Database& d = *db_;
    auto s = std::make_shared<DataStatements>();
    s->begin = d.Prepare("BEGIN IMMEDIATE;");
    s->commit = d.Prepare("COMMIT;");
    s->rollback = d.Prepare("ROLLBACK;");
    s->playerNo = d.Prepare("SELECT player_no FROM players WHERE id = ?;");
    s->usageRead = d.Prepare("SELECT clock, items, bytes FROM player_data_usage WHERE player_no = ?;");
    s->usageWrite = d.Prepare(
        "INSERT INTO player_data_usage (player_no, clock, items, bytes) VALUES (?1, ?2, ?3, ?4)"
        " ON CONFLICT(player_no) DO UPDATE SET clock = ?2, items = ?3, bytes = ?4;");
    s->itemRead = d.Prepare("SELECT version, bytes FROM player_items WHERE player_no = ? AND protected = ? AND key = ?;");
    s->itemUpsert = d.Prepare(
        "INSERT INTO player_items (player_no, protected, key, version, bytes, updated_ms, value)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(player_no, protected, key)"
        " DO UPDATE SET version = ?4, bytes = ?5, updated_ms = ?6, value = ?7;");
    s->itemDelete = d.Prepare("DELETE FROM player_items WHERE player_no = ? AND protected = 0 AND key = ?;");
    s->itemsDeleteAll = d.Prepare("DELETE FROM player_items WHERE player_no = ? AND protected = 0;");
    s->requestRead = d.Prepare("SELECT answer FROM cloud_requests WHERE player_no = ? AND request_id = ?;");
    s->requestAdd =
        d.Prepare("INSERT INTO cloud_requests (player_no, request_id, answer, created_ms) VALUES (?, ?, ?, ?);");
    s->requestsPrune = d.Prepare("DELETE FROM cloud_requests WHERE player_no = ? AND created_ms < ?;");
    s->protectedValue = d.Prepare("SELECT value FROM player_items WHERE player_no = ? AND protected = 1 AND key = ?;");
    // Uploads begun over an hour ago go whole: their rows, then their counts.
    s->stagedPruneRows = d.Prepare(
        "DELETE FROM cloud_staged_items WHERE (player_no, upload_id) IN"
        " (SELECT player_no, upload_id FROM cloud_staged_uploads WHERE created_ms < ?1);");
    s->stagedPruneUploads = d.Prepare("DELETE FROM cloud_staged_uploads WHERE created_ms < ?;");
    s->stagedBatchUsage = d.Prepare(
        "SELECT COUNT(*), COALESCE(SUM(bytes), 0) FROM cloud_staged_items WHERE player_no = ? AND upload_id = ?"
        " AND batch = ?;");
    s->stagedDropBatch = d.Prepare("DELETE FROM cloud_staged_items WHERE player_no = ? AND upload_id = ? AND batch = ?;");
    s->stagedDropUpload = d.Prepare("DELETE FROM cloud_staged_items WHERE player_no = ? AND upload_id = ?;");
    s->stagedUsageRead = d.Prepare(
        "SELECT COALESCE(SUM(items), 0), COALESCE(SUM(bytes), 0) FROM cloud_staged_uploads WHERE player_no = ?;");
    s->stagedUploadAdd = d.Prepare(
        "INSERT INTO cloud_staged_uploads (player_no, upload_id, created_ms, items, bytes) VALUES (?1, ?2, ?3, ?4, ?5)"
        " ON CONFLICT(player_no, upload_id) DO UPDATE SET items = items + ?4, bytes = bytes + ?5;");
    s->stagedUploadDrop = d.Prepare("DELETE FROM cloud_staged_uploads WHERE player_no = ? AND upload_id = ?;");
    // Every row of the upload in its order, with the item it writes over (if any): one read for
    // the locks, the caps and the answer.
    s->uploadRows = d.Prepare(
        "SELECT s.batch, s.key, s.lock, s.bytes, p.version, p.bytes, s.value FROM cloud_staged_items s"
        " LEFT JOIN player_items p ON p.player_no = s.player_no AND p.protected = 0 AND p.key = s.key"
        " WHERE s.player_no = ?1 AND s.upload_id = ?2 ORDER BY s.batch, s.seq;");
    s->uploadDeletable = d.Prepare(
        "SELECT d.value, p.bytes FROM json_each(?2) AS d JOIN player_items p"
        " ON p.player_no = ?1 AND p.protected = 0 AND p.key = d.value ORDER BY d.key;");
    s->itemsDeleteListed = d.Prepare(
        "DELETE FROM player_items WHERE player_no = ?1 AND protected = 0 AND key IN (SELECT value FROM json_each(?2));");
    if (!s->Valid()) return false;
    data_ = std::move(s);
    return true;
}

std::shared_ptr<SqliteStore::DataReader> SqliteStore::TakeDataReader() {
    {
        std::lock_guard lock(dataReadersMutex_);
        if (!idleDataReaders_.empty()) {
            auto reader = std::move(idleDataReaders_.back());
            idleDataReaders_.pop_back();
            return reader;
        }
    }
    std::string error;
    auto reader = std::make_shared<DataReader>();
    reader->db = Database::OpenReadOnly(path_, error);
    if (!reader->db) {
        ServerLog::Warning("storage: cannot open a reading connection: " + error);
        return nullptr;
    }
    reader->loadAll = reader->db->Prepare(kLoadAll);
    reader->loadKeys = reader->db->Prepare(kLoadKeys);
    reader->protectedItem = reader->db->Prepare(kProtectedItem);
    if (!reader->loadAll.Valid() || !reader->loadKeys.Valid() || !reader->protectedItem.Valid()) return nullptr;
    return reader;
}

void SqliteStore::GiveBackDataReader(std::shared_ptr<DataReader> reader) {
    if (!reader) return;
    std::lock_guard lock(dataReadersMutex_);
    idleDataReaders_.push_back(std::move(reader));
}

CloudSaveOutcome SqliteStore::StageCloudItems(std::string_view playerId, std::string_view uploadId, int batch,
                                              const std::vector<CloudWrite>& items, int64_t nowMs, CloudSaveResult& out) {
    out = {};
    DataStatements& s = *data_;
    CloudSaveOutcome outcome = CloudSaveOutcome::Failed;
    const std::function<bool()> write = [&] {
        const int64_t playerNo = WriterPlayerNo(s, playerId);
        if (playerNo <= 0) return false;
        // Uploads that never finished (of any player) go first, so they never hold room.
        if (!Ran(Fresh(s.stagedPruneRows).Bind(1, nowMs - kStagedUploadKeptMs)) ||
            !Ran(Fresh(s.stagedPruneUploads).Bind(1, nowMs - kStagedUploadKeptMs)))
            return false;
        // A batch sent again replaces the one staged before.
        Statement& replaced = Fresh(s.stagedBatchUsage).Bind(1, playerNo).Bind(2, uploadId).Bind(3, int64_t{batch});
        if (!replaced.Step()) return false;
        const int64_t replacedCount = replaced.Int(0), replacedBytes = replaced.Int(1);
        Fresh(replaced);
        if (replacedCount > 0 && !Ran(Fresh(s.stagedDropBatch).Bind(1, playerNo).Bind(2, uploadId).Bind(3, int64_t{batch})))
            return false;
        Statement& usage = Fresh(s.stagedUsageRead).Bind(1, playerNo);
        if (!usage.Step()) return false;
        const int64_t heldCount = usage.Int(0), heldBytes = usage.Int(1);
        Fresh(usage);
        const int64_t addedCount = static_cast<int64_t>(items.size()) - replacedCount;
        int64_t addedBytes = -replacedBytes;
        for (const CloudWrite& item : items) addedBytes += ItemBytes(item.key, item.value);
        // Staged items may at most fill what a player may keep.
        if (heldCount + addedCount > kMaxCloudItemsPerPlayer || heldBytes + addedBytes > kMaxCloudBytesPerPlayer) {
            out.capField = heldCount + addedCount > kMaxCloudItemsPerPlayer ? "items" : "bytes";
            outcome = CloudSaveOutcome::OverCap;
            return false;
        }
        if (!AddStagedRows(*db_, s, playerNo, uploadId, batch, items, nowMs) ||
            !Ran(Fresh(s.stagedUploadAdd)
                     .Bind(1, playerNo)
                     .Bind(2, uploadId)
                     .Bind(3, nowMs)
                     .Bind(4, addedCount)
                     .Bind(5, addedBytes)))
            return false;
        outcome = CloudSaveOutcome::Saved;
        return true;
    };
    if (!WriteInGroup(write)) {
        out = {};
        return CloudSaveOutcome::Failed;
    }
    return outcome;
}

CloudSaveOutcome SqliteStore::SaveCloudItems(std::string_view playerId, const std::vector<CloudWrite>& sent,
                                             bool forced, std::string_view requestId, int64_t nowMs,
                                             CloudSaveResult& out, const CloudCommit& commit) {
    out = {};
    DataStatements& s = *data_;
    CloudSaveOutcome outcome = CloudSaveOutcome::Failed;
    const std::function<bool()> write = [&] {
        out = {};
        const int64_t playerNo = WriterPlayerNo(s, playerId);
        if (playerNo <= 0) return false;
        if (!requestId.empty()) {
            Statement& again = Fresh(s.requestRead).Bind(1, playerNo).Bind(2, requestId);
            if (again.Step()) {
                const auto answer = nlohmann::json::parse(again.Text(0), nullptr, false);
                Fresh(again);
                if (answer.is_array())
                    for (const auto& pair : answer)
                        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_number_integer())
                            out.locks.emplace_back(pair[0].get<std::string>(), pair[1].get<int64_t>());
                outcome = CloudSaveOutcome::Saved;  // written the first time; nothing new now
                return true;
            }
            if (again.Failed()) return false;
        }

        // The save's own items join the upload's staged rows as its last batch (kOwnBatch, past
        // any batch a client may send), so the set-based statements below see the whole write
        // in its order. A save of its own items alone stages them under the empty upload id,
        // which no client's id can be.
        const std::string_view upload = commit.uploadId;
        if (upload.empty() && commit.stagedBatches > 0) {
            outcome = CloudSaveOutcome::UploadMissing;
            return false;
        }
        if (!AddStagedRows(*db_, s, playerNo, upload, kOwnBatch, sent, nowMs)) return false;

        int64_t clock = 0, count = 0, bytes = 0;
        if (!ReadUsage(s, playerNo, clock, count, bytes)) return false;

        // Every row of the write in order, with the item it would write over.
        struct Row {
            std::string key;
            std::optional<int64_t> lock;
            int64_t bytes;
            std::optional<int64_t> version;  // of the stored item, when there is one
            int64_t oldBytes;
            std::string value;
        };
        std::vector<Row> rows;
        rows.reserve(sent.size() + 64);
        int64_t lastBatch = 0;
        bool whole = true;
        Statement& read = Fresh(s.uploadRows).Bind(1, playerNo).Bind(2, upload);
        while (read.Step()) {
            // Staged batches 1 .. stagedBatches, none missing: a batch dropped as too old
            // fails the upload whole.
            if (const int64_t batch = read.Int(0); batch != kOwnBatch) {
                if (batch == lastBatch + 1)
                    lastBatch = batch;
                else if (batch != lastBatch)
                    whole = false;
            }
            rows.push_back({read.Text(1), read.IsNull(2) ? std::nullopt : std::optional<int64_t>(read.Int(2)), read.Int(3),
                            read.IsNull(4) ? std::nullopt : std::optional<int64_t>(read.Int(4)), read.Int(5), read.Text(6)});
        }
        if (read.Failed()) return false;
        Fresh(read);
        if (!whole || lastBatch != commit.stagedBatches) {
            outcome = CloudSaveOutcome::UploadMissing;
            return false;
        }

        // Every lock is checked before anything is written. A key sent twice is written once,
        // the last value winning; its lock is checked on the first.
        std::unordered_map<std::string_view, size_t> written;  // key -> its place in out.locks
        written.reserve(rows.size());
        std::vector<size_t> lastRow;                           // each written key's last row
        for (size_t n = 0; n < rows.size(); ++n) {
            const Row& row = rows[n];
            const int64_t lock = clock + static_cast<int64_t>(n) + 1;
            auto [at, first] = written.try_emplace(row.key, out.locks.size());
            if (!first) {
                bytes += row.bytes - rows[lastRow[at->second]].bytes;
                lastRow[at->second] = n;
                out.locks[at->second].second = lock;
                continue;
            }
            const bool exists = row.version.has_value();
            if (!forced && !(row.lock ? exists && *row.lock == *row.version : !exists)) {
                out = {};
                out.conflictKey = row.key;
                outcome = CloudSaveOutcome::Conflict;
                return false;  // rolled back: nothing of the write stays
            }
            count += exists ? 0 : 1;
            bytes += row.bytes - (exists ? row.oldBytes : 0);
            out.locks.emplace_back(row.key, lock);
            lastRow.push_back(n);
        }
        // Each key written once, with its last value and the lock of its last row.
        for (size_t from = 0; from < out.locks.size(); from += kRowsPerStatement) {
            const size_t n = std::min(kRowsPerStatement, out.locks.size() - from);
            Statement* upsert = RowsStatement(*db_, s.itemsUpsert, n, ItemsUpsertSql);
            if (!upsert) return false;
            Fresh(*upsert).Bind(1, playerNo).Bind(2, nowMs);
            for (size_t i = 0; i < n; ++i) {
                const Row& row = rows[lastRow[from + i]];
                const int p = static_cast<int>(3 + 4 * i);
                upsert->Bind(p, std::string_view(row.key))
                    .Bind(p + 1, out.locks[from + i].second)
                    .Bind(p + 2, row.bytes)
                    .Bind(p + 3, std::string_view(row.value));
            }
            if (!Ran(*upsert)) return false;
        }
        clock += static_cast<int64_t>(rows.size());

        if (!commit.deletes.empty()) {
            const std::string listed = nlohmann::json(commit.deletes).dump();
            Statement& found = Fresh(s.uploadDeletable).Bind(1, playerNo).Bind(2, std::string_view(listed));
            std::unordered_set<std::string> gone;
            while (found.Step()) {
                std::string key = found.Text(0);
                if (written.count(key) || !gone.insert(key).second) continue;
                --count;
                bytes -= found.Int(1);
                out.deleted.push_back(std::move(key));
            }
            if (found.Failed()) return false;
            Fresh(found);
            if (!out.deleted.empty() &&
                !Ran(Fresh(s.itemsDeleteListed).Bind(1, playerNo).Bind(2, std::string_view(nlohmann::json(out.deleted).dump()))))
                return false;
        }
        if (count > kMaxCloudItemsPerPlayer || bytes > kMaxCloudBytesPerPlayer) {
            out = {};
            out.capField = count > kMaxCloudItemsPerPlayer ? "items" : "bytes";
            outcome = CloudSaveOutcome::OverCap;
            return false;
        }
        if (!Ran(Fresh(s.usageWrite).Bind(1, playerNo).Bind(2, clock).Bind(3, count).Bind(4, bytes)) ||
            !Ran(Fresh(s.stagedDropUpload).Bind(1, playerNo).Bind(2, upload)) ||
            !Ran(Fresh(s.stagedUploadDrop).Bind(1, playerNo).Bind(2, upload)))
            return false;
        if (!requestId.empty()) {
            const std::string answer = LocksJson(out.locks);
            if (!Ran(Fresh(s.requestsPrune).Bind(1, playerNo).Bind(2, nowMs - kRequestKeptMs)) ||
                !Ran(Fresh(s.requestAdd).Bind(1, playerNo).Bind(2, requestId).Bind(3, std::string_view(answer)).Bind(4, nowMs)))
                return false;
        }
        outcome = CloudSaveOutcome::Saved;
        return true;
    };
    if (!WriteInGroup(write)) {
        out = {};
        return CloudSaveOutcome::Failed;
    }
    return outcome;
}

bool SqliteStore::LoadCloudItems(std::string_view playerId, const std::vector<std::string>& keys, std::string_view after,
                                 size_t maxBytes, CloudPage& out) {
    out = {};
    auto reader = TakeDataReader();
    if (!reader) return false;
    Statement* query;
    std::string list;
    if (keys.empty()) {
        query = &Fresh(reader->loadAll).Bind(1, playerId).Bind(2, after);
    } else {
        list = nlohmann::json(keys).dump();
        query = &Fresh(reader->loadKeys).Bind(1, playerId).Bind(2, after).Bind(3, std::string_view(list));
    }
    size_t taken = 0;
    bool more = false;
    while (query->Step()) {
        PlayerItem item{query->Text(0), query->Text(1), query->Int(2)};
        // The answer's own framing per item is small; what counts is the key and value.
        const size_t cost = item.key.size() + item.value.size() + 64;
        if (!out.items.empty() && taken + cost > maxBytes) {
            more = true;
            break;
        }
        taken += cost;
        out.items.push_back(std::move(item));
    }
    const bool failed = query->Failed();
    Fresh(*query);
    GiveBackDataReader(std::move(reader));
    if (failed) {
        out = {};
        return false;
    }
    if (more) out.next = out.items.back().key;
    return true;
}

Lookup SqliteStore::DeleteCloudItem(std::string_view playerId, std::string_view key) {
    DataStatements& s = *data_;
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return Lookup::Failed;
    const int64_t playerNo = WriterPlayerNo(s, playerId);
    if (playerNo <= 0) return Lookup::Failed;
    Statement& read = Fresh(s.itemRead).Bind(1, playerNo).Bind(2, int64_t{0}).Bind(3, key);
    const bool exists = read.Step();
    if (read.Failed()) return Lookup::Failed;
    const int64_t oldBytes = exists ? read.Int(1) : 0;
    Fresh(read);
    if (!exists) return Lookup::Missing;
    Statement& usage = Fresh(s.usageRead).Bind(1, playerNo);
    if (!usage.Step()) return Lookup::Failed;
    const int64_t clock = usage.Int(0), count = usage.Int(1), bytes = usage.Int(2);
    Fresh(usage);
    if (!Ran(Fresh(s.itemDelete).Bind(1, playerNo).Bind(2, key)) ||
        !Ran(Fresh(s.usageWrite).Bind(1, playerNo).Bind(2, clock).Bind(3, count - 1).Bind(4, bytes - oldBytes)))
        return Lookup::Failed;
    return tx.Commit() ? Lookup::Found : Lookup::Failed;
}

Lookup SqliteStore::DeleteAllCloudItems(std::string_view playerId, int64_t& deleted) {
    deleted = 0;
    DataStatements& s = *data_;
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return Lookup::Failed;
    const int64_t playerNo = WriterPlayerNo(s, playerId);
    if (playerNo <= 0) return Lookup::Failed;
    Statement& usage = Fresh(s.usageRead).Bind(1, playerNo);
    const bool any = usage.Step();
    if (usage.Failed()) return Lookup::Failed;
    const int64_t clock = any ? usage.Int(0) : 0, count = any ? usage.Int(1) : 0;
    Fresh(usage);
    if (count == 0) return Lookup::Missing;
    // The clock stays: a lock from before the delete never matches a later item.
    if (!Ran(Fresh(s.itemsDeleteAll).Bind(1, playerNo)) ||
        !Ran(Fresh(s.usageWrite).Bind(1, playerNo).Bind(2, clock).Bind(3, int64_t{0}).Bind(4, int64_t{0})))
        return Lookup::Failed;
    if (!tx.Commit()) return Lookup::Failed;
    deleted = count;
    return Lookup::Found;
}

bool SqliteStore::PutProtectedItem(std::string_view playerId, std::string_view key, std::string_view value,
                                   int64_t nowMs) {
    DataStatements& s = *data_;
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return false;
    const int64_t playerNo = WriterPlayerNo(s, playerId);
    if (playerNo <= 0) return false;
    if (!WriteProtectedRow(s, playerNo, key, value, nowMs)) return false;
    return tx.Commit();
}

bool SqliteStore::AddProtectedItems(const std::vector<ProtectedWrite>& items, int64_t nowMs) {
    if (items.empty()) return true;
    DataStatements& s = *data_;
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return false;
    for (const ProtectedWrite& item : items) {
        const int64_t playerNo = WriterPlayerNo(s, item.playerId);
        if (playerNo <= 0) return false;
        Statement& held = Fresh(s.itemRead).Bind(1, playerNo).Bind(2, int64_t{1}).Bind(3, item.key);
        const bool exists = held.Step();
        if (held.Failed()) return false;
        Fresh(held);
        if (exists) continue;
        if (!WriteProtectedRow(s, playerNo, item.key, item.value, nowMs)) return false;
    }
    return tx.Commit();
}

Lookup SqliteStore::UpdateProtectedItem(std::string_view playerId, std::string_view key,
                                        const std::function<std::optional<std::string>(const std::string&)>& change,
                                        int64_t nowMs, std::string& out) {
    DataStatements& s = *data_;
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return Lookup::Failed;
    const int64_t playerNo = WriterPlayerNo(s, playerId);
    if (playerNo <= 0) return playerNo == 0 ? Lookup::Missing : Lookup::Failed;
    Statement& held = Fresh(s.protectedValue).Bind(1, playerNo).Bind(2, key);
    const bool exists = held.Step();
    if (held.Failed()) return Lookup::Failed;
    if (!exists) return Lookup::Missing;
    out = held.Text(0);
    Fresh(held);
    std::optional<std::string> next = change(out);
    if (!next || *next == out) return tx.Commit() ? Lookup::Found : Lookup::Failed;
    if (!WriteProtectedRow(s, playerNo, key, *next, nowMs) || !tx.Commit()) return Lookup::Failed;
    out = std::move(*next);
    return Lookup::Found;
}

Lookup SqliteStore::ProtectedItem(std::string_view playerId, std::string_view key, PlayerItem& out) {
    auto reader = TakeDataReader();
    if (!reader) return Lookup::Failed;
    Statement& s = Fresh(reader->protectedItem).Bind(1, playerId).Bind(2, key);
    Lookup found = Lookup::Missing;
    if (s.Step()) {
        out = {s.Text(0), s.Text(1), s.Int(2)};
        found = Lookup::Found;
    } else if (s.Failed()) {
        found = Lookup::Failed;
    }
    Fresh(s);
    GiveBackDataReader(std::move(reader));
    return found;
}

}  // namespace services
