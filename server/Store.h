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
#include <optional>
#include <string>
#include <string_view>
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
    Failed,           // storage failed; nothing changed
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
};

}  // namespace services
