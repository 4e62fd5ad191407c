#pragma once
// What the routes keep, behind one interface: players with their session
// tokens and names, and boards of one score per player. `SqliteStore` keeps it
// in the server's SQLite file; a shared SQL server would be another
// implementation (docs/server.md).
//
// Calls are safe from several threads at once. A call that fails in storage
// says so (false or Lookup::Failed); the routes answer 500, never success.
// Ranks are 0-based in board order: higher score first, then the earlier
// update, then the earlier player.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

struct PlayerRecord {
    std::string id;
    std::string name;
};

struct EntryRecord {
    std::string playerId;
    std::string playerName;
    int64_t rank = 0;
    double score = 0;
    std::string metadata;  // the JSON object as stored; empty when none
    int64_t updatedMs = 0;  // Unix milliseconds, UTC
};

struct PageRecord {
    int64_t total = 0;
    std::vector<EntryRecord> entries;
};

enum class ScoreOutcome {
    Created,    // the player's first score on the board (the board too, on its first)
    Raised,     // higher: replaced
    Refreshed,  // equal: metadata (when given) and time renewed
    Kept,       // lower: nothing changed
    Failed,     // storage failed; nothing changed
};

// A promo code as the designer list gives it; expiresMs: Unix milliseconds, or none.
struct PromoCodeRecord {
    std::string code;  // normalised: trimmed, upper case
    int64_t shards = 0;
    bool singleUse = true;
    std::optional<int64_t> expiresMs;
};

// What a redemption paid (also when it was answered before under its request id).
struct PromoRedemption {
    std::string code;
    int64_t shards = 0;
    bool singleUse = true;
};

enum class RedeemOutcome {
    Redeemed,         // paid now, or this request id was paid before
    Unknown,          // no such code
    AlreadyRedeemed,  // a single-use code this player redeemed before
    Expired,
    RequestMismatch,  // this request id redeemed another code (out: that first redemption)
    Failed,           // storage failed; nothing changed
};

// One item of a player's data: the cloud store's items and the protected items only
// the server writes (the eternal reward grants) share one table, told apart by a flag.
// version: the item's write lock, a per-player counter that never repeats.
struct PlayerItem {
    std::string key;
    std::string value;
    int64_t version = 0;
};

// A protected item the server writes for a player (the reward grants).
struct ProtectedWrite {
    std::string playerId;
    std::string key;
    std::string value;
};

// One item of a cloud save: lock is the version the game last knew, or none for an
// item it believes new.
struct CloudWrite {
    std::string key;
    std::string value;
    std::optional<int64_t> lock;
};

struct CloudSaveResult {
    // The new lock of each written key, in the order sent.
    std::vector<std::pair<std::string, int64_t>> locks;
    std::vector<std::string> deleted;  // the commit's deletes that were there
    std::string conflictKey;  // Conflict: the first key whose lock did not match
    std::string capField;     // OverCap: "items" or "bytes"
};

enum class CloudSaveOutcome {
    Saved,          // all written (or this request id was saved before: its first answer)
    Conflict,       // nothing written
    OverCap,        // nothing written: the player's items or bytes would pass their cap
    UploadMissing,  // nothing written: a staged batch of the upload is not (or no longer) held
    Busy,           // nothing staged: the server holds as many staged batches as it may; try again later
    Failed,         // storage failed; nothing written
};

// What a save makes current besides its own items. A save with an upload id takes the
// batches staged under that id (1 .. stagedBatches, each whole) before its own items,
// all in one transaction, and drops them; deletes go in the same transaction (a key
// that is not there is passed over, a key the save writes is kept).
struct CloudCommit {
    std::string uploadId;  // empty: the save's own items alone
    int stagedBatches = 0;
    std::vector<std::string> deletes;
};

struct CloudPage {
    std::vector<PlayerItem> items;
    std::string next;  // the key to continue after, or empty on the last page
};

// A player account of the browser sign-in: a name and a password kept only as a salted
// PBKDF2 hash; at most one player per account and one account per player.
struct AccountRecord {
    std::string id;
    std::string name;  // lower case
    std::string salt;  // hex
    std::string passwordHash;  // hex
    int64_t iterations = 0;
    std::string playerId;  // empty until the account has a player
};

// A browser sign-in the game started and polls with its secret (kept as a hash).
struct SignInRequestRecord {
    std::string id;
    std::string pollHash;
    int64_t createdMs = 0;
    int64_t expiresMs = 0;
    std::string accountId;  // empty while pending
    bool delivered = false;  // its tokens went out
    // The code the game shows beside the page's address (kept as a hash): only the person at
    // the asking device can finish the request. Wrong codes counted; a few end the request.
    std::string codeHash;
    int64_t wrongCodes = 0;
    std::string fromAddress;  // the asking client's address; empty in process
};

// What a purge of ended rows removed.
struct PurgeCounts {
    int64_t signInRequests = 0;
    int64_t accountSessions = 0;
};

enum class LinkOutcome {
    Linked,          // the account now (or already) names this player
    AlreadyLinked,   // the account has another player, or this player another account
    Missing,         // no such account
    Failed,
};

// A board's entries as they stood when the window they were made in ended: frozen, ranked.
struct VersionRecord {
    std::string id;
    std::string boardId;
    int64_t startMs = 0;  // the window: [startMs, endMs), Unix milliseconds
    int64_t endMs = 0;
    int64_t archivedMs = 0;
    int64_t total = 0;
    bool granted = false;  // its rewards have been written
};

// A made-up player for trying a board by hand (development builds).
struct FakeEntry {
    std::string playerId;
    std::string name;
    double score = 0;
};

enum class Lookup {
    Found,
    Missing,    // no such player, or no entry of the player on an existing board
    NoBoard,    // the board has no scores at all yet
    Failed,     // storage failed
};

class Store {
public:
    virtual ~Store() = default;

    // A new player with the hash of its session token (the token itself is never kept).
    virtual bool AddPlayer(std::string_view playerId, std::string_view tokenHash, int64_t nowMs) = 0;
    virtual Lookup PlayerByToken(std::string_view tokenHash, PlayerRecord& out) = 0;
    virtual bool SetName(std::string_view playerId, std::string_view name) = 0;

    // metadata: the JSON text to keep, or nullopt to keep what the entry has.
    virtual ScoreOutcome AddScore(std::string_view boardId, std::string_view playerId, double score,
                                  const std::optional<std::string>& metadata, int64_t nowMs) = 0;
    virtual Lookup OwnEntry(std::string_view boardId, std::string_view playerId, EntryRecord& out) = 0;
    // An unknown board reads as an empty page with total 0; false when storage failed.
    virtual bool Page(std::string_view boardId, int64_t offset, int64_t limit, PageRecord& out) = 0;

    // Fills the codes when the store has none yet (a designer's later edits never undo a
    // server's own); false when storage failed.
    virtual bool SeedPromoCodes(const std::vector<PromoCodeRecord>& codes) = 0;
    // code: normalised. requestId: the game's id for this attempt, or empty; a repeated
    // id of the player answers as its first redemption did, paying nothing new.
    virtual RedeemOutcome RedeemPromo(std::string_view playerId, std::string_view code, std::string_view requestId,
                                      int64_t nowMs, PromoRedemption& out) = 0;

    // Cloud items (never the protected ones). A batch is written whole or not at all;
    // guarded, every lock must equal the stored version and an item without a lock must
    // not exist; forced ignores locks. A repeated requestId of the player answers as its
    // first save did and writes nothing.
    virtual CloudSaveOutcome SaveCloudItems(std::string_view playerId, const std::vector<CloudWrite>& items,
                                            bool forced, std::string_view requestId, int64_t nowMs,
                                            CloudSaveResult& out, const CloudCommit& commit = {}) = 0;
    // One batch of an upload kept aside under (player, uploadId, batch), replacing a batch
    // of that number staged before (a retry); nothing of it is current until the upload's
    // commit. Staged batches older than kStagedUploadKeptMs are dropped. A store may keep
    // them where a restart loses them: the commit then answers UploadMissing and the game
    // sends the whole upload again. Saved, OverCap (the player's staged items would pass
    // the cloud caps), Busy or Failed.
    static constexpr int64_t kStagedUploadKeptMs = 60LL * 60 * 1000;
    virtual CloudSaveOutcome StageCloudItems(std::string_view playerId, std::string_view uploadId, int batch,
                                             std::vector<CloudWrite> items, int64_t nowMs, CloudSaveResult& out) = 0;
    // Items in key order after `after`, all or only `keys` (empty: all), until the next
    // would take the page past maxBytes (a page holds at least one); false when storage failed.
    virtual bool LoadCloudItems(std::string_view playerId, const std::vector<std::string>& keys, std::string_view after,
                                size_t maxBytes, CloudPage& out) = 0;
    // Found (deleted), Missing (no such item), Failed.
    virtual Lookup DeleteCloudItem(std::string_view playerId, std::string_view key) = 0;
    // Found with the count deleted, Missing when the player had no cloud items.
    virtual Lookup DeleteAllCloudItems(std::string_view playerId, int64_t& deleted) = 0;

    // Protected items: written by the server alone, read by their player.
    virtual bool PutProtectedItem(std::string_view playerId, std::string_view key, std::string_view value,
                                  int64_t nowMs) = 0;
    virtual Lookup ProtectedItem(std::string_view playerId, std::string_view key, PlayerItem& out) = 0;
    // Many protected items in one transaction, all or none. A key the player holds already
    // stays as it is, so writing a grant again changes nothing (not even its claim).
    virtual bool AddProtectedItems(const std::vector<ProtectedWrite>& items, int64_t nowMs) = 0;
    // One protected item changed in one step: change gets its value and gives the new one, or
    // none to keep it; out is the value as it then stands. Missing: the player has no such item.
    virtual Lookup UpdateProtectedItem(std::string_view playerId, std::string_view key,
                                       const std::function<std::optional<std::string>(const std::string&)>& change,
                                       int64_t nowMs, std::string& out) = 0;

    // Accounts (the token and secret hashes are SHA-256; tokens are never kept).
    virtual Lookup AccountByName(std::string_view name, AccountRecord& out) = 0;
    virtual Lookup AccountById(std::string_view accountId, AccountRecord& out) = 0;
    // False also when the name is taken.
    virtual bool AddAccount(const AccountRecord& account, int64_t nowMs) = 0;
    virtual bool AddSignInRequest(const SignInRequestRecord& request) = 0;
    virtual Lookup SignInRequest(std::string_view requestId, SignInRequestRecord& out) = 0;
    // Completes a pending request; false when it is not pending any more or storage failed.
    virtual bool CompleteSignInRequest(std::string_view requestId, std::string_view accountId) = 0;
    // Marks the request delivered and opens the session in one step; false when it was delivered before.
    virtual bool DeliverSignIn(std::string_view requestId, std::string_view accessHash, int64_t accessExpiresMs,
                               std::string_view refreshHash, int64_t refreshExpiresMs) = 0;
    // The account of an access token still valid at nowMs.
    virtual Lookup AccountByAccessToken(std::string_view accessHash, int64_t nowMs, AccountRecord& out) = 0;
    // A valid refresh token's session gets new tokens (the old ones end); Missing when unknown or expired.
    virtual Lookup RenewAccountSession(std::string_view refreshHash, int64_t nowMs, std::string_view accessHash,
                                       int64_t accessExpiresMs, std::string_view newRefreshHash,
                                       int64_t refreshExpiresMs) = 0;
    virtual bool EndAccountSession(std::string_view refreshHash) = 0;
    virtual LinkOutcome LinkAccount(std::string_view accountId, std::string_view playerId) = 0;
    // The account's player with a new session token (a new player, linked, when it has none yet).
    virtual bool SignInAccountPlayer(std::string_view accountId, std::string_view newPlayerId,
                                     std::string_view tokenHash, int64_t nowMs, PlayerRecord& out) = 0;
    // The account id of a player, empty when it has none.
    virtual Lookup PlayerAccount(std::string_view playerId, std::string& accountId) = 0;
    // Counts a wrong code against a pending request; the count it reaches ends the request
    // (expired at nowMs) at maxWrong. The new count, or -1 when storage failed.
    virtual int64_t CountWrongSignInCode(std::string_view requestId, int64_t maxWrong, int64_t nowMs) = 0;
    // Deletes the sign-in requests and account sessions that ended before nowMs.
    virtual bool PurgeExpired(int64_t nowMs, PurgeCounts& out) = 0;
    // Credentials minted from a seeded generator (a headless run's store) are marked, so a
    // store served over a socket can end them first: a seed others can repeat opens nothing.
    virtual bool MarkSeededCredentials() = 0;
    // Found: the store held seeded credentials and they are ended now (player tokens replaced,
    // account sessions and sign-in requests dropped); Missing: it held none.
    virtual Lookup RevokeSeededCredentials() = 0;

    // ---- board versions ----
    // Moves the board's entries made before beforeMs into a new version of the window
    // [startMs, endMs), ranked as they stood; the board keeps the rest. Found with the
    // version, Missing when there was nothing to move, Failed (nothing moved).
    virtual Lookup ArchiveBoard(std::string_view boardId, int64_t beforeMs, int64_t startMs, int64_t endMs,
                                int64_t nowMs, VersionRecord& out) = 0;
    // When the board's oldest entry was made; Missing when it holds none.
    virtual Lookup OldestEntryMs(std::string_view boardId, int64_t& out) = 0;
    // Newest window first (then the later archive); false when storage failed.
    virtual bool Versions(std::string_view boardId, int64_t limit, std::vector<VersionRecord>& out) = 0;
    // NoBoard: no such version of the board; Missing: the player has no entry in it.
    virtual Lookup VersionEntry(std::string_view boardId, std::string_view versionId, std::string_view playerId,
                                EntryRecord& out) = 0;
    virtual Lookup VersionPage(std::string_view boardId, std::string_view versionId, int64_t offset, int64_t limit,
                               PageRecord& out) = 0;
    // Versions whose rewards are still to be written (a server stopped mid-way).
    virtual bool UngrantedVersions(std::vector<VersionRecord>& out) = 0;
    virtual bool MarkVersionGranted(std::string_view versionId) = 0;
    // New players with one score each on the board, in one transaction.
    virtual bool AddFakeEntries(std::string_view boardId, const std::vector<FakeEntry>& entries, int64_t nowMs) = 0;
};

}  // namespace services
