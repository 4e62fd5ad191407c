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

HttpResponse InProcessNetwork::Answer(const HttpRequest& request) const {
    if (auto why = UrlRefusal(request.url)) return HttpResponse::Failure(HttpResult::ConnectionError, *why);
    auto url = Url::Parse(request.url);
    bool knownHost = false;
    bool dated = url->path == "/";
    for (const auto& endpoint : settings_.Endpoints()) {
        auto e = Url::Parse(endpoint);
        if (!e || e->Origin() != url->Origin()) continue;
        knownHost = true;
        if (e->path == url->path && endpoint != settings_.probeUrl) dated = true;
    }
    bool probe = url->path == "/generate_204";
    if (auto p = Url::Parse(settings_.probeUrl); p && p->Origin() == url->Origin() && p->path == url->path) probe = true;
    if (!knownHost)
        return HttpResponse::Failure(HttpResult::ConnectionError, "no host " + url->host + " in the in-process network");
    HttpHeaders headers{{"Date", FormatHttpDate(WallClock::UtcNow())}, {"Content-Length", "0"}};
    if (probe) return HttpResponse::FromStatus(204, std::move(headers));
    if (dated && (request.method == HttpMethod::Head || request.method == HttpMethod::Get))
        return HttpResponse::FromStatus(200, std::move(headers));
    return HttpResponse::FromStatus(dated ? 405 : 404, std::move(headers));
}

Task<HttpResponse> InProcessNetwork::Send(HttpRequest request) {
    TaskCompletionSource<HttpResponse> tcs;
    MainThread::Post([tcs, response = Answer(request)]() mutable { tcs.TrySetResult(std::move(response)); });
    return tcs.GetTask();
}

}  // namespace engine
