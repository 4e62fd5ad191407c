// Board versions: what a weekday board held when a window ended (server/BoardArchive.h),
// newest window first, with pages and one's own entry; and, in development builds run
// with their switch, commands that archive a board at once and seed it with made-up
// players, so a window's end can be tried in minutes.
//
//   GET  /v1/leaderboards/{boardId}/versions?limit=24
//        -> {"results":[{"id","leaderboardId","start","end","archivedTime","total"}]}
//   GET  /v1/leaderboards/{boardId}/versions/{versionId}/scores?offset=0&limit=100
//        -> {"versionId","offset","limit","total","results":[entries]}; 404 "not found" (no such version)
//   GET  /v1/leaderboards/{boardId}/versions/{versionId}/scores/self
//        -> the own entry; 404 "not found" (no such version), "entry not found"
//   POST /v1/leaderboards/{boardId}/versions/{versionId}/reward/claim   {}
//        -> {"key","claimedAt"}: the game paid the grant; a repeat answers the first claim's time;
//        404 "not found" (the caller holds no grant of that version)
//   POST /v1/dev/leaderboards/{boardId}/archive   {}            -> {"versions":[...]}
//   POST /v1/dev/leaderboards/{boardId}/seed      {"count":40}  -> {"added":40}
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/BoardArchive.h"
#include "server/BoardRoutesSupport.h"
#include "server/HttpDate.h"
#include "server/RouteSupport.h"
#include "server/ServiceError.h"

namespace services {

namespace {

constexpr size_t kMaxVersionIdChars = 96;
constexpr int64_t kMaxVersions = 100;
constexpr int64_t kDefaultVersions = 24;
constexpr size_t kDevBodyBytes = 1024;
constexpr size_t kClaimBodyBytes = 1024;
// One seed request builds its whole list of entries in memory before the store gets it, so this
// bounds that list.
constexpr int64_t kMaxSeed = 10000;

// Doubled braces print as one in fmt. Quote brings its own quotation marks, while the times stand
// between marks written in the format, so a new text field needs one or the other.
std::string VersionJson(const VersionRecord& v) {
    return fmt::format("{{\"id\":{},\"leaderboardId\":{},\"start\":\"{}\",\"end\":\"{}\",\"archivedTime\":\"{}\",\"total\":{}}}",
                       Quote(v.id), Quote(v.boardId), FormatIsoUtc(v.startMs), FormatIsoUtc(v.endMs),
                       FormatIsoUtc(v.archivedMs), v.total);
}

Response StorageFailed() { return ServiceError(500, Reason::ServerError, "storage failed"); }
Response NoVersion() { return ServiceError(404, Reason::NotFound, "no such version of the board"); }

// The board and version of the path, or the 400 to answer.
std::optional<Response> ReadPath(const Request& request, std::string_view& board, std::string_view& version) {
    // Both views are set before either check, so the caller may use them only when no answer came
    // back. With both ids malformed, the board's fault is the one answered.
    board = request.Param("boardId");
    version = request.Param("versionId");
    if (auto bad = CheckBoardId(board)) return bad;
    return CheckIdField("versionId", version, kMaxVersionIdChars);
}

// Register calls this only when devCommands is set and boards is not null, so these handlers use
// env.boards without the test the public routes make. Otherwise the two paths are not added to the
// router.
void RegisterDevCommands(Router& router, const ServiceEnv& env) {
    router.Add("POST", "/v1/dev/leaderboards/{boardId}/archive", [env](const Request& request) {
        const std::string_view board = request.Param("boardId");
        if (auto bad = CheckBoardId(board)) return *bad;
        if (!BoardArchive::WeekdayOf(board)) return BadField("boardId", "only the weekday boards EW_MON to EW_SUN archive");
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        std::vector<VersionRecord> made;
        if (!env.boards->ArchiveNow(board, env.nowMs(), made)) return StorageFailed();
        std::string out = "{\"versions\":[";
        for (size_t i = 0; i < made.size(); ++i) out += (i ? "," : "") + VersionJson(made[i]);
        return Json(200, out + "]}");
    });

    router.Add("POST", "/v1/dev/leaderboards/{boardId}/seed", [env](const Request& request) {
        const std::string_view board = request.Param("boardId");
        if (auto bad = CheckBoardId(board)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kDevBodyBytes, body)) return *bad;
        auto count = body.find("count");
        // The type test has to come before get, which throws on a JSON text. A number written as
        // 40.0 is not an integer to the JSON library and is refused.
        if (count == body.end() || !count->is_number_integer() || count->get<int64_t>() < 1 ||
            count->get<int64_t>() > kMaxSeed)
            return BadField("count", fmt::format("count must be a whole number from 1 to {}", kMaxSeed));
        int64_t maxScore = 100;
        // An absent maxScore leaves 100, but a null one is present without being an integer and
        // gets the 400. The upper bound also keeps the value within uint32_t for the cast below.
        if (auto m = body.find("maxScore"); m != body.end()) {
            if (!m->is_number_integer() || m->get<int64_t>() < 1 || m->get<int64_t>() > 1000000)
                return BadField("maxScore", "maxScore must be a whole number from 1 to 1000000");
            maxScore = m->get<int64_t>();
        }
        // One clock reading serves all three calls. CatchUp runs before the made-up entries go in,
        // and NoteScore only after the store has taken them.
        const int64_t now = env.nowMs();
        env.boards->CatchUp(now);
        std::vector<FakeEntry> entries;
        for (int64_t n = 0; n < count->get<int64_t>(); ++n) {
            FakeEntry e;
            e.playerId = RandomHex(env, kPlayerIdBytes);
            e.name = "Fake_" + e.playerId.substr(0, 6);
            unsigned char roll[4];
            env.randomBytes(roll, sizeof roll);
            // The first byte is the highest. It is widened before the shift by 24, since as a
            // signed int it could run into the sign bit.
            const uint32_t r = (uint32_t{roll[0]} << 24) | (uint32_t{roll[1]} << 16) | (uint32_t{roll[2]} << 8) | roll[3];
            // The remainder is 0 to maxScore - 1, and the 1 lifts it to 1 to maxScore. With
            // maxScore 100, the bytes 0, 0, 1, 44 make r 300 and the score 1, while r 299 scores
            // 100.
            e.score = static_cast<double>(1 + r % static_cast<uint32_t>(maxScore));
            entries.push_back(std::move(e));
        }
        if (!env.store->AddFakeEntries(board, entries, now)) return StorageFailed();
        env.boards->NoteScore(board, now);
        return Json(200, fmt::format("{{\"added\":{}}}", entries.size()));
    });
}

}  // namespace

// Each handler keeps its own copy of env, so the reference need not outlive this call, though what
// env points to must. The public handlers check the path ids, then the player, then the query or
// body, and only then go to the store. A malformed id therefore gets its 400 before the player is
// authenticated.
void BoardVersionRoutes::Register(Router& router, const ServiceEnv& env) {
    router.Add("GET", "/v1/leaderboards/{boardId}/versions", [env](const Request& request) {
        const std::string_view board = request.Param("boardId");
        if (auto bad = CheckBoardId(board)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        int64_t limit = 0;
        // A limit out of range is refused, not clamped: absent gives 24, 100 passes and 101 gets
        // the 400.
        if (auto bad = ReadCount(request, "limit", 1, kMaxVersions, kDefaultVersions, limit)) return *bad;
        // With no boards the list is read as the store has it. Otherwise CatchUp has to come
        // before the read for its work to show in this answer.
        if (env.boards) env.boards->CatchUp(env.nowMs());
        std::vector<VersionRecord> versions;
        if (!env.store->Versions(board, limit, versions)) return StorageFailed();
        std::string out = "{\"results\":[";
        for (size_t i = 0; i < versions.size(); ++i) out += (i ? "," : "") + VersionJson(versions[i]);
        return Json(200, out + "]}");
    });

    router.Add("GET", "/v1/leaderboards/{boardId}/versions/{versionId}/scores", [env](const Request& request) {
        std::string_view board, version;
        if (auto bad = ReadPath(request, board, version)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        int64_t offset = 0;
        int64_t limit = 0;
        if (auto bad = ReadCount(request, "offset", 0, kMaxPageOffset, 0, offset)) return *bad;
        if (auto bad = ReadCount(request, "limit", 1, kMaxPageLimit, kMaxPageLimit, limit)) return *bad;
        if (env.boards) env.boards->CatchUp(env.nowMs());
        PageRecord page;
        switch (env.store->VersionPage(board, version, offset, limit, page)) {
            case Lookup::Found: break;
            case Lookup::NoBoard: return NoVersion();
            default: return StorageFailed();
        }
        // The offset and limit are the ones in use, fallbacks included: a caller who sent neither
        // reads 0 and 100 here.
        std::string out = fmt::format("{{\"versionId\":{},\"offset\":{},\"limit\":{},\"total\":{},\"results\":[",
                                      Quote(version), offset, limit, page.total);
        for (size_t i = 0; i < page.entries.size(); ++i) {
            if (i) out += ',';
            AppendEntryJson(out, page.entries[i]);
        }
        return Json(200, out + "]}");
    });

    router.Add("GET", "/v1/leaderboards/{boardId}/versions/{versionId}/scores/self", [env](const Request& request) {
        std::string_view board, version;
        if (auto bad = ReadPath(request, board, version)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        if (env.boards) env.boards->CatchUp(env.nowMs());
        EntryRecord entry;
        // Two different 404s: NoBoard means the version itself is not there, Missing that it is
        // there but holds no entry of this player. The reason code lets the game tell them apart.
        switch (env.store->VersionEntry(board, version, player.id, entry)) {
            case Lookup::Found: return Json(200, EntryJson(entry));
            case Lookup::NoBoard: return NoVersion();
            case Lookup::Missing: return ServiceError(404, Reason::EntryNotFound, "no entry of this player in the version");
            default: return StorageFailed();
        }
    });

    // The game's word that it paid a grant: kept in the grant as "claimedAt", once.
    router.Add("POST", "/v1/leaderboards/{boardId}/versions/{versionId}/reward/claim", [env](const Request& request) {
        std::string_view board, version;
        if (auto bad = ReadPath(request, board, version)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kClaimBodyBytes, body)) return *bad;
        // The key names the version but not the board, so the board of the path must be compared
        // with the grant inside claim.
        const std::string key = std::string(BoardArchive::kGrantPrefix) + std::string(version);
        const std::string now = FormatIsoUtc(env.nowMs());
        bool otherBoard = false;
        std::string claimedAt;
        // Gets the stored text and returns the new one, or nullopt to leave the grant as it is.
        // The lookup result cannot say why nothing was written, so that leaves through otherBoard
        // and claimedAt, which are read after the call.
        const auto claim = [&](const std::string& value) -> std::optional<std::string> {
            // With exceptions off, text that is not JSON parses to a discarded value. That is no
            // object, so it ends here with claimedAt still empty.
            auto grant = nlohmann::ordered_json::parse(value, nullptr, false);
            if (!grant.is_object()) return std::nullopt;
            // A grant whose leaderboardId is absent or not a text passes this test and is matched
            // by its version alone.
            if (auto id = grant.find("leaderboardId"); id != grant.end() && id->is_string() && *id != board) {
                otherBoard = true;
                return std::nullopt;
            }
            // This makes a repeat harmless: a claim at 10:00 stores that time, and one at 10:05
            // finds it, writes nothing and answers 10:00 again.
            if (auto at = grant.find("claimedAt"); at != grant.end() && at->is_string()) {
                claimedAt = at->get<std::string>();
                return std::nullopt;
            }
            claimedAt = now;
            grant["claimedAt"] = now;
            return grant.dump();
        };
        std::string stored;
        switch (env.store->UpdateProtectedItem(player.id, key, claim, env.nowMs(), stored)) {
            case Lookup::Found: break;
            case Lookup::Missing: return ServiceError(404, Reason::NotFound, "no grant of this version for the player");
            default: return StorageFailed();
        }
        // Found says that the item exists, not that it was claimed. A grant of another board is
        // answered in the same words as no grant.
        if (otherBoard) return ServiceError(404, Reason::NotFound, "no grant of this version for the player");
        if (claimedAt.empty()) return StorageFailed();  // a grant the server cannot read
        return Json(200, fmt::format("{{\"key\":{},\"claimedAt\":{}}}", Quote(key), Quote(claimedAt)));
    });

    if (env.devCommands && env.boards) RegisterDevCommands(router, env);
}

}  // namespace services
