#include "server/SqliteStore.h"

#include <chrono>

#include <fmt/format.h>

#include "server/HttpDate.h"
#include "server/ServerLog.h"

namespace services {

struct SqliteStore::Statements {
    Statement addPlayer, playerByToken, setName, boardNo, addBoard, playerNo, readScore, insertScore, updateScore,
        refreshScore, ownEntry, pageRow, loadBoard, begin, commit, rollback;
};

namespace {

// A statement ready for new values, whatever its last use left behind.
Statement& Fresh(Statement& s) { return s.Reset(); }

// Rolls back unless committed: every early return leaves the file as it was.
class Transaction {
public:
    Transaction(Statement& begin, Statement& commit, Statement& rollback)
        : commit_(commit), rollback_(rollback) {
        Fresh(begin);
        begin.Step();
        ok_ = begin.Valid() && !begin.Failed();
    }
    ~Transaction() {
        if (ok_ && !done_) {
            Fresh(rollback_);
            rollback_.Step();
        }
    }
    bool Began() const { return ok_; }
    bool Commit() {
        Fresh(commit_);
        commit_.Step();
        done_ = commit_.Valid() && !commit_.Failed();
        return done_;
    }

private:
    Statement& commit_;
    Statement& rollback_;
    bool ok_ = false;
    bool done_ = false;
};

bool Ran(Statement& s) {
    s.Step();
    return s.Valid() && !s.Failed();
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, int64_t nowMs, std::string& error) {
    auto db = Database::Open(path, error);
    if (!db) return nullptr;
    if (!db->Info("created_utc"))
        db->SetInfo("created_utc", FormatHttpDate(std::chrono::system_clock::time_point(std::chrono::milliseconds(nowMs))));
    std::unique_ptr<SqliteStore> store(new SqliteStore(std::move(db)));
    Statements& s = *store->s_;
    for (Statement* st : {&s.addPlayer, &s.playerByToken, &s.setName, &s.boardNo, &s.addBoard, &s.playerNo, &s.readScore,
                          &s.insertScore, &s.updateScore, &s.refreshScore, &s.ownEntry, &s.pageRow, &s.loadBoard,
                          &s.begin, &s.commit, &s.rollback}) {
        if (!st->Valid()) {
            error = path + ": the storage statements do not compile";
            return nullptr;
        }
    }
    return store;
}

SqliteStore::SqliteStore(std::unique_ptr<Database> db) : db_(std::move(db)), s_(std::make_unique<Statements>()) {
    Database& d = *db_;
    s_->addPlayer = d.Prepare("INSERT INTO players (id, token_hash, created_ms) VALUES (?, ?, ?);");
    s_->playerByToken = d.Prepare("SELECT id, name FROM players WHERE token_hash = ?;");
    s_->setName = d.Prepare("UPDATE players SET name = ? WHERE id = ?;");
    s_->boardNo = d.Prepare("SELECT board_no FROM boards WHERE id = ?;");
    s_->addBoard = d.Prepare("INSERT INTO boards (id, created_ms) VALUES (?, ?);");
    s_->playerNo = d.Prepare("SELECT player_no FROM players WHERE id = ?;");
    s_->readScore = d.Prepare("SELECT score, updated_ms FROM scores WHERE board_no = ? AND player_no = ?;");
    s_->insertScore =
        d.Prepare("INSERT INTO scores (board_no, player_no, score, metadata, updated_ms) VALUES (?, ?, ?, ?, ?);");
    s_->updateScore =
        d.Prepare("UPDATE scores SET score = ?, metadata = ?, updated_ms = ? WHERE board_no = ? AND player_no = ?;");
    s_->refreshScore =
        d.Prepare("UPDATE scores SET score = ?, updated_ms = ? WHERE board_no = ? AND player_no = ?;");
    s_->ownEntry = d.Prepare(
        "SELECT s.score, s.metadata, s.updated_ms, p.player_no, p.name FROM scores s JOIN players p ON p.player_no = "
        "s.player_no WHERE s.board_no = ? AND p.id = ?;");
    s_->pageRow = d.Prepare(
        "SELECT p.id, p.name, s.score, s.metadata, s.updated_ms FROM scores s JOIN players p ON p.player_no = "
        "s.player_no WHERE s.board_no = ? AND s.player_no = ?;");
    s_->loadBoard = d.Prepare("SELECT score, updated_ms, player_no FROM scores WHERE board_no = ?;");
    s_->begin = d.Prepare("BEGIN IMMEDIATE;");
    s_->commit = d.Prepare("COMMIT;");
    s_->rollback = d.Prepare("ROLLBACK;");
}

SqliteStore::~SqliteStore() {
    s_.reset();  // statements before their connection
    db_.reset();
}

bool SqliteStore::AddPlayer(std::string_view playerId, std::string_view tokenHash, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    return Ran(Fresh(s_->addPlayer).Bind(1, playerId).Bind(2, tokenHash).Bind(3, nowMs));
}

Lookup SqliteStore::PlayerByToken(std::string_view tokenHash, PlayerRecord& out) {
    std::lock_guard lock(mutex_);
    Statement& s = Fresh(s_->playerByToken).Bind(1, tokenHash);
    if (s.Step()) {
        out.id = s.Text(0);
        out.name = s.Text(1);
        return Lookup::Found;
    }
    return s.Failed() ? Lookup::Failed : Lookup::Missing;
}

bool SqliteStore::SetName(std::string_view playerId, std::string_view name) {
    std::lock_guard lock(mutex_);
    return Ran(Fresh(s_->setName).Bind(1, name).Bind(2, playerId));
}

int64_t SqliteStore::BoardNo(std::string_view boardId) {
    if (auto it = boardNos_.find(std::string(boardId)); it != boardNos_.end()) return it->second;
    Statement& s = Fresh(s_->boardNo).Bind(1, boardId);
    if (s.Step()) {
        int64_t no = s.Int(0);
        boardNos_.emplace(std::string(boardId), no);
        return no;
    }
    return s.Failed() ? -1 : 0;
}

int64_t SqliteStore::PlayerNo(std::string_view playerId) {
    Statement& s = Fresh(s_->playerNo).Bind(1, playerId);
    if (s.Step()) return s.Int(0);
    return s.Failed() ? -1 : 0;
}

RankIndex* SqliteStore::Index(int64_t boardNo) {
    if (auto it = indexes_.find(boardNo); it != indexes_.end()) return &it->second;
    std::vector<RankKey> keys;
    Statement& s = Fresh(s_->loadBoard).Bind(1, boardNo);
    while (s.Step()) keys.push_back({s.Real(0), s.Int(1), s.Int(2)});
    if (s.Failed()) return nullptr;
    RankIndex& index = indexes_[boardNo];
    index.Build(std::move(keys));
    return &index;
}

ScoreOutcome SqliteStore::AddScore(std::string_view boardId, std::string_view playerId, double score,
                                   const std::optional<std::string>& metadata, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    Transaction tx(s_->begin, s_->commit, s_->rollback);
    if (!tx.Began()) return ScoreOutcome::Failed;
    const int64_t playerNo = PlayerNo(playerId);
    if (playerNo <= 0) return ScoreOutcome::Failed;
    int64_t boardNo = BoardNo(boardId);
    bool newBoard = false;
    if (boardNo < 0) return ScoreOutcome::Failed;
    if (boardNo == 0) {
        if (!Ran(Fresh(s_->addBoard).Bind(1, boardId).Bind(2, nowMs))) return ScoreOutcome::Failed;
        boardNo = BoardNo(boardId);
        if (boardNo <= 0) return ScoreOutcome::Failed;
        newBoard = true;
    }
    RankIndex* index = Index(boardNo);
    if (!index) {
        if (newBoard) boardNos_.erase(std::string(boardId));
        return ScoreOutcome::Failed;
    }

    std::optional<RankKey> old;
    Statement& read = Fresh(s_->readScore).Bind(1, boardNo).Bind(2, playerNo);
    if (read.Step()) old = RankKey{read.Real(0), read.Int(1), playerNo};
    if (read.Failed()) return ScoreOutcome::Failed;

    ScoreOutcome outcome;
    bool written;
    if (!old) {
        Statement& ins = Fresh(s_->insertScore).Bind(1, boardNo).Bind(2, playerNo).Bind(3, score);
        metadata ? ins.Bind(4, std::string_view(*metadata)) : ins.BindNull(4);
        written = Ran(ins.Bind(5, nowMs));
        outcome = ScoreOutcome::Created;
    } else if (score < old->score) {
        return ScoreOutcome::Kept;  // the transaction rolls back: nothing was written
    } else {
        outcome = score > old->score ? ScoreOutcome::Raised : ScoreOutcome::Refreshed;
        if (metadata) {
            written = Ran(Fresh(s_->updateScore)
                              .Bind(1, score)
                              .Bind(2, std::string_view(*metadata))
                              .Bind(3, nowMs)
                              .Bind(4, boardNo)
                              .Bind(5, playerNo));
        } else {
            written = Ran(Fresh(s_->refreshScore).Bind(1, score).Bind(2, nowMs).Bind(3, boardNo).Bind(4, playerNo));
        }
    }
    if (!written || !tx.Commit()) {
        if (newBoard) {
            boardNos_.erase(std::string(boardId));
            indexes_.erase(boardNo);
        }
        return ScoreOutcome::Failed;
    }
    if (old) index->Erase(*old);
    index->Insert({score, nowMs, playerNo});
    return outcome;
}

Lookup SqliteStore::OwnEntry(std::string_view boardId, std::string_view playerId, EntryRecord& out) {
    std::lock_guard lock(mutex_);
    const int64_t boardNo = BoardNo(boardId);
    if (boardNo < 0) return Lookup::Failed;
    if (boardNo == 0) return Lookup::NoBoard;
    RankIndex* index = Index(boardNo);
    if (!index) return Lookup::Failed;
    Statement& s = Fresh(s_->ownEntry).Bind(1, boardNo).Bind(2, playerId);
    if (!s.Step()) return s.Failed() ? Lookup::Failed : Lookup::Missing;
    out.playerId = std::string(playerId);
    out.score = s.Real(0);
    out.metadata = s.IsNull(1) ? std::string() : s.Text(1);
    out.updatedMs = s.Int(2);
    out.playerName = s.Text(4);
    auto rank = index->RankOf({out.score, out.updatedMs, s.Int(3)});
    if (!rank) {
        ServerLog::Warning("storage: an entry missing from its board's order");
        return Lookup::Failed;
    }
    out.rank = *rank;
    return Lookup::Found;
}

bool SqliteStore::Page(std::string_view boardId, int64_t offset, int64_t limit, PageRecord& out) {
    std::lock_guard lock(mutex_);
    out.entries.clear();
    out.total = 0;
    const int64_t boardNo = BoardNo(boardId);
    if (boardNo < 0) return false;
    if (boardNo == 0) return true;
    RankIndex* index = Index(boardNo);
    if (!index) return false;
    out.total = index->Size();
    index->Slice(offset, limit, slice_);
    out.entries.reserve(slice_.size());
    for (size_t i = 0; i < slice_.size(); ++i) {
        Statement& s = Fresh(s_->pageRow).Bind(1, boardNo).Bind(2, slice_[i].playerNo);
        if (!s.Step()) return false;  // the order names a row the file lacks: a storage fault
        EntryRecord& e = out.entries.emplace_back();
        e.playerId = s.Text(0);
        e.playerName = s.Text(1);
        e.score = s.Real(2);
        e.metadata = s.IsNull(3) ? std::string() : s.Text(3);
        e.updatedMs = s.Int(4);
        e.rank = offset + static_cast<int64_t>(i);
    }
    return true;
}

bool SqliteStore::Seed(std::string_view boardId, int64_t first, int64_t count, double (*scoreOf)(int64_t), int64_t nowMs) {
    std::lock_guard lock(mutex_);
    {
        Transaction tx(s_->begin, s_->commit, s_->rollback);
        if (!tx.Began()) return false;
        int64_t boardNo = BoardNo(boardId);
        if (boardNo < 0) return false;
        if (boardNo == 0) {
            if (!Ran(Fresh(s_->addBoard).Bind(1, boardId).Bind(2, nowMs))) return false;
            boardNo = BoardNo(boardId);
        }
        for (int64_t n = first; n < first + count; ++n) {
            const std::string id = fmt::format("seed{:09}", n);
            if (!Ran(Fresh(s_->addPlayer).Bind(1, std::string_view(id)).Bind(2, std::string_view("seed:" + id)).Bind(3, nowMs)))
                return false;
            const int64_t playerNo = PlayerNo(id);
            Statement& ins = Fresh(s_->insertScore).Bind(1, boardNo).Bind(2, playerNo).Bind(3, scoreOf(n));
            if (!Ran(ins.BindNull(4).Bind(5, nowMs))) return false;
        }
        if (!tx.Commit()) return false;
        indexes_.erase(boardNo);  // read afresh, with the new scores, on next use
    }
    return true;
}

}  // namespace services
