// A cloud save's body read in one pass gives what the general JSON reader gives, or
// declines the body so the general reader answers (and names the field at fault).
#include "server/CloudSaveBody.h"

#include <gtest/gtest.h>

#include <string>
#include <optional>
#include <tuple>
#include <vector>

namespace {

using services::CloudSaveBody;

// Wraps the text in the request that ReadCloudSaveAsJson takes, while ReadPlainCloudSave is handed
// the bare text, so both readers work on the same bytes.
services::Request Body(std::string text) {
    services::Request r;
    r.method = "POST";
    r.path = "/v1/cloud/items";
    r.body = std::move(text);
    return r;
}

// Flattens a body into one tuple so that a single EXPECT_EQ compares it whole, with the items in
// order and an absent lock distinct from lock 0. A field added to CloudSaveBody has to be added
// here as well, or the two readers could differ in it and the tests would still pass.
auto Parts(const CloudSaveBody& b) {
    std::vector<std::tuple<std::string, std::string, std::optional<int64_t>>> items;
    for (const auto& i : b.items) items.emplace_back(i.key, i.value, i.lock);
    return std::tuple(items, b.forced, b.requestId, b.uploadId, b.batch, b.commit, b.deletes);
}

TEST(CloudSaveBody, TheOnePassReadsWhatTheGeneralReaderReads) {
    // Bodies the one pass must accept. Between them they put the fields in different orders, give
    // value before key, leave optional fields out, and use spaces, escapes, an empty value and an
    // empty deletes list.
    const std::string taken[] = {
        R"({"mode":"guarded","items":[{"key":"a","value":"1"}]})",
        R"({"batch":3,"commit":false,"items":[{"key":"save_a","value":"x","writeLock":"12"},{"key":"b-2","value":""}],"mode":"forced","requestId":"r1","uploadId":"u-1"})",
        R"({"batch":2,"commit":true,"deletes":["k1","k2"],"items":[{"value":"v","key":"m"}],"uploadId":"u"})",
        R"( { "items" : [ { "key" : "a" , "value" : "q\"uote\\ back\/slash\n\t\r\b\f" } ] , "deletes" : [ ] } )",
        R"({"items":[{"key":"a","value":"{\"keys\":[1,2],\"x\":\"y\"}"}],"batch":-4,"commit":true})",  // batch without an upload: unread
        R"({"uploadId":"u","batch":10000,"items":[{"key":"a","value":"1"}]})",
    };
    for (const std::string& text : taken) {
        CloudSaveBody fast, general;
        ASSERT_TRUE(services::ReadPlainCloudSave(text, fast)) << text;
        // The general reader returns a refusal when it has one, so an empty optional means it took
        // the body and general is filled.
        ASSERT_FALSE(services::ReadCloudSaveAsJson(Body(text), 1 << 20, general).has_value()) << text;
        EXPECT_EQ(Parts(fast), Parts(general)) << text;
    }
}

TEST(CloudSaveBody, AnythingElseGoesTheGeneralWay) {
    // Faults the general reader names, and well-formed bodies the one pass leaves to it.
    const std::string declined[] = {
        R"({"items":[]})",
        R"({"items":[{"key":"a"}]})",
        R"({"items":[{"key":"a b","value":"1"}]})",
        R"({"items":[{"key":"a","value":"1","writeLock":"-1"}]})",
        R"({"items":[{"key":"a","value":"1","writeLock":12}]})",
        R"({"items":[{"key":"a","value":"1"}],"mode":"loose"})",
        R"({"items":[{"key":"a","value":"1"}],"requestId":"no good"})",
        R"({"items":[{"key":"a","value":"1"}],"uploadId":"u"})",
        R"({"items":[{"key":"a","value":"1"}],"uploadId":"u","batch":0})",
        R"({"items":[{"key":"a","value":"1"}],"uploadId":"u","batch":1.0})",
        R"({"items":[{"key":"a","value":"1"}],"uploadId":"u","batch":01})",
        R"({"items":[{"key":"a","value":"1"}],"uploadId":"u","batch":1,"deletes":["b"]})",
        R"({"items":[{"key":"a","value":"1"}],"deletes":["no good"]})",
        R"({"items":[{"key":"a","value":"1"},]})",
        R"({"items":[{"key":"a","value":"1"}]} x)",
        R"({"items":[{"key":"a","value":"1"}])",
        R"({"items":[{"key":"a","value":"1\u00e9"}]})",
        "{\"items\":[{\"key\":\"a\",\"value\":\"caf\xc3\xa9\"}]}",
        "{\"items\":[{\"key\":\"a\",\"value\":\"tab\there\"}]}",
        R"({"items":[{"key":"a","value":"1","other":2}]})",
        R"({"items":[{"key":"a","value":"1"}],"other":true})",
        R"({"items":[{"key":"a","value":"1"}],"mode":null})",
        R"({"items":[{"key":"a","value":"1","key":"b"}]})",
        R"({"mode":"forced","mode":"guarded","items":[{"key":"a","value":"1"}]})",
        R"([{"key":"a","value":"1"}])",
        "",
    };
    for (const std::string& text : declined) {
        // A fresh body for each text, so that the emptiness check below speaks of this read alone
        // and not of an earlier case.
        CloudSaveBody fast;
        EXPECT_FALSE(services::ReadPlainCloudSave(text, fast)) << text;
        EXPECT_TRUE(fast.items.empty()) << "a declined read leaves nothing behind: " << text;
    }
    // 100 items are one save; 101 are not, either way.
    std::string hundred = R"({"items":[)";
    for (int i = 0; i < 101; ++i) {
        // Turn 100 runs its check before appending, when the string holds k0 to k99: exactly 100
        // items once closed. The same turn then adds k100, so the checks after the loop see 101.
        if (i == 100) {
            CloudSaveBody fast;
            EXPECT_TRUE(services::ReadPlainCloudSave(hundred + "]}", fast));
            EXPECT_EQ(fast.items.size(), 100u);
        }
        hundred += (i ? "," : "") + std::string(R"({"key":"k)") + std::to_string(i) + R"(","value":"v"})";
    }
    CloudSaveBody fast, general;
    EXPECT_FALSE(services::ReadPlainCloudSave(hundred + "]}", fast));
    // Here a value is the refusal itself: the general reader has to turn down 101 items too, not
    // take what the one pass declined.
    EXPECT_TRUE(services::ReadCloudSaveAsJson(Body(hundred + "]}"), 1 << 20, general).has_value());
}

}  // namespace
