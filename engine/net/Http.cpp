/*
 * Builds requests and responses and holds the one client slot shared by the process. The request
 * factories funnel through Make, while FromStatus and Failure keep a response's result, status and
 * error in agreement. Client fills an empty slot on first use, SetClient replaces what is there,
 * and ResetClient, also run by the engine reset hook, empties it again.
 */
#include "engine/net/Http.h"

#include <strings.h>

#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/LaunchOptions.h"
#include "engine/core/Log.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/InProcessNetwork.h"

namespace engine {

std::string_view ToString(HttpMethod method) {
    switch (method) {
        case HttpMethod::Head: return "HEAD";
        case HttpMethod::Get: return "GET";
        case HttpMethod::Post: return "POST";
        case HttpMethod::Put: return "PUT";
    }
    // Reached only by a value outside the enumerators.
    return "GET";
}

std::string_view ToString(HttpResult result) {
    switch (result) {
        case HttpResult::InProgress: return "InProgress";
        case HttpResult::Success: return "Success";
        case HttpResult::ConnectionError: return "ConnectionError";
        case HttpResult::ProtocolError: return "ProtocolError";
        case HttpResult::DataError: return "DataError";
    }
    return "InProgress";
}

namespace {

HttpRequest Make(HttpMethod method, std::string url, int timeout) {
    HttpRequest r;
    r.method = method;
    r.url = std::move(url);
    r.timeoutSeconds = timeout;
    return r;
}

HttpRequest MakeJson(HttpMethod method, std::string url, std::string body, int timeout) {
    HttpRequest r = Make(method, std::move(url), timeout);
    r.headers.emplace_back("Content-Type", "application/json");
    r.body = std::move(body);
    return r;
}

}  // namespace

HttpRequest HttpRequest::Head(std::string url, int timeout) { return Make(HttpMethod::Head, std::move(url), timeout); }
HttpRequest HttpRequest::Get(std::string url, int timeout) { return Make(HttpMethod::Get, std::move(url), timeout); }
HttpRequest HttpRequest::Post(std::string url, std::string body, int timeout) {
    return MakeJson(HttpMethod::Post, std::move(url), std::move(body), timeout);
}
HttpRequest HttpRequest::Put(std::string url, std::string body, int timeout) {
    return MakeJson(HttpMethod::Put, std::move(url), std::move(body), timeout);
}

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    // Lengths are compared first, so "Date" cannot match "Date-Extra" and strncasecmp never needs
    // a terminator in the string_view.
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
    return std::nullopt;
}

HttpResponse HttpResponse::FromStatus(long status, HttpHeaders headers, std::string body) {
    HttpResponse r;
    r.status = status;
    r.headers = std::move(headers);
    r.body = std::move(body);
    // Both ends are tested: 204 is Success, while 304 becomes ProtocolError with the error "HTTP
    // 304".
    if (status >= 200 && status < 300) {
        r.result = HttpResult::Success;
    } else {
        r.result = HttpResult::ProtocolError;
        r.error = "HTTP " + std::to_string(status);
    }
    return r;
}

HttpResponse HttpResponse::Failure(HttpResult result, std::string error) {
    // Status stays 0 and the headers and body stay empty, whatever result is passed.
    HttpResponse r;
    r.result = result;
    r.error = std::move(error);
    return r;
}

namespace {

// A function-local static is built on the first call, so code that runs during static
// initialization finds the slot ready.
std::shared_ptr<IHttpClient>& Installed() {
    static std::shared_ptr<IHttpClient> client;
    return client;
}

std::shared_ptr<IHttpClient> MakeDefault() {
    const auto& o = LaunchOptions::Current();
    // The same test as InProcessNetwork::Selected; the two must agree, or Selected would report a
    // network that is not the default.
    if (o.headless && o.servicesUrl.empty()) {
        Log::Info("[net] headless run without a services URL: using the in-process network");
        return std::make_shared<InProcessNetwork>();
    }
    return std::make_shared<CurlHttpClient>();
}

// Dropping the client joins the curl worker; do it on engine reset so a test
// or a shutdown never leaves a thread behind.
ResetHook resetClient("Http.Client", [] { Http::ResetClient(); });

}  // namespace

IHttpClient& Http::Client() {
    // A reference to the slot, so the assignment below installs the default for later calls. The
    // returned client lives only while something owns it, so do not keep the result across
    // SetClient or ResetClient.
    auto& c = Installed();
    if (!c) c = MakeDefault();
    return *c;
}

// A null client leaves the slot empty, so the next Client call makes the default.
void Http::SetClient(std::shared_ptr<IHttpClient> client) { Installed() = std::move(client); }

void Http::ResetClient() { Installed().reset(); }

}  // namespace engine
