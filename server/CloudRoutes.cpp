// The cloud key-value store: a player's items (key, text value, write lock),
// saved in batches that are written whole or not at all, loaded in pages the
// game joins; and the player's protected items, which only the server writes.
//
//   GET  /v1/cloud/items?keys=a,b&after=k -> {"results":[{"key","value","writeLock"}],"next"?}
//   POST /v1/cloud/items {"mode":"guarded"|"forced","requestId"?,"items":[{"key","value","writeLock"?}],
//                         "uploadId"?,"batch"?,"commit"?,"deletes"?:[keys]}
//        -> {"results":[{"key","writeLock"}],"deleted":[keys]}; 409 "write conflict" (9) naming the key
//        With an uploadId and no commit the batch is only staged -> {"staged":N,"batch":B}; the
//        upload's commit (its last batch, number B) makes batches 1 .. B-1 current with its own
//        items and its deletes in one transaction; 404 when a staged batch is not held.
//   POST /v1/cloud/items/delete {"key"}  -> {"key"}; 404 when absent
//   POST /v1/cloud/delete-all {}          -> {"deleted":N}; 404 when the player has none
//   GET  /v1/protected/items/{key}        -> {"key","value","writeLock"}; 404 when absent
//
// A lock is the item's version as decimal text. Guarded, every sent lock must
// equal the stored one and an item sent without one must not exist yet. A save
// carries the game's request id: a repeated id answers as its first save did,
// so a retry after a lost answer does not meet its own new lock as a conflict.
#include <charconv>

#include <fmt/format.h>

#include "server/CloudSaveBody.h"
#include "server/RouteSupport.h"
#include "server/ServiceError.h"

namespace services {

namespace {

constexpr size_t kMaxKeysPerLoad = 100;
constexpr size_t kSmallBodyBytes = 1024;

std::string ItemJson(const PlayerItem& item) {
    return "{\"key\":" + Quote(item.key) + ",\"value\":" + Quote(item.value) + ",\"writeLock\":\"" +
           std::to_string(item.version) + "\"}";
}

Response Conflict(const std::string& key) {
    nlohmann::ordered_json body;
    body["error"] = "the write lock of " + key + " is not the stored one";
    body["reason"] = ReasonName(Reason::WriteConflict);
    body["code"] = static_cast<int>(Reason::WriteConflict);
    body["key"] = key;
    body["details"] = nlohmann::ordered_json::array({{{"field", "key"}, {"messages", {key}}}});
    return Json(409, body.dump());
}

// "a,b,c" into keys; the fault to answer otherwise.
std::optional<Response> ReadKeyList(const std::string& text, std::vector<std::string>& out) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string key = text.substr(start, comma - start);
        if (!ValidCloudKey(key)) return BadCloudKey();
        out.push_back(std::move(key));
        if (out.size() > kMaxKeysPerLoad)
            return BadField("keys", fmt::format("at most {} keys in one load", kMaxKeysPerLoad));
        start = comma + 1;
    }
    return std::nullopt;
}

}  // namespace

void CloudRoutes::Register(Router& router, const ServiceEnv& env, size_t maxBodyBytes) {
    router.AllowLargeBodies(std::string(kCloudPathPrefix), maxBodyBytes);

    router.Add("GET", "/v1/cloud/items", [env, maxBodyBytes](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        std::vector<std::string> keys;
        if (const std::string* list = request.Query("keys"))
            if (auto bad = ReadKeyList(*list, keys)) return *bad;
        std::string after;
        if (const std::string* a = request.Query("after"); a && !a->empty()) {
            if (!ValidCloudKey(*a)) return BadField("after", "after must be a key");
            after = *a;
        }
        CloudPage page;
        // The framing of the answer around the items stays well inside the rest.
        if (!env.store->LoadCloudItems(player.id, keys, after, maxBodyBytes - 1024, page))
            return ServiceError(500, Reason::ServerError, "storage failed");
        std::string body = "{\"results\":[";
        for (size_t i = 0; i < page.items.size(); ++i) body += (i ? "," : "") + ItemJson(page.items[i]);
        body += "]";
        if (!page.next.empty()) body += ",\"next\":" + Quote(page.next);
        return Json(200, body + "}");
    });

    router.Add("POST", "/v1/cloud/items", [env, maxBodyBytes](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        CloudSaveBody save;
        if (auto bad = ReadCloudSave(request, maxBodyBytes, save)) return *bad;
        CloudSaveResult result;
        const size_t staged = save.items.size();  // the items move into the store
        const CloudSaveOutcome outcome =
            save.commit ? env.store->SaveCloudItems(player.id, save.items, save.forced, save.requestId, env.nowMs(), result,
                                                    {save.uploadId, save.uploadId.empty() ? 0 : save.batch - 1,
                                                     std::move(save.deletes)})
                        : env.store->StageCloudItems(player.id, save.uploadId, save.batch, std::move(save.items),
                                                     env.nowMs(), result);
        switch (outcome) {
            case CloudSaveOutcome::Saved: {
                if (!save.commit) return Json(200, fmt::format("{{\"staged\":{},\"batch\":{}}}", staged, save.batch));
                std::string out;
                out.reserve(64 + result.locks.size() * 48);
                out += "{\"results\":[";
                char number[24];
                for (size_t i = 0; i < result.locks.size(); ++i) {
                    out += i ? ",{\"key\":" : "{\"key\":";
                    AppendQuoted(out, result.locks[i].first);
                    out += ",\"writeLock\":\"";
                    out.append(number, std::to_chars(number, number + sizeof number, result.locks[i].second).ptr);
                    out += "\"}";
                }
                out += "],\"deleted\":[";
                for (size_t i = 0; i < result.deleted.size(); ++i) {
                    if (i) out += ',';
                    AppendQuoted(out, result.deleted[i]);
                }
                return Json(200, out + "]}");
            }
            case CloudSaveOutcome::Conflict: return Conflict(result.conflictKey);
            case CloudSaveOutcome::OverCap:
                return CloudTooLarge(result.capField, result.capField == "items"
                                                     ? "the player's cloud items would pass their count cap"
                                                     : "the player's cloud items would pass their size cap");
            case CloudSaveOutcome::UploadMissing:
                return ServiceError(404, Reason::NotFound, "a staged batch of the upload is not held; send it whole again");
            case CloudSaveOutcome::Busy:
                return ServiceError(503, Reason::ServerError, "too many staged uploads at once; try again later");
            default: return ServiceError(500, Reason::ServerError, "storage failed");
        }
    });

    router.Add("POST", "/v1/cloud/items/delete", [env](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kSmallBodyBytes, body)) return *bad;
        auto key = body.find("key");
        if (key == body.end() || !key->is_string() || !ValidCloudKey(key->get_ref<const std::string&>())) return BadCloudKey();
        const std::string k = key->get<std::string>();
        switch (env.store->DeleteCloudItem(player.id, k)) {
            case Lookup::Found: return Json(200, "{\"key\":" + Quote(k) + "}");
            case Lookup::Missing: return ServiceError(404, Reason::NotFound, "no such item");
            default: return ServiceError(500, Reason::ServerError, "storage failed");
        }
    });

    router.Add("POST", "/v1/cloud/delete-all", [env](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        if (request.body.size() > kSmallBodyBytes) return Error(413, "body too large");
        int64_t deleted = 0;
        switch (env.store->DeleteAllCloudItems(player.id, deleted)) {
            case Lookup::Found: return Json(200, fmt::format("{{\"deleted\":{}}}", deleted));
            case Lookup::Missing: return ServiceError(404, Reason::NotFound, "the player has no cloud data");
            default: return ServiceError(500, Reason::ServerError, "storage failed");
        }
    });

    router.Add("GET", "/v1/protected/items/{key}", [env](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        const std::string_view key = request.Param("key");
        if (!ValidCloudKey(key)) return BadCloudKey();
        PlayerItem item;
        switch (env.store->ProtectedItem(player.id, key, item)) {
            case Lookup::Found: return Json(200, ItemJson(item));
            case Lookup::Missing: return ServiceError(404, Reason::NotFound, "no such item");
            default: return ServiceError(500, Reason::ServerError, "storage failed");
        }
    });
}

}  // namespace services
