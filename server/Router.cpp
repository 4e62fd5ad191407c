/*
 * Matches a request to a registered route, runs its handler and turns each outcome, a throw
 * included, into a Response. Handle checks the body size, splits the path and tries the routes in
 * the order they were added; the first one that fits both path and method answers. Routes that fit
 * the path alone are remembered for the 405 answer. Scripted faults live in a separate list under
 * their own mutex and are looked up once a route has been chosen. The route list has no lock, so
 * Add and AllowLargeBodies must be finished before requests run on other threads.
 */
#include "server/Router.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/ServerLog.h"

namespace services {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Folds ASCII letters only, so the result does not depend on the process locale.
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Zero is a valid digit, so a non-digit needs a negative value.
    return -1;
}

}  // namespace

std::string_view Request::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameIgnoringCase(k, name)) return v;
    return {};
}

// Returns a pointer so that a caller can tell "?a=" (an empty string) from no "a" at all (null).
// It points into this request and lasts only as long as it does.
const std::string* Request::Query(std::string_view name) const {
    for (const auto& [k, v] : query)
        if (k == name) return &v;
    return nullptr;
}

std::string_view Request::Param(std::string_view name) const {
    for (const auto& [k, v] : params)
        if (k == name) return v;
    return {};
}

std::string_view Response::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameIgnoringCase(k, name)) return v;
    return {};
}

std::string ErrorBody(std::string_view reason) {
    std::string body = "{\"error\":\"";
    for (unsigned char c : reason) {
        if (c == '"' || c == '\\') {
            body += '\\';
            body += static_cast<char>(c);
        } else if (c < 0x20) {
            body += fmt::format("\\u{:04x}", c);
        } else {
            body += static_cast<char>(c);
        }
    }
    return body + "\"}";
}

Response Json(int status, std::string body) {
    Response res;
    res.status = status;
    res.headers.emplace_back("Content-Type", "application/json");
    res.body = std::move(body);
    return res;
}

Response Error(int status, std::string_view reason) { return Json(status, ErrorBody(reason)); }

std::string DecodePercent(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text, so "%4" at the end is copied as it stands.
        if (c == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                // Skips the two digits; the loop steps past the percent sign itself. Decoded
                // output is not read again, so "%2541" gives "%41" and not "A".
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

Fields ParseQuery(std::string_view query) {
    Fields fields;
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view part = query.substr(0, amp);
        // The text is cut at '&' and '=' before anything is decoded, so an encoded "%26" stays
        // part of its value.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty parts are skipped: "a=1&&b" gives a="1" and b="". Repeated names are all kept, and
        // Query returns the first.
        if (part.empty()) continue;
        size_t eq = part.find('=');
        std::string key = DecodePercent(part.substr(0, eq), true);
        std::string value = eq == std::string_view::npos ? std::string() : DecodePercent(part.substr(eq + 1), true);
        fields.emplace_back(std::move(key), std::move(value));
    }
    return fields;
}

std::vector<std::string> Router::Split(std::string_view path) {
    std::vector<std::string> segments;
    size_t start = 0;
    if (!path.empty() && path[0] == '/') start = 1;
    // The test is <= so that a trailing slash yields a last, empty segment: "/v1/" gives "v1" and
    // "", which differs from "/v1". Both "/" and "" give one empty segment.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        segments.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return segments;
}

// Fills params as it goes, so a mismatch in a later segment can leave earlier ones behind. Handle
// therefore tests with null first and collects only once the route is chosen.
bool Router::Match(const Route& route, const std::vector<std::string>& segments, Fields* params) {
    if (route.segments.size() != segments.size()) return false;
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::string& want = route.segments[i];
        if (want.size() >= 2 && want.front() == '{' && want.back() == '}') {
            // A placeholder needs some text: "/boards/" does not match "/boards/{id}".
            if (segments[i].empty()) return false;
            if (params) params->emplace_back(want.substr(1, want.size() - 2), segments[i]);
        } else if (want != segments[i]) {
            return false;
        }
    }
    return true;
}

void Router::Add(std::string method, std::string pattern, Handler handler) {
    routes_.push_back({std::move(method), Split(pattern), std::move(handler)});
}

void Router::AllowLargeBodies(std::string pathPrefix, size_t maxBytes) {
    // There is one prefix, so a second call replaces the first.
    largeBodyPrefix_ = std::move(pathPrefix);
    maxLargeBodyBytes_ = maxBytes;
}

Response Router::Handle(Request request) const {
    const bool large = !largeBodyPrefix_.empty() && std::string_view(request.path).starts_with(largeBodyPrefix_);
    // The larger of the two limits applies, so the prefix can raise the normal limit but never
    // lower it.
    if (request.body.size() > (large ? std::max(maxBodyBytes_, maxLargeBodyBytes_) : maxBodyBytes_))
        return Error(413, "body too large");
    const bool head = request.method == "HEAD";
    // HEAD is looked up as GET, so it also uses up faults scripted on the GET route.
    const std::string_view method = head ? std::string_view("GET") : std::string_view(request.method);
    const auto segments = Split(request.path);
    std::vector<std::string> allowed;
    for (const Route& route : routes_) {
        if (!Match(route, segments, nullptr)) continue;
        if (route.method != method) {
            // Several routes may fit one path, and each method is listed once.
            if (std::find(allowed.begin(), allowed.end(), route.method) == allowed.end()) allowed.push_back(route.method);
            continue;
        }
        request.params.clear();
        // This fills the router's own copy of the request; the caller's object is untouched.
        Match(route, segments, &request.params);
        // Taken before the handler runs, because two kinds of fault must keep it from running at
        // all.
        const std::optional<Fault> fault = TakeFault(route);
        if (fault && fault->kind == Fault::Kind::Refuse) {
            nlohmann::ordered_json body{{"error", fault->message}, {"reason", fault->reason}, {"code", fault->code}};
            Response refused = Json(fault->status, body.dump());
            if (head) refused.body.clear();
            return refused;
        }
        if (fault && fault->kind == Fault::Kind::DropBeforeHandler) {
            Response none;
            none.dropped = true;
            return none;
        }
        Response res;
        try {
            // An exception stops here and does not reach the transport. Its text goes to the log,
            // while the client sees only "server error".
            res = route.handler(request);
        } catch (const std::exception& e) {
            ServerLog::Warning("handler for " + ServerLog::Clean(request.path) + " failed: " + ServerLog::Clean(e.what()));
            res = Error(500, "server error");
        } catch (...) {
            ServerLog::Warning("handler for " + ServerLog::Clean(request.path) + " failed");
            res = Error(500, "server error");
        }
        if (head) res.body.clear();
        if (fault && fault->kind == Fault::Kind::DropAfterHandler) res.dropped = true;
        if (fault && fault->kind == Fault::Kind::Delay) res.delayMs = std::max(0, fault->delayMs);
        return res;
    }
    // No route fitted the path at all; otherwise the path exists under other methods. With GET and
    // POST registered, DELETE gets "Allow: GET, POST, HEAD".
    if (allowed.empty()) return Error(404, "not found");
    if (std::find(allowed.begin(), allowed.end(), "GET") != allowed.end()) allowed.push_back("HEAD");
    std::string allow;
    for (const auto& m : allowed) allow += (allow.empty() ? "" : ", ") + m;
    Response res = Error(405, "method not allowed");
    res.headers.emplace_back("Allow", allow);
    return res;
}

void Router::SetFault(std::string method, std::string pattern, Fault fault) {
    std::lock_guard lock(faultsMutex_);
    auto segments = Split(pattern);
    // Compares against method and segments, so it has to run before they are moved into the new
    // entry.
    std::erase_if(faults_, [&](const ScriptedFault& f) { return f.method == method && f.segments == segments; });
    faults_.push_back({std::move(method), std::move(segments), std::move(fault)});
    anyFaults_ = true;
}

void Router::ClearFaults() {
    std::lock_guard lock(faultsMutex_);
    faults_.clear();
    anyFaults_ = false;
}

std::optional<Fault> Router::TakeFault(const Route& route) const {
    // The flag is only a hint for skipping the lock; the list itself is read under the mutex.
    if (!anyFaults_.load(std::memory_order_relaxed)) return std::nullopt;  // the served path: no lock
    std::lock_guard lock(faultsMutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->method != route.method || it->segments != route.segments) continue;
        // With after=1 and times=2, the first request passes untouched, the second and third meet
        // the fault, and then the entry is erased.
        if (it->fault.after > 0) {
            --it->fault.after;
            return std::nullopt;
        }
        // Copied before the count goes down, since the erase below destroys the entry. A times of
        // 0 fails the first test and is never counted off, so that fault stays until it is
        // replaced or cleared.
        Fault fault = it->fault;
        if (it->fault.times > 0 && --it->fault.times == 0) faults_.erase(it);
        anyFaults_ = !faults_.empty();
        return fault;
    }
    return std::nullopt;
}

}  // namespace services
