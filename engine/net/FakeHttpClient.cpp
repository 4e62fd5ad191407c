/*
 * Scripted answers are chosen at send time, but a task finishes only when the closure posted by
 * Complete runs. Send records the request first, so CountFor sees held requests too. Holding is
 * checked before the script, so a held request uses up no once-only answer.
 */
#include "engine/net/FakeHttpClient.h"

#include <algorithm>

namespace engine {
namespace {

void Complete(TaskCompletionSource<HttpResponse> tcs, HttpResponse response) {
    MainThread::Post([tcs, r = std::move(response)]() mutable { tcs.TrySetResult(std::move(r)); });
}

}  // namespace

Task<HttpResponse> FakeHttpClient::Send(HttpRequest request) {
    requests_.push_back(request);
    TaskCompletionSource<HttpResponse> tcs;
    if (std::find(holding_.begin(), holding_.end(), request.url) != holding_.end()) {
        held_.push_back(tcs);
        return tcs.GetTask();
    }
    HttpResponse response = default_;
    // A drained queue keeps its map entry, so the empty check lets the URL fall through: after one
    // RespondOnce, the second request gets the standing answer.
    if (auto q = once_.find(request.url); q != once_.end() && !q->second.empty()) {
        response = std::move(q->second.front());
        q->second.pop_front();
    } else if (auto s = standing_.find(request.url); s != standing_.end()) {
        response = s->second;
    }
    Complete(tcs, std::move(response));
    return tcs.GetTask();
}

void FakeHttpClient::Respond(std::string url, HttpResponse response) { standing_[std::move(url)] = std::move(response); }

void FakeHttpClient::RespondOnce(std::string url, HttpResponse response) {
    once_[std::move(url)].push_back(std::move(response));
}

void FakeHttpClient::Hold(std::string url) { holding_.push_back(std::move(url)); }

int FakeHttpClient::ReleaseHeld(HttpResponse response) {
    int n = static_cast<int>(held_.size());
    // Each completion gets its own copy of the response, whichever held URL it was for.
    for (auto& tcs : held_) Complete(tcs, response);
    held_.clear();
    holding_.clear();
    return n;
}

int FakeHttpClient::CountFor(std::string_view url) const {
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [url](const HttpRequest& r) { return r.url == url; }));
}

}  // namespace engine
