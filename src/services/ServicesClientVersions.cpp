// The board versions: reads only, tried again like every read while the services do not
// answer.
#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "services/ServicesClient.h"

namespace {

using nlohmann::json;

std::string TextOf(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A date that does not parse becomes a default DateTime and does not fail the whole answer. TextOf
// hands over an empty text when the value is missing or not a string.
engine::DateTime TimeOf(const json& j, const char* key) {
    auto t = engine::DateTime::ParseRoundTrip(TextOf(j, key));
    return t ? *t : engine::DateTime();
}

}  // namespace

// Tells an unreadable answer from an empty one: nullopt means the text was not an object with a
// "results" array, while an empty array gives an empty vector. Parsing runs with exceptions off,
// so broken JSON comes back as a discarded value that fails the is_object check.
std::optional<std::vector<BoardVersion>> ReadBoardVersions(std::string_view text) {
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto results = j.find("results");
    if (results == j.end() || !results->is_array()) return std::nullopt;
    std::vector<BoardVersion> out;
    for (const json& item : *results) {
        // One bad element is dropped and the rest are kept, so out can be shorter than results.
        if (!item.is_object()) continue;
        BoardVersion v;
        v.id = TextOf(item, "id");
        v.leaderboardId = TextOf(item, "leaderboardId");
        v.start = TimeOf(item, "start");
        v.end = TimeOf(item, "end");
        v.archived = TimeOf(item, "archivedTime");
        // A total that is missing or not an integer, such as 12.0, leaves the default 0, and a
        // negative one is raised to 0.
        if (auto t = item.find("total"); t != item.end() && t->is_number_integer()) v.total = std::max<int64_t>(0, t->get<int64_t>());
        out.push_back(std::move(v));
    }
    return out;
}

engine::Task<ServiceResult<std::vector<BoardVersion>>> ServicesClient::Versions(std::string boardId, int limit) {
    engine::TaskCompletionSource<ServiceResult<std::vector<BoardVersion>>> done;
    // limit is held to 1..100, so 0 asks for 1 and 500 asks for 100.
    Call call{engine::HttpMethod::Get,
              fmt::format("v1/leaderboards/{}/versions?limit={}", ServicesPathSegment(boardId), std::clamp(limit, 1, 100)),
              {}, kReadAttempts};
    StartRoutine(FinishVersions(Send(std::move(call)), done));
    return done.GetTask();
}

// Both parameters are taken by value, so the coroutine's frame keeps them alive across co_await
// after Versions has returned.
engine::Routine ServicesClient::FinishVersions(engine::Task<engine::HttpResponse> sent,
                                               engine::TaskCompletionSource<ServiceResult<std::vector<BoardVersion>>> done) {
    engine::HttpResponse res = co_await sent;
    ServiceResult<std::vector<BoardVersion>> out;
    if (res.Succeeded()) {
        out.value = ReadBoardVersions(res.body);
        // The response's own status is kept, so an unreadable body with status 200 is not
        // Transient(), unlike a call that got no answer and has status 0.
        if (!out.value) out.failure = {res.status, {}, 0, "the services' versions could not be read", {}};
    } else {
        out.failure = ReadServiceFailure(res);
    }
    done.TrySetResult(std::move(out));
}

engine::Task<ServiceResult<BoardEntry>> ServicesClient::VersionOwnEntry(std::string boardId, std::string versionId) {
    engine::TaskCompletionSource<ServiceResult<BoardEntry>> done;
    Call call{engine::HttpMethod::Get,
              fmt::format("v1/leaderboards/{}/versions/{}/scores/self", ServicesPathSegment(boardId), ServicesPathSegment(versionId)),
              {}, kReadAttempts};
    StartRoutine(FinishEntry(Send(std::move(call)), done));
    return done.GetTask();
}

engine::Task<ServiceResult<BoardPage>> ServicesClient::VersionPage(std::string boardId, std::string versionId,
                                                                   int64_t offset, int64_t limit) {
    engine::TaskCompletionSource<ServiceResult<BoardPage>> done;
    // An offset of -5 becomes 0 and a limit of 0 becomes 1 before either reaches the query string.
    offset = std::max<int64_t>(0, offset);
    limit = std::clamp<int64_t>(limit, 1, kMaxPageLimit);
    Call call{engine::HttpMethod::Get,
              fmt::format("v1/leaderboards/{}/versions/{}/scores?offset={}&limit={}", ServicesPathSegment(boardId),
                          ServicesPathSegment(versionId), offset, limit),
              {}, kReadAttempts};
    StartRoutine(FinishPage(Send(std::move(call)), done));
    return done.GetTask();
}
