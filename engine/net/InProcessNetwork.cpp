#include "engine/net/InProcessNetwork.h"

#include <fmt/format.h>

#include "engine/core/LaunchOptions.h"
#include "engine/data/WallClock.h"
#include "engine/net/Url.h"

namespace engine {

std::string FormatHttpDate(const DateTime& utc) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[utc.DayOfWeek()], utc.Day(),
                       kMonths[utc.Month() - 1], utc.Year(), utc.Hour(), utc.Minute(), utc.Second());
}

bool InProcessNetwork::Selected() {
    const auto& o = LaunchOptions::Current();
    return o.headless && o.servicesUrl.empty();
}

const InProcessNetwork::Route& InProcessNetwork::RouteFor(const std::string& url) const {
    for (const Route& r : routes_)
        if (r.url == url) return r;
    constexpr size_t kMaxRoutes = 64;  // the game asks a handful of URLs
    if (routes_.size() >= kMaxRoutes) routes_.erase(routes_.begin());
    Route r;
    r.url = url;
    r.refusal = UrlRefusal(url);
    if (!r.refusal) {
        auto parsed = Url::Parse(url);
        r.host = parsed->host;
        r.dated = parsed->path == "/";
        for (const auto& endpoint : settings_.Endpoints()) {
            auto e = Url::Parse(endpoint);
            if (!e || e->Origin() != parsed->Origin()) continue;
            r.knownHost = true;
            if (e->path == parsed->path && endpoint != settings_.probeUrl) r.dated = true;
        }
        r.probe = parsed->path == "/generate_204";
        if (auto p = Url::Parse(settings_.probeUrl); p && p->Origin() == parsed->Origin() && p->path == parsed->path)
            r.probe = true;
    }
    routes_.push_back(std::move(r));
    return routes_.back();
}

HttpResponse InProcessNetwork::Answer(const HttpRequest& request) const {
    const Route& route = RouteFor(request.url);
    if (route.refusal) return HttpResponse::Failure(HttpResult::ConnectionError, *route.refusal);
    if (!route.knownHost)
        return HttpResponse::Failure(HttpResult::ConnectionError, "no host " + route.host + " in the in-process network");
    HttpHeaders headers{{"Date", FormatHttpDate(WallClock::UtcNow())}, {"Content-Length", "0"}};
    if (route.probe) return HttpResponse::FromStatus(204, std::move(headers));
    if (route.dated && (request.method == HttpMethod::Head || request.method == HttpMethod::Get))
        return HttpResponse::FromStatus(200, std::move(headers));
    return HttpResponse::FromStatus(route.dated ? 405 : 404, std::move(headers));
}

Task<HttpResponse> InProcessNetwork::Send(HttpRequest request) {
    TaskCompletionSource<HttpResponse> tcs;
    MainThread::Post([tcs, response = Answer(request)]() mutable { tcs.TrySetResult(std::move(response)); });
    return tcs.GetTask();
}

}  // namespace engine
