/*
 * Builds the JSON answers for refused requests. BadField narrows to ServiceError, which takes the
 * reason's words from ReasonName and its number from the enum value, so both always describe the
 * same reason.
 */
#include "server/ServiceError.h"

#include <nlohmann/json.hpp>

namespace services {

// The fallback after the switch answers for a number cast to Reason that matches no enumerator.
std::string_view ReasonName(Reason reason) {
    switch (reason) {
        case Reason::InvalidArgument: return "invalid argument";
        case Reason::Unauthorized: return "unauthorized";
        case Reason::NotFound: return "not found";
        case Reason::EntryNotFound: return "entry not found";
        case Reason::ScoreSubmissionRequired: return "score submission required";
        case Reason::ServerError: return "server error";
        case Reason::AlreadyRedeemed: return "already redeemed";
        case Reason::Expired: return "expired";
        case Reason::WriteConflict: return "write conflict";
        case Reason::AccountAlreadyLinked: return "account already linked";
        case Reason::RequestMismatch: return "request mismatch";
        case Reason::TooManyRequests: return "too many requests";
    }
    return "server error";
}

// Keys keep the order they are set in, because the body is an ordered_json. "details" is left out
// altogether when there are none, rather than sent as an empty list.
Response ServiceError(int status, Reason reason, std::string_view message, const std::vector<FieldProblem>& details) {
    nlohmann::ordered_json body;
    body["error"] = message;
    body["reason"] = ReasonName(reason);
    body["code"] = static_cast<int>(reason);
    if (!details.empty()) {
        auto& list = body["details"] = nlohmann::ordered_json::array();
        for (const auto& d : details) list.push_back({{"field", d.field}, {"messages", d.messages}});
    }
    // Messages may quote what a client sent: a bad byte must not fail the answer.
    return Json(status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The message goes in twice: as "error" and as the only entry under the field's "messages".
Response BadField(std::string_view field, std::string_view message) {
    return ServiceError(400, Reason::InvalidArgument, message, {{std::string(field), {std::string(message)}}});
}

}  // namespace services
