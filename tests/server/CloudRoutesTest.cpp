// The cloud key-value store and the protected items, on the routes alone.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <random>
#include <string>

#include <fmt/format.h>

#include "../engine/data/TempDir.h"
#include "server/Services.h"
#include "server/SqliteStore.h"

namespace {

using nlohmann::json;
using services::Request;
using services::Response;

constexpr int64_t kStartMs = 1798358400000;  // 2026-12-27 08:00:00 UTC

class CloudRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenServices();
        token_ = SignIn(playerId_);
    }
    // (Re)opens the services on the same folder: a restart of the server.
    void OpenServices() {
        live_.reset();
        services::ServiceEnv env;
        env.nowMs = [this] { return nowMs_; };
        env.randomBytes = [this](unsigned char* out, size_t count) {
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(random_() >> 24);
        };
        std::string error;
        live_ = services::Services::Open(dir_.Path() + "/services", env, error);
        ASSERT_TRUE(live_) << error;
    }

    Response Send(std::string method, std::string path, std::string body = {}, const std::string* token = nullptr,
                  services::Fields query = {}) {
        Request r;
        r.method = std::move(method);
        r.path = std::move(path);
        r.body = std::move(body);
        r.query = std::move(query);
        const std::string& t = token ? *token : token_;
        if (!t.empty()) r.headers.emplace_back("Authorization", "Bearer " + t);
        return live_->router().Handle(std::move(r));
    }
    std::string SignIn(std::string& playerId) {
        Response r = Send("POST", "/v1/players/anonymous", {}, &none_);
        EXPECT_EQ(r.status, 200) << r.body;
        playerId = json::parse(r.body).value("playerId", "");
        return json::parse(r.body).value("token", "");
    }
    Response Save(json items, const char* mode = "guarded", std::string requestId = {}, const std::string* token = nullptr) {
        json body{{"mode", mode}, {"items", std::move(items)}};
        if (!requestId.empty()) body["requestId"] = requestId;
        return Send("POST", "/v1/cloud/items", body.dump(), token);
    }
    Response Load(std::string keys = {}, std::string after = {}, const std::string* token = nullptr) {
        services::Fields q;
        if (!keys.empty()) q.emplace_back("keys", keys);
        if (!after.empty()) q.emplace_back("after", after);
        return Send("GET", "/v1/cloud/items", {}, token, q);
    }
    // key -> value and key -> lock of a load's first page.
    static std::map<std::string, std::string> Values(const Response& r) {
        std::map<std::string, std::string> out;
        const json body = json::parse(r.body);
        for (const auto& item : body["results"]) out[item["key"]] = item["value"];
        return out;
    }
    static std::map<std::string, std::string> Locks(const Response& r) {
        std::map<std::string, std::string> out;
        const json body = json::parse(r.body);
        for (const auto& item : body["results"]) out[item["key"]] = item["writeLock"];
        return out;
    }
    static std::string FieldOf(const Response& r) {
        auto body = json::parse(r.body, nullptr, false);
        if (!body.is_object() || !body.contains("details")) return "(none) " + r.body;
        return body["details"][0].value("field", "");
    }

    engine::testing::TempDir dir_;
    std::unique_ptr<services::Services> live_;
    int64_t nowMs_ = kStartMs;
    std::mt19937 random_{11};
    std::string none_;
    std::string token_;
    std::string playerId_;
};

TEST_F(CloudRoutesTest, GuardedBatchesCheckEveryLockAndWriteWholeOrNotAtAll) {
    Response first = Save(json::array({{{"key", "save_a"}, {"value", "1"}}, {{"key", "save_b"}, {"value", "2"}}}));
    ASSERT_EQ(first.status, 200) << first.body;
    auto locks = Locks(first);
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_NE(locks["save_a"], locks["save_b"]);

    // One stale lock among good ones: a conflict naming that key, and nothing of the batch written.
    Response stale = Save(json::array({{{"key", "save_a"}, {"value", "10"}, {"writeLock", locks["save_a"]}},
                                       {{"key", "save_b"}, {"value", "20"}, {"writeLock", "999"}},
                                       {{"key", "save_c"}, {"value", "30"}}}));
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(json::parse(stale.body)["reason"], "write conflict");
    EXPECT_EQ(json::parse(stale.body)["key"], "save_b");
    EXPECT_EQ(Values(Load()), (std::map<std::string, std::string>{{"save_a", "1"}, {"save_b", "2"}}));

    // An item sent without a lock must not exist yet.
    Response exists = Save(json::array({{{"key", "save_a"}, {"value", "11"}}}));
    EXPECT_EQ(exists.status, 409);
    EXPECT_EQ(json::parse(exists.body)["key"], "save_a");

    // Good locks: written, each answering its new lock, which the load then shows.
    Response good = Save(json::array({{{"key", "save_a"}, {"value", "12"}, {"writeLock", locks["save_a"]}},
                                      {{"key", "save_c"}, {"value", "3"}}}));
    ASSERT_EQ(good.status, 200) << good.body;
    auto now = Locks(good);
    EXPECT_NE(now["save_a"], locks["save_a"]);
    EXPECT_EQ(Locks(Load())["save_a"], now["save_a"]);
    EXPECT_EQ(Locks(Load())["save_c"], now["save_c"]);

    // Forced ignores locks, stale or missing, and still answers the new ones.
    Response forced = Save(json::array({{{"key", "save_a"}, {"value", "f"}, {"writeLock", "1"}},
                                        {{"key", "save_b"}, {"value", "g"}}}),
                           "forced");
    ASSERT_EQ(forced.status, 200) << forced.body;
    EXPECT_EQ(Locks(forced).size(), 2u);
    EXPECT_EQ(Values(Load()), (std::map<std::string, std::string>{{"save_a", "f"}, {"save_b", "g"}, {"save_c", "3"}}));
}

TEST_F(CloudRoutesTest, ChosenKeysLoadAloneAndPagesJoinInKeyOrder) {
    ASSERT_EQ(Save(json::array({{{"key", "save_a"}, {"value", "1"}}, {{"key", "save_b"}, {"value", "2"}},
                                {{"key", "settings_m"}, {"value", "{}"}}}))
                  .status,
              200);
    EXPECT_EQ(Values(Load("settings_m,save_missing")), (std::map<std::string, std::string>{{"settings_m", "{}"}}));

    // Four items of 400 KB: pages of at most 1 MiB, joined by following "next".
    const std::string big(400 * 1024, 'v');
    for (const char* key : {"save_big1", "save_big2", "save_big3", "save_big4"})
        ASSERT_EQ(Save(json::array({{{"key", key}, {"value", big}}})).status, 200);
    std::vector<std::string> keys;
    std::string after;
    int pages = 0;
    do {
        Response page = Load({}, after);
        ASSERT_EQ(page.status, 200);
        EXPECT_LE(page.body.size(), services::kCloudBodyBytes);
        auto body = json::parse(page.body);
        for (const auto& item : body["results"]) keys.push_back(item["key"]);
        after = body.value("next", "");
        ++pages;
    } while (!after.empty() && pages < 10);
    EXPECT_EQ(keys, (std::vector<std::string>{"save_a", "save_b", "save_big1", "save_big2", "save_big3", "save_big4",
                                              "settings_m"}));
    EXPECT_GE(pages, 2);
}

TEST_F(CloudRoutesTest, DeletesAnswerNotFoundWhenNothingIsThereAndLocksNeverRepeat) {
    EXPECT_EQ(Send("POST", "/v1/cloud/items/delete", R"({"key":"save_a"})").status, 404);
    EXPECT_EQ(Send("POST", "/v1/cloud/delete-all", "{}").status, 404);

    const std::string lock = Locks(Save(json::array({{{"key", "save_a"}, {"value", "1"}}})))["save_a"];
    ASSERT_EQ(Save(json::array({{{"key", "save_b"}, {"value", "2"}}})).status, 200);
    EXPECT_EQ(Send("POST", "/v1/cloud/items/delete", R"({"key":"save_a"})").status, 200);
    EXPECT_EQ(Send("POST", "/v1/cloud/items/delete", R"({"key":"save_a"})").status, 404);
    Response all = Send("POST", "/v1/cloud/delete-all", "{}");
    EXPECT_EQ(all.status, 200);
    EXPECT_EQ(json::parse(all.body)["deleted"], 1);
    EXPECT_TRUE(Values(Load()).empty());

    // Made again after the delete: a lock from before it is stale, never the new item's.
    ASSERT_EQ(Save(json::array({{{"key", "save_a"}, {"value", "again"}}})).status, 200);
    EXPECT_EQ(Save(json::array({{{"key", "save_a"}, {"value", "x"}, {"writeLock", lock}}})).status, 409);
}

TEST_F(CloudRoutesTest, NoCloudWriteOrDeleteReachesAProtectedItem) {
    auto& store = live_->store();
    ASSERT_TRUE(store.PutProtectedItem(playerId_, "ew_reward_grant_v7", R"({"stones":30})", nowMs_));
    Response read = Send("GET", "/v1/protected/items/ew_reward_grant_v7");
    ASSERT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(json::parse(read.body)["value"], R"({"stones":30})");

    // The game writes, forces and deletes the same key in its cloud data: the protected item stands.
    ASSERT_EQ(Save(json::array({{{"key", "ew_reward_grant_v7"}, {"value", "forged"}}}), "forced").status, 200);
    EXPECT_EQ(Send("POST", "/v1/cloud/items/delete", R"({"key":"ew_reward_grant_v7"})").status, 200);
    ASSERT_EQ(Save(json::array({{{"key", "save_a"}, {"value", "1"}}})).status, 200);
    EXPECT_EQ(Send("POST", "/v1/cloud/delete-all", "{}").status, 200);
    EXPECT_EQ(Send("POST", "/v1/cloud/delete-all", "{}").status, 404) << "protected items are no cloud data";
    EXPECT_TRUE(Values(Load()).empty());
    EXPECT_EQ(json::parse(Send("GET", "/v1/protected/items/ew_reward_grant_v7").body)["value"], R"({"stones":30})");

    // Only its own player reads it.
    std::string otherId;
    const std::string other = SignIn(otherId);
    EXPECT_EQ(Send("GET", "/v1/protected/items/ew_reward_grant_v7", {}, &other).status, 404);
    EXPECT_EQ(Send("GET", "/v1/protected/items/nothing_here").status, 404);
}

TEST_F(CloudRoutesTest, ARepeatedRequestIdAnswersAsTheFirstSaveAndWritesNothingNew) {
    Response first = Save(json::array({{{"key", "save_a"}, {"value", "1"}}}), "guarded", "r-1");
    ASSERT_EQ(first.status, 200);
    // The answer was lost; the game sends the same batch again, still without a lock.
    Response again = Save(json::array({{{"key", "save_a"}, {"value", "1"}}}), "guarded", "r-1");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    // A new id is a new save, and meets the lock as it stands.
    EXPECT_EQ(Save(json::array({{{"key", "save_a"}, {"value", "2"}}}), "guarded", "r-2").status, 409);
    // Ids are the player's own: another player's same id is its own first save.
    std::string otherId;
    const std::string other = SignIn(otherId);
    EXPECT_EQ(Save(json::array({{{"key", "save_z"}, {"value", "9"}}}), "guarded", "r-1", &other).status, 200);
    EXPECT_EQ(Values(Load({}, {}, &other)), (std::map<std::string, std::string>{{"save_z", "9"}}));
}

TEST_F(CloudRoutesTest, RefusalsNameTheirField) {
    const std::string items101 = [] {
        json list = json::array();
        for (int i = 0; i < 101; ++i) list.push_back({{"key", fmt::format("save_{}", i)}, {"value", "x"}});
        return json{{"items", list}}.dump();
    }();
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        services::Fields query;
        int status;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"POST", "/v1/cloud/items", R"({"items":[{"key":"save a","value":"1"}]})", {}, 400, "key"},
        {"POST", "/v1/cloud/items", R"({"items":[{"key":")" + std::string(256, 'k') + R"(","value":"1"}]})", {}, 400, "key"},
        {"POST", "/v1/cloud/items", R"({"items":[{"key":"","value":"1"}]})", {}, 400, "key"},
        {"POST", "/v1/cloud/items", R"({"items":[{"key":"save_a","value":1}]})", {}, 400, "value"},
        {"POST", "/v1/cloud/items", R"({"items":[{"key":"save_a","value":"1","writeLock":"abc"}]})", {}, 400, "writeLock"},
        {"POST", "/v1/cloud/items", R"({"items":[]})", {}, 400, "items"},
        {"POST", "/v1/cloud/items", items101, {}, 400, "items"},
        {"POST", "/v1/cloud/items", R"({"mode":"sometimes","items":[{"key":"a","value":"1"}]})", {}, 400, "mode"},
        {"POST", "/v1/cloud/items", R"({"requestId":"a b","items":[{"key":"a","value":"1"}]})", {}, 400, "requestId"},
        {"POST", "/v1/cloud/items", R"({"items":[{"key":"a","value":")" + std::string(512 * 1024 + 1, 'v') + "\"}]}", {}, 413, "value"},
        {"POST", "/v1/cloud/items", "[1,2]", {}, 400, "body"},
        {"POST", "/v1/cloud/items/delete", R"({"key":"a/b"})", {}, 400, "key"},
        {"GET", "/v1/cloud/items", "", {{"keys", "save_a,bad key"}}, 400, "key"},
        {"GET", "/v1/cloud/items", "", {{"keys", "save_a,"}}, 400, "key"},
        {"GET", "/v1/cloud/items", "", {{"after", "a b"}}, 400, "after"},
        {"GET", "/v1/protected/items/a%20b", "", {}, 400, "key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 60));
        Response r = Send(c.method, c.path, c.body, nullptr, c.query);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(FieldOf(r), c.field);
    }
    // A body of 1 MiB + 1 on the cloud path, and past 64 KiB anywhere else.
    EXPECT_EQ(Send("POST", "/v1/cloud/items", std::string(services::kCloudBodyBytes + 1, ' ')).status, 413);
    EXPECT_EQ(Send("POST", "/v1/promo/redeem", std::string(65 * 1024, ' ')).status, 413);
    // Without a session nothing is read or written.
    for (const char* path : {"/v1/cloud/items", "/v1/cloud/items/delete", "/v1/cloud/delete-all"})
        EXPECT_EQ(Send("POST", path, R"({"key":"a","items":[{"key":"a","value":"1"}]})", &none_).status, 401) << path;
    EXPECT_EQ(Send("GET", "/v1/cloud/items", {}, &none_).status, 401);
}

TEST_F(CloudRoutesTest, APlayersItemsStopAtTheirCountCapWithNothingOfTheBatchWritten) {
    const int64_t cap = services::SqliteStore::kMaxCloudItemsPerPlayer;
    int written = 0;
    for (int batch = 0; written < cap; ++batch) {
        json list = json::array();
        for (int i = 0; i < 100 && written < cap; ++i, ++written) list.push_back({{"key", fmt::format("save_{}", written)}, {"value", "x"}});
        ASSERT_EQ(Save(list, "forced").status, 200) << "batch " << batch;
    }
    Response over = Save(json::array({{{"key", "save_last"}, {"value", "x"}}, {{"key", "save_0"}, {"value", "y"}}}), "forced");
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(FieldOf(over), "items");
    EXPECT_EQ(Values(Load("save_0")).at("save_0"), "x");
    // Replacing an item adds none: still allowed at the cap.
    EXPECT_EQ(Save(json::array({{{"key", "save_0"}, {"value", "z"}}}), "forced").status, 200);
}

}  // namespace

// An upload of several batches: every batch but the last is staged, the last makes them
// current with its own items and its deletes, or nothing of it is current.
class CloudUploadTest : public CloudRoutesTest {
protected:
    Response Part(json items, const std::string& uploadId, int batch, bool commit, json deletes = nullptr,
                  const char* mode = "guarded", std::string requestId = {}) {
        json body{{"mode", mode}, {"items", std::move(items)}, {"uploadId", uploadId}, {"batch", batch}, {"commit", commit}};
        if (!deletes.is_null()) body["deletes"] = std::move(deletes);
        if (!requestId.empty()) body["requestId"] = requestId;
        return Send("POST", "/v1/cloud/items", body.dump());
    }
    std::map<std::string, std::string> All() { return Values(Load()); }
};

TEST_F(CloudUploadTest, StagedBatchesStayUnseenUntilTheCommitMakesThemCurrentTogetherWithItsDeletes) {
    ASSERT_EQ(Save(json::array({{{"key", "save_old"}, {"value", "1"}}, {{"key", "save_a"}, {"value", "0"}}})).status, 200);
    const auto locks = Locks(Load());

    Response staged = Part(json::array({{{"key", "save_a"}, {"value", "1"}, {"writeLock", locks.at("save_a")}}}), "u1", 1, false);
    ASSERT_EQ(staged.status, 200) << staged.body;
    EXPECT_EQ(json::parse(staged.body)["staged"], 1);
    ASSERT_EQ(Part(json::array({{{"key", "save_b"}, {"value", "2"}}}), "u1", 2, false).status, 200);
    EXPECT_EQ(All(), (std::map<std::string, std::string>{{"save_a", "0"}, {"save_old", "1"}})) << "nothing staged is current";

    Response commit = Part(json::array({{{"key", "manifest"}, {"value", "m"}}}), "u1", 3, true, json::array({"save_old", "save_gone"}));
    ASSERT_EQ(commit.status, 200) << commit.body;
    const json answer = json::parse(commit.body);
    EXPECT_EQ(answer["results"].size(), 3u) << "the locks of every batch come with the commit";
    EXPECT_EQ(answer["deleted"], json::array({"save_old"})) << "a delete of an absent key is passed over";
    EXPECT_EQ(All(), (std::map<std::string, std::string>{{"manifest", "m"}, {"save_a", "1"}, {"save_b", "2"}}));

    // The staged rows went with the commit: committing the same upload again finds none.
    EXPECT_EQ(Part(json::array({{{"key", "x"}, {"value", "1"}}}), "u1", 3, true, nullptr, "forced").status, 404);
}

TEST_F(CloudUploadTest, ACommitThatMeetsAChangedLockOrAMissingBatchLeavesTheCloudAsItWas) {
    ASSERT_EQ(Save(json::array({{{"key", "save_a"}, {"value", "0"}}})).status, 200);
    const std::string lock = Locks(Load()).at("save_a");

    // Another writer moves save_a between this upload's staging and its commit.
    ASSERT_EQ(Part(json::array({{{"key", "save_a"}, {"value", "1"}, {"writeLock", lock}}}), "u2", 1, false).status, 200);
    ASSERT_EQ(Save(json::array({{{"key", "save_a"}, {"value", "other"}, {"writeLock", lock}}})).status, 200);
    const auto moved = All();
    Response conflict = Part(json::array({{{"key", "save_m"}, {"value", "m"}}}), "u2", 2, true, json::array({"save_a"}));
    EXPECT_EQ(conflict.status, 409) << conflict.body;
    EXPECT_EQ(json::parse(conflict.body)["key"], "save_a");
    EXPECT_EQ(All(), moved) << "neither the staged batch, the commit's items nor its deletes";

    // Batch 2 of 3 was never staged (a cut connection): the commit refuses the whole upload.
    ASSERT_EQ(Part(json::array({{{"key", "save_c"}, {"value", "1"}}}), "u3", 1, false, nullptr, "forced").status, 200);
    Response missing = Part(json::array({{{"key", "save_m"}, {"value", "m"}}}), "u3", 3, true, nullptr, "forced");
    EXPECT_EQ(missing.status, 404) << missing.body;
    EXPECT_EQ(json::parse(missing.body)["reason"], "not found");
    EXPECT_EQ(All(), moved);
}

TEST_F(CloudUploadTest, AStagedBatchSentAgainReplacesItselfAndAnUnfinishedUploadIsDroppedOnceOld) {
    ASSERT_EQ(Part(json::array({{{"key", "save_a"}, {"value", "first"}}}), "u4", 1, false, nullptr, "forced").status, 200);
    // The answer was lost and the game sends batch 1 again with other content: one batch 1 counts.
    ASSERT_EQ(Part(json::array({{{"key", "save_a"}, {"value", "again"}}}), "u4", 1, false, nullptr, "forced").status, 200);
    ASSERT_EQ(Part(json::array({{{"key", "save_m"}, {"value", "m"}}}), "u4", 2, true, nullptr, "forced").status, 200);
    EXPECT_EQ(All(), (std::map<std::string, std::string>{{"save_a", "again"}, {"save_m", "m"}}));

    // An upload left half-way: an hour later any staging drops it, so its commit finds it gone.
    ASSERT_EQ(Part(json::array({{{"key", "save_z"}, {"value", "1"}}}), "u5", 1, false, nullptr, "forced").status, 200);
    nowMs_ += services::Store::kStagedUploadKeptMs + 1;
    ASSERT_EQ(Part(json::array({{{"key", "save_y"}, {"value", "1"}}}), "u6", 1, false, nullptr, "forced").status, 200);
    EXPECT_EQ(Part(json::array({{{"key", "save_m"}, {"value", "2"}}}), "u5", 2, true, nullptr, "forced").status, 404);
    EXPECT_FALSE(All().count("save_z"));
}

// The upload is written by set: a key in two batches is written once with its last value, its
// lock the one its last row was handed, checked against its first; deletes are answered in
// their order, once each, passing over the keys the upload writes.
TEST_F(CloudUploadTest, AKeySentTwiceEndsWithItsLastValueAndTheDeletesAreAnsweredInTheirOrder) {
    ASSERT_EQ(Save(json::array({{{"key", "save_a"}, {"value", "0"}}, {{"key", "save_x"}, {"value", "x"}},
                                {{"key", "save_y"}, {"value", "y"}}}))
                  .status,
              200);
    const auto locks = Locks(Load());
    ASSERT_EQ(Part(json::array({{{"key", "save_a"}, {"value", "1"}, {"writeLock", locks.at("save_a")}},
                                {{"key", "save_b"}, {"value", "b"}}}),
                   "u7", 1, false)
                  .status,
              200);
    // The second save_a carries no lock: only the first row of a key is checked.
    Response commit = Part(json::array({{{"key", "save_a"}, {"value", "2"}}, {{"key", "save_m"}, {"value", "m"}}}), "u7", 2,
                           true, json::array({"save_y", "save_a", "save_none", "save_x", "save_y"}));
    ASSERT_EQ(commit.status, 200) << commit.body;
    const json answer = json::parse(commit.body);
    std::vector<std::string> keys;
    for (const auto& r : answer["results"]) keys.push_back(r["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"save_a", "save_b", "save_m"})) << "each key once, in first-sent order";
    EXPECT_EQ(answer["deleted"], json::array({"save_y", "save_x"}));
    const Response loaded = Load();
    EXPECT_EQ(Values(loaded), (std::map<std::string, std::string>{{"save_a", "2"}, {"save_b", "b"}, {"save_m", "m"}}));
    const auto now = Locks(loaded);
    EXPECT_EQ(answer["results"][0]["writeLock"], now.at("save_a")) << "the lock answered is the one stored";
    // Locks are handed out in the upload's order: the repeated key's last row came after save_b.
    EXPECT_GT(std::stoll(now.at("save_a")), std::stoll(now.at("save_b")));
    EXPECT_LT(std::stoll(now.at("save_a")), std::stoll(now.at("save_m")));
    // The cap counts what is held: 3 items now, so 9,997 more fit and one more does not.
    for (int b = 0; b < 100; ++b) {
        json items = json::array();
        for (int i = 0; i < (b < 99 ? 100 : 97); ++i) items.push_back({{"key", fmt::format("f{}_{}", b, i)}, {"value", "1"}});
        ASSERT_EQ(Save(items, "forced").status, 200) << b;
    }
    EXPECT_EQ(Save(json::array({{{"key", "over"}, {"value", "1"}}}), "forced").status, 413);
}

// What a player holds staged is kept beside the rows: a batch sent again counts once, a
// commit and the hourly drop give their room back, so the staged cap neither leaks nor lets
// more through.
// A player's staged room is counted once per batch; past it the player's oldest unfinished
// upload gives way (a device cut off mid-upload again and again leaves uploads that never
// commit), and only an upload that alone would pass the cap is refused.
TEST_F(CloudUploadTest, StagedRoomIsCountedOnceAndTheOldestUnfinishedUploadGivesWay) {
    auto batch = [](const std::string& prefix, int count) {
        json items = json::array();
        for (int i = 0; i < count; ++i) items.push_back({{"key", fmt::format("{}_{}", prefix, i)}, {"value", "v"}});
        return items;
    };
    auto stage = [&](const std::string& upload, int from, int to) {
        for (int b = from; b <= to; ++b) {
            Response r = Part(batch(fmt::format("{}b{}", upload, b), 100), upload, b, false, nullptr, "forced");
            if (r.status != 200) return r.status;
        }
        return 200;
    };
    ASSERT_EQ(stage("u0", 1, 1), 200);
    nowMs_ += 1000;
    ASSERT_EQ(stage("u1", 1, 98), 200);
    ASSERT_EQ(stage("u1", 98, 98), 200) << "a batch sent again replaces itself";
    ASSERT_EQ(stage("u2", 1, 1), 200) << "10,000 staged: at the cap";
    // One past it: the oldest upload (u0) makes room, the next oldest (u1) stays.
    ASSERT_EQ(Part(batch("u2c", 1), "u2", 2, false, nullptr, "forced").status, 200);
    EXPECT_EQ(Part(batch("u0c", 1), "u0", 2, true, nullptr, "forced").status, 404) << "u0 is gone";
    ASSERT_EQ(Part(batch("u1c", 1), "u1", 99, true, nullptr, "forced").status, 200) << "u1 is whole";
    ASSERT_EQ(Part(batch("u2d", 1), "u2", 3, true, nullptr, "forced").status, 200);

    // An upload that alone would pass the cap has nothing older to give way to.
    ASSERT_EQ(stage("u3", 1, 100), 200) << "the commits gave their room back";
    Response over = Part(batch("u3x", 1), "u3", 101, false, nullptr, "forced");
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(FieldOf(over), "items");
}

// Staged batches live in memory: a restart loses them, the commit answers 404 as for any
// batch not held (the game then sends the whole upload again, under a new id), and what was
// current stays as it was.
TEST_F(CloudUploadTest, BatchesStagedBeforeARestartAreGoneAndTheUploadSentAgainCommits) {
    ASSERT_EQ(Save(json::array({{{"key", "save_a"}, {"value", "0"}}})).status, 200);
    const std::string lock = Locks(Load()).at("save_a");
    auto upload = [&](const std::string& id, bool commit) {
        Response r = Part(json::array({{{"key", "save_a"}, {"value", "1"}, {"writeLock", lock}}}), id, 1, false);
        if (r.status != 200) return r;
        r = Part(json::array({{{"key", "save_b"}, {"value", "2"}}}), id, 2, false);
        if (r.status != 200 || !commit) return r;
        return Part(json::array({{{"key", "manifest"}, {"value", "m"}}}), id, 3, true, json::array({"save_old"}));
    };
    ASSERT_EQ(upload("u1", false).status, 200);
    OpenServices();
    Response lost = Part(json::array({{{"key", "manifest"}, {"value", "m"}}}), "u1", 3, true, json::array({"save_old"}));
    EXPECT_EQ(lost.status, 404) << lost.body;
    EXPECT_EQ(json::parse(lost.body)["reason"], "not found");
    EXPECT_EQ(All(), (std::map<std::string, std::string>{{"save_a", "0"}}));

    Response again = upload("u2", true);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(json::parse(again.body)["results"].size(), 3u);
    EXPECT_EQ(All(), (std::map<std::string, std::string>{{"manifest", "m"}, {"save_a", "1"}, {"save_b", "2"}}));
}

// A commit's answer lost on the way: the game sends the commit again with its request id and
// is answered as the first time, though its staged batches went with the first commit.
TEST_F(CloudUploadTest, ACommitSentAgainWithItsRequestIdAnswersItsFirstLocks) {
    ASSERT_EQ(Part(json::array({{{"key", "save_a"}, {"value", "1"}}}), "u1", 1, false, nullptr, "guarded", "r1").status, 200);
    Response first = Part(json::array({{{"key", "save_m"}, {"value", "m"}}}), "u1", 2, true, nullptr, "guarded", "r2");
    ASSERT_EQ(first.status, 200) << first.body;
    Response again = Part(json::array({{{"key", "save_m"}, {"value", "m"}}}), "u1", 2, true, nullptr, "guarded", "r2");
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(json::parse(again.body)["results"], json::parse(first.body)["results"]);
}

// The memory all players' staged batches take is bounded: past it a batch is answered 503
// (the game tries again later), and a commit, a batch sent again and the hourly drop each
// give their room back.
TEST_F(CloudUploadTest, StagedMemoryIsBoundedAndGivenBackByTheCommitARetryAndTheHourlyDrop) {
    auto batch = [](const std::string& prefix) {
        json items = json::array();
        for (int i = 0; i < 10; ++i) items.push_back({{"key", fmt::format("{}_{}", prefix, i)}, {"value", std::string(10000, 'v')}});
        return items;
    };
    std::string otherId;
    const std::string other = SignIn(otherId);
    auto stageAs = [&](const std::string* token, const std::string& upload, int number) {
        json body{{"mode", "forced"}, {"items", batch(fmt::format("{}b{}", upload, number))}, {"uploadId", upload},
                  {"batch", number}, {"commit", false}};
        return Send("POST", "/v1/cloud/items", body.dump(), token).status;
    };
    // Room for three such batches in all (about 100 kB each with what the server keeps beside
    // them), whoever stages them.
    live_->sqlite().LimitStagedMemory(350'000);
    ASSERT_EQ(stageAs(nullptr, "u1", 1), 200);
    ASSERT_EQ(stageAs(&other, "o1", 1), 200);
    ASSERT_EQ(stageAs(nullptr, "u1", 2), 200);
    Response busy = Part(batch("u1b3"), "u1", 3, false, nullptr, "forced");
    EXPECT_EQ(busy.status, 503) << busy.body;
    EXPECT_EQ(stageAs(&other, "o1", 2), 503) << "the bound is the server's, not a player's";
    EXPECT_EQ(stageAs(nullptr, "u1", 2), 200) << "a batch sent again takes only its own room";

    ASSERT_EQ(Part(json::array({{{"key", "save_m"}, {"value", "m"}}}), "u1", 3, true, nullptr, "forced").status, 200);
    EXPECT_EQ(stageAs(&other, "o1", 2), 200) << "the commit gave its batches' room back";
    EXPECT_EQ(stageAs(&other, "o1", 3), 200);
    EXPECT_EQ(stageAs(nullptr, "u2", 1), 503);
    nowMs_ += services::Store::kStagedUploadKeptMs + 1;
    EXPECT_EQ(stageAs(nullptr, "u2", 1), 200) << "the hourly drop gave o1's room back";
}

TEST_F(CloudUploadTest, UploadFieldsAreChecked) {
    struct Case {
        json body;
        const char* field;
    } cases[] = {
        {{{"items", json::array({{{"key", "a"}, {"value", "1"}}})}, {"uploadId", "bad id"}, {"batch", 1}}, "uploadId"},
        {{{"items", json::array({{{"key", "a"}, {"value", "1"}}})}, {"uploadId", "u"}}, "batch"},
        {{{"items", json::array({{{"key", "a"}, {"value", "1"}}})}, {"uploadId", "u"}, {"batch", 0}}, "batch"},
        {{{"items", json::array({{{"key", "a"}, {"value", "1"}}})}, {"uploadId", "u"}, {"batch", 1}, {"commit", "yes"}}, "commit"},
        {{{"items", json::array({{{"key", "a"}, {"value", "1"}}})}, {"uploadId", "u"}, {"batch", 1}, {"deletes", json::array({"b"})}},
         "deletes"},
        {{{"items", json::array({{{"key", "a"}, {"value", "1"}}})}, {"deletes", json::array({"no good"})}}, "key"},
    };
    for (const Case& c : cases) {
        Response r = Send("POST", "/v1/cloud/items", c.body.dump());
        EXPECT_EQ(r.status, 400) << c.body.dump();
        EXPECT_EQ(FieldOf(r), c.field) << c.body.dump();
    }
}
