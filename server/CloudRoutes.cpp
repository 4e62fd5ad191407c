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

#include "server/RouteSupport.h"
#include "server/ServiceError.h"

namespace services {

namespace {

constexpr size_t kMaxKeyChars = 255;
constexpr size_t kMaxItemsPerSave = 100;
constexpr size_t kMaxKeysPerLoad = 100;
constexpr size_t kMaxValueBytes = 512 * 1024;
constexpr size_t kMaxRequestIdChars = 64;
constexpr size_t kSmallBodyBytes = 1024;
constexpr int64_t kMaxBatchesPerUpload = 10000;
constexpr size_t kMaxDeletesPerSave = 10000;

bool KeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool ValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyChars) return false;
    for (char c : key)
        if (!KeyCharacter(c)) return false;
    return true;
}

Response BadKey() {
    return BadField("key", fmt::format("key must be 1 to {} letters, digits, \"-\" and \"_\"", kMaxKeyChars));
}

std::optional<int64_t> ParseLock(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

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

Response TooLarge(std::string_view field, std::string_view message) {
    Response res = ServiceError(413, Reason::InvalidArgument, message, {{std::string(field), {std::string(message)}}});
    return res;
}

// "a,b,c" into keys; the fault to answer otherwise.
std::optional<Response> ReadKeyList(const std::string& text, std::vector<std::string>& out) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        std::string key = text.substr(start, comma - start);
        if (!ValidKey(key)) return BadKey();
        out.push_back(std::move(key));
        if (out.size() > kMaxKeysPerLoad)
            return BadField("keys", fmt::format("at most {} keys in one load", kMaxKeysPerLoad));
        start = comma + 1;
    }
    return std::nullopt;
}

bool ValidId(std::string_view id) {
    bool valid = !id.empty() && id.size() <= kMaxRequestIdChars;
    for (char c : id) valid &= KeyCharacter(c);
    return valid;
}

// The upload a save belongs to: staged alone, or the commit that makes it current.
struct UploadPart {
    std::string uploadId;
    int batch = 0;
    bool commit = true;
    std::vector<std::string> deletes;
};

std::optional<Response> ReadUploadPart(const JsonValue& body, UploadPart& part) {
    if (auto id = body.find("uploadId"); id != body.end() && !id->is_null()) {
        if (!id->is_string() || !ValidId(id->get_ref<const std::string&>()))
            return BadField("uploadId",
                            fmt::format("uploadId must be 1 to {} letters, digits, \"-\" and \"_\"", kMaxRequestIdChars));
        part.uploadId = id->get<std::string>();
        auto batch = body.find("batch");
        if (batch == body.end() || !batch->is_number_integer() || batch->get<int64_t>() < 1 ||
            batch->get<int64_t>() > kMaxBatchesPerUpload)
            return BadField("batch", fmt::format("batch must be a number from 1 to {}", kMaxBatchesPerUpload));
        part.batch = static_cast<int>(batch->get<int64_t>());
        part.commit = false;
        if (auto commit = body.find("commit"); commit != body.end() && !commit->is_null()) {
            if (!commit->is_boolean()) return BadField("commit", "commit must be true or false");
            part.commit = commit->get<bool>();
        }
    }
    if (auto list = body.find("deletes"); list != body.end() && !list->is_null()) {
        if (!part.commit) return BadField("deletes", "deletes go with the upload's commit");
        if (!list->is_array() || list->size() > kMaxDeletesPerSave)
            return BadField("deletes", fmt::format("deletes must be a list of at most {} keys", kMaxDeletesPerSave));
        for (const auto& key : *list) {
            if (!key.is_string() || !ValidKey(key.get_ref<const std::string&>())) return BadKey();
            part.deletes.push_back(key.get<std::string>());
        }
    }
    return std::nullopt;
}

std::optional<Response> ReadSave(const JsonValue& body, std::vector<CloudWrite>& items, bool& forced,
                                 std::string& requestId) {
    forced = false;
    if (auto mode = body.find("mode"); mode != body.end() && !mode->is_null()) {
        if (!mode->is_string() || (*mode != "guarded" && *mode != "forced"))
            return BadField("mode", "mode must be \"guarded\" or \"forced\"");
        forced = *mode == "forced";
    }
    if (auto id = body.find("requestId"); id != body.end() && !id->is_null()) {
        if (!id->is_string()) return BadField("requestId", "requestId must be a text");
        requestId = id->get<std::string>();
        if (!ValidId(requestId))
            return BadField("requestId",
                            fmt::format("requestId must be 1 to {} letters, digits, \"-\" and \"_\"", kMaxRequestIdChars));
    }
    auto list = body.find("items");
    if (list == body.end() || !list->is_array() || list->empty())
        return BadField("items", "items must be a list of at least one item");
    if (list->size() > kMaxItemsPerSave)
        return BadField("items", fmt::format("at most {} items in one save", kMaxItemsPerSave));
    for (const auto& item : *list) {
        if (!item.is_object()) return BadField("items", "each item must be an object");
        auto key = item.find("key");
        if (key == item.end() || !key->is_string() || !ValidKey(key->get_ref<const std::string&>())) return BadKey();
        auto value = item.find("value");
        if (value == item.end() || !value->is_string()) return BadField("value", "value must be a text");
        if (value->get_ref<const std::string&>().size() > kMaxValueBytes)
            return TooLarge("value", fmt::format("a value may be at most {} bytes", kMaxValueBytes));
        CloudWrite write{key->get<std::string>(), value->get<std::string>(), std::nullopt};
        if (auto lock = item.find("writeLock"); lock != item.end() && !lock->is_null()) {
            if (!lock->is_string()) return BadField("writeLock", "writeLock must be a text");
            write.lock = ParseLock(lock->get_ref<const std::string&>());
            if (!write.lock) return BadField("writeLock", "writeLock is not one the store handed out");
        }
        items.push_back(std::move(write));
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
            if (!ValidKey(*a)) return BadField("after", "after must be a key");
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
        JsonValue body;
        if (auto bad = ReadJsonObject(request, maxBodyBytes, body)) return *bad;
        std::vector<CloudWrite> items;
        bool forced = false;
        std::string requestId;
        if (auto bad = ReadSave(body, items, forced, requestId)) return *bad;
        UploadPart part;
        if (auto bad = ReadUploadPart(body, part)) return *bad;
        CloudSaveResult result;
        const CloudSaveOutcome outcome =
            part.commit ? env.store->SaveCloudItems(player.id, items, forced, requestId, env.nowMs(), result,
                                                    {part.uploadId, part.uploadId.empty() ? 0 : part.batch - 1,
                                                     std::move(part.deletes)})
                        : env.store->StageCloudItems(player.id, part.uploadId, part.batch, items, env.nowMs(), result);
        switch (outcome) {
            case CloudSaveOutcome::Saved: {
                if (!part.commit) return Json(200, fmt::format("{{\"staged\":{},\"batch\":{}}}", items.size(), part.batch));
                std::string out = "{\"results\":[";
                for (size_t i = 0; i < result.locks.size(); ++i)
                    out += fmt::format("{}{{\"key\":{},\"writeLock\":\"{}\"}}", i ? "," : "",
                                       Quote(result.locks[i].first), result.locks[i].second);
                out += "],\"deleted\":[";
                for (size_t i = 0; i < result.deleted.size(); ++i) out += (i ? "," : "") + Quote(result.deleted[i]);
                return Json(200, out + "]}");
            }
            case CloudSaveOutcome::Conflict: return Conflict(result.conflictKey);
            case CloudSaveOutcome::OverCap:
                return TooLarge(result.capField, result.capField == "items"
                                                     ? "the player's cloud items would pass their count cap"
                                                     : "the player's cloud items would pass their size cap");
            case CloudSaveOutcome::UploadMissing:
                return ServiceError(404, Reason::NotFound, "a staged batch of the upload is not held; send it whole again");
            default: return ServiceError(500, Reason::ServerError, "storage failed");
        }
    });

    router.Add("POST", "/v1/cloud/items/delete", [env](const Request& request) {
        PlayerRecord player;
        if (auto refused = Authenticate(request, env, player)) return *refused;
        JsonValue body;
        if (auto bad = ReadJsonObject(request, kSmallBodyBytes, body)) return *bad;
        auto key = body.find("key");
        if (key == body.end() || !key->is_string() || !ValidKey(key->get_ref<const std::string&>())) return BadKey();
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
        if (!ValidKey(key)) return BadKey();
        PlayerItem item;
        switch (env.store->ProtectedItem(player.id, key, item)) {
            case Lookup::Found: return Json(200, ItemJson(item));
            case Lookup::Missing: return ServiceError(404, Reason::NotFound, "no such item");
            default: return ServiceError(500, Reason::ServerError, "storage failed");
        }
    });
}

}  // namespace services
