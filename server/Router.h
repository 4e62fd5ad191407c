#pragma once
// The services' routes as a library: a request in, a response out, no socket.
// `ServicesServer` serves a Router over HTTP; a headless game calls one in
// process. Both give the same bytes for the same request.
//
//   services::Router router;
//   router.Add("GET", "/v1/leaderboards/{boardId}/scores/self", [&](const Request& r) {
//       std::string_view board = r.Param("boardId");
//       ...
//       return Json(200, body);
//   });
//   Response res = router.Handle(request);
//
// Paths match segment by segment; "{name}" takes one whole segment, read with
// Param. HEAD runs the GET route and drops the body. A path that exists but
// lacks the method answers 405 with "Allow"; an unknown path 404. A body over
// maxBodyBytes is refused with 413 before any route sees it, as the HTTP front
// door does. A route that throws gives 500: a failure is never a success.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;  // "GET", "POST", ...
    std::string path;    // decoded, without the query
    Fields query;        // decoded, in order
    Fields headers;
    std::string body;
    // The client's address over a socket ("127.0.0.1"); empty in process, where the one
    // client is the game itself and per-client allowances do not apply.
    std::string peer;
    // Filled by the router from the route's "{name}" segments.
    Fields params;

    // First value by name (headers ignore case); empty when absent.
    std::string_view Header(std::string_view name) const;
    const std::string* Query(std::string_view name) const;
    std::string_view Param(std::string_view name) const;
};

struct Response {
    int status = 200;
    Fields headers;
    std::string body;
    // Set only by a scripted fault: the transport sends nothing and closes the
    // connection (in process: no answer); or it waits this long before answering.
    bool dropped = false;
    int delayMs = 0;
    std::string_view Header(std::string_view name) const;
};

// A fault scripted on one route (tests only: no route sets one). Both transports
// serve the same router, so one switch drives them alike.
struct Fault {
    enum class Kind {
        Refuse,             // answer status / reason / code / message, without running the route
        Delay,              // run the route, answer after delayMs
        DropBeforeHandler,  // no answer, and the route never ran
        DropAfterHandler,   // the route ran (its writes stand), its answer is lost
    };
    Kind kind = Kind::Refuse;
    int status = 503;
    std::string reason = "server error";
    int code = 6;
    std::string message = "scripted fault";
    int delayMs = 0;
    int times = 1;  // requests it applies to; 0: every one until cleared
    int after = 0;  // requests of the route it lets through untouched first
};

// {"error": reason} with the reason escaped for JSON.
std::string ErrorBody(std::string_view reason);
// A response with an "application/json" body.
Response Json(int status, std::string body);
// The plain error answer: {"error": reason}.
Response Error(int status, std::string_view reason);

// Splits "a=1&b=x%20y" into decoded pairs ('+' is a space), as the HTTP server does.
Fields ParseQuery(std::string_view query);
// %XX decoding; a malformed escape is kept as it stands.
std::string DecodePercent(std::string_view text, bool plusIsSpace);

class Router {
public:
    using Handler = std::function<Response(const Request&)>;

    static constexpr size_t kDefaultMaxBodyBytes = 64 * 1024;
    explicit Router(size_t maxBodyBytes = kDefaultMaxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}

    void Add(std::string method, std::string pattern, Handler handler);
    // Paths under the prefix (e.g. "/v1/cloud/") may carry bodies of up to maxBytes; the
    // HTTP front door is told the same (FrameLimits::largeBodyPathPrefix).
    void AllowLargeBodies(std::string pathPrefix, size_t maxBytes);
    Response Handle(Request request) const;

    // The next requests to the route (its method and pattern as added, e.g.
    // "POST", "/v1/promo/redeem") meet the fault; a later fault on the route replaces it.
    void SetFault(std::string method, std::string pattern, Fault fault);
    void ClearFaults();

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;
        Handler handler;
    };
    static std::vector<std::string> Split(std::string_view path);
    static bool Match(const Route& route, const std::vector<std::string>& segments, Fields* params);

    // The fault for the route, counted off; none when there is none.
    std::optional<Fault> TakeFault(const Route& route) const;

    std::vector<Route> routes_;
    size_t maxBodyBytes_;
    std::string largeBodyPrefix_;
    size_t maxLargeBodyBytes_ = 0;
    struct ScriptedFault {
        std::string method;
        std::vector<std::string> segments;
        Fault fault;
    };
    mutable std::mutex faultsMutex_;
    mutable std::vector<ScriptedFault> faults_;
    mutable std::atomic<bool> anyFaults_{false};
};

}  // namespace services
