// Board versions in the SQLite file: tables board_versions and version_scores.
// A version is frozen once made, so its ranks are stored with its rows: a page is
// an indexed range of ranks and an own entry one probe, no order in memory.
#include <chrono>

#include <fmt/format.h>

#include "server/ServerLog.h"
#include "server/SqliteStore.h"
#include "server/SqliteSteps.h"

namespace services {

namespace {

// Moves a board's older scores out of the live table into a numbered version, reads versions back,
// and tracks which are still ungranted. Writes run on the store's own connection under
// writeMutex_. Archiving and adding fake entries also hold ordersMutex_, because both must keep
// the in-memory index in step with the scores table. The version and oldest-entry lookups instead
// borrow a read-only connection from a pool guarded by versionsMutex_, so they wait for neither of
// those locks. VersionState must run first in each method, since it creates the statements and the
// pool on first use.
constexpr const char* kVersions =
    "SELECT v.id, v.start_ms, v.end_ms, v.archived_ms, v.total, v.granted FROM board_versions v"
    " JOIN boards b ON b.board_no = v.board_no WHERE b.id = ? ORDER BY v.end_ms DESC, v.version_no DESC LIMIT ?;";
// The join ties the version to its board: a version id that belongs to another board gives no row,
// just like an unknown id.
constexpr const char* kVersionNo =
    "SELECT v.version_no, v.total FROM board_versions v JOIN boards b ON b.board_no = v.board_no"
    " WHERE b.id = ? AND v.id = ?;";
// The first parameter is the version number and the second the player id, although the player is
// the table named first.
constexpr const char* kVersionEntry =
    "SELECT s.rank, s.score, s.metadata, s.updated_ms, p.name FROM players p"
    " JOIN version_scores s ON s.version_no = ? AND s.player_no = p.player_no WHERE p.id = ?;";
// Paging compares ranks instead of using OFFSET. That works because stored ranks start at 0 and
// have no gaps: offset 20 with limit 10 gives ranks 20 to 29.
constexpr const char* kVersionPage =
    "SELECT s.rank, p.id, p.name, s.score, s.metadata, s.updated_ms FROM version_scores s"
    " JOIN players p ON p.player_no = s.player_no WHERE s.version_no = ? AND s.rank >= ? ORDER BY s.rank LIMIT ?;";
// MIN without GROUP BY gives one row even when nothing matches, and its value is then NULL. An
// empty board and an unknown one look the same here.
constexpr const char* kOldest =
    "SELECT MIN(s.updated_ms) FROM scores s JOIN boards b ON b.board_no = s.board_no WHERE b.id = ?;";

// "yyyyMMdd" of a UTC instant.
std::string UtcDate(int64_t unixMs) {
    using namespace std::chrono;
    // floor rounds towards the past, also before 1970: -1 ms falls on 19691231, where a truncating
    // cast would give 19700101.
    const sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(unixMs)));
    const year_month_day ymd(day);
    return fmt::format("{:04}{:02}{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                       static_cast<unsigned>(ymd.day()));
}

// One read-only connection with its prepared statements. A VersionLease hands it to one call at a
// time, so the statements need no lock of their own.
struct VersionReader {
    std::unique_ptr<Database> db;
    Statement versions, versionNo, versionEntry, versionPage, oldest;
    bool Valid() const {
        return versions.Valid() && versionNo.Valid() && versionEntry.Valid() && versionPage.Valid() && oldest.Valid();
    }
    // Statements belong to the connection they were prepared on, so they are let go before it
    // closes.
    ~VersionReader() {
        versions = Statement();
        versionNo = Statement();
        versionEntry = Statement();
        versionPage = Statement();
        oldest = Statement();
        db.reset();
    }
};

}  // namespace

// State created on first use by VersionState. The statements belong to the store's own connection
// db_, so this object has to be destroyed while that connection is still open.
struct SqliteStore::VersionParts {
    // The writer's, used under writeMutex_.
    Statement boardNo, addBoard, nextVersionNo, addVersion, moveScore, dropScore, markGranted, ungranted, addFakePlayer, addFakeScore,
        fakePlayerNo, begin, commit, rollback;
    // Readers not in use at the moment. The list grows to the highest number of calls that
    // overlapped: three at once leave three here, and they are kept until this object is
    // destroyed.
    std::vector<std::unique_ptr<VersionReader>> idle;  // under versionsMutex_
    ~VersionParts() {
        for (Statement* s : {&boardNo, &addBoard, &nextVersionNo, &addVersion, &moveScore, &dropScore, &markGranted, &ungranted,
                             &addFakePlayer, &addFakeScore, &fakePlayerNo, &begin, &commit, &rollback})
            *s = Statement();
        idle.clear();
    }
};

// Defined here, where VersionParts is a complete type, so that delete runs its destructor; code
// that sees only a forward declaration could not do that.
void SqliteStore::VersionPartsDeleter::operator()(VersionParts* parts) const { delete parts; }

// Creates the shared state once, under versionsMutex_, and returns a reference that outlives the
// lock. The mutex is free again on return, which matters because VersionLease locks the same
// non-recursive mutex right afterwards.
SqliteStore::VersionParts& SqliteStore::VersionState() {
    std::lock_guard lock(versionsMutex_);
    if (!versions_) {
        auto* p = new VersionParts();
        Database& d = *db_;
        p->boardNo = d.Prepare("SELECT board_no FROM boards WHERE id = ?;");
        p->addBoard = d.Prepare("INSERT INTO boards (id, created_ms) VALUES (?, ?);");
        p->nextVersionNo = d.Prepare("SELECT COALESCE(MAX(version_no), 0) + 1 FROM board_versions;");
        p->addVersion = d.Prepare(
            "INSERT INTO board_versions (version_no, id, board_no, start_ms, end_ms, archived_ms, total)"
            " VALUES (?, ?, ?, ?, ?, ?, ?);");
        // Copies the row inside the database, so score, metadata and update time stay as they
        // were; only the version number and rank are supplied. It needs the row still in scores,
        // so it must run before dropScore.
        p->moveScore = d.Prepare(
            "INSERT INTO version_scores (version_no, rank, player_no, score, metadata, updated_ms)"
            " SELECT ?1, ?2, player_no, score, metadata, updated_ms FROM scores WHERE board_no = ?3 AND player_no = ?4;");
        p->dropScore = d.Prepare("DELETE FROM scores WHERE board_no = ? AND player_no = ?;");
        p->markGranted = d.Prepare("UPDATE board_versions SET granted = 1 WHERE id = ?;");
        p->ungranted = d.Prepare(
            "SELECT v.id, b.id, v.start_ms, v.end_ms, v.archived_ms, v.total FROM board_versions v"
            " JOIN boards b ON b.board_no = v.board_no WHERE v.granted = 0 ORDER BY v.version_no;");
        p->addFakePlayer = d.Prepare("INSERT INTO players (id, token_hash, name, created_ms) VALUES (?, ?, ?, ?);");
        p->fakePlayerNo = d.Prepare("SELECT player_no FROM players WHERE id = ?;");
        p->addFakeScore =
            d.Prepare("INSERT INTO scores (board_no, player_no, score, metadata, updated_ms) VALUES (?, ?, ?, NULL, ?);");
        // IMMEDIATE takes the write lock at the start, so a number read inside the transaction
        // cannot be outdated by another writer before it is used.
        p->begin = d.Prepare("BEGIN IMMEDIATE;");
        p->commit = d.Prepare("COMMIT;");
        p->rollback = d.Prepare("ROLLBACK;");
        versions_.reset(p);
    }
    return *versions_;
}

// A reading connection borrowed for one call.
class VersionLease {
public:
    // Takes the reader returned last, or opens a new one when none is idle. If opening or
    // preparing fails, the lease stays empty, so callers must test it before using the arrow
    // operator.
    VersionLease(std::mutex& mutex, std::vector<std::unique_ptr<VersionReader>>& idle, const std::string& path)
        : mutex_(mutex), idle_(idle) {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                reader_ = std::move(idle_.back());
                idle_.pop_back();
            }
        }
        // From here on the mutex is released, so opening a file and preparing statements do not
        // hold up other calls.
        if (reader_) return;
        std::string error;
        auto r = std::make_unique<VersionReader>();
        r->db = Database::OpenReadOnly(path, error);
        if (!r->db) {
            ServerLog::Warning("storage: cannot open a reading connection: " + error);
            return;
        }
        r->versions = r->db->Prepare(kVersions);
        r->versionNo = r->db->Prepare(kVersionNo);
        r->versionEntry = r->db->Prepare(kVersionEntry);
        r->versionPage = r->db->Prepare(kVersionPage);
        r->oldest = r->db->Prepare(kOldest);
        if (r->Valid()) reader_ = std::move(r);
    }
    // Puts the reader back for the next call. The lease keeps references to the mutex and the
    // list, so it must end before the store's state does.
    ~VersionLease() {
        if (!reader_) return;
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(reader_));
    }
    VersionReader* operator->() { return reader_.get(); }
    explicit operator bool() const { return reader_ != nullptr; }

private:
    std::mutex& mutex_;
    std::vector<std::unique_ptr<VersionReader>>& idle_;
    std::unique_ptr<VersionReader> reader_;
};

// Freezes the entries last updated before beforeMs as a new version and leaves the rest on the
// live board. Missing means either an unknown board or no entry old enough, so an empty version is
// never written. Rely on out only after Found: it is filled before the rows are stored, and a
// later failure leaves it describing a version that was not committed.
Lookup SqliteStore::ArchiveBoard(std::string_view boardId, int64_t beforeMs, int64_t startMs, int64_t endMs,
                                 int64_t nowMs, VersionRecord& out) {
    VersionParts& v = VersionState();
    std::lock_guard write(writeMutex_);
    // Taken after writeMutex_, the same order as in AddFakeEntries; the opposite order in one
    // place could deadlock. It stays held through the commit, until index and table agree again.
    std::unique_lock orders(ordersMutex_);
    const int64_t boardNo = BoardNo(v.boardNo, boardId);
    if (boardNo < 0) return Lookup::Failed;
    if (boardNo == 0) return Lookup::Missing;
    BoardMemory* board = LoadIndex(boardNo);
    if (!board) return Lookup::Failed;
    std::vector<RankKey> all, moved, kept;
    board->order.Slice(0, board->order.Size(), all);
    // Splitting keeps the index order in both lists. With beforeMs 250 and entries A (100), B
    // (300), C (200) in rank order, moved is A, C and kept is B. An entry updated exactly at
    // beforeMs stays.
    for (const RankKey& k : all) (k.updatedMs < beforeMs ? moved : kept).push_back(k);
    if (moved.empty()) return Lookup::Missing;

    Transaction tx(v.begin, v.commit, v.rollback);
    if (!tx.Began()) return Lookup::Failed;
    // Version numbers run across all boards, beginning at 1, and are read inside the transaction
    // that uses them.
    Statement& next = Fresh(v.nextVersionNo);
    if (!next.Step()) return Lookup::Failed;
    const int64_t versionNo = next.Int(0);
    Fresh(next);
    // The number at the end keeps ids apart when two versions of a board start on the same day.
    // Board "b", start 0 and number 7 give "b_19700101_7".
    out.id = fmt::format("{}_{}_{}", boardId, UtcDate(startMs), versionNo);
    out.boardId = std::string(boardId);
    out.startMs = startMs;
    out.endMs = endMs;
    out.archivedMs = nowMs;
    out.total = static_cast<int64_t>(moved.size());
    out.granted = false;
    if (!Ran(Fresh(v.addVersion)
                 .Bind(1, versionNo)
                 .Bind(2, std::string_view(out.id))
                 .Bind(3, boardNo)
                 .Bind(4, startMs)
                 .Bind(5, endMs)
                 .Bind(6, nowMs)
                 .Bind(7, out.total)))
        return Lookup::Failed;
    // The position in moved becomes the stored rank, so ranks are closed up: in the example above
    // C goes from live rank 2 to version rank 1. Copy and delete share one transaction, so no
    // entry is committed in both tables or in neither.
    for (size_t rank = 0; rank < moved.size(); ++rank) {
        const int64_t playerNo = moved[rank].playerNo;
        if (!Ran(Fresh(v.moveScore).Bind(1, versionNo).Bind(2, static_cast<int64_t>(rank)).Bind(3, boardNo).Bind(4, playerNo)) ||
            !Ran(Fresh(v.dropScore).Bind(1, boardNo).Bind(2, playerNo)))
            return Lookup::Failed;
    }
    if (!tx.Commit()) return Lookup::Failed;
    // Memory changes only after the commit has succeeded. An earlier return leaves the index
    // matching the unchanged scores table.
    for (const RankKey& k : moved) board->metadata.erase(k.playerNo);
    board->order.Build(std::move(kept));
    return Lookup::Found;
}

// Gives the earliest update time among a board's live scores. out is written even when the result
// is Missing, so callers must go by the result, not the value.
Lookup SqliteStore::OldestEntryMs(std::string_view boardId, int64_t& out) {
    VersionParts& v = VersionState();
    VersionLease reader(versionsMutex_, v.idle, path_);
    if (!reader) return Lookup::Failed;
    Statement& s = Fresh(reader->oldest).Bind(1, boardId);
    if (!s.Step()) return s.Failed() ? Lookup::Failed : Lookup::Missing;
    // The NULL test decides between Missing and Found, since the query gives a row in either case.
    const bool none = s.IsNull(0);
    out = s.Int(0);
    Fresh(s);
    return none ? Lookup::Missing : Lookup::Found;
}

// Lists versions with the latest end first, and the higher number first when ends are equal. An
// unknown board gives true with an empty list; false means the read failed, and then no partial
// list is left behind.
bool SqliteStore::Versions(std::string_view boardId, int64_t limit, std::vector<VersionRecord>& out) {
    out.clear();
    VersionParts& v = VersionState();
    VersionLease reader(versionsMutex_, v.idle, path_);
    if (!reader) return false;
    Statement& s = Fresh(reader->versions).Bind(1, boardId).Bind(2, limit);
    while (s.Step()) {
        VersionRecord r;
        r.id = s.Text(0);
        r.boardId = std::string(boardId);
        r.startMs = s.Int(1);
        r.endMs = s.Int(2);
        r.archivedMs = s.Int(3);
        r.total = s.Int(4);
        r.granted = s.Int(5) != 0;
        out.push_back(std::move(r));
    }
    const bool failed = s.Failed();
    Fresh(s);
    if (failed) out.clear();
    return !failed;
}

// Looks up one player's frozen entry in two steps: the version's number, then the row by number
// and player. NoBoard means the version was not found on this board; Missing means the version
// exists but the player is not in it.
Lookup SqliteStore::VersionEntry(std::string_view boardId, std::string_view versionId, std::string_view playerId,
                                 EntryRecord& out) {
    VersionParts& v = VersionState();
    VersionLease reader(versionsMutex_, v.idle, path_);
    if (!reader) return Lookup::Failed;
    Statement& find = Fresh(reader->versionNo).Bind(1, boardId).Bind(2, versionId);
    if (!find.Step()) return find.Failed() ? Lookup::Failed : Lookup::NoBoard;
    const int64_t versionNo = find.Int(0);
    Fresh(find);
    Statement& s = Fresh(reader->versionEntry).Bind(1, versionNo).Bind(2, playerId);
    if (!s.Step()) return s.Failed() ? Lookup::Failed : Lookup::Missing;
    out.playerId = std::string(playerId);
    out.rank = s.Int(0);
    out.score = s.Real(1);
    // Metadata may be NULL in the table and is handed out as an empty string, so callers cannot
    // tell the two apart.
    out.metadata = s.IsNull(2) ? std::string() : s.Text(2);
    out.updatedMs = s.Int(3);
    out.playerName = s.Text(4);
    Fresh(s);
    return Lookup::Found;
}

// Reads up to limit entries from rank offset on. An offset past the end is still Found, with no
// entries and the full total.
Lookup SqliteStore::VersionPage(std::string_view boardId, std::string_view versionId, int64_t offset, int64_t limit,
                                PageRecord& out) {
    out.entries.clear();
    out.total = 0;
    VersionParts& v = VersionState();
    VersionLease reader(versionsMutex_, v.idle, path_);
    if (!reader) return Lookup::Failed;
    Statement& find = Fresh(reader->versionNo).Bind(1, boardId).Bind(2, versionId);
    if (!find.Step()) return find.Failed() ? Lookup::Failed : Lookup::NoBoard;
    const int64_t versionNo = find.Int(0);
    // The total comes from the version's own row, written when it was archived, so no rows are
    // counted. It can be trusted to match the entries because both were committed together.
    out.total = find.Int(1);
    Fresh(find);
    Statement& s = Fresh(reader->versionPage).Bind(1, versionNo).Bind(2, offset).Bind(3, limit);
    while (s.Step()) {
        EntryRecord e;
        e.rank = s.Int(0);
        e.playerId = s.Text(1);
        e.playerName = s.Text(2);
        e.score = s.Real(3);
        e.metadata = s.IsNull(4) ? std::string() : s.Text(4);
        e.updatedMs = s.Int(5);
        out.entries.push_back(std::move(e));
    }
    const bool failed = s.Failed();
    Fresh(s);
    // A read that breaks off midway drops the entries already collected, so a short page is not
    // mistaken for the end of the version.
    if (failed) {
        out.entries.clear();
        return Lookup::Failed;
    }
    return Lookup::Found;
}

// Lists the versions of all boards whose granted flag is still 0, lowest version number first. It
// runs on the writer's connection, hence writeMutex_ rather than a lease.
bool SqliteStore::UngrantedVersions(std::vector<VersionRecord>& out) {
    out.clear();
    VersionParts& v = VersionState();
    std::lock_guard write(writeMutex_);
    Statement& s = Fresh(v.ungranted);
    while (s.Step()) {
        VersionRecord r;
        r.id = s.Text(0);
        r.boardId = s.Text(1);
        r.startMs = s.Int(2);
        r.endMs = s.Int(3);
        r.archivedMs = s.Int(4);
        r.total = s.Int(5);
        out.push_back(std::move(r));
    }
    const bool failed = s.Failed();
    Fresh(s);
    return !failed;
}

// Sets the flag, after which UngrantedVersions no longer lists the version. Repeating it for the
// same id changes nothing further.
bool SqliteStore::MarkVersionGranted(std::string_view versionId) {
    VersionParts& v = VersionState();
    std::lock_guard write(writeMutex_);
    return Ran(Fresh(v.markGranted).Bind(1, versionId));
}

// Inserts made-up players with one score each, all stamped nowMs, in a single transaction. One
// failed insert ends the call before Commit, so the list is never committed in part.
bool SqliteStore::AddFakeEntries(std::string_view boardId, const std::vector<FakeEntry>& entries, int64_t nowMs) {
    VersionParts& v = VersionState();
    std::lock_guard write(writeMutex_);
    std::unique_lock orders(ordersMutex_);
    {
        Transaction tx(v.begin, v.commit, v.rollback);
        if (!tx.Began()) return false;
        int64_t boardNo = BoardNo(v.boardNo, boardId);
        if (boardNo < 0) return false;
        // A missing board is created in the same transaction. Its number is then read back with
        // the same query, because the score rows refer to boards by number rather than id.
        if (boardNo == 0) {
            if (!Ran(Fresh(v.addBoard).Bind(1, boardId).Bind(2, nowMs))) return false;
            Statement& again = Fresh(v.boardNo).Bind(1, boardId);
            if (!again.Step()) return false;
            boardNo = again.Int(0);
            Fresh(again);
        }
        for (const FakeEntry& e : entries) {
            // A hash no token can have: nobody signs in as a made-up player.
            const std::string hash = "fake:" + e.playerId;
            if (!Ran(Fresh(v.addFakePlayer)
                         .Bind(1, std::string_view(e.playerId))
                         .Bind(2, std::string_view(hash))
                         .Bind(3, std::string_view(e.name))
                         .Bind(4, nowMs)))
                return false;
            // The score row needs the number the database gave the new player, so it is looked up
            // by id after the insert.
            Statement& no = Fresh(v.fakePlayerNo).Bind(1, std::string_view(e.playerId));
            if (!no.Step()) return false;
            const int64_t playerNo = no.Int(0);
            Fresh(no);
            if (!Ran(Fresh(v.addFakeScore).Bind(1, boardNo).Bind(2, playerNo).Bind(3, e.score).Bind(4, nowMs)))
                return false;
        }
        if (!tx.Commit()) return false;
        // Read afresh, with the new scores, on next use.
        indexes_.erase(boardNo);
    }
    return true;
}

}  // namespace services
