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
#include <cmath>

#include <fmt/format.h>

#include "server/RouteSupport.h"
#include "server/ServiceError.h"

namespace services {

namespace {

constexpr size_t kScoreBodyBytes = 8 * 1024;
constexpr size_t kMaxBoardIdChars = 64;
constexpr size_t kMaxMetadataBytes = 1024;
constexpr int64_t kMaxLimit = 100;
constexpr int64_t kMaxOffset = 2147483647;

std::optional<Response> CheckBoardId(std::string_view id) {
    if (id.size() > kMaxBoardIdChars)
        return BadField("boardId", fmt::format("boardId must be at most {} characters", kMaxBoardIdChars));
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return BadField("boardId", "boardId may hold only letters, digits, \"-\" and \"_\"");
    return std::nullopt;
}

// A whole number in [0, max] from the query, or the fallback when absent.
std::optional<Response> ReadCount(const Request& request, const char* field, int64_t min, int64_t max, int64_t fallback,
                                  int64_t& out) {
    const std::string* text = request.Query(field);
    if (!text) {
        out = fallback;
        return std::nullopt;
    }
    const auto refuse = [&] { return BadField(field, fmt::format("{} must be a whole number from {} to {}", field, min, max)); };
    if (text->empty() || text->size() > 10) return refuse();
    int64_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return refuse();
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return refuse();
    out = value;
    return std::nullopt;
}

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

        switch (env.store->AddScore(board, player.id, score->get<double>(), metadata, env.nowMs())) {
            case ScoreOutcome::Failed: return ServiceError(500, Reason::ServerError, "storage failed");
            default: return OwnEntryAnswer(env, board, player);
        }
    });

    router.Add("GET", "/v1/leaderboards/{boardId}/scores/self", [env](const Request& request) {
        const std::string_view board = request.Param("boardId");
        if (auto bad = CheckBoardId(board)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        return OwnEntryAnswer(env, board, player);
    });

    router.Add("GET", "/v1/leaderboards/{boardId}/scores", [env](const Request& request) {
        const std::string_view board = request.Param("boardId");
        if (auto bad = CheckBoardId(board)) return *bad;
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        int64_t offset = 0;
        int64_t limit = 0;
        if (auto bad = ReadCount(request, "offset", 0, kMaxOffset, 0, offset)) return *bad;
        if (auto bad = ReadCount(request, "limit", 1, kMaxLimit, kMaxLimit, limit)) return *bad;
        PageRecord page;
        if (!env.store->Page(board, offset, limit, page)) return ServiceError(500, Reason::ServerError, "storage failed");
        std::string out = fmt::format("{{\"offset\":{},\"limit\":{},\"total\":{},\"results\":[", offset, limit, page.total);
        for (size_t i = 0; i < page.entries.size(); ++i) {
            if (i) out += ',';
            out += EntryJson(page.entries[i]);
        }
        out += "]}";
        return Json(200, std::move(out));
    });
}

}  // namespace services
