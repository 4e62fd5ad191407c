/*
 * Turns a request into a known player and a bounded JSON body, and writes records back out as JSON
 * text. Authenticate and ReadJsonObject share one convention: an empty optional means go on, a
 * filled one is the response to answer with, and the out-parameter counts only in the first case.
 * Bodies are read twice, first by an event parser that builds no value and stops at too much
 * nesting, then by the parser that builds one. Entries are appended straight to a string without
 * making a JSON value, except for text that needs escaping.
 */
#include "server/RouteSupport.h"

#include <openssl/evp.h>

#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "server/HttpDate.h"
#include "server/ServiceError.h"

namespace services {

namespace {

// The outermost object is level one, so {"a":[...]} may hold 15 arrays inside one another; the
// sixteenth brings the depth to 17 and stops the parse.
constexpr int kMaxDepth = 16;

std::string Hex(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        // The high four bits come first: byte 0xaf gives "af".
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

bool IsLowerHex(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Walks the body once to learn which top-level field a fault sits in, and how deep it nests.
class FieldFinder : public nlohmann::json_sax<JsonValue> {
public:
    std::string field;  // the top-level key whose value is being read
    int depth = 0;
    int deepest = 0;
    std::string faultField;
    bool tooDeep = false;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t& k) override {
        // Deeper keys are ignored, so a fault in {"a":{"b":tru}} is reported against "a".
        if (depth == 1) field = k;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // For {"a":1,"b":tru} the value 1 clears "a", the next key sets "b", and the fault names
        // "b". Outside an object, or between two fields, there is no current field and "body"
        // stands in.
        faultField = depth >= 1 && !field.empty() ? field : "body";
        return false;
    }

private:
    bool Value() {
        // A value finished at depth 1 ends its field, so a comma missing after it is not blamed on
        // that field.
        if (depth == 1) field.clear();
        return true;
    }
    bool Open() {
        deepest = std::max(deepest, ++depth);
        if (depth > kMaxDepth) {
            // sax_parse returns false both for bad syntax and for a handler that stops it; this
            // flag tells the two apart.
            tooDeep = true;
            faultField = depth > 1 && !field.empty() ? field : "body";
            return false;
        }
        return true;
    }
    bool Close() {
        // The depth drops first, so closing a container directly under the top level counts there
        // as a finished value and clears the field.
        --depth;
        return Value();
    }
};

}  // namespace

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives an empty string; a successful one gives 64 digits.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return Hex(digest, length);
}

std::string RandomHex(const ServiceEnv& env, size_t count) {
    std::vector<unsigned char> bytes(count);
    env.randomBytes(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size());
}

std::optional<Response> Authenticate(const Request& request, const ServiceEnv& env, PlayerRecord& player) {
    std::string_view header = request.Header("Authorization");
    if (header.empty()) return ServiceError(401, Reason::Unauthorized, "sign in first: no session token");
    constexpr std::string_view kBearer = "Bearer ";
    // The scheme must match exactly, case and single space included. Any other header leaves the
    // token empty, and the length check below refuses it.
    std::string_view token = header.starts_with(kBearer) ? header.substr(kBearer.size()) : std::string_view();
    // A token is the server's own 64 hex digits; anything else cannot be one.
    if (token.size() != kTokenBytes * 2 || !IsLowerHex(token))
        return ServiceError(401, Reason::Unauthorized, "unknown session token");
    // The store is asked for the token's hash, not the token. A storage failure stays a 500, so a
    // client is not told that its session is unknown when the lookup itself broke.
    switch (env.store->PlayerByToken(Sha256Hex(token), player)) {
        case Lookup::Found: return std::nullopt;
        case Lookup::Failed: return ServiceError(500, Reason::ServerError, "storage failed");
        default: return ServiceError(401, Reason::Unauthorized, "unknown session token");
    }
}

std::optional<Response> ReadJsonObject(const Request& request, size_t maxBytes, JsonValue& out) {
    if (request.body.size() > maxBytes) return Error(413, "body too large");
    FieldFinder finder;
    // This pass must come before the one that builds the value: it bounds the nesting and learns
    // the field name, which the second parse does not report.
    if (!JsonValue::sax_parse(request.body, &finder) || finder.tooDeep) {
        const std::string field = finder.faultField.empty() ? "body" : finder.faultField;
        if (finder.tooDeep) return BadField(field, fmt::format("{} nests deeper than {} levels", field, kMaxDepth));
        return BadField(field, field == "body" ? "the body is not a JSON object"
                                               : fmt::format("{} is not a JSON value", field));
    }
    out = JsonValue::parse(request.body, nullptr, false);
    // Valid JSON that is not an object, such as [1], passes the first walk and is refused here.
    if (out.is_discarded() || !out.is_object()) return BadField("body", "the body is not a JSON object");
    return std::nullopt;
}

std::string Quote(std::string_view text) {
    // The replace handler matters: the default one throws on invalid UTF-8.
    return JsonValue(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendQuoted(std::string& out, std::string_view text) {
    // Printable ASCII with nothing to escape goes out as it is; anything else takes the
    // general writer, which escapes and replaces invalid UTF-8.
    for (unsigned char c : text) {
        // Bytes from 0x7f up leave the short path, so UTF-8 text is checked by the library even
        // when it is valid. Nothing has been appended yet, so returning here leaves no
        // half-written literal.
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            out += Quote(text);
            return;
        }
    }
    out += '"';
    out.append(text);
    out += '"';
}

void AppendEntryJson(std::string& out, const EntryRecord& e) {
    out += "{\"playerId\":";
    AppendQuoted(out, e.playerId);
    out += ",\"playerName\":";
    AppendQuoted(out, e.playerName);
    out += ",\"rank\":";
    char number[64];
    auto end = std::to_chars(number, number + sizeof number, e.rank).ptr;
    out.append(number, end);
    out += ",\"score\":";
    // JSON has no form for infinity or NaN.
    if (std::isfinite(e.score)) {
        // The JSON writer's own shortest form ("12.0", "1.5e+20"), without making a value.
        end = nlohmann::detail::to_chars(number, number + sizeof number, e.score);
        // No terminator is written after the digits, so the returned end pointer bounds the text.
        out.append(number, end);
    } else {
        out += "null";  // as the JSON writer says it
    }
    // Stored metadata was written by the score route as compact JSON: it goes out as it is.
    if (!e.metadata.empty()) {
        out += ",\"metadata\":";
        out += e.metadata;
    }
    out += ",\"updatedTime\":\"";
    AppendIsoUtc(out, e.updatedMs);
    out += "\"}";
}

std::string EntryJson(const EntryRecord& e) {
    std::string out;
    out.reserve(160 + e.playerName.size() + e.metadata.size());
    AppendEntryJson(out, e);
    return out;
}

}  // namespace services
