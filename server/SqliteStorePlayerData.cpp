// A player's data in one table: the cloud store's items (protected 0) and the
// items only the server writes (protected 1). Every cloud statement names
// protected = 0, so no cloud write or delete can reach a protected item.
#include <unordered_set>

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

// A protected row written with the player's next lock, inside the caller's transaction.
// Protected items count toward no cap, but share the lock counter.
template <class Steps>
bool WriteProtectedRow(Steps& s, int64_t playerNo, std::string_view key, std::string_view value, int64_t nowMs) {
    int64_t clock = 0, count = 0, bytes = 0;
    Statement& usage = Fresh(s.usageRead).Bind(1, playerNo);
    if (usage.Step()) {
        clock = usage.Int(0);
        count = usage.Int(1);
        bytes = usage.Int(2);
    }
    if (usage.Failed()) return false;
    Fresh(usage);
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
        requestRead, requestAdd, requestsPrune, protectedValue, stagedPrune, stagedDropBatch, stagedDropUpload,
        stagedUsage, stagedAdd, stagedRead;
    bool Valid() const {
        for (const Statement* s : {&begin, &commit, &rollback, &playerNo, &usageRead, &usageWrite, &itemRead, &itemUpsert,
                                   &itemDelete, &itemsDeleteAll, &requestRead, &requestAdd, &requestsPrune, &protectedValue,
                                   &stagedPrune, &stagedDropBatch, &stagedDropUpload, &stagedUsage, &stagedAdd, &stagedRead})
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
    s->stagedPrune = d.Prepare("DELETE FROM cloud_staged_items WHERE created_ms < ?;");
    s->stagedDropBatch = d.Prepare("DELETE FROM cloud_staged_items WHERE player_no = ? AND upload_id = ? AND batch = ?;");
    s->stagedDropUpload = d.Prepare("DELETE FROM cloud_staged_items WHERE player_no = ? AND upload_id = ?;");
    s->stagedUsage = d.Prepare("SELECT COUNT(*), COALESCE(SUM(bytes), 0) FROM cloud_staged_items WHERE player_no = ?;");
    s->stagedAdd = d.Prepare(
        "INSERT INTO cloud_staged_items (player_no, upload_id, batch, seq, key, value, lock, bytes, created_ms)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);");
    s->stagedRead = d.Prepare(
        "SELECT batch, key, value, lock FROM cloud_staged_items WHERE player_no = ? AND upload_id = ?"
        " ORDER BY batch, seq;");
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
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return CloudSaveOutcome::Failed;
    Statement& who = Fresh(s.playerNo).Bind(1, playerId);
    if (!who.Step()) return CloudSaveOutcome::Failed;
    const int64_t playerNo = who.Int(0);
    Fresh(who);
    // Uploads that never finished (of any player) go first, so they never hold room.
    if (!Ran(Fresh(s.stagedPrune).Bind(1, nowMs - kStagedUploadKeptMs)) ||
        !Ran(Fresh(s.stagedDropBatch).Bind(1, playerNo).Bind(2, uploadId).Bind(3, int64_t{batch})))
        return CloudSaveOutcome::Failed;
    Statement& usage = Fresh(s.stagedUsage).Bind(1, playerNo);
    if (!usage.Step()) return CloudSaveOutcome::Failed;
    int64_t count = usage.Int(0), bytes = usage.Int(1);
    Fresh(usage);
    int64_t seq = 0;
    for (const CloudWrite& item : items) {
        const int64_t itemBytes = ItemBytes(item.key, item.value);
        ++count;
        bytes += itemBytes;
        Statement& add = Fresh(s.stagedAdd)
                             .Bind(1, playerNo)
                             .Bind(2, uploadId)
                             .Bind(3, int64_t{batch})
                             .Bind(4, seq++)
                             .Bind(5, std::string_view(item.key))
                             .Bind(6, std::string_view(item.value));
        if (item.lock)
            add.Bind(7, *item.lock);
        else
            add.BindNull(7);
        if (!Ran(add.Bind(8, itemBytes).Bind(9, nowMs))) return CloudSaveOutcome::Failed;
    }
    // Staged items may at most fill what a player may keep.
    if (count > kMaxCloudItemsPerPlayer || bytes > kMaxCloudBytesPerPlayer) {
        out.capField = count > kMaxCloudItemsPerPlayer ? "items" : "bytes";
        return CloudSaveOutcome::OverCap;
    }
    return tx.Commit() ? CloudSaveOutcome::Saved : CloudSaveOutcome::Failed;
}

CloudSaveOutcome SqliteStore::SaveCloudItems(std::string_view playerId, const std::vector<CloudWrite>& sent,
                                             bool forced, std::string_view requestId, int64_t nowMs,
                                             CloudSaveResult& out, const CloudCommit& commit) {
    out = {};
    DataStatements& s = *data_;
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return CloudSaveOutcome::Failed;
    Statement& who = Fresh(s.playerNo).Bind(1, playerId);
    if (!who.Step()) return CloudSaveOutcome::Failed;
    const int64_t playerNo = who.Int(0);
    Fresh(who);

    if (!requestId.empty()) {
        Statement& again = Fresh(s.requestRead).Bind(1, playerNo).Bind(2, requestId);
        if (again.Step()) {
            const auto answer = nlohmann::json::parse(again.Text(0), nullptr, false);
            Fresh(again);
            if (answer.is_array())
                for (const auto& pair : answer)
                    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_number_integer())
                        out.locks.emplace_back(pair[0].get<std::string>(), pair[1].get<int64_t>());
            return CloudSaveOutcome::Saved;  // written the first time; nothing new now
        }
        if (again.Failed()) return CloudSaveOutcome::Failed;
    }

    // The staged batches of the upload, in order, then the save's own items: one write.
    std::vector<CloudWrite> staged;
    if (!commit.uploadId.empty()) {
        Statement& read = Fresh(s.stagedRead).Bind(1, playerNo).Bind(2, std::string_view(commit.uploadId));
        // Batches 1 .. stagedBatches, none missing: a batch dropped as too old fails the upload whole.
        int64_t last = 0;
        bool whole = true;
        while (read.Step()) {
            const int64_t batch = read.Int(0);
            if (batch == last + 1)
                last = batch;
            else if (batch != last)
                whole = false;
            staged.push_back({read.Text(1), read.Text(2), read.IsNull(3) ? std::nullopt : std::optional<int64_t>(read.Int(3))});
        }
        if (read.Failed()) return CloudSaveOutcome::Failed;
        Fresh(read);
        if (!whole || last != commit.stagedBatches) return CloudSaveOutcome::UploadMissing;
    } else if (commit.stagedBatches > 0) {
        return CloudSaveOutcome::UploadMissing;
    }
    const std::vector<CloudWrite>* all = &sent;
    if (!staged.empty()) {
        staged.insert(staged.end(), sent.begin(), sent.end());
        all = &staged;
    }

    int64_t clock = 0, count = 0, bytes = 0;
    Statement& usage = Fresh(s.usageRead).Bind(1, playerNo);
    if (usage.Step()) {
        clock = usage.Int(0);
        count = usage.Int(1);
        bytes = usage.Int(2);
    }
    if (usage.Failed()) return CloudSaveOutcome::Failed;
    Fresh(usage);

    // A key sent twice in one write is written once, the last value winning; its lock is the first's.
    std::unordered_set<std::string_view> seen;
    for (const CloudWrite& item : *all) {
        Statement& read = Fresh(s.itemRead).Bind(1, playerNo).Bind(2, int64_t{0}).Bind(3, std::string_view(item.key));
        const bool exists = read.Step();
        if (read.Failed()) return CloudSaveOutcome::Failed;
        const int64_t version = exists ? read.Int(0) : 0;
        const int64_t oldBytes = exists ? read.Int(1) : 0;
        Fresh(read);
        const bool first = seen.insert(item.key).second;
        if (!forced && first) {
            const bool matches = item.lock ? exists && *item.lock == version : !exists;
            if (!matches) {
                out.locks.clear();
                out.conflictKey = item.key;
                return CloudSaveOutcome::Conflict;  // rolled back: nothing of the write stays
            }
        }
        const int64_t newBytes = ItemBytes(item.key, item.value);
        count += exists ? 0 : 1;
        bytes += newBytes - oldBytes;
        ++clock;
        if (!Ran(Fresh(s.itemUpsert)
                     .Bind(1, playerNo)
                     .Bind(2, int64_t{0})
                     .Bind(3, std::string_view(item.key))
                     .Bind(4, clock)
                     .Bind(5, newBytes)
                     .Bind(6, nowMs)
                     .Bind(7, std::string_view(item.value))))
            return CloudSaveOutcome::Failed;
        if (first) {
            out.locks.emplace_back(item.key, clock);
        } else {
            for (auto& [key, lock] : out.locks)
                if (key == item.key) lock = clock;
        }
    }
    for (const std::string& key : commit.deletes) {
        if (seen.count(key)) continue;
        Statement& read = Fresh(s.itemRead).Bind(1, playerNo).Bind(2, int64_t{0}).Bind(3, std::string_view(key));
        const bool exists = read.Step();
        if (read.Failed()) return CloudSaveOutcome::Failed;
        const int64_t oldBytes = exists ? read.Int(1) : 0;
        Fresh(read);
        if (!exists) continue;
        if (!Ran(Fresh(s.itemDelete).Bind(1, playerNo).Bind(2, std::string_view(key)))) return CloudSaveOutcome::Failed;
        --count;
        bytes -= oldBytes;
        seen.insert(key);
        out.deleted.push_back(key);
    }
    if (count > kMaxCloudItemsPerPlayer || bytes > kMaxCloudBytesPerPlayer) {
        out.locks.clear();
        out.deleted.clear();
        out.capField = count > kMaxCloudItemsPerPlayer ? "items" : "bytes";
        return CloudSaveOutcome::OverCap;
    }
    if (!Ran(Fresh(s.usageWrite).Bind(1, playerNo).Bind(2, clock).Bind(3, count).Bind(4, bytes)))
        return CloudSaveOutcome::Failed;
    if (!commit.uploadId.empty() &&
        !Ran(Fresh(s.stagedDropUpload).Bind(1, playerNo).Bind(2, std::string_view(commit.uploadId))))
        return CloudSaveOutcome::Failed;
    if (!requestId.empty()) {
        nlohmann::json answer = nlohmann::json::array();
        for (const auto& [key, lock] : out.locks) answer.push_back({key, lock});
        if (!Ran(Fresh(s.requestsPrune).Bind(1, playerNo).Bind(2, nowMs - kRequestKeptMs)) ||
            !Ran(Fresh(s.requestAdd).Bind(1, playerNo).Bind(2, requestId).Bind(3, std::string_view(answer.dump())).Bind(4, nowMs)))
            return CloudSaveOutcome::Failed;
    }
    return tx.Commit() ? CloudSaveOutcome::Saved : CloudSaveOutcome::Failed;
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
    Statement& who = Fresh(s.playerNo).Bind(1, playerId);
    if (!who.Step()) return Lookup::Failed;
    const int64_t playerNo = who.Int(0);
    Fresh(who);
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
    Statement& who = Fresh(s.playerNo).Bind(1, playerId);
    if (!who.Step()) return Lookup::Failed;
    const int64_t playerNo = who.Int(0);
    Fresh(who);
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
    Statement& who = Fresh(s.playerNo).Bind(1, playerId);
    if (!who.Step()) return false;
    const int64_t playerNo = who.Int(0);
    Fresh(who);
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
        Statement& who = Fresh(s.playerNo).Bind(1, item.playerId);
        if (!who.Step()) return false;
        const int64_t playerNo = who.Int(0);
        Fresh(who);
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
    Statement& who = Fresh(s.playerNo).Bind(1, playerId);
    const bool known = who.Step();
    if (who.Failed()) return Lookup::Failed;
    if (!known) return Lookup::Missing;
    const int64_t playerNo = who.Int(0);
    Fresh(who);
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
