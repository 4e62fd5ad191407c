#pragma once
// A scripted HTTP client for tests.
//
//   auto fake = std::make_shared<engine::FakeHttpClient>();
//   fake->Respond(url, engine::HttpResponse::FromStatus(200, {{"Date", "Sun, 27 Dec 2026 08:00:00 GMT"}}));
//   fake->RespondOnce(url, engine::HttpResponse::Failure(engine::HttpResult::ConnectionError, "down"));
//   engine::Http::SetClient(fake);
//
// A request takes the first once-only answer queued for its URL, else the
// standing answer, else the default (ConnectionError). Answers arrive in the
// next main-thread drain, like the real client's. A held URL's requests wait
// until ReleaseHeld. The transport rule (UrlRefusal) is not applied here.
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/Http.h"

namespace engine {

class FakeHttpClient final : public IHttpClient {
public:
    Task<HttpResponse> Send(HttpRequest request) override;

    void Respond(std::string url, HttpResponse response);
    void RespondOnce(std::string url, HttpResponse response);
    void SetDefault(HttpResponse response) { default_ = std::move(response); }
    // Requests to the URL stay pending until released.
    void Hold(std::string url);
    // Completes every held request with the response and stops holding; returns how many.
    int ReleaseHeld(HttpResponse response);
    int HeldCount() const { return static_cast<int>(held_.size()); }

    // Every request sent, in order.
    const std::vector<HttpRequest>& Requests() const { return requests_; }
    int CountFor(std::string_view url) const;
    void ClearRequests() { requests_.clear(); }

private:
    std::map<std::string, HttpResponse, std::less<>> standing_;
    std::map<std::string, std::deque<HttpResponse>, std::less<>> once_;
    std::vector<std::string> holding_;
    std::vector<TaskCompletionSource<HttpResponse>> held_;
    std::vector<HttpRequest> requests_;
    HttpResponse default_ = HttpResponse::Failure(HttpResult::ConnectionError, "no scripted response");
};

}  // namespace engine
