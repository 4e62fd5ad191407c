// Boards, made by their first score: one score per player, with an optional
// metadata map; a higher score replaces, an equal one refreshes the time (and
// the metadata when one is sent), a lower one changes nothing.
//
//   POST /v1/leaderboards/{boardId}/scores       {"score": 12, "metadata": {...}} -> the own entry
//   GET  /v1/leaderboards/{boardId}/scores/self  -> the own entry
//   GET  /v1/leaderboards/{boardId}/scores?offset=0&limit=100
//        -> {"offset","limit","total","results":[entries]}
//
// An entry: {"playerId","playerName","rank" (0-based),"score","metadata"?,"updatedTime"}.
// A weekday board whose window has ended is archived first (server/BoardArchive.h).
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "server/BoardArchive.h"
#include "server/BoardRoutesSupport.h"
#include "server/RouteSupport.h"
#include "server/ServiceError.h"

namespace services {

namespace {

constexpr size_t kScoreBodyBytes = 8 * 1024;
constexpr size_t kMaxMetadataBytes = 1024;

Response OwnEntryAnswer(const ServiceEnv& env, std::string_view board, const PlayerRecord& player) {
    EntryRecord entry;
    switch (env.store->OwnEntry(board, player.id, entry)) {
        case Lookup::Found: return Json(200, EntryJson(entry));
        case Lookup::NoBoard:
            return ServiceError(404, Reason::ScoreSubmissionRequired, "the board has no scores yet: add one first");
        case Lookup::Missing: return ServiceError(404, Reason::EntryNotFound, "no entry of this player on the board");
        default: return ServiceError(500, Reason::ServerError, "storage failed");
    }
}

}  // namespace

void BoardRoutes::Register(Router& router, const ServiceEnv& env) {
    router.Add("POST", "/v1/leaderboards/{boardId}/scores", [env](const Request& request) {
        const std::string_view board = request.Param("boardId");
        if (auto bad = CheckBoardId(board)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kScoreBodyBytes, body)) return *bad;

        auto score = body.find("score");
        if (score == body.end() || !score->is_number() || !std::isfinite(score->get<double>()))
            return BadField("score", "score must be a finite number");
        std::optional<std::string> metadata;
        if (auto m = body.find("metadata"); m != body.end() && !m->is_null()) {
            if (!m->is_object()) return BadField("metadata", "metadata must be a JSON object");
            std::string text = m->dump();
            if (text.size() > kMaxMetadataBytes)
                return BadField("metadata",
                                fmt::format("metadata is {} bytes; at most {}", text.size(), kMaxMetadataBytes));
            metadata = std::move(text);
        }

        // A window that has ended is archived before a score of the next one goes in.
        const int64_t now = env.nowMs();
        if (env.boards) env.boards->CatchUp(now);
        switch (env.store->AddScore(board, player.id, score->get<double>(), metadata, now)) {
            case ScoreOutcome::Failed: return ServiceError(500, Reason::ServerError, "storage failed");
            default:
                if (env.boards) env.boards->NoteScore(board, now);
                return OwnEntryAnswer(env, board, player);
        }
    });

    router.Add("GET", "/v1/leaderboards/{boardId}/scores/self", [env](const Request& request) {
        const std::string_view board = request.Param("boardId");
        if (auto bad = CheckBoardId(board)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        if (env.boards) env.boards->CatchUp(env.nowMs());
        return OwnEntryAnswer(env, board, player);
    });

    router.Add("GET", "/v1/leaderboards/{boardId}/scores", [env](const Request& request) {
        const std::string_view board = request.Param("boardId");
        if (auto bad = CheckBoardId(board)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        int64_t offset = 0;
        int64_t limit = 0;
        if (auto bad = ReadCount(request, "offset", 0, kMaxPageOffset, 0, offset)) return *bad;
        if (auto bad = ReadCount(request, "limit", 1, kMaxPageLimit, kMaxPageLimit, limit)) return *bad;
        if (env.boards) env.boards->CatchUp(env.nowMs());
        PageRecord page;
        if (!env.store->Page(board, offset, limit, page)) return ServiceError(500, Reason::ServerError, "storage failed");
        // One buffer for the whole body, sized for the rows' texts.
        size_t bytes = 96;
        for (const EntryRecord& e : page.entries) bytes += 160 + e.playerName.size() + e.metadata.size();
        std::string out;
        out.reserve(bytes);
        fmt::format_to(std::back_inserter(out), "{{\"offset\":{},\"limit\":{},\"total\":{},\"results\":[", offset,
                       limit, page.total);
        for (size_t i = 0; i < page.entries.size(); ++i) {
            if (i) out += ',';
            AppendEntryJson(out, page.entries[i]);
        }
        out += "]}";
        return Json(200, std::move(out));
    });
}

}  // namespace services
