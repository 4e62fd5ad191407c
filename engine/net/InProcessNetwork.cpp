/*
 * Answers requests from URL matching or from an installed services handler. RouteFor classifies a
 * URL and caches the verdict, Answer and Probe turn it into a response, and Deliver parks that
 * under a rising number and posts the callback that completes the task. The response is worked out
 * inside Send, so its date is that of the call, not of the delivery. The handler, the waiting
 * answers and the counter are shared by all instances; routes and settings belong to one.
 */
#include "engine/net/InProcessNetwork.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/LaunchOptions.h"
#include "engine/data/WallClock.h"
#include "engine/net/Url.h"

namespace engine {

std::string FormatHttpDate(const DateTime& utc) {
    // The day table needs DayOfWeek to give 0 for Sunday; Month counts from 1 and is shifted
    // below.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[utc.DayOfWeek()], utc.Day(),
                       kMonths[utc.Month() - 1], utc.Year(), utc.Hour(), utc.Minute(), utc.Second());
}

namespace {

InProcessNetwork::ServicesHandler& Handler() {
    static InProcessNetwork::ServicesHandler handler;
    return handler;
}

ResetHook resetServicesHandler("InProcessNetwork.ServicesHandler", [] { Handler() = nullptr; });

}  // namespace

void InProcessNetwork::SetServicesHandler(ServicesHandler handler) { Handler() = std::move(handler); }

bool InProcessNetwork::Selected() {
    const auto& o = LaunchOptions::Current();
    return o.headless && o.servicesUrl.empty();
}

// The returned reference points into routes_, so the next call may move or erase the route; use it
// up before routing another URL.
const InProcessNetwork::Route& InProcessNetwork::RouteFor(std::string_view url) const {
    for (const Route& r : routes_)
        if (r.url == url) return r;
    constexpr size_t kMaxRoutes = 64;  // the game asks a handful of URLs
    // Drops the entry added first, not the least recently used: with 64 routes cached, a new URL
    // pushes out the oldest.
    if (routes_.size() >= kMaxRoutes) routes_.erase(routes_.begin());
    Route r;
    r.url = std::string(url);
    r.refusal = UrlRefusal(r.url);
    if (!r.refusal) {
        auto parsed = Url::Parse(r.url);
        r.host = parsed->host;
        r.path = parsed->path;
        r.query = parsed->query;
        r.dated = parsed->path == "/";
        if (auto s = Url::Parse(settings_.servicesUrl); s && s->Origin() == parsed->Origin()) r.servicesHost = true;
        for (const auto& endpoint : settings_.Endpoints()) {
            auto e = Url::Parse(endpoint);
            if (!e || e->Origin() != parsed->Origin()) continue;
            r.knownHost = true;
            // Skipping the probe endpoint keeps a custom probe path from being marked dated
            // through its own setting; it is flagged as a probe further down.
            if (e->path == parsed->path && endpoint != settings_.probeUrl) r.dated = true;
        }
        // Set for this path on any host; StatusFor tests knownHost first, so an unknown host still
        // gets no answer.
        r.probe = parsed->path == "/generate_204";
        if (auto p = Url::Parse(settings_.probeUrl); p && p->Origin() == parsed->Origin() && p->path == parsed->path)
            r.probe = true;
    }
    routes_.push_back(std::move(r));
    return routes_.back();
}

long InProcessNetwork::StatusFor(const Route& route, HttpMethod method) {
    if (route.refusal || !route.knownHost) return 0;
    if (route.probe) return 204;
    if (route.dated && (method == HttpMethod::Head || method == HttpMethod::Get)) return 200;
    // A dated path asked with the wrong method is 405, any other path 404: a POST to "/" gives
    // 405.
    return route.dated ? 405 : 404;
}

HttpResponse InProcessNetwork::Answer(const HttpRequest& request) const {
    const Route& route = RouteFor(request.url);
    if (route.refusal) return HttpResponse::Failure(HttpResult::ConnectionError, *route.refusal);
    if (!route.knownHost)
        return HttpResponse::Failure(HttpResult::ConnectionError, "no host " + route.host + " in the in-process network");
    if (route.servicesHost && !route.probe && Handler()) {
        HttpResponse res = Handler()(request, route.path, route.query);
        if (!res.Header("Date")) res.headers.emplace_back("Date", FormatHttpDate(WallClock::UtcNow()));
        if (!res.Header("Content-Length")) res.headers.emplace_back("Content-Length", std::to_string(res.body.size()));
        return res;
    }
    // Refusals and unknown hosts have returned by now, so StatusFor cannot give 0 here.
    HttpHeaders headers{{"Date", FormatHttpDate(WallClock::UtcNow())}, {"Content-Length", "0"}};
    return HttpResponse::FromStatus(StatusFor(route, request.method), std::move(headers));
}

namespace {

// Answers wait here for the next drain. The posted callback carries only the
// answer's number (a closure holding the response went to the heap on every
// answer); an answer whose callback a reset dropped is dropped with the next.
struct WaitingAnswer {
    uint64_t number;
    TaskCompletionSource<HttpResponse> tcs;
    HttpResponse response;
};
std::vector<WaitingAnswer>& Waiting() {
    static std::vector<WaitingAnswer> waiting;
    return waiting;
}
uint64_t lastAnswerNumber = 0;

void DeliverAnswer(uint64_t number) {
    auto& waiting = Waiting();
    size_t i = 0;
    while (i < waiting.size() && waiting[i].number < number) ++i;
    if (i == waiting.size() || waiting[i].number != number) {
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    TaskCompletionSource<HttpResponse> tcs = std::move(waiting[i].tcs);
    HttpResponse response = std::move(waiting[i].response);
    // Takes out this answer and the older ones before it: with 5, 6 and 7 waiting, the callback
    // for 7 finds i = 2 and erases three entries. The list is settled before TrySetResult, because
    // code continued from there could send again and change it.
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(i + 1));
    tcs.TrySetResult(std::move(response));
}

Task<HttpResponse> Deliver(HttpResponse response) {
    TaskCompletionSource<HttpResponse> tcs;
    const uint64_t number = ++lastAnswerNumber;
    Waiting().push_back({number, tcs, std::move(response)});
    MainThread::Post([number] { DeliverAnswer(number); });
    return tcs.GetTask();
}

}  // namespace

Task<HttpResponse> InProcessNetwork::Send(HttpRequest request) { return Deliver(Answer(request)); }

Task<HttpResponse> InProcessNetwork::Probe(std::string_view url, int /*timeoutSeconds*/) {
    const Route& route = RouteFor(url);
    const long status = StatusFor(route, HttpMethod::Head);
    if (status == 0) {
        HttpRequest request = HttpRequest::Head(std::string(url));
        return Deliver(Answer(request));  // a refusal: its reason is wanted, and it is rare
    }
    // Skips Answer, and with it the services handler, the date and the header list.
    return Deliver(HttpResponse::FromStatus(status));
}

}  // namespace engine
