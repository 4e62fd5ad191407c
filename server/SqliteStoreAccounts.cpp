// Player accounts, their browser sign-in requests and sessions. Everything runs
// on the writing connection under its lock: sign-ins are rare, and each call is
// one short transaction.
#include "server/SqliteStore.h"
#include "server/SqliteSteps.h"

namespace services {

namespace {

// Keeps accounts, pending sign-in requests and sessions in SQLite through statements that
// PrepareAccounts compiles once and the other methods rebind under writeMutex_. A sign-in request
// starts without an account, gets one from CompleteSignInRequest, and is exchanged once by
// DeliverSignIn for a session row. That session is then found by its access hash, and renewed or
// ended by its refresh hash. Accounts and players are separate rows tied by accounts.player_no,
// which LinkAccount and SignInAccountPlayer fill while it is still null. PrepareAccounts has to
// succeed first, because the rest dereference accounts_ without a check.
constexpr const char* kAccountColumns =
    "SELECT a.id, a.name, a.salt, a.password_hash, a.iterations, COALESCE(p.id, '') FROM accounts a"
    " LEFT JOIN players p ON p.player_no = a.player_no ";

// The positions follow the SELECT list in kAccountColumns, so the two change together. An account
// without a player arrives with an empty playerId (LEFT JOIN plus COALESCE), and
// SignInAccountPlayer branches on that.
void ReadAccount(Statement& s, AccountRecord& out) {
    out.id = s.Text(0);
    out.name = s.Text(1);
    out.salt = s.Text(2);
    out.passwordHash = s.Text(3);
    out.iterations = s.Int(4);
    out.playerId = s.Text(5);
}

// Takes a statement that is already bound. A step without a row can mean no match or an error, so
// Failed() is asked before answering Missing; out is left untouched in both cases.
Lookup OneAccount(Statement& s, AccountRecord& out) {
    if (s.Step()) {
        ReadAccount(s, out);
        Fresh(s);
        return Lookup::Found;
    }
    return s.Failed() ? Lookup::Failed : Lookup::Missing;
}

}  // namespace

// Each statement here is also named in the validity list at the end of PrepareAccounts. One added
// without that entry would be used without its compilation having been checked.
struct SqliteStore::AccountStatements {
    Statement begin, commit, rollback, byName, byId, byAccess, add, addRequest, request, complete, deliver, openSession,
        renew, endSession, playerNo, accountPlayer, linkPlayer, playerAccount, addPlayer, addToken, wrongCode,
        purgeRequests, purgeSessions, seeded, markSeeded, unmarkSeeded, revokePlayers, revokeTokens, revokeSessions,
        revokeRequests;
};

bool SqliteStore::PrepareAccounts() {
    Database& d = *db_;
    auto s = std::make_shared<AccountStatements>();
    // IMMEDIATE takes SQLite's write lock at the start. The transactions here read before they
    // write, and a deferred one could be refused halfway, when it tries to turn its read into a
    // write.
    s->begin = d.Prepare("BEGIN IMMEDIATE;");
    s->commit = d.Prepare("COMMIT;");
    s->rollback = d.Prepare("ROLLBACK;");
    s->byName = d.Prepare(std::string(kAccountColumns) + "WHERE a.name = ?;");
    s->byId = d.Prepare(std::string(kAccountColumns) + "WHERE a.id = ?;");
    // The comparison is strict: a token with access_expires_ms 5000 is still found at 4999 and no
    // longer at 5000. An expired token therefore looks the same as an unknown one.
    s->byAccess = d.Prepare(std::string(kAccountColumns) +
                            "JOIN account_sessions s ON s.account_no = a.account_no"
                            " WHERE s.access_hash = ? AND s.access_expires_ms > ?;");
    // A taken unique value is not an error here, it just inserts nothing. AddAccount sees that
    // through the change count.
    s->add = d.Prepare(
        "INSERT INTO accounts (id, name, salt, password_hash, iterations, created_ms) VALUES (?, ?, ?, ?, ?, ?)"
        " ON CONFLICT DO NOTHING;");
    s->addRequest = d.Prepare(
        "INSERT INTO sign_in_requests (id, poll_hash, created_ms, expires_ms, code_hash, from_address)"
        " VALUES (?, ?, ?, ?, ?, ?);");
    // The LEFT JOIN keeps requests that nobody has completed yet; they come back with an empty
    // account id instead of no row.
    s->request = d.Prepare(
        "SELECT r.poll_hash, r.created_ms, r.expires_ms, COALESCE(a.id, ''), r.delivered, r.code_hash, r.wrong_codes,"
        " r.from_address FROM sign_in_requests r LEFT JOIN accounts a ON a.account_no = r.account_no WHERE r.id = ?;");
    // Expressions in SET see the old row, so wrong_codes + 1 is the new count in both places,
    // while RETURNING gives the value after the update. With a limit of 5 and 4 stored, the count
    // becomes 5 and expires_ms drops to the current time. MIN keeps an expiry that has already
    // passed from being moved later.
    s->wrongCode = d.Prepare(
        "UPDATE sign_in_requests SET wrong_codes = wrong_codes + 1,"
        " expires_ms = CASE WHEN wrong_codes + 1 >= ?2 THEN MIN(expires_ms, ?3) ELSE expires_ms END"
        " WHERE id = ?1 AND account_no IS NULL RETURNING wrong_codes;");
    // In slices, so a purge never holds the writer long.
    s->purgeRequests = d.Prepare(
        "DELETE FROM sign_in_requests WHERE id IN (SELECT id FROM sign_in_requests WHERE expires_ms <= ? LIMIT 1000);");
    s->purgeSessions = d.Prepare(
        "DELETE FROM account_sessions WHERE session_no IN"
        " (SELECT session_no FROM account_sessions WHERE refresh_expires_ms <= ? LIMIT 1000);");
    s->seeded = d.Prepare("SELECT 1 FROM server_info WHERE key = 'seeded_credentials';");
    s->markSeeded = d.Prepare("INSERT OR IGNORE INTO server_info (key, value) VALUES ('seeded_credentials', '1');");
    s->unmarkSeeded = d.Prepare("DELETE FROM server_info WHERE key = 'seeded_credentials';");
    // A token hash is 64 hex digits: "revoked:<id>" is unique and matches no token.
    s->revokePlayers = d.Prepare("UPDATE players SET token_hash = 'revoked:' || id;");
    s->revokeTokens = d.Prepare("DELETE FROM player_tokens;");
    s->revokeSessions = d.Prepare("DELETE FROM account_sessions;");
    s->revokeRequests = d.Prepare("DELETE FROM sign_in_requests;");
    // Once a request has an account, a further completion matches no row, so it cannot be moved to
    // another account.
    s->complete = d.Prepare(
        "UPDATE sign_in_requests SET account_no = (SELECT account_no FROM accounts WHERE id = ?2)"
        " WHERE id = ?1 AND account_no IS NULL;");
    // Testing and setting delivered in one statement makes the request single-use, and RETURNING
    // hands over the account number without a second read.
    s->deliver = d.Prepare(
        "UPDATE sign_in_requests SET delivered = 1 WHERE id = ? AND delivered = 0 AND account_no IS NOT NULL"
        " RETURNING account_no;");
    s->openSession = d.Prepare(
        "INSERT INTO account_sessions (account_no, access_hash, access_expires_ms, refresh_hash, refresh_expires_ms)"
        " VALUES (?, ?, ?, ?, ?);");
    // Both hashes are replaced in the same row, so the old access and refresh tokens stop matching
    // at once, and renewing again with the old refresh hash finds nothing.
    s->renew = d.Prepare(
        "UPDATE account_sessions SET access_hash = ?3, access_expires_ms = ?4, refresh_hash = ?5, refresh_expires_ms = ?6"
        " WHERE refresh_hash = ?1 AND refresh_expires_ms > ?2;");
    s->endSession = d.Prepare("DELETE FROM account_sessions WHERE refresh_hash = ?;");
    s->playerNo = d.Prepare("SELECT player_no FROM players WHERE id = ?;");
    s->accountPlayer = d.Prepare("SELECT account_no, player_no FROM accounts WHERE id = ?;");
    // The IS NULL condition protects an existing link from being overwritten. It guards the
    // account's side alone; LinkAccount checks the player's side itself.
    s->linkPlayer = d.Prepare("UPDATE accounts SET player_no = ? WHERE account_no = ? AND player_no IS NULL;");
    s->playerAccount = d.Prepare(
        "SELECT a.id FROM accounts a JOIN players p ON p.player_no = a.player_no WHERE p.id = ?;");
    s->addPlayer = d.Prepare("INSERT INTO players (id, token_hash, created_ms) VALUES (?, ?, ?);");
    s->addToken = d.Prepare("INSERT INTO player_tokens (token_hash, player_no, created_ms) VALUES (?, ?, ?);");
    for (const Statement* st : {&s->begin, &s->commit, &s->rollback, &s->byName, &s->byId, &s->byAccess, &s->add,
                                &s->addRequest, &s->request, &s->complete, &s->deliver, &s->openSession, &s->renew,
                                &s->endSession, &s->playerNo, &s->accountPlayer, &s->linkPlayer, &s->playerAccount,
                                &s->addPlayer, &s->addToken, &s->wrongCode, &s->purgeRequests, &s->purgeSessions,
                                &s->seeded, &s->markSeeded, &s->unmarkSeeded, &s->revokePlayers, &s->revokeTokens,
                                &s->revokeSessions, &s->revokeRequests})
        if (!st->Valid()) return false;
    // Assigned after every statement has proved valid, so a failed preparation never leaves a
    // half-usable set behind.
    accounts_ = std::move(s);
    return true;
}

Lookup SqliteStore::AccountByName(std::string_view name, AccountRecord& out) {
    std::lock_guard write(writeMutex_);
    return OneAccount(Fresh(accounts_->byName).Bind(1, name), out);
}

Lookup SqliteStore::AccountById(std::string_view accountId, AccountRecord& out) {
    std::lock_guard write(writeMutex_);
    return OneAccount(Fresh(accounts_->byId).Bind(1, accountId), out);
}

bool SqliteStore::AddAccount(const AccountRecord& a, int64_t nowMs) {
    std::lock_guard write(writeMutex_);
    Statement& s = Fresh(accounts_->add)
                       .Bind(1, std::string_view(a.id))
                       .Bind(2, std::string_view(a.name))
                       .Bind(3, std::string_view(a.salt))
                       .Bind(4, std::string_view(a.passwordHash))
                       .Bind(5, a.iterations)
                       .Bind(6, nowMs);
    // False covers both a failed statement and a conflict with an existing account; the caller
    // cannot tell them apart from this result.
    return Ran(s) && db_->Changes() == 1;
}

bool SqliteStore::AddSignInRequest(const SignInRequestRecord& r) {
    std::lock_guard write(writeMutex_);
    return Ran(Fresh(accounts_->addRequest)
                   .Bind(1, std::string_view(r.id))
                   .Bind(2, std::string_view(r.pollHash))
                   .Bind(3, r.createdMs)
                   .Bind(4, r.expiresMs)
                   .Bind(5, std::string_view(r.codeHash))
                   .Bind(6, std::string_view(r.fromAddress)));
}

Lookup SqliteStore::SignInRequest(std::string_view requestId, SignInRequestRecord& out) {
    std::lock_guard write(writeMutex_);
    Statement& s = Fresh(accounts_->request).Bind(1, requestId);
    if (!s.Step()) return s.Failed() ? Lookup::Failed : Lookup::Missing;
    out.id = std::string(requestId);
    out.pollHash = s.Text(0);
    out.createdMs = s.Int(1);
    out.expiresMs = s.Int(2);
    out.accountId = s.Text(3);
    out.delivered = s.Int(4) != 0;
    out.codeHash = s.Text(5);
    out.wrongCodes = s.Int(6);
    out.fromAddress = s.Text(7);
    Fresh(s);
    return Lookup::Found;
}

bool SqliteStore::CompleteSignInRequest(std::string_view requestId, std::string_view accountId) {
    std::lock_guard write(writeMutex_);
    return Ran(Fresh(accounts_->complete).Bind(1, requestId).Bind(2, accountId)) && db_->Changes() == 1;
}

bool SqliteStore::DeliverSignIn(std::string_view requestId, std::string_view accessHash, int64_t accessExpiresMs,
                                std::string_view refreshHash, int64_t refreshExpiresMs) {
    AccountStatements& s = *accounts_;
    std::lock_guard write(writeMutex_);
    // Declared after the lock and so destroyed before it: whatever the transaction still does on
    // an early return happens while writeMutex_ is held.
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return false;
    Statement& deliver = Fresh(s.deliver).Bind(1, requestId);
    // No row means the request is unknown, not completed yet or already delivered. These and a
    // read error all give false, and no session is opened.
    if (!deliver.Step()) return false;
    const int64_t accountNo = deliver.Int(0);
    Fresh(deliver);
    // The session is opened in the transaction that marked the request delivered. Committing the
    // mark separately could use up the request without leaving a session for it.
    if (!Ran(Fresh(s.openSession)
                 .Bind(1, accountNo)
                 .Bind(2, accessHash)
                 .Bind(3, accessExpiresMs)
                 .Bind(4, refreshHash)
                 .Bind(5, refreshExpiresMs)))
        return false;
    return tx.Commit();
}

Lookup SqliteStore::AccountByAccessToken(std::string_view accessHash, int64_t nowMs, AccountRecord& out) {
    std::lock_guard write(writeMutex_);
    return OneAccount(Fresh(accounts_->byAccess).Bind(1, accessHash).Bind(2, nowMs), out);
}

Lookup SqliteStore::RenewAccountSession(std::string_view refreshHash, int64_t nowMs, std::string_view accessHash,
                                        int64_t accessExpiresMs, std::string_view newRefreshHash,
                                        int64_t refreshExpiresMs) {
    std::lock_guard write(writeMutex_);
    Statement& s = Fresh(accounts_->renew)
                       .Bind(1, refreshHash)
                       .Bind(2, nowMs)
                       .Bind(3, accessHash)
                       .Bind(4, accessExpiresMs)
                       .Bind(5, newRefreshHash)
                       .Bind(6, refreshExpiresMs);
    if (!Ran(s)) return Lookup::Failed;
    // No changed row means the refresh hash is unknown, expired or already replaced, which is kept
    // apart from a database failure.
    return db_->Changes() == 1 ? Lookup::Found : Lookup::Missing;
}

bool SqliteStore::EndAccountSession(std::string_view refreshHash) {
    std::lock_guard write(writeMutex_);
    // Deleting nothing is still a success, so ending a session twice returns true both times.
    return Ran(Fresh(accounts_->endSession).Bind(1, refreshHash));
}

LinkOutcome SqliteStore::LinkAccount(std::string_view accountId, std::string_view playerId) {
    AccountStatements& s = *accounts_;
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return LinkOutcome::Failed;
    Statement& player = Fresh(s.playerNo).Bind(1, playerId);
    // An unknown player is reported as Failed, unlike an unknown account below, which is Missing.
    if (!player.Step()) return LinkOutcome::Failed;
    const int64_t playerNo = player.Int(0);
    Fresh(player);
    Statement& account = Fresh(s.accountPlayer).Bind(1, accountId);
    if (!account.Step()) return account.Failed() ? LinkOutcome::Failed : LinkOutcome::Missing;
    const int64_t accountNo = account.Int(0);
    const bool hasPlayer = !account.IsNull(1);
    const int64_t linkedNo = account.Int(1);
    Fresh(account);
    // Linking the same pair again is a success that writes nothing. If the account holds player 7,
    // asking for 7 gives Linked and asking for 9 gives AlreadyLinked.
    if (hasPlayer) return linkedNo == playerNo ? LinkOutcome::Linked : LinkOutcome::AlreadyLinked;
    // The account is free at this point, but the player may belong to another one. Without this
    // check two accounts could be pointed at the same player.
    Statement& other = Fresh(s.playerAccount).Bind(1, playerId);
    const bool playerHasAccount = other.Step();
    if (other.Failed()) return LinkOutcome::Failed;
    Fresh(other);
    if (playerHasAccount) return LinkOutcome::AlreadyLinked;
    if (!Ran(Fresh(s.linkPlayer).Bind(1, playerNo).Bind(2, accountNo)) || db_->Changes() != 1) return LinkOutcome::Failed;
    return tx.Commit() ? LinkOutcome::Linked : LinkOutcome::Failed;
}

// newPlayerId is used when the account has no player yet; otherwise the existing player gets one
// more token. out is filled before the commit, so it counts only when the result is true.
bool SqliteStore::SignInAccountPlayer(std::string_view accountId, std::string_view newPlayerId,
                                      std::string_view tokenHash, int64_t nowMs, PlayerRecord& out) {
    AccountStatements& s = *accounts_;
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return false;
    AccountRecord account;
    // Goes through OneAccount directly because AccountById would take writeMutex_, which is
    // already held here.
    if (OneAccount(Fresh(s.byId).Bind(1, accountId), account) != Lookup::Found) return false;
    if (account.playerId.empty()) {
        // The account's first player: its first token is this sign-in's.
        if (!Ran(Fresh(s.addPlayer).Bind(1, newPlayerId).Bind(2, tokenHash).Bind(3, nowMs))) return false;
        // The insert does not name player_no, so the number the database gave the new row has to
        // be read back before the account can be linked to it.
        Statement& no = Fresh(s.playerNo).Bind(1, newPlayerId);
        if (!no.Step()) return false;
        const int64_t playerNo = no.Int(0);
        Fresh(no);
        Statement& accountNo = Fresh(s.accountPlayer).Bind(1, accountId);
        if (!accountNo.Step()) return false;
        const int64_t accountNumber = accountNo.Int(0);
        Fresh(accountNo);
        if (!Ran(Fresh(s.linkPlayer).Bind(1, playerNo).Bind(2, accountNumber))) return false;
        out = {std::string(newPlayerId), ""};
    } else {
        Statement& no = Fresh(s.playerNo).Bind(1, std::string_view(account.playerId));
        if (!no.Step()) return false;
        const int64_t playerNo = no.Int(0);
        Fresh(no);
        // Added beside the tokens the player already has, so signing in on another device leaves
        // the earlier ones working.
        if (!Ran(Fresh(s.addToken).Bind(1, tokenHash).Bind(2, playerNo).Bind(3, nowMs))) return false;
        out.id = account.playerId;
        out.name.clear();
    }
    return tx.Commit();
}

Lookup SqliteStore::PlayerAccount(std::string_view playerId, std::string& accountId) {
    std::lock_guard write(writeMutex_);
    Statement& s = Fresh(accounts_->playerAccount).Bind(1, playerId);
    // Cleared before the step, so a caller never keeps an old id after Missing or Failed.
    accountId.clear();
    if (s.Step()) {
        accountId = s.Text(0);
        Fresh(s);
        return Lookup::Found;
    }
    return s.Failed() ? Lookup::Failed : Lookup::Missing;
}

// Returns the count including this attempt: with 2 wrong codes stored it gives 3. A failure gives
// -1, and a request that is not open gives maxWrong, which reads as no attempts left.
int64_t SqliteStore::CountWrongSignInCode(std::string_view requestId, int64_t maxWrong, int64_t nowMs) {
    std::lock_guard write(writeMutex_);
    Statement& s = Fresh(accounts_->wrongCode).Bind(1, requestId).Bind(2, maxWrong).Bind(3, nowMs);
    if (!s.Step()) return s.Failed() ? -1 : maxWrong;  // completed meanwhile: nothing more to try
    const int64_t count = s.Int(0);
    Fresh(s);
    return count;
}

bool SqliteStore::PurgeExpired(int64_t nowMs, PurgeCounts& out) {
    out = {};
    for (auto [statement, count] : {std::pair{&accounts_->purgeRequests, &out.signInRequests},
                                    std::pair{&accounts_->purgeSessions, &out.accountSessions}}) {
        for (;;) {
            // Locked anew for each slice, so other writers can get in between two deletes. The
            // change count is read under the same lock, before another write can replace it.
            std::lock_guard write(writeMutex_);
            if (!Ran(Fresh(*statement).Bind(1, nowMs))) return false;
            const int64_t n = db_->Changes();
            *count += n;
            // The limit must equal the LIMIT in both purge statements. 2500 expired rows go as
            // 1000, 1000 and 500, and the short slice ends the loop; exactly 1000 rows cost one
            // more pass that deletes nothing.
            if (n < 1000) break;
        }
    }
    return true;
}

bool SqliteStore::MarkSeededCredentials() {
    std::lock_guard write(writeMutex_);
    return Ran(Fresh(accounts_->markSeeded));
}

// Acts when the mark set by MarkSeededCredentials is present and answers Missing otherwise. It
// then revokes the credentials of every player, not just seeded ones, while the account and player
// rows themselves stay.
Lookup SqliteStore::RevokeSeededCredentials() {
    AccountStatements& s = *accounts_;
    std::lock_guard write(writeMutex_);
    Transaction tx(s.begin, s.commit, s.rollback);
    if (!tx.Began()) return Lookup::Failed;
    Statement& seeded = Fresh(s.seeded);
    const bool marked = seeded.Step();
    if (seeded.Failed()) return Lookup::Failed;
    Fresh(seeded);
    if (!marked) return Lookup::Missing;
    // The mark is removed in the same transaction as the credentials. If any step fails, nothing
    // is committed and the mark is still there for the next call.
    for (Statement* st : {&s.revokePlayers, &s.revokeTokens, &s.revokeSessions, &s.revokeRequests, &s.unmarkSeeded})
        if (!Ran(Fresh(*st))) return Lookup::Failed;
    return tx.Commit() ? Lookup::Found : Lookup::Failed;
}

}  // namespace services
