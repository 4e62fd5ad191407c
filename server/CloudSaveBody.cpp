/*
 * Turns the body of a cloud save into a CloudSaveBody, checking every field on the way.
 * ReadCloudSave first tries PlainReader, which walks the bytes once and builds no JSON tree. When
 * that says no, the body is read again from the start through the JSON library, which accepts more
 * spellings and words the answer for a bad field. Both ways share the limits and the key, id and
 * lock checks, so a rule changed in one reader must be changed in the other, or the result would
 * depend on how the body was spelled.
 */
#include "server/CloudSaveBody.h"

#include <array>
#include <charconv>

#include <fmt/format.h>

#include "server/RouteSupport.h"
#include "server/ServiceError.h"

namespace services {

namespace {

// Plain ranges do not depend on the locale and refuse all bytes outside ASCII, so in an accepted
// key or id the byte count is also the character count.
bool KeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool ValidId(std::string_view id) {
    bool valid = !id.empty() && id.size() <= kMaxCloudIdChars;
    for (char c : id) valid &= KeyCharacter(c);
    return valid;
}

// Eighteen digits at most always fit an int64_t, so overflow cannot arise. from_chars skips no
// spaces and takes no plus sign, and the end test refuses a tail: "42" gives 42, while "42a", "
// 42" and "-1" give nullopt.
std::optional<int64_t> ParseLock(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

Response BadId(const char* field) {
    return BadField(field, fmt::format("{} must be 1 to {} letters, digits, \"-\" and \"_\"", field, kMaxCloudIdChars));
}

// A null field counts as absent throughout. batch and commit are looked at only beside an
// uploadId; without one, commit keeps the value a fresh CloudSaveBody has. With one, commit is
// false unless sent as true, so the batch is only staged.
std::optional<Response> ReadUploadPart(const JsonValue& body, CloudSaveBody& part) {
    if (auto id = body.find("uploadId"); id != body.end() && !id->is_null()) {
        if (!id->is_string() || !ValidId(id->get_ref<const std::string&>())) return BadId("uploadId");
        part.uploadId = id->get<std::string>();
        auto batch = body.find("batch");
        if (batch == body.end() || !batch->is_number_integer() || batch->get<int64_t>() < 1 ||
            batch->get<int64_t>() > kMaxCloudBatchesPerUpload)
            return BadField("batch", fmt::format("batch must be a number from 1 to {}", kMaxCloudBatchesPerUpload));
        part.batch = static_cast<int>(batch->get<int64_t>());
        part.commit = false;
        if (auto commit = body.find("commit"); commit != body.end() && !commit->is_null()) {
            if (!commit->is_boolean()) return BadField("commit", "commit must be true or false");
            part.commit = commit->get<bool>();
        }
    }
    if (auto list = body.find("deletes"); list != body.end() && !list->is_null()) {
        // Reads the commit settled above, so this block must stay after the uploadId one. An
        // uploadId with batch 2, no commit and a deletes list is refused here, even if the list is
        // empty.
        if (!part.commit) return BadField("deletes", "deletes go with the upload's commit");
        if (!list->is_array() || list->size() > kMaxCloudDeletesPerSave)
            return BadField("deletes", fmt::format("deletes must be a list of at most {} keys", kMaxCloudDeletesPerSave));
        for (const auto& key : *list) {
            if (!key.is_string() || !ValidCloudKey(key.get_ref<const std::string&>())) return BadCloudKey();
            part.deletes.push_back(key.get<std::string>());
        }
    }
    return std::nullopt;
}

// Fills out as it goes, so after a returned fault out may be half filled and must not be used. An
// absent mode leaves forced as a fresh CloudSaveBody has it.
std::optional<Response> ReadItems(const JsonValue& body, CloudSaveBody& out) {
    if (auto mode = body.find("mode"); mode != body.end() && !mode->is_null()) {
        if (!mode->is_string() || (*mode != "guarded" && *mode != "forced"))
            return BadField("mode", "mode must be \"guarded\" or \"forced\"");
        out.forced = *mode == "forced";
    }
    if (auto id = body.find("requestId"); id != body.end() && !id->is_null()) {
        if (!id->is_string()) return BadField("requestId", "requestId must be a text");
        out.requestId = id->get<std::string>();
        if (!ValidId(out.requestId)) return BadId("requestId");
    }
    auto list = body.find("items");
    // Holds for a commit too: an upload's last batch must carry at least one item, even if it
    // mainly brings deletes.
    if (list == body.end() || !list->is_array() || list->empty())
        return BadField("items", "items must be a list of at least one item");
    if (list->size() > kMaxCloudItemsPerSave)
        return BadField("items", fmt::format("at most {} items in one save", kMaxCloudItemsPerSave));
    for (const auto& item : *list) {
        if (!item.is_object()) return BadField("items", "each item must be an object");
        auto key = item.find("key");
        // The order counts: get_ref throws when the value is not a text, so is_string has to be
        // asked first.
        if (key == item.end() || !key->is_string() || !ValidCloudKey(key->get_ref<const std::string&>()))
            return BadCloudKey();
        auto value = item.find("value");
        if (value == item.end() || !value->is_string()) return BadField("value", "value must be a text");
        // The size is that of the decoded text, so an escaped newline counts as one byte, as it
        // does in PlainReader.
        if (value->get_ref<const std::string&>().size() > kMaxCloudValueBytes)
            return CloudTooLarge("value", fmt::format("a value may be at most {} bytes", kMaxCloudValueBytes));
        CloudWrite write{key->get<std::string>(), value->get<std::string>(), std::nullopt};
        // No lock stays nullopt, which is not the same as a lock of 0. A lock that was sent but
        // does not parse is a fault, so it cannot pass for an item sent without one.
        if (auto lock = item.find("writeLock"); lock != item.end() && !lock->is_null()) {
            if (!lock->is_string()) return BadField("writeLock", "writeLock must be a text");
            write.lock = ParseLock(lock->get_ref<const std::string&>());
            if (!write.lock) return BadField("writeLock", "writeLock is not one the store handed out");
        }
        out.items.push_back(std::move(write));
    }
    return std::nullopt;
}

// Bytes a string may hold without a second look: printable ASCII but the quote and the
// backslash. Control bytes are not JSON; other bytes need their UTF-8 checked: both go
// the general way.
constexpr std::array<bool, 256> kPlainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// One pass over the text, taking only what a well-formed save holds; every check the
// general reader makes is made here too, as a plain yes or no.
class PlainReader {
public:
    // Keeps pointers into the text and copies nothing, so the text must outlive the reader.
    explicit PlainReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Takes the fields in any order. False means only that this reader does not take the text, and
    // out may then be half filled. An empty object fails, since the loop wants a name first, and
    // so does a comma before the closing brace.
    bool Read(CloudSaveBody& out) {
        enum Field { kMode = 1, kRequestId = 2, kItems = 4, kUploadId = 8, kBatch = 16, kCommit = 32, kDeletes = 64 };
        int seen = 0;
        // Held aside until the whole object is read, because batch and commit may come before the
        // uploadId that gives them meaning.
        int64_t batch = 0;
        bool commit = false;
        std::string name;
        if (!Take('{')) return false;
        do {
            if (!Take('"') || !String(name) || !Take(':')) return false;
            int field;
            if (name == "mode") {
                std::string mode;
                if (!Take('"') || !String(mode) || (mode != "guarded" && mode != "forced")) return false;
                out.forced = mode == "forced";
                field = kMode;
            } else if (name == "requestId") {
                if (!Take('"') || !String(out.requestId) || !ValidId(out.requestId)) return false;
                field = kRequestId;
            } else if (name == "items") {
                if (!Items(out.items)) return false;
                field = kItems;
            } else if (name == "uploadId") {
                if (!Take('"') || !String(out.uploadId) || !ValidId(out.uploadId)) return false;
                field = kUploadId;
            } else if (name == "batch") {
                if (!Integer(batch)) return false;
                field = kBatch;
            } else if (name == "commit") {
                if (!Boolean(commit)) return false;
                field = kCommit;
            } else if (name == "deletes") {
                if (!Keys(out.deletes)) return false;
                field = kDeletes;
            } else {
                return false;
            }
            // A repeated field is left to the JSON library. With mode sent twice, seen already
            // holds 1 when field is 1 again, so the test is true.
            if (seen & field) return false;
            seen |= field;
        } while (Take(','));
        if (!Take('}')) return false;
        Space();
        // Space may follow the closing brace, but nothing else. The items test catches a body that
        // has no items field at all.
        if (p_ != end_ || out.items.empty()) return false;
        if (seen & kUploadId) {
            if (!(seen & kBatch) || batch < 1 || batch > kMaxCloudBatchesPerUpload) return false;
            out.batch = static_cast<int>(batch);
            out.commit = (seen & kCommit) && commit;
        } else {
            out.batch = 0;
            out.commit = true;
        }
        // Commit is final only here, so deletes are judged last, wherever they stood in the text.
        return !(seen & kDeletes) || out.commit;
    }

private:
    void Space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    // Skips space first and leaves any other byte in place, so a failed Take can serve as a
    // question, as in the loops that run while a comma follows.
    bool Take(char c) {
        Space();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    // The rest of a string whose opening quote was taken.
    bool String(std::string& out) {
        // Runs of plain bytes are copied in one piece. The index is cast to unsigned char because
        // a signed char above 0x7F would be negative.
        const char* start = p_;
        while (p_ < end_ && kPlainBytes[static_cast<unsigned char>(*p_)]) ++p_;
        // assign drops the earlier content, which lets callers reuse one string for many names.
        out.assign(start, p_);
        for (;;) {
            if (p_ == end_) return false;
            if (*p_ == '"') {
                ++p_;
                return true;
            }
            // Stops at a control or non-ASCII byte, and at a backslash that ends the text. For
            // a\nb the loop has "a", adds a newline here and then appends the run "b".
            if (*p_ != '\\' || ++p_ == end_) return false;
            switch (*p_) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false;  // \u and anything else: the general way
            }
            start = ++p_;
            while (p_ < end_ && kPlainBytes[static_cast<unsigned char>(*p_)]) ++p_;
            out.append(start, p_);
        }
    }
    bool Integer(int64_t& out) {
        Space();
        const char* start = p_;
        if (p_ < end_ && *p_ == '-') ++p_;
        const char* digits = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        const size_t count = static_cast<size_t>(p_ - digits);
        // Leading zeros are not JSON, and 18 digits cannot overflow an int64_t: 10 passes, 010
        // does not.
        if (count == 0 || count > 18 || (count > 1 && *digits == '0')) return false;
        if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
        return std::from_chars(start, p_, out).ec == std::errc();
    }
    bool Word(std::string_view word) {
        // The length is compared first so that the view stays inside the text. What follows the
        // word is not looked at: in "truex" the caller's next Take fails on the x.
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }
    bool Boolean(bool& out) {
        Space();
        if (Word("true")) {
            out = true;
            return true;
        }
        out = false;
        return Word("false");
    }
    bool Items(std::vector<CloudWrite>& items) {
        // An empty list is refused here, as in ReadItems, while Keys accepts one.
        if (!Take('[') || Take(']')) return false;
        std::string name, lock;
        do {
            if (items.size() == kMaxCloudItemsPerSave || !Take('{')) return false;
            // The reference holds for this round only, as the next emplace_back may move the
            // items.
            CloudWrite& item = items.emplace_back();
            int seen = 0;  // 1 key, 2 value, 4 writeLock
            do {
                // All three item fields are texts, so the opening quote of the value is taken here
                // too. A null writeLock therefore goes the general way.
                if (!Take('"') || !String(name) || !Take(':') || !Take('"')) return false;
                int field;
                if (name == "key") {
                    if (!String(item.key) || !ValidCloudKey(item.key)) return false;
                    field = 1;
                } else if (name == "value") {
                    if (!String(item.value) || item.value.size() > kMaxCloudValueBytes) return false;
                    field = 2;
                } else if (name == "writeLock") {
                    if (!String(lock) || !(item.lock = ParseLock(lock))) return false;
                    field = 4;
                } else {
                    return false;
                }
                if (seen & field) return false;
                seen |= field;
            } while (Take(','));
            // Key and value are required, the lock is not: all three make 7, and 7 & 3 is 3, but
            // key and lock alone make 5, and 5 & 3 is 1.
            if (!Take('}') || (seen & 3) != 3) return false;
        } while (Take(','));
        return Take(']');
    }
    bool Keys(std::vector<std::string>& keys) {
        if (!Take('[')) return false;
        if (Take(']')) return true;
        do {
            // The cap is tested before a key is added, so a full list may still end but not grow.
            if (keys.size() == kMaxCloudDeletesPerSave || !Take('"')) return false;
            if (!String(keys.emplace_back()) || !ValidCloudKey(keys.back())) return false;
        } while (Take(','));
        return Take(']');
    }

    const char* p_;
    const char* end_;
};

}  // namespace

bool ValidCloudKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxCloudKeyChars) return false;
    for (char c : key)
        if (!KeyCharacter(c)) return false;
    return true;
}

Response BadCloudKey() {
    return BadField("key", fmt::format("key must be 1 to {} letters, digits, \"-\" and \"_\"", kMaxCloudKeyChars));
}

// Answers 413, not the 400 of a malformed field, and gives the message twice: as the error and in
// the details under the field's name.
Response CloudTooLarge(std::string_view field, std::string_view message) {
    return ServiceError(413, Reason::InvalidArgument, message, {{std::string(field), {std::string(message)}}});
}

// Clears out before the try and again after a failed one, so nothing half read is left behind.
// False asks for the general way and is no verdict on the save.
bool ReadPlainCloudSave(std::string_view body, CloudSaveBody& out) {
    out = {};
    if (PlainReader(body).Read(out)) return true;
    out = {};
    return false;
}

std::optional<Response> ReadCloudSaveAsJson(const Request& request, size_t maxBytes, CloudSaveBody& out) {
    out = {};
    JsonValue body;
    if (auto bad = ReadJsonObject(request, maxBytes, body)) return bad;
    // Items are checked before the upload part, so with faults in both the answer names the one in
    // the items.
    if (auto bad = ReadItems(body, out)) return bad;
    return ReadUploadPart(body, out);
}

std::optional<Response> ReadCloudSave(const Request& request, size_t maxBytes, CloudSaveBody& out) {
    // The plain reader knows no size limit, so the body is measured before it runs.
    if (request.body.size() > maxBytes) return Error(413, "body too large");
    if (ReadPlainCloudSave(request.body, out)) return std::nullopt;
    return ReadCloudSaveAsJson(request, maxBytes, out);
}

}  // namespace services
