#include "server/SqliteStore.h"
#include "server/SqliteSteps.h"

#include <chrono>

#include <fmt/format.h>

#include "server/HttpDate.h"
#include "server/ServerLog.h"

namespace services {

namespace {

// A player's first token, or one of the more it got by account sign-ins.
constexpr const char* kPlayerByToken =
    "SELECT id, name FROM players WHERE token_hash = ?1 UNION ALL SELECT p.id, p.name FROM player_tokens t"
    " JOIN players p ON p.player_no = t.player_no WHERE t.token_hash = ?1 LIMIT 1;";
constexpr const char* kBoardNo = "SELECT board_no FROM boards WHERE id = ?;";
constexpr const char* kOwnEntry =
    "SELECT s.score, s.metadata, s.updated_ms, p.player_no, p.name FROM scores s JOIN players p ON p.player_no = "
    "s.player_no WHERE s.board_no = ? AND p.id = ?;";
constexpr const char* kLoadBoard =
    "SELECT s.score, s.updated_ms, s.player_no, s.metadata, p.id, p.name FROM scores s"
    " JOIN players p ON p.player_no = s.player_no WHERE s.board_no = ?;";

}  // namespace

struct SqliteStore::Statements {
    Statement addPlayer, setName, boardNo, addBoard, playerNo, playerName, readScore, insertScore, updateScore,
        refreshScore, loadBoard, begin, commit, rollback, savepoint, releaseSavepoint, rollbackToSavepoint;
    Statement promoCount, addPromo, promoCode, promoByRequest, promoUsed, addRedemption;
};

// A connection that only reads, with its own statements.
struct SqliteStore::Reader {
    std::unique_ptr<Database> db;
    Statement playerByToken, boardNo, ownEntry;
    bool Valid() const { return playerByToken.Valid() && boardNo.Valid() && ownEntry.Valid(); }
    ~Reader() {
        playerByToken = Statement();
        boardNo = Statement();
        ownEntry = Statement();
        db.reset();
    }
};

// A reader borrowed for one call and given back after it.
class SqliteStore::Lease {
public:
    explicit Lease(SqliteStore& store) : store_(store) {
        {
            std::lock_guard lock(store.readersMutex_);
            if (!store.idleReaders_.empty()) {
                reader_ = std::move(store.idleReaders_.back());
                store.idleReaders_.pop_back();
            }
        }
        if (!reader_) reader_ = store.OpenReader();
    }
    ~Lease() {
        if (!reader_) return;
        std::lock_guard lock(store_.readersMutex_);
        store_.idleReaders_.push_back(std::move(reader_));
    }
    Reader* operator->() { return reader_.get(); }
    explicit operator bool() const { return reader_ != nullptr; }

private:
    SqliteStore& store_;
    std::unique_ptr<Reader> reader_;
};

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, int64_t nowMs, std::string& error) {
    auto db = Database::Open(path, error);
    if (!db) return nullptr;
    if (!db->Info("created_utc"))
        db->SetInfo("created_utc", FormatHttpDate(std::chrono::system_clock::time_point(std::chrono::milliseconds(nowMs))));
    auto checkpointer = WalCheckpointer::Start(path, error);
    if (!checkpointer) return nullptr;
    // A log that is started again is cut back to 64 MiB rather than kept at its longest.
    if (!db->Run("PRAGMA journal_size_limit=67108864;")) {
        error = path + ": cannot limit the log";
        return nullptr;
    }
    db->OnCommit([cp = checkpointer.get(), writer = db.get()](int frames) {
        cp->Nudge(frames);
        // The hook runs in the commit, under the store's write lock: no write slips in.
        if (frames >= WalCheckpointer::kRestartFrames) writer->CheckpointRestart();
    });
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, std::move(db)));
    store->checkpointer_ = std::move(checkpointer);
    Statements& s = *store->s_;
    for (Statement* st : {&s.addPlayer, &s.setName, &s.boardNo, &s.addBoard, &s.playerNo, &s.playerName, &s.readScore, &s.insertScore,
                          &s.updateScore, &s.refreshScore, &s.loadBoard, &s.begin, &s.commit, &s.rollback,
                          &s.savepoint, &s.releaseSavepoint, &s.rollbackToSavepoint,
                          &s.promoCount, &s.addPromo, &s.promoCode, &s.promoByRequest, &s.promoUsed,
                          &s.addRedemption}) {
        if (!st->Valid()) {
            error = path + ": the storage statements do not compile";
            return nullptr;
        }
    }
    if (!store->PrepareData() || !store->PrepareAccounts()) {
        error = path + ": the player data statements do not compile";
        return nullptr;
    }
    return store;
}

SqliteStore::SqliteStore(std::string path, std::unique_ptr<Database> db)
    : path_(std::move(path)), db_(std::move(db)), s_(std::make_unique<Statements>()) {
    Database& d = *db_;
    s_->addPlayer = d.Prepare("INSERT INTO players (id, token_hash, created_ms) VALUES (?, ?, ?);");
    s_->setName = d.Prepare("UPDATE players SET name = ? WHERE id = ?;");
    s_->boardNo = d.Prepare(kBoardNo);
    s_->addBoard = d.Prepare("INSERT INTO boards (id, created_ms) VALUES (?, ?);");
    s_->playerNo = d.Prepare("SELECT player_no FROM players WHERE id = ?;");
    s_->playerName = d.Prepare("SELECT name FROM players WHERE player_no = ?;");
    s_->readScore = d.Prepare("SELECT score, updated_ms FROM scores WHERE board_no = ? AND player_no = ?;");
    s_->insertScore =
        d.Prepare("INSERT INTO scores (board_no, player_no, score, metadata, updated_ms) VALUES (?, ?, ?, ?, ?);");
    s_->updateScore =
        d.Prepare("UPDATE scores SET score = ?, metadata = ?, updated_ms = ? WHERE board_no = ? AND player_no = ?;");
    s_->refreshScore = d.Prepare("UPDATE scores SET score = ?, updated_ms = ? WHERE board_no = ? AND player_no = ?;");
    s_->loadBoard = d.Prepare(kLoadBoard);
    s_->begin = d.Prepare("BEGIN IMMEDIATE;");
    s_->commit = d.Prepare("COMMIT;");
    s_->rollback = d.Prepare("ROLLBACK;");
    s_->savepoint = d.Prepare("SAVEPOINT one_write;");
    s_->releaseSavepoint = d.Prepare("RELEASE one_write;");
    s_->rollbackToSavepoint = d.Prepare("ROLLBACK TO one_write;");
    s_->promoCount = d.Prepare("SELECT COUNT(*) FROM promo_codes;");
    s_->addPromo = d.Prepare(
        "INSERT INTO promo_codes (code, shards, single_use, expires_ms) VALUES (?, ?, ?, ?) ON CONFLICT(code) DO NOTHING;");
    s_->promoCode = d.Prepare("SELECT shards, single_use, expires_ms FROM promo_codes WHERE code = ?;");
    s_->promoByRequest = d.Prepare(
        "SELECT r.code, r.shards, c.single_use FROM promo_redemptions r JOIN promo_codes c ON c.code = r.code"
        " WHERE r.player_no = ? AND r.request_id = ?;");
    s_->promoUsed = d.Prepare("SELECT 1 FROM promo_redemptions WHERE player_no = ? AND code = ? LIMIT 1;");
    s_->addRedemption = d.Prepare(
        "INSERT INTO promo_redemptions (player_no, request_id, code, shards, redeemed_ms) VALUES (?, ?, ?, ?, ?);");
}

SqliteStore::~SqliteStore() {
    idleDataReaders_.clear();
    data_.reset();
    accounts_.reset();
    idleReaders_.clear();
    versions_.reset();
    s_.reset();  // statements before their connection
    db_.reset();
    checkpointer_.reset();  // the last connection: the log goes into the file
}

std::unique_ptr<SqliteStore::Reader> SqliteStore::OpenReader() {
    std::string error;
    auto reader = std::make_unique<Reader>();
    reader->db = Database::OpenReadOnly(path_, error);
    if (!reader->db) {
        ServerLog::Warning("storage: cannot open a reading connection: " + error);
        return nullptr;
    }
    reader->playerByToken = reader->db->Prepare(kPlayerByToken);
    reader->boardNo = reader->db->Prepare(kBoardNo);
    reader->ownEntry = reader->db->Prepare(kOwnEntry);
    return reader->Valid() ? std::move(reader) : nullptr;
}

bool SqliteStore::AddPlayer(std::string_view playerId, std::string_view tokenHash, int64_t nowMs) {
    std::lock_guard lock(writeMutex_);
    return Ran(Fresh(s_->addPlayer).Bind(1, playerId).Bind(2, tokenHash).Bind(3, nowMs));
}

Lookup SqliteStore::PlayerByToken(std::string_view tokenHash, PlayerRecord& out) {
    Lease reader(*this);
    if (!reader) return Lookup::Failed;
    Statement& s = Fresh(reader->playerByToken).Bind(1, tokenHash);
    if (s.Step()) {
        out.id = s.Text(0);
        out.name = s.Text(1);
        Fresh(s);  // let go of the read snapshot
        return Lookup::Found;
    }
    return s.Failed() ? Lookup::Failed : Lookup::Missing;
}

bool SqliteStore::SetName(std::string_view playerId, std::string_view name) {
    std::lock_guard lock(writeMutex_);
    if (!Ran(Fresh(s_->setName).Bind(1, name).Bind(2, playerId))) return false;
    // Pages show the current name: the label of a player on a loaded board follows at once.
    const int64_t playerNo = PlayerNo(playerId);
    if (playerNo <= 0) return true;
    std::unique_lock orders(ordersMutex_);
    if (auto it = labels_.find(playerNo); it != labels_.end()) it->second.name = std::string(name);
    return true;
}

int64_t SqliteStore::BoardNo(Statement& lookup, std::string_view boardId) {
    {
        std::lock_guard lock(boardsMutex_);
        if (auto it = boardNos_.find(std::string(boardId)); it != boardNos_.end()) return it->second;
    }
    Statement& s = Fresh(lookup).Bind(1, boardId);
    if (s.Step()) {
        const int64_t no = s.Int(0);
        Fresh(s);
        std::lock_guard lock(boardsMutex_);
        boardNos_.emplace(std::string(boardId), no);
        return no;
    }
    return s.Failed() ? -1 : 0;
}

int64_t SqliteStore::PlayerNo(std::string_view playerId) {
    Statement& s = Fresh(s_->playerNo).Bind(1, playerId);
    if (s.Step()) {
        const int64_t no = s.Int(0);
        Fresh(s);  // no statement of the writer stays open past its use
        return no;
    }
    return s.Failed() ? -1 : 0;
}

SqliteStore::BoardMemory* SqliteStore::LoadIndex(int64_t boardNo) {
    if (auto it = indexes_.find(boardNo); it != indexes_.end()) return &it->second;
    std::vector<RankKey> keys;
    BoardMemory board;
    Statement& s = Fresh(s_->loadBoard).Bind(1, boardNo);
    while (s.Step()) {
        const int64_t playerNo = s.Int(2);
        keys.push_back({s.Real(0), s.Int(1), playerNo});
        board.metadata.emplace(playerNo, s.IsNull(3) ? std::string() : s.Text(3));
        PlayerLabel& label = labels_[playerNo];
        if (label.id.empty()) label.id = s.Text(4);
        label.name = s.Text(5);
    }
    const bool failed = s.Failed();
    Fresh(s);
    if (failed) return nullptr;
    board.order.Build(std::move(keys));
    return &(indexes_[boardNo] = std::move(board));
}

bool SqliteStore::EnsureIndex(int64_t boardNo) {
    {
        std::shared_lock shared(ordersMutex_);
        if (indexes_.count(boardNo)) return true;
    }
    // Always the writer first, then the orders (as a score's write takes them).
    std::lock_guard write(writeMutex_);
    std::unique_lock orders(ordersMutex_);
    return LoadIndex(boardNo) != nullptr;
}

// A write waiting for the writer (a score, or another write such as a cloud batch), and its
// answer once its group is done.
struct SqliteStore::WriteJob {
    std::string_view boardId;
    std::string_view playerId;
    double score = 0;
    const std::optional<std::string>* metadata = nullptr;
    int64_t nowMs = 0;
    ScoreOutcome outcome = ScoreOutcome::Failed;
    std::optional<RankKey> old;  // the entry it replaced, as the transaction saw it
    int64_t boardNo = 0;
    int64_t playerNo = 0;
    bool createdBoard = false;
    // Not a score: runs inside the group's transaction under its own savepoint; false rolls
    // back that savepoint alone (the write says why through what it captured).
    const std::function<bool()>* write = nullptr;
    bool committed = false;  // its group's commit went through
    bool done = false;
};

ScoreOutcome SqliteStore::AddScore(std::string_view boardId, std::string_view playerId, double score,
                                   const std::optional<std::string>& metadata, int64_t nowMs) {
    WriteJob job;
    job.boardId = boardId;
    job.playerId = playerId;
    job.score = score;
    job.metadata = &metadata;
    job.nowMs = nowMs;
    RunQueued(job);
    return job.outcome;
}

bool SqliteStore::WriteInGroup(const std::function<bool()>& write) {
    WriteJob job;
    job.write = &write;
    RunQueued(job);
    return job.committed;
}

void SqliteStore::RunQueued(WriteJob& job) {
    std::unique_lock queue(queueMutex_);
    pendingWrites_.push_back(&job);
    // Whoever finds the writer free commits the queue's head as a group; the rest wait
    // for their answers (or for the writer, to take the next group themselves).
    while (!job.done) {
        if (committing_) {
            answered_.wait(queue);
            continue;
        }
        committing_ = true;
        std::vector<WriteJob*> group;
        while (!pendingWrites_.empty() && group.size() < kMaxWriteGroup) {
            group.push_back(pendingWrites_.front());
            pendingWrites_.pop_front();
        }
        inGroup_ = group.size();
        queue.unlock();
        CommitGroup(group);
        queue.lock();
        for (WriteJob* j : group) j->done = true;  // a waiter may return and drop its job from here on
        committing_ = false;
        inGroup_ = 0;
        answered_.notify_all();
    }
}

size_t SqliteStore::WaitingWrites() {
    std::lock_guard queue(queueMutex_);
    return pendingWrites_.size() + inGroup_;
}

void SqliteStore::CommitGroup(const std::vector<WriteJob*>& group) {
    std::lock_guard write(writeMutex_);
    std::unordered_map<std::string, int64_t> newBoards;  // made in this transaction, not yet in boardNos_
    bool committed = false;
    {
        Transaction tx(s_->begin, s_->commit, s_->rollback);
        bool whole = tx.Began();
        for (WriteJob* job : group) {
            if (!whole || !Ran(Fresh(s_->savepoint))) {
                whole = false;
                break;
            }
            bool stays;
            if (job->write) {
                stays = (*job->write)();
            } else {
                job->outcome = WriteScore(*job, newBoards);
                stays = job->outcome != ScoreOutcome::Failed && job->outcome != ScoreOutcome::Kept;
            }
            if (!stays) {
                // Nothing of it stays, and the rest of the group goes on.
                if (!Ran(Fresh(s_->rollbackToSavepoint))) whole = false;
                if (job->createdBoard) newBoards.erase(std::string(job->boardId));
            }
            if (whole && !Ran(Fresh(s_->releaseSavepoint))) whole = false;
        }
        committed = whole && tx.Commit();
    }
    if (!committed) {
        // Rolled back as a whole (or SQLite did it itself): no one's write stays.
        for (WriteJob* job : group) job->outcome = ScoreOutcome::Failed;
        return;
    }
    for (WriteJob* job : group) job->committed = true;
    if (!newBoards.empty()) {
        std::lock_guard lock(boardsMutex_);
        for (auto& [id, no] : newBoards) boardNos_.emplace(id, no);
    }
    // The boards in memory follow in the group's order; the writer is still held, so
    // they change in commit order.
    std::vector<int64_t> readBack;
    std::unique_lock orders(ordersMutex_);
    for (WriteJob* job : group) {
        if (!job->write && job->outcome != ScoreOutcome::Failed && job->outcome != ScoreOutcome::Kept)
            ApplyScore(*job, readBack);
    }
}

ScoreOutcome SqliteStore::WriteScore(WriteJob& job, std::unordered_map<std::string, int64_t>& newBoards) {
    const int64_t playerNo = PlayerNo(job.playerId);
    if (playerNo <= 0) return ScoreOutcome::Failed;
    job.playerNo = playerNo;
    int64_t boardNo = 0;
    if (auto made = newBoards.find(std::string(job.boardId)); made != newBoards.end()) {
        boardNo = made->second;
    } else {
        // Any board this finds is committed: the only uncommitted ones are in newBoards.
        boardNo = BoardNo(s_->boardNo, job.boardId);
    }
    if (boardNo < 0) return ScoreOutcome::Failed;
    if (boardNo == 0) {
        if (!Ran(Fresh(s_->addBoard).Bind(1, job.boardId).Bind(2, job.nowMs))) return ScoreOutcome::Failed;
        Statement& again = Fresh(s_->boardNo).Bind(1, job.boardId);
        if (!again.Step()) return ScoreOutcome::Failed;
        boardNo = again.Int(0);
        Fresh(again);
        newBoards.emplace(std::string(job.boardId), boardNo);
        job.createdBoard = true;
    }
    job.boardNo = boardNo;
    Statement& read = Fresh(s_->readScore).Bind(1, boardNo).Bind(2, playerNo);
    if (read.Step()) job.old = RankKey{read.Real(0), read.Int(1), playerNo};
    if (read.Failed()) return ScoreOutcome::Failed;
    Fresh(read);

    const std::optional<std::string>& metadata = *job.metadata;
    if (!job.old) {
        Statement& ins = Fresh(s_->insertScore).Bind(1, boardNo).Bind(2, playerNo).Bind(3, job.score);
        metadata ? ins.Bind(4, std::string_view(*metadata)) : ins.BindNull(4);
        return Ran(ins.Bind(5, job.nowMs)) ? ScoreOutcome::Created : ScoreOutcome::Failed;
    }
    if (job.score < job.old->score) return ScoreOutcome::Kept;  // its savepoint rolls back: nothing was written
    const ScoreOutcome outcome = job.score > job.old->score ? ScoreOutcome::Raised : ScoreOutcome::Refreshed;
    bool written;
    if (metadata) {
        written = Ran(Fresh(s_->updateScore)
                          .Bind(1, job.score)
                          .Bind(2, std::string_view(*metadata))
                          .Bind(3, job.nowMs)
                          .Bind(4, boardNo)
                          .Bind(5, playerNo));
    } else {
        written = Ran(Fresh(s_->refreshScore).Bind(1, job.score).Bind(2, job.nowMs).Bind(3, boardNo).Bind(4, playerNo));
    }
    return written ? outcome : ScoreOutcome::Failed;
}

void SqliteStore::ApplyScore(WriteJob& job, std::vector<int64_t>& readBack) {
    // A board read back from the file during this group already holds the whole group.
    for (int64_t no : readBack)
        if (no == job.boardNo) return;
    auto it = indexes_.find(job.boardNo);
    if (it == indexes_.end()) {
        readBack.push_back(job.boardNo);
        if (!LoadIndex(job.boardNo)) job.outcome = ScoreOutcome::Failed;  // stored; its order is read on next use
        return;
    }
    BoardMemory& board = it->second;
    const int64_t playerNo = job.playerNo;
    if (job.old) board.order.Erase(*job.old);
    board.order.Insert({job.score, job.nowMs, playerNo});
    // As the file: a new entry takes the metadata sent (or none), a raised or refreshed
    // one replaces it only when some is sent.
    const std::optional<std::string>& metadata = *job.metadata;
    if (!job.old || metadata) board.metadata[playerNo] = metadata ? *metadata : std::string();
    if (labels_.count(playerNo)) return;
    Statement& name = Fresh(s_->playerName).Bind(1, playerNo);
    const bool named = name.Step();
    PlayerLabel label{std::string(job.playerId), named ? name.Text(0) : std::string()};
    const bool failed = name.Failed();
    Fresh(name);
    if (failed || !named) {
        indexes_.erase(it);  // stored; the board is read afresh on next use
        readBack.push_back(job.boardNo);
        job.outcome = ScoreOutcome::Failed;
        return;
    }
    labels_.emplace(playerNo, std::move(label));
}

Lookup SqliteStore::OwnEntry(std::string_view boardId, std::string_view playerId, EntryRecord& out) {
    Lease reader(*this);
    if (!reader) return Lookup::Failed;
    const int64_t boardNo = BoardNo(reader->boardNo, boardId);
    if (boardNo < 0) return Lookup::Failed;
    if (boardNo == 0) return Lookup::NoBoard;
    if (!EnsureIndex(boardNo)) return Lookup::Failed;
    // A score's write commits before its order moves: a read that falls between the two
    // finds its row ahead of the order and asks again once the order has caught up.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) {
            std::lock_guard settled(writeMutex_);  // the write in between has finished
        }
        std::shared_lock orders(ordersMutex_);
        const RankIndex& index = indexes_.at(boardNo).order;
        Statement& s = Fresh(reader->ownEntry).Bind(1, boardNo).Bind(2, playerId);
        if (!s.Step()) return s.Failed() ? Lookup::Failed : Lookup::Missing;
        out.playerId = std::string(playerId);
        out.score = s.Real(0);
        out.metadata = s.IsNull(1) ? std::string() : s.Text(1);
        out.updatedMs = s.Int(2);
        out.playerName = s.Text(4);
        const int64_t playerNo = s.Int(3);
        Fresh(s);
        if (auto rank = index.RankOf({out.score, out.updatedMs, playerNo})) {
            out.rank = *rank;
            return Lookup::Found;
        }
    }
    ServerLog::Warning("storage: an entry missing from its board's order");
    return Lookup::Failed;
}

bool SqliteStore::Page(std::string_view boardId, int64_t offset, int64_t limit, PageRecord& out) {
    out.entries.clear();
    out.total = 0;
    int64_t boardNo = 0;
    {
        Lease reader(*this);
        if (!reader) return false;
        boardNo = BoardNo(reader->boardNo, boardId);
    }
    if (boardNo < 0) return false;
    if (boardNo == 0) return true;
    if (!EnsureIndex(boardNo)) return false;
    // The page's keys and rows come from memory under one shared hold of the orders: a
    // slice and some copies, one consistent state, no read of the file.
    thread_local std::vector<RankKey> slice;
    std::shared_lock orders(ordersMutex_);
    const BoardMemory& board = indexes_.at(boardNo);
    out.total = board.order.Size();
    board.order.Slice(offset, limit, slice);
    out.entries.resize(slice.size());
    for (size_t i = 0; i < slice.size(); ++i) {
        const RankKey& key = slice[i];
        auto label = labels_.find(key.playerNo);
        auto metadata = board.metadata.find(key.playerNo);
        if (label == labels_.end() || metadata == board.metadata.end()) {
            // The order names a row memory lacks: a storage fault, never a short page.
            ServerLog::Warning("storage: a page's rows are missing from the board in memory");
            out.entries.clear();
            return false;
        }
        EntryRecord& e = out.entries[i];
        e.playerId = label->second.id;
        e.playerName = label->second.name;
        e.score = key.score;
        e.metadata = metadata->second;
        e.updatedMs = key.updatedMs;
        e.rank = offset + static_cast<int64_t>(i);
    }
    return true;
}

bool SqliteStore::SeedPromoCodes(const std::vector<PromoCodeRecord>& codes) {
    std::lock_guard write(writeMutex_);
    Transaction tx(s_->begin, s_->commit, s_->rollback);
    if (!tx.Began()) return false;
    Statement& count = Fresh(s_->promoCount);
    if (!count.Step()) return false;
    const int64_t held = count.Int(0);
    Fresh(count);
    if (held > 0) return true;
    for (const PromoCodeRecord& c : codes) {
        Statement& add = Fresh(s_->addPromo).Bind(1, std::string_view(c.code)).Bind(2, c.shards).Bind(3, int64_t{c.singleUse});
        c.expiresMs ? add.Bind(4, *c.expiresMs) : add.BindNull(4);
        if (!Ran(add)) return false;
    }
    return tx.Commit();
}

RedeemOutcome SqliteStore::RedeemPromo(std::string_view playerId, std::string_view code, std::string_view requestId,
                                       int64_t nowMs, PromoRedemption& out) {
    std::lock_guard write(writeMutex_);
    Transaction tx(s_->begin, s_->commit, s_->rollback);
    if (!tx.Began()) return RedeemOutcome::Failed;
    const int64_t playerNo = PlayerNo(playerId);
    if (playerNo <= 0) return RedeemOutcome::Failed;
    if (!requestId.empty()) {
        Statement& again = Fresh(s_->promoByRequest).Bind(1, playerNo).Bind(2, requestId);
        if (again.Step()) {
            out = {again.Text(0), again.Int(1), again.Int(2) != 0};
            Fresh(again);
            // The same attempt asking for another code is no repeat: it pays nothing and says so.
            if (out.code != code) return RedeemOutcome::RequestMismatch;
            return RedeemOutcome::Redeemed;  // answered as the first time; nothing new is paid
        }
        if (again.Failed()) return RedeemOutcome::Failed;
    }
    Statement& find = Fresh(s_->promoCode).Bind(1, code);
    if (!find.Step()) return find.Failed() ? RedeemOutcome::Failed : RedeemOutcome::Unknown;
    out = {std::string(code), find.Int(0), find.Int(1) != 0};
    const bool expires = !find.IsNull(2);
    const int64_t expiresMs = find.Int(2);
    Fresh(find);
    if (expires && nowMs > expiresMs) return RedeemOutcome::Expired;
    if (out.singleUse) {
        Statement& used = Fresh(s_->promoUsed).Bind(1, playerNo).Bind(2, code);
        const bool before = used.Step();
        if (used.Failed()) return RedeemOutcome::Failed;
        Fresh(used);
        if (before) return RedeemOutcome::AlreadyRedeemed;
    }
    Statement& add = Fresh(s_->addRedemption).Bind(1, playerNo);
    requestId.empty() ? add.BindNull(2) : add.Bind(2, requestId);
    if (!Ran(add.Bind(3, code).Bind(4, out.shards).Bind(5, nowMs)) || !tx.Commit()) return RedeemOutcome::Failed;
    return RedeemOutcome::Redeemed;
}

bool SqliteStore::Seed(std::string_view boardId, int64_t first, int64_t count, double (*scoreOf)(int64_t), int64_t nowMs) {
    std::lock_guard write(writeMutex_);
    std::unique_lock orders(ordersMutex_);
    Transaction tx(s_->begin, s_->commit, s_->rollback);
    if (!tx.Began()) return false;
    int64_t boardNo = BoardNo(s_->boardNo, boardId);
    if (boardNo < 0) return false;
    if (boardNo == 0) {
        if (!Ran(Fresh(s_->addBoard).Bind(1, boardId).Bind(2, nowMs))) return false;
        boardNo = BoardNo(s_->boardNo, boardId);
        if (boardNo <= 0) return false;
    }
    for (int64_t n = first; n < first + count; ++n) {
        const std::string id = fmt::format("seed{:09}", n);
        const std::string hash = "seed:" + id;  // never the hash of a real token
        if (!Ran(Fresh(s_->addPlayer).Bind(1, std::string_view(id)).Bind(2, std::string_view(hash)).Bind(3, nowMs)))
            return false;
        const int64_t playerNo = PlayerNo(id);
        Statement& ins = Fresh(s_->insertScore).Bind(1, boardNo).Bind(2, playerNo).Bind(3, scoreOf(n));
        if (!Ran(ins.BindNull(4).Bind(5, nowMs))) return false;
    }
    if (!tx.Commit()) return false;
    indexes_.erase(boardNo);  // read afresh, with the new scores, on next use
    return true;
}

}  // namespace services
