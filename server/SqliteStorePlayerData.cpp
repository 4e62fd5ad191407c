// A player's data in one table: the cloud store's items (protected 0) and the
// items only the server writes (protected 1). Every cloud statement names
// protected = 0, so no cloud write or delete can reach a protected item.
#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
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

// Items go in multi-row upserts of at most this many rows (a save holds at most 100 items).
constexpr size_t kRowsPerStatement = 100;
// What a staged item weighs in memory besides its key and value.
constexpr int64_t kStagedItemOverhead = static_cast<int64_t>(sizeof(CloudWrite)) + 64;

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
        requestRead, requestAdd, requestsPrune, protectedValue, cloudItemsOfPlayer, uploadDeletable, itemsDeleteListed;
    // Multi-row upserts of items, by row count (1 .. kRowsPerStatement), made on first use.
    std::vector<Statement> itemsUpsert;
    bool Valid() const {
        for (const Statement* s : {&begin, &commit, &rollback, &playerNo, &usageRead, &usageWrite, &itemRead, &itemUpsert,
                                   &itemDelete, &itemsDeleteAll, &requestRead, &requestAdd, &requestsPrune, &protectedValue,
                                   &cloudItemsOfPlayer, &uploadDeletable, &itemsDeleteListed})
            if (!s->Valid()) return false;
        return true;
    }
};

// Uploads' staged batches in memory, by player and upload id. Nothing staged is current, so
// nothing of it needs the file: a restart loses it, and the upload's commit then answers
// UploadMissing (the game sends the upload again). Staging never waits for the writer.
struct SqliteStore::Staging {
    using Key = std::pair<std::string, std::string>;  // player id, upload id
    struct Batch {
        std::shared_ptr<const std::vector<CloudWrite>> items;  // shared with a commit reading it
        int64_t bytes = 0;                                     // key and value bytes, as the caps count
    };
    struct Upload {
        std::map<int, Batch> batches;
        int64_t items = 0, bytes = 0, memory = 0;
        uint64_t generation = 0;  // moves with every batch staged
        std::multimap<int64_t, const Key*>::iterator age;
    };
    std::mutex mutex;
    std::map<Key, Upload> uploads;
    std::multimap<int64_t, const Key*> byAge;  // by the time of each upload's first batch
    int64_t memory = 0;
    int64_t memoryCap = SqliteStore::kMaxStagedMemoryBytes;
    uint64_t generations = 0;

    static int64_t Weight(int64_t items, int64_t bytes) { return bytes + items * kStagedItemOverhead; }
    // Batches (and the last owner of their items) are freed by the caller, outside the lock.
    void Drop(std::map<Key, Upload>::iterator at, std::vector<Batch>& freed) {
        memory -= at->second.memory;
        byAge.erase(at->second.age);
        for (auto& [number, batch] : at->second.batches) freed.push_back(std::move(batch));
        uploads.erase(at);
    }
    // Uploads (of any player) whose first batch came over kStagedUploadKeptMs ago.
    void DropOld(int64_t nowMs, std::vector<Batch>& freed) {
        while (!byAge.empty() && byAge.begin()->first < nowMs - Store::kStagedUploadKeptMs)
            Drop(uploads.find(*byAge.begin()->second), freed);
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
    // Every cloud item of the player, for a commit that writes over most of them.
    s->cloudItemsOfPlayer = d.Prepare("SELECT key, version, bytes FROM player_items WHERE player_no = ? AND protected = 0;");
    s->uploadDeletable = d.Prepare(
        "SELECT d.value, p.bytes FROM json_each(?2) AS d JOIN player_items p"
        " ON p.player_no = ?1 AND p.protected = 0 AND p.key = d.value ORDER BY d.key;");
    s->itemsDeleteListed = d.Prepare(
        "DELETE FROM player_items WHERE player_no = ?1 AND protected = 0 AND key IN (SELECT value FROM json_each(?2));");
    if (!s->Valid()) return false;
    // Batches staged in the file by an older server: staging lives in memory now, so their
    // commits answer UploadMissing and the game sends those uploads again.
    if (!d.Run("DELETE FROM cloud_staged_items;") || !d.Run("DELETE FROM cloud_staged_uploads;")) return false;
    data_ = std::move(s);
    staging_ = std::make_shared<Staging>();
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

void SqliteStore::LimitStagedMemory(int64_t bytes) {
    std::lock_guard lock(staging_->mutex);
    staging_->memoryCap = std::min(bytes, kMaxStagedMemoryBytes);
}

CloudSaveOutcome SqliteStore::StageCloudItems(std::string_view playerId, std::string_view uploadId, int batch,
                                              std::vector<CloudWrite> items, int64_t nowMs, CloudSaveResult& out) {
    out = {};
    Staging::Batch added;
    for (const CloudWrite& item : items) added.bytes += ItemBytes(item.key, item.value);
    const int64_t count = static_cast<int64_t>(items.size());
    added.items = std::make_shared<const std::vector<CloudWrite>>(std::move(items));
    std::vector<Staging::Batch> freed;  // outlives the lock: freed after it
    Staging& st = *staging_;
    std::lock_guard lock(st.mutex);
    st.DropOld(nowMs, freed);
    Staging::Key key{std::string(playerId), std::string(uploadId)};
    // What the player holds staged, the batch this one replaces (a retry) left out.
    int64_t heldCount = 0, heldBytes = 0;
    for (auto at = st.uploads.lower_bound(Staging::Key{key.first, {}}); at != st.uploads.end() && at->first.first == key.first;
         ++at) {
        heldCount += at->second.items;
        heldBytes += at->second.bytes;
    }
    auto upload = st.uploads.find(key);
    int64_t replacedCount = 0, replacedBytes = 0;
    if (upload != st.uploads.end())
        if (auto held = upload->second.batches.find(batch); held != upload->second.batches.end()) {
            replacedCount = static_cast<int64_t>(held->second.items->size());
            replacedBytes = held->second.bytes;
        }
    heldCount -= replacedCount;
    heldBytes -= replacedBytes;
    // Staged items may at most fill what a player may keep. Past it the player's older
    // unfinished uploads go first, oldest first: a device cut off mid-upload many times
    // leaves uploads that will never commit, and they must not stall the one it sends now
    // (a dropped upload's commit answers 404 and its device sends it again).
    while (heldCount + count > kMaxCloudItemsPerPlayer || heldBytes + added.bytes > kMaxCloudBytesPerPlayer) {
        auto oldest = st.uploads.end();
        for (auto at = st.uploads.lower_bound(Staging::Key{key.first, {}});
             at != st.uploads.end() && at->first.first == key.first; ++at)
            if (at->first != key && (oldest == st.uploads.end() || at->second.age->first < oldest->second.age->first))
                oldest = at;
        if (oldest == st.uploads.end()) break;
        heldCount -= oldest->second.items;
        heldBytes -= oldest->second.bytes;
        st.Drop(oldest, freed);
    }
    if (heldCount + count > kMaxCloudItemsPerPlayer || heldBytes + added.bytes > kMaxCloudBytesPerPlayer) {
        out.capField = heldCount + count > kMaxCloudItemsPerPlayer ? "items" : "bytes";
        return CloudSaveOutcome::OverCap;
    }
    const int64_t memory = Staging::Weight(count, added.bytes) - Staging::Weight(replacedCount, replacedBytes);
    if (st.memory + memory > st.memoryCap) return CloudSaveOutcome::Busy;
    if (upload == st.uploads.end()) {
        upload = st.uploads.emplace(std::move(key), Staging::Upload{}).first;
        upload->second.age = st.byAge.emplace(nowMs, &upload->first);
    }
    Staging::Upload& u = upload->second;
    u.items += count - replacedCount;
    u.bytes += added.bytes - replacedBytes;
    u.memory += memory;
    u.generation = ++st.generations;
    st.memory += memory;
    Staging::Batch& slot = u.batches[batch];
    freed.push_back(std::move(slot));
    slot = std::move(added);
    return CloudSaveOutcome::Saved;
}

CloudSaveOutcome SqliteStore::SaveCloudItems(std::string_view playerId, const std::vector<CloudWrite>& sent,
                                             bool forced, std::string_view requestId, int64_t nowMs,
                                             CloudSaveResult& out, const CloudCommit& commit) {
    out = {};
    // Everything that does not read the file is done before the writer is asked: the upload's
    // staged batches gathered, its rows put in order, each key's first and last row found.
    std::vector<Staging::Batch> parts;
    bool whole = commit.stagedBatches == 0;
    uint64_t generation = 0;
    if (!commit.uploadId.empty()) {
        std::vector<Staging::Batch> freed;
        Staging& st = *staging_;
        std::lock_guard lock(st.mutex);
        st.DropOld(nowMs, freed);
        if (auto upload = st.uploads.find(Staging::Key{std::string(playerId), commit.uploadId});
            upload != st.uploads.end()) {
            // Batches 1 .. stagedBatches, none missing and none past them.
            const auto& batches = upload->second.batches;
            whole = static_cast<int>(batches.size()) == commit.stagedBatches &&
                    (batches.empty() || (batches.begin()->first == 1 && batches.rbegin()->first == commit.stagedBatches));
            if (whole)
                for (const auto& [number, batch] : batches) parts.push_back(batch);
            generation = upload->second.generation;
        }
    }
    // Every row of the write in order: the staged batches, then the save's own items.
    std::vector<const CloudWrite*> rows;
    if (whole) {
        size_t total = sent.size();
        for (const Staging::Batch& part : parts) total += part.items->size();
        rows.reserve(total);
        for (const Staging::Batch& part : parts)
            for (const CloudWrite& item : *part.items) rows.push_back(&item);
        for (const CloudWrite& item : sent) rows.push_back(&item);
    }
    // Each key once, in the order of its first row; a key sent twice is written once with its
    // last value and the lock of its last row, its lock checked on its first.
    std::unordered_map<std::string_view, size_t> written;  // key -> its place among the keys
    written.reserve(rows.size());
    std::vector<size_t> firstRow, lastRow;
    firstRow.reserve(rows.size());
    lastRow.reserve(rows.size());
    for (size_t n = 0; n < rows.size(); ++n) {
        auto [at, first] = written.try_emplace(rows[n]->key, firstRow.size());
        if (first) {
            firstRow.push_back(n);
            lastRow.push_back(n);
        } else {
            lastRow[at->second] = n;
        }
    }
    std::vector<std::pair<std::string, int64_t>> locks;
    locks.reserve(firstRow.size());
    for (size_t k = 0; k < firstRow.size(); ++k) locks.emplace_back(rows[firstRow[k]]->key, 0);

    DataStatements& s = *data_;
    CloudSaveOutcome outcome = CloudSaveOutcome::Failed;
    bool answeredBefore = false;
    const std::function<bool()> write = [&] {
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
                answeredBefore = true;
                return true;
            }
            if (again.Failed()) return false;
        }
        // A batch dropped as too old, lost with a restart or never sent fails the upload whole.
        if (!whole) {
            outcome = CloudSaveOutcome::UploadMissing;
            return false;
        }

        int64_t clock = 0, count = 0, bytes = 0;
        if (!ReadUsage(s, playerNo, clock, count, bytes)) return false;

        // The stored version and bytes of every key written: from one walk over the player's
        // items when the write covers many of them (a full upload), else a read a key.
        std::vector<std::optional<int64_t>> version(firstRow.size());
        std::vector<int64_t> oldBytes(firstRow.size(), 0);
        if (firstRow.size() * 4 >= static_cast<size_t>(std::max<int64_t>(count, 0))) {
            Statement& all = Fresh(s.cloudItemsOfPlayer).Bind(1, playerNo);
            while (all.Step()) {
                if (auto at = written.find(all.TextView(0)); at != written.end()) {
                    version[at->second] = all.Int(1);
                    oldBytes[at->second] = all.Int(2);
                }
            }
            if (all.Failed()) return false;
            Fresh(all);
        } else {
            for (size_t k = 0; k < firstRow.size(); ++k) {
                Statement& read = Fresh(s.itemRead).Bind(1, playerNo).Bind(2, int64_t{0}).BindInPlace(3, rows[firstRow[k]]->key);
                if (read.Step()) {
                    version[k] = read.Int(0);
                    oldBytes[k] = read.Int(1);
                }
                if (read.Failed()) return false;
            }
            Fresh(s.itemRead);
        }

        // Every lock is checked before anything is written; the n-th row is handed the
        // player's lock counter plus n.
        for (size_t k = 0; k < firstRow.size(); ++k) {
            const CloudWrite& first = *rows[firstRow[k]];
            const bool exists = version[k].has_value();
            if (!forced && !(first.lock ? exists && *first.lock == *version[k] : !exists)) {
                out = {};
                out.conflictKey = first.key;
                outcome = CloudSaveOutcome::Conflict;
                return false;  // rolled back: nothing of the write stays
            }
            const CloudWrite& last = *rows[lastRow[k]];
            count += exists ? 0 : 1;
            bytes += ItemBytes(last.key, last.value) - oldBytes[k];
            locks[k].second = clock + static_cast<int64_t>(lastRow[k]) + 1;
        }
        for (size_t from = 0; from < firstRow.size(); from += kRowsPerStatement) {
            const size_t n = std::min(kRowsPerStatement, firstRow.size() - from);
            Statement* upsert = RowsStatement(*db_, s.itemsUpsert, n, ItemsUpsertSql);
            if (!upsert) return false;
            Fresh(*upsert).Bind(1, playerNo).Bind(2, nowMs);
            for (size_t i = 0; i < n; ++i) {
                const CloudWrite& last = *rows[lastRow[from + i]];
                const int p = static_cast<int>(3 + 4 * i);
                // The rows stay put until the statement has run: no copy of keys and values.
                upsert->BindInPlace(p, last.key)
                    .Bind(p + 1, locks[from + i].second)
                    .Bind(p + 2, ItemBytes(last.key, last.value))
                    .BindInPlace(p + 3, last.value);
            }
            if (!Ran(*upsert)) return false;
        }
        clock += static_cast<int64_t>(rows.size());

        std::vector<std::string> deleted;
        if (!commit.deletes.empty()) {
            const std::string listed = nlohmann::json(commit.deletes).dump();
            Statement& found = Fresh(s.uploadDeletable).Bind(1, playerNo).Bind(2, std::string_view(listed));
            std::unordered_set<std::string> gone;
            while (found.Step()) {
                std::string key = found.Text(0);
                if (written.count(key) || !gone.insert(key).second) continue;
                --count;
                bytes -= found.Int(1);
                deleted.push_back(std::move(key));
            }
            if (found.Failed()) return false;
            Fresh(found);
            if (!deleted.empty() &&
                !Ran(Fresh(s.itemsDeleteListed).Bind(1, playerNo).Bind(2, std::string_view(nlohmann::json(deleted).dump()))))
                return false;
        }
        if (count > kMaxCloudItemsPerPlayer || bytes > kMaxCloudBytesPerPlayer) {
            out = {};
            out.capField = count > kMaxCloudItemsPerPlayer ? "items" : "bytes";
            outcome = CloudSaveOutcome::OverCap;
            return false;
        }
        if (!Ran(Fresh(s.usageWrite).Bind(1, playerNo).Bind(2, clock).Bind(3, count).Bind(4, bytes))) return false;
        if (!requestId.empty()) {
            const std::string answer = LocksJson(locks);
            if (!Ran(Fresh(s.requestsPrune).Bind(1, playerNo).Bind(2, nowMs - kRequestKeptMs)) ||
                !Ran(Fresh(s.requestAdd).Bind(1, playerNo).Bind(2, requestId).Bind(3, std::string_view(answer)).Bind(4, nowMs)))
                return false;
        }
        out.locks = std::move(locks);
        out.deleted = std::move(deleted);
        outcome = CloudSaveOutcome::Saved;
        return true;
    };
    if (!WriteInGroup(write)) {
        out = {};
        return CloudSaveOutcome::Failed;
    }
    // Committed: the staged batches are current now and go, unless a batch was staged again
    // since they were gathered (that upload is the game's to commit).
    if (outcome == CloudSaveOutcome::Saved && !answeredBefore && !commit.uploadId.empty()) {
        std::vector<Staging::Batch> freed;
        Staging& st = *staging_;
        std::lock_guard lock(st.mutex);
        if (auto upload = st.uploads.find(Staging::Key{std::string(playerId), commit.uploadId});
            upload != st.uploads.end() && upload->second.generation == generation)
            st.Drop(upload, freed);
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
