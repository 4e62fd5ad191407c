#pragma once
// HTTP requests as main-thread tasks.
//
//   engine::HttpRequest req = engine::HttpRequest::Head(url, 3);
//   req.headers.emplace_back("Cache-Control", "no-cache");
//   engine::HttpResponse res = co_await engine::Http::Client().Send(req);  // in a routine
//   if (res.result == engine::HttpResult::Success) { auto date = res.Header("Date"); ... }
//
// Send never faults its task: every outcome, including a refused URL, is an
// HttpResponse the caller checks. Completion always arrives through the
// main-thread queue, never inside Send.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Task.h"

namespace engine {

enum class HttpMethod { Head, Get, Post, Put };

enum class HttpResult {
    InProgress,       // not answered yet (a default-constructed response)
    Success,          // an answer with a 2xx status
    ConnectionError,  // no answer: refused URL, DNS, connect, TLS, timeout
    ProtocolError,    // an answer with a status outside 2xx (see status)
    DataError,        // an answer that could not be read: malformed, too large, bad encoding
};

std::string_view ToString(HttpMethod method);
std::string_view ToString(HttpResult result);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;  // POST/PUT
    // Whole seconds for the complete transfer; 0 or less means the default.
    int timeoutSeconds = 0;

    static constexpr int kDefaultTimeoutSeconds = 30;

    static HttpRequest Head(std::string url, int timeoutSeconds = 0);
    static HttpRequest Get(std::string url, int timeoutSeconds = 0);
    // A JSON body with "Content-Type: application/json".
    static HttpRequest Post(std::string url, std::string jsonBody, int timeoutSeconds = 0);
    static HttpRequest Put(std::string url, std::string jsonBody, int timeoutSeconds = 0);

    int EffectiveTimeoutSeconds() const { return timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds; }
};

struct HttpResponse {
    HttpResult result = HttpResult::InProgress;
    long status = 0;  // HTTP status of the answer; 0 when there was none
    HttpHeaders headers;
    std::string body;
    std::string error;  // why, for anything but Success

    bool Succeeded() const { return result == HttpResult::Success; }
    // First header of that name, compared without case.
    std::optional<std::string> Header(std::string_view name) const;

    // Builds the response of an answer: Success for 2xx, ProtocolError otherwise.
    static HttpResponse FromStatus(long status, HttpHeaders headers = {}, std::string body = {});
    static HttpResponse Failure(HttpResult result, std::string error);
};

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    virtual Task<HttpResponse> Send(HttpRequest request) = 0;
    // A HEAD whose caller reads only the result and status (a reachability
    // check every few seconds). A client may leave the headers and body out;
    // this one sends the plain HEAD.
    virtual Task<HttpResponse> Probe(std::string_view url, int timeoutSeconds) {
        return Send(HttpRequest::Head(std::string(url), timeoutSeconds));
    }
};

// The process-wide client. By default: the deterministic in-process network
// for a headless run without a services URL, libcurl otherwise. Tests
// install their own; an engine reset forgets it.
class Http {
public:
    static IHttpClient& Client();
    static void SetClient(std::shared_ptr<IHttpClient> client);
    // Back to the default choice on next use (also done by the engine reset).
    static void ResetClient();

    // Response bodies beyond this many bytes are a DataError.
    static constexpr size_t kMaxResponseBytes = 4u << 20;
};

}  // namespace engine
