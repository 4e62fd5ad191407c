#pragma once
// What the routes share: who is calling (the session token, never the body),
// bounded JSON bodies whose faults name the field, and the entry's JSON form.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/Router.h"
#include "server/Services.h"

namespace services {

using JsonValue = nlohmann::ordered_json;

// Lower-case hex of the SHA-256 of the text (how a session token is kept).
std::string Sha256Hex(std::string_view text);
// count random bytes as lower-case hex.
std::string RandomHex(const ServiceEnv& env, size_t count);

constexpr size_t kTokenBytes = 32;  // 64 hex digits on the wire
constexpr size_t kPlayerIdBytes = 12;

// The caller from "Authorization: Bearer <token>": the player, or the 401 (500) to answer.
std::optional<Response> Authenticate(const Request& request, const ServiceEnv& env, PlayerRecord& player);

// The body as a JSON object of at most maxBytes: 413 when larger; 400 naming the
// field whose value does not read (or "body") otherwise.
std::optional<Response> ReadJsonObject(const Request& request, size_t maxBytes, JsonValue& out);

// {"playerId","playerName","rank","score","metadata"?,"updatedTime"}; the metadata as stored.
std::string EntryJson(const EntryRecord& entry);
// The same text added to the end of out (a page builds its body in one buffer).
void AppendEntryJson(std::string& out, const EntryRecord& entry);
// A JSON string literal, invalid UTF-8 replaced.
std::string Quote(std::string_view text);
// The same literal added to the end of out.
void AppendQuoted(std::string& out, std::string_view text);

}  // namespace services
