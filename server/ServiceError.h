#pragma once
// The services' refusals: an HTTP status, a reason name with its number and,
// for bad input, which field was wrong and why. Clients read "reason" and
// "code"; "error" is for people.
//
//   {"error":"metadata is 1025 bytes; at most 1024","reason":"invalid argument","code":1,
//    "details":[{"field":"metadata","messages":["metadata is 1025 bytes; at most 1024"]}]}
#include <string>
#include <string_view>
#include <vector>

#include "server/Router.h"

namespace services {

enum class Reason {
    InvalidArgument = 1,
    Unauthorized = 2,
    NotFound = 3,
    EntryNotFound = 4,
    ScoreSubmissionRequired = 5,
    ServerError = 6,
    AlreadyRedeemed = 7,
    Expired = 8,
    WriteConflict = 9,
    AccountAlreadyLinked = 10,
    RequestMismatch = 11,   // a request id used again with other content
    TooManyRequests = 12,   // 429: a client's or account's allowance is spent; "Retry-After" says when
};

std::string_view ReasonName(Reason reason);

struct FieldProblem {
    std::string field;
    std::vector<std::string> messages;
};

Response ServiceError(int status, Reason reason, std::string_view message, const std::vector<FieldProblem>& details = {});
// 400 invalid argument naming one field.
Response BadField(std::string_view field, std::string_view message);

}  // namespace services
