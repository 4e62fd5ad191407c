// The cloud store's calls of the services client: loads joined from pages,
// guarded or forced saves with a request id, deletes, the protected items and
// the player's identities.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/data/Hash.h"
#include "services/ServicesClient.h"

namespace {

using nlohmann::json;

// A page's "next" never runs past this many pages: 2,000 items of 250 KB fit in ~500.
constexpr int kMaxPages = 1024;

// Gives an empty string for a missing key or a value that is not a string, so an absent "next" or
// "writeLock" simply reads as empty.
std::string Text(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keeps ASCII letters, digits, "-" and "_" and writes each other byte as "%" and two hex digits:
// "a b/c" becomes "a%20b%2Fc". Text in UTF-8 is escaped byte by byte.
std::string Encoded(std::string_view text) {
    std::string out;
    // The bytes are read as unsigned, because a negative char would not format as two hex digits.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// The last argument names the part that was bad and goes into the message. The kind is Network
// although an answer came, since its contents could not be used.
CloudFailure Unreadable(const engine::HttpResponse& res, std::string_view what) {
    CloudFailure f;
    f.kind = CloudFailureKind::Network;
    f.status = res.status;
    f.message = fmt::format("the services' {} could not be read", what);
    return f;
}

// T cannot be deduced from the argument, so callers name it. The value stays unset, which marks
// the result as failed.
template <class T>
CloudResult<T> Failed(CloudFailure f) {
    CloudResult<T> r;
    r.failure = std::move(f);
    return r;
}

}  // namespace

// Sorts a failed response into the kinds that callers act on. The order matters: connection faults
// and server errors are taken out first, so a 503 is Network whatever reason its body gives.
CloudFailure ReadCloudFailure(const engine::HttpResponse& res) {
    const ServiceFailure service = ReadServiceFailure(res);
    CloudFailure f;
    f.status = service.status;
    f.code = service.code;
    f.message = service.message;
    if (res.result == engine::HttpResult::ConnectionError || res.result == engine::HttpResult::DataError ||
        service.status == 0 || service.status >= 500) {
        f.kind = CloudFailureKind::Network;
    } else if (service.reason == "write conflict") {
        f.kind = CloudFailureKind::WriteConflict;
        // The body is parsed again for the key of the item in conflict; the other kinds leave the
        // key empty.
        const json body = json::parse(res.body, nullptr, false);
        if (body.is_object()) f.key = Text(body, "key");
    } else if (service.reason == "account already linked") {
        f.kind = CloudFailureKind::AccountAlreadyLinked;
    } else if (service.status == 404 && service.reason == "not found") {
        // Both the status and the reason must match. A 404 with another reason falls through to
        // Other, so it is not mistaken for an item that does not exist.
        f.kind = CloudFailureKind::NotFound;
    } else {
        f.kind = CloudFailureKind::Other;
    }
    return f;
}

// Starts the exchange and returns at once. The routine holds its own copy of the completion
// source, and finishing that copy completes the task returned here.
engine::Task<engine::HttpResponse> ServicesClient::SendCloud(Call call, bool needsSession) {
    engine::TaskCompletionSource<engine::HttpResponse> done;
    StartRoutine(CloudExchange(std::move(call), needsSession, done));
    return done.GetTask();
}

engine::Routine ServicesClient::CloudExchange(Call call, bool needsSession,
                                              engine::TaskCompletionSource<engine::HttpResponse> done) {
    // The session is checked at the start of each try and not just once, because the player may
    // sign out during a pause between tries.
    for (int tries = 1;; ++tries) {
        if (needsSession && !SignedIn()) {
            // Told apart by the callers: no call was made (400 so it never reads as a network fault).
            engine::HttpResponse none = engine::HttpResponse::FromStatus(
                400, {}, json{{"error", AccessTokenMissing}, {"reason", "unauthorized"}, {"code", 0}}.dump());
            // Marks the made-up response as a refusal and not a lost connection, so
            // ReadCloudFailure does not file it under Network.
            none.result = engine::HttpResult::ProtocolError;
            done.TrySetResult(std::move(none));
            co_return;
        }
        // The request is built again from the kept call on each try. The body text is the same
        // each time, so a save repeats the same request id.
        engine::Task<engine::HttpResponse> sent = engine::Http::Client().Send(Build(call));
        engine::HttpResponse res = co_await sent;
        // Only faults that may pass are tried again: no connection, damaged data or a status of
        // 500 and up. A 4xx answer goes back to the caller straight away.
        const bool transient = res.result == engine::HttpResult::ConnectionError ||
                               res.result == engine::HttpResult::DataError || res.status >= 500;
        // When the tries run out, the last failed response is handed over as it is, so callers
        // still see its real status.
        if (!transient || tries >= kCloudAttempts) {
            done.TrySetResult(std::move(res));
            co_return;
        }
        const engine::WaitForSecondsRealtime pause(0.5f);
        co_await pause;
    }
}

engine::Task<CloudResult<std::vector<CloudItem>>> ServicesClient::LoadCloudItems(std::vector<std::string> keys) {
    engine::TaskCompletionSource<CloudResult<std::vector<CloudItem>>> done;
    StartRoutine(FinishLoad(std::move(keys), done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishLoad(std::vector<std::string> keys,
                                           engine::TaskCompletionSource<CloudResult<std::vector<CloudItem>>> done) {
    std::vector<CloudItem> items;
    // Chosen keys go in groups the services take; no keys is one load of everything.
    std::vector<std::string> groups;
    // Steps through the keys one group at a time. With a group size of n, 2n + 1 keys make three
    // groups, the last holding one key.
    for (size_t i = 0; i < keys.size(); i += kCloudKeysPerLoad) {
        std::string group;
        // The minimum keeps a short last group inside the list. Each key is encoded before
        // joining, so a comma within a key cannot pass for a separator: "a,b" and "c" give
        // "a%2Cb,c".
        for (size_t k = i; k < std::min(keys.size(), i + kCloudKeysPerLoad); ++k)
            group += (group.empty() ? "" : ",") + Encoded(keys[k]);
        groups.push_back(std::move(group));
    }
    // One empty group makes the loop below run once without a "keys" parameter. Without it, no
    // request would be sent and the result would be an empty success.
    if (keys.empty()) groups.emplace_back();
    for (const std::string& group : groups) {
        // The position starts afresh for each group, as each is a separate listing with its own
        // pages.
        std::string after;
        for (int page = 0;; ++page) {
            // Pages count from 0, so a group gets at most kMaxPages requests before the whole load
            // fails.
            if (page >= kMaxPages) {
                done.TrySetResult(Failed<std::vector<CloudItem>>(Unreadable({}, "pages")));
                co_return;
            }
            std::string path = "v1/cloud/items";
            std::string query;
            // The group is already encoded, so only the position is encoded below. Keys "a" and
            // "b" continued after "a" ask for "?keys=a,b&after=a".
            if (!group.empty()) query += "keys=" + group;
            if (!after.empty()) query += (query.empty() ? "after=" : "&after=") + Encoded(after);
            if (!query.empty()) path += "?" + query;
            engine::Task<engine::HttpResponse> sent = SendCloud({engine::HttpMethod::Get, path, {}, kCloudAttempts});
            engine::HttpResponse res = co_await sent;
            // A load counts only whole: any page that does not come fails all of it.
            if (!res.Succeeded()) {
                done.TrySetResult(Failed<std::vector<CloudItem>>(ReadCloudFailure(res)));
                co_return;
            }
            const json body = json::parse(res.body, nullptr, false);
            auto results = body.is_object() ? body.find("results") : body.end();
            // A body that is not an object and an object without "results" both end up as the end
            // iterator, so this one test covers them.
            if (results == body.end() || !results->is_array()) {
                done.TrySetResult(Failed<std::vector<CloudItem>>(Unreadable(res, "page")));
                co_return;
            }
            for (const auto& item : *results) {
                // The order of the tests matters: indexing a const object with a missing key is
                // not allowed, so contains comes first. An empty value is accepted, an empty key
                // is not.
                if (!item.is_object() || !item.contains("value") || !item["value"].is_string() || Text(item, "key").empty()) {
                    done.TrySetResult(Failed<std::vector<CloudItem>>(Unreadable(res, "item")));
                    co_return;
                }
                // A missing lock becomes an empty string and does not fail the load.
                items.push_back({Text(item, "key"), item["value"].get<std::string>(), Text(item, "writeLock")});
            }
            const std::string next = Text(body, "next");
            if (next.empty()) break;
            // Each position must sort after the last one by bytes: after "k10", "k20" goes on,
            // while "k10" again fails. On the first page the position is empty, so any non-empty
            // next passes.
            if (next <= after) {  // a page that does not move on would never end
                done.TrySetResult(Failed<std::vector<CloudItem>>(Unreadable(res, "pages")));
                co_return;
            }
            after = next;
        }
    }
    // Reached only when every page of every group was read. A player with nothing stored gets a
    // success with an empty list.
    CloudResult<std::vector<CloudItem>> out;
    out.value = std::move(items);
    done.TrySetResult(std::move(out));
}

engine::Task<CloudResult<std::vector<std::pair<std::string, std::string>>>> ServicesClient::SaveCloudItems(
    std::vector<CloudSaveItem> items, CloudSaveWriteMode mode, CloudUploadPart part) {
    engine::TaskCompletionSource<CloudResult<std::vector<std::pair<std::string, std::string>>>> done;
    json list = json::array();
    for (const CloudSaveItem& item : items) {
        json j{{"key", item.key}, {"value", item.value}};
        // The lock goes along only in guarded mode. A forced save leaves it out even if the item
        // has one, and a guarded item without a lock is sent without the field.
        if (item.writeLock && mode == CloudSaveWriteMode::Guarded) j["writeLock"] = *item.writeLock;
        list.push_back(std::move(j));
    }
    // One id for this save and its retries: the services answer a repeat as the first.
    json body{{"mode", mode == CloudSaveWriteMode::Guarded ? "guarded" : "forced"},
              {"requestId", engine::NewGuidHex()},
              {"items", std::move(list)}};
    // An empty upload id means an ordinary save in one request. Otherwise this is one batch of a
    // larger upload, and the commit flag tells whether it is the one that completes it.
    if (!part.uploadId.empty()) {
        body["uploadId"] = part.uploadId;
        body["batch"] = part.batch;
        body["commit"] = part.commit;
    }
    // Deletes go only with a committing part; those given with any other part are not sent.
    if (part.commit && !part.deletes.empty()) body["deletes"] = part.deletes;
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character.
    // The default handler would throw out of this call.
    Call call{engine::HttpMethod::Post, "v1/cloud/items",
              body.dump(-1, ' ', false, json::error_handler_t::replace), kCloudAttempts};
    StartRoutine(FinishSave(SendCloud(std::move(call)), done));
    return done.GetTask();
}

// Tells apart a refusal, a staged batch and a finished save whose results carry the new write
// locks.
engine::Routine ServicesClient::FinishSave(
    engine::Task<engine::HttpResponse> sent,
    engine::TaskCompletionSource<CloudResult<std::vector<std::pair<std::string, std::string>>>> done) {
    engine::HttpResponse res = co_await sent;
    using Locks = std::vector<std::pair<std::string, std::string>>;
    if (!res.Succeeded()) {
        done.TrySetResult(Failed<Locks>(ReadCloudFailure(res)));
        co_return;
    }
    const json body = json::parse(res.body, nullptr, false);
    if (body.is_object() && body.contains("staged")) {  // a staged batch: its locks come with the commit
        CloudResult<Locks> staged;
        // Sets an empty list and does not leave the value unset, so the caller sees a staged batch
        // as a success without locks.
        staged.value.emplace();
        done.TrySetResult(std::move(staged));
        co_return;
    }
    auto results = body.is_object() ? body.find("results") : body.end();
    if (results == body.end() || !results->is_array()) {
        done.TrySetResult(Failed<Locks>(Unreadable(res, "save answer")));
        co_return;
    }
    CloudResult<Locks> out;
    out.value.emplace();
    // Pairs each saved key with its new lock, which the caller needs for its next guarded save of
    // that item. An entry that is not an object is skipped and does not fail the save.
    for (const auto& item : *results)
        if (item.is_object()) out.value->emplace_back(Text(item, "key"), Text(item, "writeLock"));
    done.TrySetResult(std::move(out));
}

engine::Task<CloudResult<bool>> ServicesClient::DeleteCloudItem(std::string key) {
    engine::TaskCompletionSource<CloudResult<bool>> done;
    // The key travels in the JSON body, so it needs no URL encoding here.
    StartRoutine(FinishDone(SendCloud({engine::HttpMethod::Post, "v1/cloud/items/delete", json{{"key", key}}.dump(), kCloudAttempts}),
                            done));
    return done.GetTask();
}

engine::Task<CloudResult<bool>> ServicesClient::DeleteAllCloudData() {
    engine::TaskCompletionSource<CloudResult<bool>> done;
    StartRoutine(FinishDone(SendCloud({engine::HttpMethod::Post, "v1/cloud/delete-all", "{}", kCloudAttempts}), done));
    return done.GetTask();
}

// Shared by both deletes. The body of a success is not read; the status alone decides.
engine::Routine ServicesClient::FinishDone(engine::Task<engine::HttpResponse> sent,
                                           engine::TaskCompletionSource<CloudResult<bool>> done) {
    engine::HttpResponse res = co_await sent;
    CloudResult<bool> out;
    if (res.Succeeded())
        out.value = true;
    else
        out.failure = ReadCloudFailure(res);
    done.TrySetResult(std::move(out));
}

engine::Task<CloudResult<CloudItem>> ServicesClient::LoadProtectedItem(std::string key) {
    engine::TaskCompletionSource<CloudResult<CloudItem>> done;
    // The key is part of the path here, so it is encoded: "a/b" becomes "a%2Fb" and stays one path
    // segment.
    StartRoutine(FinishProtected(SendCloud({engine::HttpMethod::Get, "v1/protected/items/" + Encoded(key), {}, kCloudAttempts}),
                                 done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishProtected(engine::Task<engine::HttpResponse> sent,
                                                engine::TaskCompletionSource<CloudResult<CloudItem>> done) {
    engine::HttpResponse res = co_await sent;
    if (!res.Succeeded()) {
        done.TrySetResult(Failed<CloudItem>(ReadCloudFailure(res)));
        co_return;
    }
    const json body = json::parse(res.body, nullptr, false);
    // Only the value is required. A missing key or lock comes back as an empty string.
    if (!body.is_object() || !body.contains("value") || !body["value"].is_string()) {
        done.TrySetResult(Failed<CloudItem>(Unreadable(res, "item")));
        co_return;
    }
    CloudResult<CloudItem> out;
    out.value = CloudItem{Text(body, "key"), body["value"].get<std::string>(), Text(body, "writeLock")};
    done.TrySetResult(std::move(out));
}

engine::Task<CloudResult<std::vector<PlayerIdentity>>> ServicesClient::FetchPlayerInfo() {
    engine::TaskCompletionSource<CloudResult<std::vector<PlayerIdentity>>> done;
    StartRoutine(FinishPlayerInfo(SendCloud({engine::HttpMethod::Get, "v1/players/me", {}, kCloudAttempts}), done));
    return done.GetTask();
}

engine::Routine ServicesClient::FinishPlayerInfo(engine::Task<engine::HttpResponse> sent,
                                                 engine::TaskCompletionSource<CloudResult<std::vector<PlayerIdentity>>> done) {
    engine::HttpResponse res = co_await sent;
    if (!res.Succeeded()) {
        done.TrySetResult(Failed<std::vector<PlayerIdentity>>(ReadCloudFailure(res)));
        co_return;
    }
    const json body = json::parse(res.body, nullptr, false);
    // Checked before identities_ is touched, so an unreadable answer keeps the list held so far.
    if (!body.is_object()) {
        done.TrySetResult(Failed<std::vector<PlayerIdentity>>(Unreadable(res, "player")));
        co_return;
    }
    std::vector<PlayerIdentity> identities;
    // A missing list is not an error: it gives an empty list, which then replaces the stored one.
    if (auto list = body.find("identities"); list != body.end() && list->is_array())
        for (const auto& id : *list)
            if (id.is_object()) identities.push_back({Text(id, "typeId"), Text(id, "userId")});
    // The copy for the client must be made before the list is moved into the result below.
    identities_ = identities;
    // An empty or missing name keeps the name already held.
    if (std::string name = Text(body, "playerName"); !name.empty()) playerName_ = name;
    CloudResult<std::vector<PlayerIdentity>> out;
    out.value = std::move(identities);
    done.TrySetResult(std::move(out));
}

// Ends the player's session only; the account's tokens are cleared by SignOutAccount. With
// clearCredentials false the saved session file stays on disk.
void ServicesClient::SignOutSession(bool clearCredentials) {
    // Read before the fields are cleared, since the event at the end depends on the state from
    // before.
    const bool wasSignedIn = SignedIn();
    token_.clear();
    playerId_.clear();
    identities_.clear();
    if (clearCredentials && engine::DataFolder::Exists(SessionFileName) && !engine::DataFolder::Delete(SessionFileName))
        engine::Log::Warning("[services] the saved session could not be cleared");
    // Raised last, when the session is already gone, and only if there was one, so a second
    // sign-out in a row raises nothing.
    if (wasSignedIn) SessionSignedOut.Raise();
}
