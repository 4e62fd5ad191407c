#pragma once
// The real HTTP client: libcurl on one worker thread that owns every curl
// handle; results are posted to the main-thread queue.
//
// HTTPS verifies the peer certificate and host name. Plain HTTP goes only to
// loopback hosts (see UrlRefusal); redirects are not followed, so a server
// cannot bounce a request onto a transport the rule would refuse. Loopback
// requests bypass any proxy from the environment.
#include <memory>

#include "engine/net/Http.h"

namespace engine {

class CurlHttpClient final : public IHttpClient {
public:
    CurlHttpClient();
    // Stops the worker; transfers still running end as ConnectionError.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    Task<HttpResponse> Send(HttpRequest request) override;

    // Transfers queued or running (tests).
    int InFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
