#pragma once
// A cloud save's body ({"mode","requestId","items":[{"key","value","writeLock"?}],
// "uploadId"?,"batch"?,"commit"?,"deletes"?}) read into its parts. The bodies the game
// sends are read in one pass straight from the text; any other body (a fault, an unknown
// field, an escape or a byte this pass does not take) is read the general way, which
// names the field at fault, so both ways accept and refuse the same bodies.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Router.h"
#include "server/Store.h"

namespace services {

constexpr size_t kMaxCloudKeyChars = 255;
constexpr size_t kMaxCloudItemsPerSave = 100;
constexpr size_t kMaxCloudValueBytes = 512 * 1024;
constexpr size_t kMaxCloudIdChars = 64;
constexpr int64_t kMaxCloudBatchesPerUpload = 10000;
constexpr size_t kMaxCloudDeletesPerSave = 10000;

struct CloudSaveBody {
    std::vector<CloudWrite> items;
    bool forced = false;
    std::string requestId;
    std::string uploadId;  // empty: not part of an upload
    int batch = 0;
    bool commit = true;  // false: the batch is only staged
    std::vector<std::string> deletes;
};

// 1-255 letters, digits, "-" and "_".
bool ValidCloudKey(std::string_view key);
// The 400 naming "key".
Response BadCloudKey();

// The body of at most maxBytes as a save: nullopt when it reads, else the answer (413, or 400 naming the field).
std::optional<Response> ReadCloudSave(const Request& request, size_t maxBytes, CloudSaveBody& out);

// 413 naming the field.
Response CloudTooLarge(std::string_view field, std::string_view message);

// The one-pass reader alone: false when the body is not one it takes (the caller reads it the general way).
bool ReadPlainCloudSave(std::string_view body, CloudSaveBody& out);
// The general reader alone.
std::optional<Response> ReadCloudSaveAsJson(const Request& request, size_t maxBytes, CloudSaveBody& out);

}  // namespace services
