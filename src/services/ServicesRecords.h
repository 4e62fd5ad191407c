#pragma once
// What the game-services client answers for boards, names and promo codes, and the
// readers of the services' answers (also for tests). The client is services/ServicesClient.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/data/DateTime.h"

namespace engine {
struct HttpResponse;
}

// Why a call did not succeed, as the services said it (or as the transport did).
struct ServiceFailure {
    long status = 0;         // 0: no answer
    std::string reason;      // "invalid argument", "entry not found", ... (empty without an answer)
    int code = 0;
    std::string message;
    // Per-field messages of a refused request: field, then its messages.
    std::vector<std::pair<std::string, std::vector<std::string>>> details;
    // No answer, a server fault, or 429 (a client's allowance spent for now): worth asking again later.
    bool Transient() const { return status == 0 || status == 429 || status >= 500; }
    // The reasons that mean "no entry on this board".
    bool MissingEntry() const {
        return reason == "entry not found" || reason == "not found" || reason == "score submission required";
    }
};

struct BoardEntry {
    std::string playerId;
    std::string playerName;  // outside text: escape before it reaches a label
    int64_t rank = 0;        // 0-based
    double score = 0;
    std::string metadata;    // the JSON object as text; empty when none
    engine::DateTime updated;
};

struct BoardPage {
    int64_t offset = 0;
    int64_t limit = 0;
    std::optional<int64_t> total;  // none when the services did not say
    std::vector<BoardEntry> entries;
};

// A board as it stood when a window ended: its entries are read like the board's.
struct BoardVersion {
    std::string id;
    std::string leaderboardId;
    engine::DateTime start;  // the window, UTC: [start, end)
    engine::DateTime end;
    engine::DateTime archived;
    int64_t total = 0;
};

// A promo code the services paid.
struct PromoAnswer {
    std::string code;
    int shards = 0;
    bool singleUse = true;
};

template <class T>
struct ServiceResult {
    std::optional<T> value;
    ServiceFailure failure;
    // AddScore only: kept in the save store to be sent once the services answer.
    bool queued = false;
    bool Succeeded() const { return value.has_value(); }
};

// Reading the services' answers.
ServiceFailure ReadServiceFailure(const engine::HttpResponse& response);
std::optional<BoardEntry> ReadBoardEntry(std::string_view json);
std::optional<BoardPage> ReadBoardPage(std::string_view json);
std::optional<std::vector<BoardVersion>> ReadBoardVersions(std::string_view json);
// A text as one URL path segment.
std::string ServicesPathSegment(std::string_view text);
