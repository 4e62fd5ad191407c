// Reward claims waiting to be told to the services. The payment is the game's own (the
// stones are its balance); this only lets the services know the grant reached the player.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/save/PPAdapter.h"
#include "engine/core/Log.h"
#include "services/ServicesClient.h"

namespace {

using nlohmann::json;

// Far more than a player can claim between two answers; past it the oldest go.
constexpr size_t kMaxPendingClaims = 256;

json ReadClaims() {
    json list = json::parse(ServicesClient::PendingRewardClaimsKey.Get(), nullptr, false);
    if (list.is_array()) return list;
    engine::Log::Warning("[services] the waiting reward claims could not be read; starting an empty list");
    return json::array();
}

std::string TextOf(const json& item, const char* key) {
    if (!item.is_object()) return {};
    auto it = item.find(key);
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void ServicesClient::QueueRewardClaim(const std::string& boardId, const std::string& versionId) {
    if (boardId.empty() || versionId.empty()) return;
    json list = ReadClaims();
    const bool waiting = std::any_of(list.begin(), list.end(), [&](const json& item) {
        return TextOf(item, "board") == boardId && TextOf(item, "version") == versionId;
    });
    if (!waiting) {
        list.push_back({{"board", boardId}, {"version", versionId}});
        while (list.size() > kMaxPendingClaims) list.erase(list.begin());
        PendingRewardClaimsKey.Set(list.dump());
    }
    if (Instance) Instance->KickRewardClaims();
}

size_t ServicesClient::PendingRewardClaimCount() { return ReadClaims().size(); }

void ServicesClient::KickRewardClaims() {
    if (duplicate_ || confirmingClaims_ || ReadClaims().empty()) return;
    confirmingClaims_ = true;
    StartRoutine(DeliverRewardClaims());
}

engine::Routine ServicesClient::DeliverRewardClaims() {
    double delay = kFirstRetrySeconds;
    for (;;) {
        const json list = ReadClaims();
        if (list.empty()) break;
        const std::string board = TextOf(list.front(), "board");
        const std::string version = TextOf(list.front(), "version");
        engine::HttpResponse res;
        if (board.empty() || version.empty()) {
            engine::Log::Warning("[services] a waiting reward claim could not be read; dropped");
            res = engine::HttpResponse::FromStatus(400);
        } else {
            // One try here: this loop does the waiting, so a claim is never sent twice at once.
            Call call{engine::HttpMethod::Post,
                      "v1/leaderboards/" + ServicesPathSegment(board) + "/versions/" + ServicesPathSegment(version) +
                          "/reward/claim",
                      "{}", 1};
            engine::Task<engine::HttpResponse> sent = Send(std::move(call));
            res = co_await sent;
        }
        const bool transient =
            res.result == engine::HttpResult::ConnectionError || res.result == engine::HttpResult::DataError || res.status >= 500;
        if (transient) {
            const engine::WaitForSecondsRealtime pause(static_cast<float>(delay));
            co_await pause;
            delay = std::min(kLongestRetrySeconds, delay * 2);
            continue;
        }
        delay = kFirstRetrySeconds;
        if (res.Succeeded())
            engine::Log::Info("[services] the reward claim of " + version + " was confirmed");
        else if (!board.empty())
            engine::Log::Warning("[services] the reward claim of " + version + " was refused: " + ReadServiceFailure(res).message);
        // Answered, or refused for good: never sent again.
        json now = ReadClaims();
        auto it = std::find_if(now.begin(), now.end(), [&](const json& item) {
            return TextOf(item, "board") == board && TextOf(item, "version") == version;
        });
        if (it == now.end() && !now.empty()) it = now.begin();  // the unreadable head
        if (it != now.end()) now.erase(it);
        PendingRewardClaimsKey.Set(now.dump());
        MyGame::PPAdapter::Save();
        MyGame::CommitStore();
    }
    confirmingClaims_ = false;
}
